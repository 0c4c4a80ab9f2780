/*
 * Turns one libmpv event and the player's remembered state into the next state and a single
 * outcome, with no player involved. MapMpvEvent ignores events of any entry but the wanted one and
 * hands the wanted entry's end to EndOfWanted, which clears the state and sorts the failure.
 */
#include "modules/mpv/MpvEventMap.h"

namespace pelnatro {

namespace {

MpvOutcome FailureOf(MpvEndError error) {
    switch (error) {
        case MpvEndError::UnknownFormat:
        case MpvEndError::NothingToPlay:
            return MpvOutcome::Unplayable;
        default:
            return MpvOutcome::OpenFailed;
    }
}

MpvStep EndOfWanted(MpvPlaybackState state, const MpvEventFacts& event) {
    // Read before loading is cleared: an end after Ready counts as played, so an output failure
    // then gives SourceEnded instead of Unplayable.
    const bool played = !state.loading;
    state.wanted = 0;
    state.loading = false;
    state.stalled = false;
    switch (event.reason) {
        case MpvEndReason::Error:
            if (event.error == MpvEndError::OutputFailed) {
                // The source ended, or never gave anything an output could take.
                return {state, played ? MpvOutcome::SourceEnded : MpvOutcome::Unplayable};
            }
            return {state, FailureOf(event.error)};
        case MpvEndReason::Eof:
            // Every link the player opens is a network stream, which never ends by itself.
            return {state, MpvOutcome::SourceEnded};
        default:
            return {state, MpvOutcome::None};
    }
}

}  // namespace

MpvStep MapMpvEvent(const MpvPlaybackState& state, const MpvEventFacts& event) {
    MpvStep step{state, MpvOutcome::None};
    MpvPlaybackState& next = step.state;
    switch (event.kind) {
        case MpvEventKind::StartFile:
            // The wanted != 0 test keeps an event of entry 0 from matching a stopped player.
            if (state.wanted != 0 && event.entry == state.wanted) {
                next.loading = true;
                next.stalled = false;
                step.outcome = MpvOutcome::LoadingStarted;
            }
            break;
        case MpvEventKind::PlaybackRestart:
            if (state.loading) {
                next.loading = false;
                step.outcome = MpvOutcome::Ready;
            }
            break;
        case MpvEventKind::EndFile:
            if (state.wanted != 0 && event.entry == state.wanted) {
                return EndOfWanted(state, event);
            }
            break;
        case MpvEventKind::PropertyChange:
            // Cache pauses count only after Ready; during loading, the buffering already reported
            // covers them.
            if (event.property != "paused-for-cache" || state.wanted == 0 || state.loading) {
                break;
            }
            // Only a change of stalled gives an outcome, so a repeated true or false is not
            // reported twice.
            if (event.flag && !state.stalled) {
                next.stalled = true;
                step.outcome = MpvOutcome::CacheStalled;
            } else if (!event.flag && state.stalled) {
                next.stalled = false;
                step.outcome = MpvOutcome::CacheRefilled;
            }
            break;
        case MpvEventKind::Other:
            break;
    }
    return step;
}

}  // namespace pelnatro
