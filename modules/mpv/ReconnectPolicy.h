#pragma once
// Whether the player reopens a live stream that stopped. A link whose first frame or sound
// was ready is reopened after a wait, a few times, before its end is reported; a link that
// never played fails at once. Plain data in and out, like the event map it follows.

#include <chrono>
#include <vector>

#include "modules/mpv/MpvEventMap.h"

namespace pelnatro {

// The waits before the first, second and third reopen: 1, 2 and 4 seconds.
std::vector<std::chrono::milliseconds> DefaultReconnectWaits();

// What the player does with an outcome of the event map.
enum class ReconnectAction {
    Report,  // tells the window the outcome as it is
    Hold,    // tells nothing: the loading of a reopen, which the window already waits for
    Reopen,  // tells the window the link is being reopened, and reopens it after a wait
    GiveUp,  // the last reopen failed too: tells the window the source ended
};

// The action for one outcome. attempt, wait and bufferingBegins are set for Reopen only.
struct ReconnectStep {
    ReconnectAction action = ReconnectAction::Report;
    // Which reopen this is, from 1.
    int attempt = 0;
    // The wait before the link is opened again.
    std::chrono::milliseconds wait{0};
    // The window was not told already that buffering began (it was playing).
    bool bufferingBegins = false;
};

// The reopens of the one link the player was given last.
class ReconnectPolicy {
public:
    // As many reopens are made as there are waits; without waits every failure is told as
    // it comes.
    explicit ReconnectPolicy(
        std::vector<std::chrono::milliseconds> waits = DefaultReconnectWaits());

    // Replaces the waits; reopens already made count against the new ones.
    void SetWaits(std::vector<std::chrono::milliseconds> waits);
    // A new link, or none: it has not played and no reopen was made.
    void Reset();
    // What to do with outcome, the event map's outcome for the wanted entry of this link.
    ReconnectStep Apply(MpvOutcome outcome);

private:
    std::vector<std::chrono::milliseconds> waits_;
    // The link's first frame or sound was ready at least once since Reset.
    bool played_ = false;
    // Reopens made since the link was last ready.
    int reopens_ = 0;
    // What the window was told last: buffering began (true) or ended.
    bool buffering_ = false;
};

}  // namespace pelnatro
