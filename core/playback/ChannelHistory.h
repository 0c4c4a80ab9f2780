#pragma once
// What the window remembers of the channels played: the one playing and the one before it
// (a remote's "last" button) and the step to the next or previous row of the list.

#include <optional>
#include <string>
#include <string_view>

#include "core/playback/PlaybackState.h"
#include "core/settings/SettingsKeys.h"

namespace pelnatro {

// A channel as the list finds it again: its stored name and the list mode it was started in.
struct RememberedChannel {
    std::string name;
    int mode = kModeNone;
    bool operator==(const RememberedChannel&) const = default;
};

// The channel playing and the one played before it.
class ChannelHistory {
public:
    // channel started. A channel other than the current one makes the current one the
    // previous; starting the current one again changes nothing.
    void Started(RememberedChannel channel);
    // The channel started last; empty name when none.
    const RememberedChannel& Current() const { return current_; }
    // The channel playing before the current one; empty name when none.
    const RememberedChannel& Previous() const { return previous_; }

private:
    RememberedChannel current_;
    RememberedChannel previous_;
};

// The row a step starts from: the playing row while the list shows the mode it was
// started in, otherwise the selected row (-1 when none).
int StepOrigin(const PlaybackState& state, int selectedRow);

// The row step (+1 next, -1 previous) away from origin in a list of rowCount rows, round
// the ends; from no row (-1) next is the first row and previous the last. -1 for an empty
// list.
int StepRow(int origin, int rowCount, int step);

// A stored volume: a whole number from 0 to 100, or nothing.
std::optional<int> ParseVolume(std::string_view stored);

// A stored list mode: "1", "2" or "3", or nothing.
std::optional<int> ParseMode(std::string_view stored);

}  // namespace pelnatro
