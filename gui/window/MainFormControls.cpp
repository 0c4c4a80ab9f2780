#include "gui/window/MainFormControls.h"

#include <QAction>
#include <QMenu>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "core/catalogue/DisplayText.h"
#include "core/catalogue/TextFile.h"
#include "core/channels/FavouritesStore.h"
#include "core/settings/Applocalizer.h"
#include "core/settings/Settings.h"
#include "core/settings/TextTable.h"
#include "gui/dialogs/ShortcutsBox.h"
#include "gui/playback/KeyboardControl.h"
#include "gui/player/PlayerArea.h"
#include "gui/sources/SourcesMenuItem.h"
#include "gui/window/ChannelDropArea.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/Unit1.h"
#include "modules/api/MediaPlayer.h"

namespace pelnatro {

namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Stores value under key unless it is stored already. A file that cannot be written costs
// the remembered value, not the playing.
void Store(CSettings& settings, std::string_view key, const std::string& value) {
    try {
        if (settings.ReadValue(key) != value) {
            settings.WriteValue(key, value);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
}

}  // namespace

MainFormControls::MainFormControls(TPelnatroMainForm& form) : form_(form) {
    PlayLastChannel1 = form_.SettingsPopupMenu->addAction(Q(texts::kPlayLastChannel.text));
    PlayLastChannel1->setObjectName("PlayLastChannel1");
    PlayLastChannel1->setCheckable(true);
    PlayLastChannel1->setChecked(form_.Settings().ReadValue(kPlayLastChannelKey) == "1");
    connect(PlayLastChannel1, &QAction::triggered, this, &MainFormControls::PlayLastChannel1Click);
    // Playlists as channel sources; the window reads the catalogue again after a change.
    sources_ = new SourcesMenuItem(
        form_.SettingsPopupMenu, &form_, form_.Settings().FilePath().parent_path(),
        [this](ChangedCatalogue catalogue) {
            // A refresh may have moved favourites' copies to their channels' new links.
            form_.Favourites() = FavouritesStore(form_.Favourites().File());
            if (catalogue.text.empty()) {
                catalogue.text =
                    LoadTextFile(form_.Settings().FilePath().parent_path() / "DataTV.xml");
            }
            form_.StartBrowser(std::move(catalogue.text), std::move(catalogue.lists));
        });
    Shortcuts1 = form_.PopupMenuHelp->addAction(Q(texts::kKeyboardShortcuts.text));
    Shortcuts1->setObjectName("Shortcuts1");
    connect(Shortcuts1, &QAction::triggered, this, &MainFormControls::ShowShortcuts);

    keyboard_ = new KeyboardControl(
        &form_, form_.ChannelList, [this] { return form_.State().dropDownOpen; },
        [this](KeyAction action) { return Perform(action); });
    mpris_ = std::make_unique<MprisService>(*this);
}

MainFormControls::~MainFormControls() {
    delete keyboard_;
}

MediaPlayer* MainFormControls::Player() const {
    return form_.Player().Player();
}

bool MainFormControls::Perform(KeyAction action) {
    MediaPlayer* player = Player();
    switch (action) {
        case KeyAction::None:
            return false;
        case KeyAction::PlaySelected: {
            const int row = form_.ChannelList->SelectedRow();
            PlayRow(row);
            return row >= 0;
        }
        case KeyAction::PlayNext:
            Step(1);
            return true;
        case KeyAction::PlayPrevious:
            Step(-1);
            return true;
        case KeyAction::PlayLast:
            return !history_.Previous().name.empty() && PlayChannel(history_.Previous());
        case KeyAction::TogglePause:
            return TogglePause();
        case KeyAction::ToggleMute:
            if (player == nullptr) {
                return false;
            }
            player->SetMuted(!player->Muted());
            break;
        case KeyAction::ToggleFullScreen:
            form_.SB1Click();
            return true;
        case KeyAction::LeaveFullScreen:
            if (player == nullptr || !player->IsFullScreen()) {
                return false;
            }
            player->ToggleFullScreen();
            return true;
        case KeyAction::VolumeUp:
        case KeyAction::VolumeDown:
            if (player == nullptr) {
                return false;
            }
            SetVolume(player->Volume() +
                      (action == KeyAction::VolumeUp ? kVolumeStep : -kVolumeStep));
            break;
    }
    mpris_->Changed();
    return true;
}

void MainFormControls::ChannelStarted() {
    const PlaybackState& state = form_.State();
    if (state.playingRow < 0 || state.playingName.empty()) {
        return;
    }
    // Before any mode box was clicked the list shows the TV channels.
    const int mode = state.playMode == kModeNone ? kModeTv : state.playMode;
    history_.Started({state.playingName, mode});
    // A channel the user started comes before the stored one.
    startChannelTried_ = true;
    PlayerLoaded();
    Store(form_.Settings(), kLastChannelKey, state.playingName);
    Store(form_.Settings(), kLastChannelModeKey, std::to_string(mode));
    mpris_->Changed();
}

void MainFormControls::PlayerLoaded() {
    MediaPlayer* player = Player();
    if (player == nullptr) {
        return;
    }
    if (!volumeRestored_) {
        volumeRestored_ = true;
        // However it is paused or resumed (a key, the bus, the player's own bar), the bus
        // hears it from the player.
        connect(player, &MediaPlayer::PauseChanged, this, [this] { mpris_->Changed(); });
        CSettings& settings = form_.Settings();
        if (const std::optional<int> volume = ParseVolume(settings.ReadValue(kVolumeKey))) {
            player->SetVolume(*volume);
        }
        player->SetMuted(settings.ReadValue(kMutedKey) == "1");
        mpris_->Changed();
    }
    if (!startChannelTried_ && PlayLastChannel1->isChecked()) {
        startChannelTried_ = true;
        CSettings& settings = form_.Settings();
        RememberedChannel last{
            settings.ReadValue(kLastChannelKey),
            ParseMode(settings.ReadValue(kLastChannelModeKey)).value_or(kModeTv)};
        if (!last.name.empty()) {
            PlayChannel(last);
        }
    }
    startChannelTried_ = true;
}

void MainFormControls::SaveVolume() {
    MediaPlayer* player = Player();
    if (player == nullptr || !volumeRestored_) {
        return;
    }
    Store(form_.Settings(), kVolumeKey, std::to_string(player->Volume()));
    Store(form_.Settings(), kMutedKey, player->Muted() ? "1" : "0");
}

void MainFormControls::PlayRow(int row) {
    if (row < 0) {
        return;
    }
    form_.ChannelList->SelectRow(row);
    form_.ChannelListListBoxDblClick();
}

int MainFormControls::ShownMode() const {
    if (form_.RB3->isChecked()) {
        return kModeFavourites;
    }
    return form_.RB2->isChecked() ? kModeRadio : kModeTv;
}

bool MainFormControls::PlayChannel(const RememberedChannel& channel) {
    const auto rowOf = [this, &channel] {
        const std::vector<std::string>& names = form_.ListModel().Names();
        const auto found = std::find(names.begin(), names.end(), channel.name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    };
    QRadioButton* box = channel.mode == kModeRadio ? form_.RB2 : form_.RB1;
    if (channel.mode != ShownMode()) {
        if (channel.mode == kModeFavourites) {
            form_.RB3->setChecked(true);
            form_.RB3Click();
        } else {
            box->setChecked(true);
            form_.RB1Click(box);
        }
    }
    int row = rowOf();
    if (row < 0 && channel.mode != kModeFavourites) {
        form_.RB1Click(box);  // the filters hid it: all countries, genres and languages
        row = rowOf();
    }
    PlayRow(row);
    return row >= 0;
}

void MainFormControls::Step(int step) {
    const int rows = static_cast<int>(form_.ListModel().Names().size());
    PlayRow(StepRow(StepOrigin(form_.State(), form_.ChannelList->SelectedRow()), rows, step));
}

bool MainFormControls::TogglePause() {
    MediaPlayer* player = Player();
    if (player == nullptr || player->URL().isEmpty()) {
        return false;
    }
    player->TogglePause();  // the player tells the bus through PauseChanged
    return true;
}

void MainFormControls::ApplyTexts() {
    CAppLocalizer& localizer = form_.Localizer();
    const auto text = [&localizer](const texts::UiText& item) {
        const std::string looked = localizer.Loaded() ? localizer.GetText(item.key) : "";
        return Q(looked.empty() ? item.text : std::string_view(looked));
    };
    PlayLastChannel1->setText(text(texts::kPlayLastChannel));
    Shortcuts1->setText(text(texts::kKeyboardShortcuts));
    if (shortcutsBox_ != nullptr) {
        shortcutsBox_->SetCaption(Shortcuts1->text());
    }
    sources_->ApplyTexts([&localizer](std::string_view key) {
        return localizer.Loaded() ? localizer.GetText(key) : std::string();
    });
}

void MainFormControls::ShowShortcuts() {
    if (shortcutsBox_ == nullptr) {
        shortcutsBox_ = new TPelnatroShortcuts(&form_);
        shortcutsBox_->SetCaption(Shortcuts1->text());
    }
    shortcutsBox_->show();
    shortcutsBox_->raise();
    shortcutsBox_->activateWindow();
}

void MainFormControls::PlayLastChannel1Click(bool checked) {
    Store(form_.Settings(), kPlayLastChannelKey, checked ? "1" : "0");
}

MprisTarget::Status MainFormControls::PlaybackStatus() const {
    const MediaPlayer* player = Player();
    if (player == nullptr || player->URL().isEmpty()) {
        return Status::Stopped;
    }
    return player->Paused() ? Status::Paused : Status::Playing;
}

QString MainFormControls::ChannelTitle() const {
    return Q(DisplayForm(history_.Current().name));
}

bool MainFormControls::ChannelIsRadio() const {
    return history_.Current().mode == kModeRadio || form_.State().playingRadio;
}

int MainFormControls::Volume() const {
    const MediaPlayer* player = Player();
    return player != nullptr ? player->Volume() : 0;
}

bool MainFormControls::CanStep() const {
    return !form_.ListModel().Names().empty();
}

void MainFormControls::Play() {
    if (PlaybackStatus() == Status::Paused) {
        TogglePause();
    } else if (PlaybackStatus() == Status::Stopped &&
               !(history_.Current().name.empty() ? Perform(KeyAction::PlaySelected)
                                                 : PlayChannel(history_.Current()))) {
        Step(1);
    }
}

void MainFormControls::Pause() {
    if (PlaybackStatus() == Status::Playing) {
        TogglePause();
    }
}

void MainFormControls::PlayPause() {
    if (PlaybackStatus() == Status::Stopped) {
        Play();
    } else {
        TogglePause();
    }
}

void MainFormControls::Stop() {
    if (PlaybackStatus() == Status::Stopped) {
        return;
    }
    form_.Player().SetURL("");
    form_.Panel1->hide();
}

void MainFormControls::Next() {
    Step(1);
}

void MainFormControls::Previous() {
    Step(-1);
}

void MainFormControls::SetVolume(int percent) {
    if (MediaPlayer* player = Player()) {
        player->SetVolume(std::clamp(percent, 0, 100));
    }
}

void MainFormControls::Raise() {
    form_.ShowFromTray();
}

}  // namespace pelnatro
