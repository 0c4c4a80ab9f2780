/*
 * Turns each event-map outcome for the current link into an action. Loading, stall, ready and
 * refill outcomes only update the buffering state and the reopen count; failures lead to a reopen
 * while waits remain, but only for a link that has played. Ready clears the reopen count, so each
 * new run of failures gets all the waits again.
 */
#include "modules/mpv/ReconnectPolicy.h"

#include <utility>

namespace pelnatro {

std::vector<std::chrono::milliseconds> DefaultReconnectWaits() {
    using namespace std::chrono_literals;
    return {1000ms, 2000ms, 4000ms};
}

ReconnectPolicy::ReconnectPolicy(std::vector<std::chrono::milliseconds> waits)
    : waits_(std::move(waits)) {}

void ReconnectPolicy::SetWaits(std::vector<std::chrono::milliseconds> waits) {
    waits_ = std::move(waits);
}

void ReconnectPolicy::Reset() {
    played_ = false;
    reopens_ = 0;
    buffering_ = false;
}

ReconnectStep ReconnectPolicy::Apply(MpvOutcome outcome) {
    switch (outcome) {
        case MpvOutcome::None:
            return {};
        case MpvOutcome::LoadingStarted: {
            // A reopen loads the item the window already has: no new item, and buffering
            // began when the source stopped.
            const bool reopening = reopens_ > 0;
            buffering_ = true;
            return {reopening ? ReconnectAction::Hold : ReconnectAction::Report};
        }
        case MpvOutcome::CacheStalled:
            buffering_ = true;
            return {};
        case MpvOutcome::Ready:
            played_ = true;
            reopens_ = 0;
            buffering_ = false;
            return {};
        case MpvOutcome::CacheRefilled:
            buffering_ = false;
            return {};
        case MpvOutcome::OpenFailed:
        case MpvOutcome::Unplayable:
        case MpvOutcome::SourceEnded:
            break;
    }
    // A link never ready gets an empty step, whose action defaults to Report: its failure is told
    // at once.
    if (!played_) {
        return {};
    }
    // With the default three waits, reopens 0, 1 and 2 wait 1 s, 2 s and 4 s; a fourth failure
    // finds reopens_ at 3, resets, and gives up.
    if (reopens_ >= static_cast<int>(waits_.size())) {
        // Without waits nothing was reopened: the failure is told as it came.
        const bool reopened = reopens_ > 0;
        Reset();
        return {reopened ? ReconnectAction::GiveUp : ReconnectAction::Report};
    }
    // bufferingBegins holds only if the window had not yet been told buffering began; buffering_
    // is then set so a later reopen does not tell it again.
    ReconnectStep step{ReconnectAction::Reopen, reopens_ + 1, waits_[reopens_], !buffering_};
    ++reopens_;
    buffering_ = true;
    return step;
}

}  // namespace pelnatro
