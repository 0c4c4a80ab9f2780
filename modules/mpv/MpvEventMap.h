#pragma once
// What one libmpv event means to the window: loading started, the picture or sound is
// ready, the cache ran dry or refilled, or the item failed. Plain data in and out, so
// that the rules can be checked without a player.

#include <cstdint>
#include <string>

namespace pelnatro {

// The libmpv events the player reads; everything else is Other.
enum class MpvEventKind { Other, StartFile, PlaybackRestart, EndFile, PropertyChange };

// Why an item ended (libmpv's end-file reasons).
enum class MpvEndReason { Eof, Stop, Quit, Error, Redirect };

// The failure libmpv gives with an end-file of reason Error. OutputFailed (no audio or video
// output could start) comes instead of the end of an item that played without it.
enum class MpvEndError { None, LoadingFailed, UnknownFormat, NothingToPlay, OutputFailed, Other };

// One event as the player reads it from libmpv.
struct MpvEventFacts {
    MpvEventKind kind = MpvEventKind::Other;
    // The playlist entry of start-file and end-file.
    std::int64_t entry = 0;
    MpvEndReason reason = MpvEndReason::Eof;
    MpvEndError error = MpvEndError::None;
    // A flag property's name and value, for PropertyChange.
    std::string property;
    bool flag = false;
};

// What the player knows between events.
struct MpvPlaybackState {
    // The playlist entry the player asked for last; 0 when it asked for none (stopped).
    std::int64_t wanted = 0;
    // Loading of the wanted entry started and its first frame or sound is not ready yet.
    bool loading = false;
    // Playback of the wanted entry waits for the cache to fill.
    bool stalled = false;
};

// What the window is told.
enum class MpvOutcome {
    None,
    LoadingStarted,  // the wanted entry starts loading: buffering begins, a new item
    Ready,           // its first frame or sound is ready: buffering ends
    CacheStalled,    // playback waits for data: buffering begins
    CacheRefilled,   // playback goes on: buffering ends
    OpenFailed,      // the source could not be opened or read
    Unplayable,      // the source holds nothing that can be played
    SourceEnded,     // the (live) source stopped sending
};

// The state after an event and what it means.
struct MpvStep {
    MpvPlaybackState state;
    MpvOutcome outcome = MpvOutcome::None;
};

// Applies event to state. Events of entries other than the wanted one change nothing, so a
// stop or replacement the player asked for never reports a failure of the old item.
MpvStep MapMpvEvent(const MpvPlaybackState& state, const MpvEventFacts& event);

}  // namespace pelnatro
