#pragma once
// What the window remembers about the channel playing and the one being recorded.

#include <string>

namespace pelnatro {

// List modes, as the mode boxes choose them.
enum ListMode : int {
    kModeNone = 0,
    kModeTv = 1,
    kModeRadio = 2,
    kModeFavourites = 3,
};

struct PlaybackState {
    int currentMode = kModeNone;   // list mode last chosen
    int playMode = kModeNone;      // currentMode when the playing channel was started
    int playingRow = -1;           // list row of the channel last started; -1 none
    int previousPlayingRow = -1;   // playingRow before the last start
    std::string playingName;       // stored name of the channel last started
    std::string playingUserAgent;  // request headers its stream asks for (display form)
    std::string playingReferrer;
    std::string playingOrigin;
    bool playingRadio = false;      // the last lookup matched a radio record
    bool playingInBrowser = false;  // the last lookup matched a web-page record

    bool recorderAvailable = false;  // the recorder's marker file was found at construction
    bool recordingActive = false;    // a recording runs
    int recordingRow = -1;           // list row of the channel being recorded; -1 none
    int previousRecordingRow = -1;   // recordingRow before the last stop
    std::string recordingName;       // stored name of the channel being recorded
    std::string recordFolder;        // output folder of new recordings, as stored
};

}  // namespace pelnatro
