/*
 * Links the window's keys and the MPRIS interface to one PlaybackController. Keys reach Perform
 * through a KeyboardControl, and the MprisTarget methods drive the same controller while reading
 * its history and the player. The constructor adds two menu items; the checkable one is stored in
 * the settings and read by PlayerLoaded. mpris_ is told after each controller Changed signal and
 * after each mute or volume key.
 */
#include "gui/window/MainFormControls.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include "core/catalogue/DisplayText.h"
#include "core/settings/Applocalizer.h"
#include "core/settings/Settings.h"
#include "core/settings/TextTable.h"
#include "gui/QtText.h"
#include "gui/dialogs/ShortcutsBox.h"
#include "gui/playback/KeyboardControl.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/PlaybackController.h"
#include "modules/api/MediaPlayer.h"

namespace pelnatro {

MainFormControls::MainFormControls(Parts parts, PlaybackController& playback, CSettings& settings,
                                   CAppLocalizer& localizer)
    : parts_(std::move(parts)), playback_(playback), settings_(settings), localizer_(localizer) {
    PlayLastChannel1 = parts_.settingsMenu->addAction(Q(texts::kPlayLastChannel.text));
    PlayLastChannel1->setObjectName("PlayLastChannel1");
    PlayLastChannel1->setCheckable(true);
    // The item starts checked only when the stored value is exactly "1", the value
    // PlayLastChannel1Click writes; any other value leaves it off.
    PlayLastChannel1->setChecked(settings_.ReadValue(kPlayLastChannelKey) == "1");
    connect(PlayLastChannel1, &QAction::triggered, this, &MainFormControls::PlayLastChannel1Click);
    Shortcuts1 = parts_.helpMenu->addAction(Q(texts::kKeyboardShortcuts.text));
    Shortcuts1->setObjectName("Shortcuts1");
    connect(Shortcuts1, &QAction::triggered, this, &MainFormControls::ShowShortcuts);

    // KeyboardControl is held by raw pointer and deleted in the destructor; its callback returns
    // Perform's result, so false leaves the key to the focused control.
    keyboard_ = new KeyboardControl(parts_.window, parts_.list, parts_.dropDownOpen,
                                    [this](KeyAction action) { return Perform(action); });
    mpris_ = std::make_unique<MprisService>(*this);
    connect(&playback_, &PlaybackController::Changed, this, [this] { mpris_->Changed(); });
}

MainFormControls::~MainFormControls() {
    delete keyboard_;
}

MediaPlayer* MainFormControls::Player() const {
    return playback_.Player();
}

bool MainFormControls::Perform(KeyAction action) {
    MediaPlayer* player = Player();
    switch (action) {
        case KeyAction::None:
            return false;
        case KeyAction::PlaySelected: {
            const int row = parts_.list->SelectedRow();
            playback_.PlayRow(row);
            // PlayRow is called even with -1 for no selection; the key counts as handled only when
            // a row was selected.
            return row >= 0;
        }
        case KeyAction::PlayNext:
            playback_.Step(1);
            return true;
        case KeyAction::PlayPrevious:
            playback_.Step(-1);
            return true;
        case KeyAction::PlayLast:
            return playback_.PlayPrevious();
        case KeyAction::TogglePause:
            return playback_.TogglePause();
        case KeyAction::ToggleMute:
            if (player == nullptr) {
                return false;
            }
            // Mute and volume break out of the switch rather than return, so they reach
            // mpris_->Changed(); the other cases return without calling it here.
            player->SetMuted(!player->Muted());
            break;
        case KeyAction::ToggleFullScreen:
            parts_.toggleFullScreen();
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
            // SetVolume clamps, so stepping near either end stays within 0 to 100.
            SetVolume(player->Volume() +
                      (action == KeyAction::VolumeUp ? kVolumeStep : -kVolumeStep));
            break;
        case KeyAction::ShowSchedule:
            if (parts_.showSchedule) {
                parts_.showSchedule();
            }
            return true;
    }
    mpris_->Changed();
    return true;
}

void MainFormControls::PlayerLoaded() {
    playback_.PlayerLoaded(PlayLastChannel1->isChecked());
}

void MainFormControls::ApplyTexts() {
    const auto text = [this](const texts::UiText& item) {
        // An unloaded localizer or an empty lookup falls back to the built-in English text.
        const std::string looked = localizer_.Loaded() ? localizer_.GetText(item.key) : "";
        return Q(looked.empty() ? item.text : std::string_view(looked));
    };
    PlayLastChannel1->setText(text(texts::kPlayLastChannel));
    Shortcuts1->setText(text(texts::kKeyboardShortcuts));
}

void MainFormControls::ShowShortcuts() {
    // The box is created on first use and then reused; given a look, it follows the window's
    // language.
    if (shortcutsBox_ == nullptr) {
        shortcutsBox_ = parts_.look != nullptr ? new TPelnatroShortcuts(*parts_.look, parts_.window)
                                               : new TPelnatroShortcuts(parts_.window);
    }
    shortcutsBox_->show();
    shortcutsBox_->raise();
    shortcutsBox_->activateWindow();
}

void MainFormControls::PlayLastChannel1Click(bool checked) {
    // A settings write that throws is only reported on stderr; the check mark stays as clicked.
    try {
        settings_.WriteValue(kPlayLastChannelKey, checked ? "1" : "0");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
}

MprisTarget::Status MainFormControls::PlaybackStatus() const {
    const MediaPlayer* player = Player();
    // A player with an empty URL counts as stopped.
    if (player == nullptr || player->URL().isEmpty()) {
        return Status::Stopped;
    }
    return player->Paused() ? Status::Paused : Status::Playing;
}

QString MainFormControls::ChannelTitle() const {
    return Q(DisplayForm(playback_.History().Current().name));
}

QString MainFormControls::ProgrammeTitle() const {
    return parts_.programmeTitle ? parts_.programmeTitle(playback_.History().Current().name)
                                 : QString();
}

QString MainFormControls::ArtUrl() const {
    return parts_.artUrl ? parts_.artUrl(playback_.History().Current().name) : QString();
}

bool MainFormControls::ChannelIsRadio() const {
    return playback_.History().Current().mode == kModeRadio || playback_.State().playingRadio;
}

int MainFormControls::Volume() const {
    const MediaPlayer* player = Player();
    return player != nullptr ? player->Volume() : 0;
}

bool MainFormControls::CanStep() const {
    return playback_.CanStep();
}

void MainFormControls::Play() {
    const RememberedChannel& current = playback_.History().Current();
    // Play resumes a pause. When stopped, it restarts the remembered channel, or the list's
    // selection when none is remembered, and steps to the next channel if that start fails.
    if (PlaybackStatus() == Status::Paused) {
        playback_.TogglePause();
    } else if (PlaybackStatus() == Status::Stopped &&
               !(current.name.empty() ? Perform(KeyAction::PlaySelected)
                                      : playback_.PlayChannel(current))) {
        playback_.Step(1);
    }
}

void MainFormControls::Pause() {
    // Only a playing state is paused, since TogglePause on a paused player would resume it.
    if (PlaybackStatus() == Status::Playing) {
        playback_.TogglePause();
    }
}

void MainFormControls::PlayPause() {
    // Stopped goes through Play so that a channel starts; otherwise TogglePause switches between
    // playing and paused.
    if (PlaybackStatus() == Status::Stopped) {
        Play();
    } else {
        playback_.TogglePause();
    }
}

void MainFormControls::Stop() {
    playback_.Stop();
}

void MainFormControls::Next() {
    playback_.Step(1);
}

void MainFormControls::Previous() {
    playback_.Step(-1);
}

void MainFormControls::SetVolume(int percent) {
    if (MediaPlayer* player = Player()) {
        // The percentage is clamped before it reaches the player: 105 becomes 100 and -5 becomes
        // 0; without a player nothing happens.
        player->SetVolume(std::clamp(percent, 0, 100));
    }
}

void MainFormControls::Raise() {
    parts_.raise();
}

}  // namespace pelnatro
