#pragma once
// What plays: the one way in for every start of a channel (a double-click, Enter, a drop,
// a key, the tray, the session bus), the player's and the recorder's news, the channel
// history, and the volume, mute and last channel kept in settings.xml between runs. The
// rules are the core's (ChannelPlayback, RecordingControl, ChannelHistory).

#include <QObject>
#include <memory>
#include <string>

#include "core/playback/ChannelHistory.h"
#include "core/playback/PlaybackState.h"
#include "modules/api/MediaPlayer.h"

namespace pelnatro {

class CMediaRecord;
class CSettings;
class ChannelBrowser;
class ChannelPlayback;
class MainFormPorts;
class PlayerArea;
class RecordingControl;

class PlaybackController : public QObject {
    Q_OBJECT
public:
    // Drives the given parts, which must outlive this object; with recorderAvailable a
    // recorder is made for the record button.
    PlaybackController(ChannelBrowser& browser, MainFormPorts& ports, PlayerArea& player,
                       CSettings& settings, bool recorderAvailable, QObject* parent = nullptr);
    ~PlaybackController() override;

    // The playing and recording rows and names, the list mode chosen and the record folder.
    PlaybackState& State() { return state_; }
    const PlaybackState& State() const { return state_; }
    // The player, or null before it was loaded.
    MediaPlayer* Player() const;

    // Plays the list's selected row. Throws ModuleError when the player cannot be loaded.
    void PlaySelected();
    // Plays the list's selected row dropped on the player area or the web view.
    void PlayDropped();
    // Selects row and plays it; -1 does nothing.
    void PlayRow(int row);
    // Plays channel: shows its list mode when another is shown and clears the filters when
    // they hide it. False when the list does not hold it.
    bool PlayChannel(const RememberedChannel& channel);
    // Plays the row step (+1, -1) away from the playing (or selected) row, round the ends.
    void Step(int step);
    // True when the list holds a row to step to.
    bool CanStep() const;
    // Plays the channel played before the current one; false when there is none.
    bool PlayPrevious();
    // Stops the player and hides the loading panel; nothing while stopped.
    void Stop();
    // Pauses or resumes; false when nothing is playing.
    bool TogglePause();
    // The channels started so far.
    const ChannelHistory& History() const { return history_; }

    // The player was created: the stored volume and mute go into it and, with
    // playLastAtStart, the stored channel starts (once a run).
    void PlayerLoaded(bool playLastAtStart);
    // Stores the player's volume and mute when they differ from the stored ones (nothing
    // before the player was loaded).
    void SaveVolume();

    // What the player reports: buffering began or ended, a stream is reopened, the link
    // failed (the channel-unavailable box, modal; then nothing says the channel plays), the
    // current item changed.
    void PlayerBuffering(bool start);
    void PlayerReconnecting();
    void PlayerFailed(const QString& reason);
    void PlayerItemChanged(const QString& url);

    // The record button: starts or stops a recording; nothing without a recorder.
    void ToggleRecording();
    // Stops a running recording so that its file is finished; the record button does nothing
    // afterwards (the window goes).
    void FinishRecording();
    // Repaints the rows whose marks may have changed.
    void RefreshMarkedRows();

signals:
    // What the session bus shows changed: a channel started, pause, volume or mute.
    void Changed();

private:
    // A start went through: remembers the channel and stores it as the last one.
    void Started();
    // The channel playing is dead: its name leaves the caption, and its row's mark and its
    // programme in the player's bar go.
    void ForgetPlaying();
    // Finds the playing and recording rows again by name in a new list, selecting one.
    void SelectListedRows();
    // The list mode the browser shows.
    int ShownMode() const;
    void Store(std::string_view key, const std::string& value);

    ChannelBrowser& browser_;
    MainFormPorts& ports_;
    PlayerArea& player_;
    CSettings& settings_;
    PlaybackState state_;
    std::unique_ptr<ChannelPlayback> playback_;
    std::unique_ptr<CMediaRecord> recorder_;
    std::unique_ptr<RecordingControl> recording_;
    ChannelHistory history_;
    bool volumeRestored_ = false;
    bool startChannelTried_ = false;
};

}  // namespace pelnatro
