#pragma once
// The record button: starting and stopping a recording of the playing channel, the
// button's state as the player changes items, and a recording that the recorder ends.

#include <ctime>
#include <functional>
#include <string>

#include "core/playback/PlaybackPorts.h"
#include "core/playback/PlaybackState.h"
#include "core/playback/RecordFilePath.h"

namespace pelnatro {

class RecordingControl {
public:
    // The local time a recording starts at.
    using Clock = std::function<std::tm()>;

    // Drives the given parts; all must outlive this object. now gives the start time of a
    // recording; timeLocale formats its date and time ("" is the user's LC_TIME locale).
    RecordingControl(PlaybackState& state, ChannelListPort& list, PlaybackWindowPort& window,
                     RecordButtonPort& button, RecorderPort& recorder, Clock now = CurrentLocalTime,
                     std::string timeLocale = "");

    // The record button's click: starts a recording of the playing channel into a new file
    // of the record folder, or stops the one running. Nothing when there is no recorder, and
    // no start while a web page shows (it has no stream; the button is disabled again).
    void SB5Click();

    // The player's current item changed to url: the next recording takes it; while idle
    // the record button is disabled until the player ends buffering. Nothing when there is
    // no recorder.
    void WMPCurrentItemChange(const std::string& url);

    // The recorder could not start or ended a recording by itself: the button returns to
    // idle (as a stop, without stopping the recorder again) and the user is told reason.
    void RecorderFailed(const std::string& reason);

    // The file of the recording running or last started; "" before the first.
    const std::string& RecordFile() const { return recordFile_; }

private:
    void Start();
    void ShowIdle();
    void RefreshMarkedRows();

    PlaybackState& state_;
    ChannelListPort& list_;
    PlaybackWindowPort& window_;
    RecordButtonPort& button_;
    RecorderPort& recorder_;
    Clock now_;
    std::string timeLocale_;
    std::string recordFile_;
};

}  // namespace pelnatro
