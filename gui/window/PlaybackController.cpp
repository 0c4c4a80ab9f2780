/*
 * Routes every channel start and every player report from the window into the core's
 * ChannelPlayback and, when a recorder exists, RecordingControl. Both share state_ and reach the
 * window through the same MainFormPorts object. Each start goes through Started, which adds the
 * channel to the history and stores its name and mode as the last channel. PlayerLoaded restores
 * volume and mute and may replay that stored channel, at most once a run. Settings writes go
 * through Store, which skips unchanged values and logs failures to stderr instead of throwing. The
 * browser's signals keep state_.currentMode and the playing and recording rows in step with the
 * list shown.
 */
#include "gui/window/PlaybackController.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "core/channels/ChannelListBuilder.h"
#include "core/playback/ChannelPlayback.h"
#include "core/playback/RecordingControl.h"
#include "core/settings/Settings.h"
#include "core/settings/TextTable.h"
#include "gui/playback/CMediaRecord.h"
#include "gui/player/PlayerArea.h"
#include "gui/window/ChannelBrowser.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/MainFormPorts.h"

namespace pelnatro {

PlaybackController::PlaybackController(ChannelBrowser& browser, MainFormPorts& ports,
                                       PlayerArea& player, CSettings& settings,
                                       bool recorderAvailable, QObject* parent)
    : QObject(parent), browser_(browser), ports_(ports), player_(player), settings_(settings) {
    // This is set before ChannelPlayback is made, since that object is handed state_.
    state_.recorderAvailable = recorderAvailable;
    playback_ = std::make_unique<ChannelPlayback>(state_, ports_, ports_, player_, player_);
    // recorder_ must exist before recording_, which keeps a reference to it. The failure handler
    // can use recording_ without a check because both exist together.
    if (recorderAvailable) {
        recorder_ = std::make_unique<CMediaRecord>();
        recorder_->Setup();
        recording_ = std::make_unique<RecordingControl>(state_, ports_, ports_, ports_, *recorder_);
        connect(recorder_.get(), &CMediaRecord::Failed, this, [this](const QString& reason) {
            recording_->RecorderFailed(reason.toStdString());
        });
    }
    // currentMode follows every mode the browser shows, whoever asked for it.
    connect(&browser_, &ChannelBrowser::ModeShown, this,
            [this](int mode) { state_.currentMode = mode; });
    // A rebuilt list moves rows, so the playing and recording rows are found again by name.
    connect(&browser_, &ChannelBrowser::ListBuilt, this, &PlaybackController::SelectListedRows);
}

PlaybackController::~PlaybackController() {
    // FinishRecording resets recorder_, so a second call here after the window's own call does
    // nothing.
    FinishRecording();
}

MediaPlayer* PlaybackController::Player() const {
    return player_.Player();
}

void PlaybackController::PlaySelected() {
    // Started runs after the core, so it reads the row and name the core just set; if PlaySelected
    // throws, nothing is remembered or stored.
    playback_->PlaySelected();
    Started();
}

void PlaybackController::PlayDropped() {
    playback_->PlayDropped();
    Started();
}

void PlaybackController::PlayRow(int row) {
    // -1, for no selection or a name not found, is ignored, so callers can pass a search result
    // straight in.
    if (row < 0) {
        return;
    }
    ports_.SelectRow(row);
    PlaySelected();
}

int PlaybackController::ShownMode() const {
    return browser_.Mode();
}

bool PlaybackController::PlayChannel(const RememberedChannel& channel) {
    // The row is the index of the first exact name match in the model's names, or -1.
    const auto rowOf = [this, &channel] {
        const std::vector<std::string>& names = browser_.Model().Names();
        const auto found = std::find(names.begin(), names.end(), channel.name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    };
    // Any stored mode other than radio or favourites, such as kModeNone or an unknown number,
    // falls back to TV.
    const int mode =
        channel.mode == kModeRadio || channel.mode == kModeFavourites ? channel.mode : kModeTv;
    // Switching modes only when needed keeps the current filters when the channel is already
    // listed.
    if (mode != ShownMode()) {
        browser_.ShowMode(mode);
    }
    int row = rowOf();
    // The favourites list has no filters, so a name missing there stays missing.
    if (row < 0 && mode != kModeFavourites) {
        browser_.ShowMode(mode);  // the filters hid it: all countries, genres and languages
        row = rowOf();
    }
    PlayRow(row);
    // false when the name is missing even after the filters are cleared; PlayRow(-1) then did
    // nothing.
    return row >= 0;
}

void PlaybackController::Step(int step) {
    // The row count lets StepRow wrap round the ends; with 0 rows CanStep is false.
    const int rows = static_cast<int>(browser_.Model().Names().size());
    PlayRow(StepRow(StepOrigin(state_, ports_.SelectedRow()), rows, step));
}

bool PlaybackController::CanStep() const {
    return !browser_.Model().Names().empty();
}

bool PlaybackController::PlayPrevious() {
    // An empty name from the history means no channel was played before the current one.
    return !history_.Previous().name.empty() && PlayChannel(history_.Previous());
}

void PlaybackController::Stop() {
    MediaPlayer* player = Player();
    // An empty URL means nothing is loaded, so there is nothing to stop or to hide.
    if (player == nullptr || player->URL().isEmpty()) {
        return;
    }
    // Clearing the URL goes through the player area rather than the player itself.
    player_.SetURL("");
    ports_.HideLoadingPanel();
}

// Only reports whether a toggle was sent; the bus hears the resulting state through the
// PauseChanged connection made in PlayerLoaded.
bool PlaybackController::TogglePause() {
    MediaPlayer* player = Player();
    if (player == nullptr || player->URL().isEmpty()) {
        return false;
    }
    player->TogglePause();  // the bus hears it through PauseChanged
    return true;
}

void PlaybackController::Started() {
    // The core leaves these unset when a start did not take, so nothing is remembered or stored
    // for it.
    if (state_.playingRow < 0 || state_.playingName.empty()) {
        return;
    }
    // Before any mode box was clicked the list shows the TV channels.
    const int mode = state_.playMode == kModeNone ? kModeTv : state_.playMode;
    history_.Started({state_.playingName, mode});
    // A channel the user started comes before the stored one.
    startChannelTried_ = true;
    // A start may be the first use of the player, so the stored volume is restored here as well;
    // false keeps the stored channel from being replayed over this one.
    PlayerLoaded(false);
    Store(kLastChannelKey, state_.playingName);
    Store(kLastChannelModeKey, std::to_string(mode));
    emit Changed();
}

// Runs on every start as well as on load; only the first call with a player restores the volume
// and connects PauseChanged, so the signal is never connected twice.
void PlaybackController::PlayerLoaded(bool playLastAtStart) {
    MediaPlayer* player = Player();
    if (player == nullptr) {
        return;
    }
    if (!volumeRestored_) {
        volumeRestored_ = true;
        // However it is paused or resumed (a key, the bus, the player's own bar), the bus
        // hears it from the player.
        connect(player, &MediaPlayer::PauseChanged, this, &PlaybackController::Changed);
        // A missing or unparsable stored volume leaves the player's own volume.
        if (const std::optional<int> volume = ParseVolume(settings_.ReadValue(kVolumeKey))) {
            player->SetVolume(*volume);
        }
        // Muted only when the stored value is exactly "1"; anything else, including empty,
        // unmutes.
        player->SetMuted(settings_.ReadValue(kMutedKey) == "1");
        emit Changed();
    }
    // A stored channel with an empty name plays nothing, but still counts as tried.
    if (!startChannelTried_ && playLastAtStart) {
        startChannelTried_ = true;
        RememberedChannel last{
            settings_.ReadValue(kLastChannelKey),
            ParseMode(settings_.ReadValue(kLastChannelModeKey)).value_or(kModeTv)};
        if (!last.name.empty()) {
            PlayChannel(last);
        }
    }
    // Set whatever happened above, so the stored channel is tried at most once a run, even when
    // the first call came with playLastAtStart false.
    startChannelTried_ = true;
}

void PlaybackController::SaveVolume() {
    MediaPlayer* player = Player();
    // Saving before the restore would overwrite the stored values with the player's defaults.
    if (player == nullptr || !volumeRestored_) {
        return;
    }
    Store(kVolumeKey, std::to_string(player->Volume()));
    Store(kMutedKey, player->Muted() ? "1" : "0");
}

// A file that cannot be written costs the remembered value, not the playing.
void PlaybackController::Store(std::string_view key, const std::string& value) {
    try {
        // Reading first skips writes of unchanged values; a throw from either the read or the
        // write is caught below.
        if (settings_.ReadValue(key) != value) {
            settings_.WriteValue(key, value);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
}

void PlaybackController::PlayerBuffering(bool start) {
    playback_->WMPBuffering(start);
}

void PlaybackController::PlayerReconnecting() {
    playback_->WMPReconnecting();
}

void PlaybackController::PlayerFailed(const QString& reason) {
    // The reason is logged first, then the core handles the failure, then the window forgets the
    // channel.
    std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
    playback_->WMPMediaError();
    ForgetPlaying();
}

void PlaybackController::ForgetPlaying() {
    // Nothing to forget when neither a row nor a name is set, so repeated failures only clear the
    // caption once.
    if (state_.playingRow < 0 && state_.playingName.empty()) {
        return;
    }
    const int row = state_.playingRow;
    // The dead row is kept as the previous one before playingRow is cleared.
    state_.previousPlayingRow = row;
    state_.playingRow = -1;
    state_.playingName.clear();
    // The caption of the list the channel was started from, without a channel's name.
    const std::string_view mode = state_.playMode == kModeRadio        ? texts::kCaptionRadio
                                  : state_.playMode == kModeFavourites ? texts::kCaptionFavourites
                                                                       : texts::kCaptionTv;
    // The caption returns to the list's plain title, in the same form the window shows at start.
    ports_.SetCaption(std::string(mode) + std::string(texts::kVersionSuffix));
    ports_.RefreshRow(row);
    emit Changed();
}

void PlaybackController::PlayerItemChanged(const QString& url) {
    // Without a recorder, item changes need no handling.
    if (recording_) {
        recording_->WMPCurrentItemChange(url.toStdString());
    }
}

void PlaybackController::ToggleRecording() {
    if (recording_) {
        recording_->SB5Click();
    }
}

void PlaybackController::FinishRecording() {
    if (recorder_) {
        // The recorder is stopped before the objects go, and recording_ goes first because it
        // holds a reference to recorder_.
        recorder_->StopRecording();
        recording_.reset();
        recorder_.reset();
    }
}

void PlaybackController::RefreshMarkedRows() {
    playback_->RefreshMarkedRows();
}

void PlaybackController::SelectListedRows() {
    // The recording row is looked up before the playing row; the selection prefers the playing row
    // and falls back to the recording row, which may be -1.
    const std::vector<std::string>& rows = browser_.Model().Names();
    state_.recordingRow = FindRowByName(rows, state_.recordingName, true, state_.playingName);
    state_.playingRow = FindRowByName(rows, "", false, state_.playingName);
    ports_.SelectRow(state_.playingRow >= 0 ? state_.playingRow : state_.recordingRow);
}

}  // namespace pelnatro
