// The libmpv event map: what each event sequence tells the window.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "modules/mpv/MpvEventMap.h"

namespace pelnatro {
namespace {

using O = MpvOutcome;

// Fields are filled in the order MpvEventFacts declares them: kind, entry, end reason, end error,
// property name, flag. A start carries Eof and None only to fill those slots.
MpvEventFacts Start(std::int64_t entry) {
    return {MpvEventKind::StartFile, entry, MpvEndReason::Eof, MpvEndError::None, "", false};
}
// The error defaults to None, so a plain Eof, Stop or Quit end needs no third argument.
MpvEventFacts End(std::int64_t entry, MpvEndReason reason, MpvEndError error = MpvEndError::None) {
    return {MpvEventKind::EndFile, entry, reason, error, "", false};
}
MpvEventFacts Restart() {
    // Only kind is set; every other field keeps its default member value.
    MpvEventFacts facts;
    facts.kind = MpvEventKind::PlaybackRestart;
    return facts;
}
MpvEventFacts Property(const char* name, bool flag) {
    // A property change carries entry 0. As the cases below show, any name other than
    // "paused-for-cache" maps to None.
    return {MpvEventKind::PropertyChange, 0, MpvEndReason::Eof, MpvEndError::None, name, flag};
}
MpvEventFacts Cache(bool stalled) {
    // true means playback paused because the cache ran dry; false means it resumed.
    return Property("paused-for-cache", stalled);
}

// A named scenario: the wanted entry, the event stream fed in order, and the outcome expected
// after each event.
struct Case {
    const char* name;
    std::int64_t wanted;  // the entry SetURL asked for; 0 after a stop
    std::vector<MpvEventFacts> events;
    std::vector<O> outcomes;  // one per event
};

// Each step's returned state replaces the old one before the next event is mapped, so earlier
// events shape later outcomes. For example, with wanted 3, {Start(3), Restart()} gives
// LoadingStarted then Ready, because the second call sees the state the first produced.
std::vector<O> Outcomes(std::int64_t wanted, const std::vector<MpvEventFacts>& events) {
    MpvPlaybackState state;
    // Only wanted is set; the rest of MpvPlaybackState keeps its defaults, so every case starts
    // from a fresh state.
    state.wanted = wanted;
    std::vector<O> outcomes;
    for (const MpvEventFacts& event : events) {
        const MpvStep step = MapMpvEvent(state, event);
        state = step.state;
        outcomes.push_back(step.outcome);
    }
    return outcomes;
}

TEST(MpvEventMap, EventSequences) {
    // Each case pairs outcomes with events index by index. In the first case, the second Restart
    // yields None, because Ready is reported once per loading.
    const std::vector<Case> cases = {
        {"a good stream is ready once",
         3,
         {Start(3), Cache(false), Restart(), Restart()},
         {O::LoadingStarted, O::None, O::Ready, O::None}},
        {"the cache runs dry and refills while playing",
         3,
         {Start(3), Restart(), Cache(true), Cache(true), Cache(false), Cache(false)},
         {O::LoadingStarted, O::Ready, O::CacheStalled, O::None, O::CacheRefilled, O::None}},
        {"cache changes while loading are part of the loading",
         3,
         {Start(3), Cache(true), Cache(false), Restart()},
         {O::LoadingStarted, O::None, O::None, O::Ready}},
        {"other flags say nothing",
         3,
         {Start(3), Restart(), Property("pause", true), Property("vo-configured", true)},
         {O::LoadingStarted, O::Ready, O::None, O::None}},
        {"a source that cannot be opened",
         3,
         {Start(3), End(3, MpvEndReason::Error, MpvEndError::LoadingFailed), Restart()},
         {O::LoadingStarted, O::OpenFailed, O::None}},
        {"an unknown error counts as not opened",
         3,
         {Start(3), End(3, MpvEndReason::Error, MpvEndError::Other)},
         {O::LoadingStarted, O::OpenFailed}},
        {"a source of an unknown format",
         3,
         {Start(3), End(3, MpvEndReason::Error, MpvEndError::UnknownFormat)},
         {O::LoadingStarted, O::Unplayable}},
        {"a source with nothing to play",
         3,
         {Start(3), Restart(), End(3, MpvEndReason::Error, MpvEndError::NothingToPlay)},
         {O::LoadingStarted, O::Ready, O::Unplayable}},
        {"a live source that ends",
         3,
         {Start(3), Restart(), End(3, MpvEndReason::Eof), Cache(true)},
         {O::LoadingStarted, O::Ready, O::SourceEnded, O::None}},
        {"a live source that ends after an output failed",
         3,
         {Start(3), Restart(), End(3, MpvEndReason::Error, MpvEndError::OutputFailed)},
         {O::LoadingStarted, O::Ready, O::SourceEnded}},
        {"no output could take anything of the source",
         3,
         {Start(3), End(3, MpvEndReason::Error, MpvEndError::OutputFailed)},
         {O::LoadingStarted, O::Unplayable}},
        {"a stop or quit of the wanted entry is not an error",
         3,
         {Start(3), End(3, MpvEndReason::Stop), End(3, MpvEndReason::Quit)},
         {O::LoadingStarted, O::None, O::None}},
        {"the replaced entry's end and late events are ignored",
         4,
         {Restart(), End(3, MpvEndReason::Error, MpvEndError::LoadingFailed),
          End(3, MpvEndReason::Eof), Start(3), Start(4), Restart()},
         {O::None, O::None, O::None, O::None, O::LoadingStarted, O::Ready}},
        {"after a stop nothing is reported",
         0,
         {End(3, MpvEndReason::Stop), End(3, MpvEndReason::Error, MpvEndError::LoadingFailed),
          Start(3), Restart(), Cache(true)},
         {O::None, O::None, O::None, O::None, O::None}},
    };
    for (const Case& c : cases) {
        // The case name is streamed into the failure message, so a mismatch names its scenario.
        EXPECT_EQ(Outcomes(c.wanted, c.events), c.outcomes) << c.name;
    }
}

// Over random event streams, buffering reports alternate (begin, end, begin, ...), each
// begin of loading is followed by at most one end, and the wanted entry reports at most one
// failure, after which it reports nothing.
TEST(MpvEventMap, BufferingAlternatesOnRandomStreams) {
    // A fixed seed makes every run draw the same streams, so a failure reproduces.
    std::mt19937 random(20240611);
    int failures = 0;
    int stalls = 0;
    // The test runs 2000 independent rounds of 30 events, each round from a fresh state that wants
    // entry 2.
    for (int round = 0; round < 2000; ++round) {
        MpvPlaybackState state;
        state.wanted = 2;
        // buffering is true while a begin (LoadingStarted or CacheStalled) awaits its end; ended
        // is true once a terminal outcome was seen this round.
        bool buffering = false;
        bool ended = false;
        for (int i = 0; i < 30; ++i) {
            // random() % 3 yields 0 to 2, so entries 1, 2 and 3 are drawn. About two thirds of
            // starts and ends belong to entries that are not wanted.
            const std::int64_t entry = 1 + static_cast<int>(random() % 3);
            MpvEventFacts event;
            switch (random() % 5) {
                case 0:
                    event = Start(entry);
                    break;
                case 1:
                    event = Restart();
                    break;
                case 2:
                    event = Cache(random() % 2 == 0);
                    break;
                case 3:
                    // The reason and error are drawn as the enum values 0 to 4 and 0 to 5.
                    event = End(entry, static_cast<MpvEndReason>(random() % 5),
                                static_cast<MpvEndError>(random() % 6));
                    break;
                default:
                    event = Property("pause", random() % 2 == 0);
                    break;
            }
            const MpvStep step = MapMpvEvent(state, event);
            state = step.state;
            switch (step.outcome) {
                case O::LoadingStarted:
                    // A start of the same entry again (a reconnect) begins a new loading.
                    ASSERT_FALSE(ended);
                    buffering = true;
                    break;
                case O::CacheStalled:
                    // A stall may only begin outside a buffering period, so stalls during loading
                    // must map to None.
                    ASSERT_FALSE(buffering);
                    ASSERT_FALSE(ended);
                    buffering = true;
                    ++stalls;
                    break;
                case O::Ready:
                case O::CacheRefilled:
                    // Ready and CacheRefilled both close the open buffering period; either one
                    // without an open begin fails the round.
                    ASSERT_TRUE(buffering);
                    ASSERT_FALSE(ended);
                    buffering = false;
                    break;
                case O::OpenFailed:
                case O::Unplayable:
                case O::SourceEnded:
                    // A second terminal outcome in one round fails the test. Nothing clears ended
                    // until the next round.
                    ASSERT_FALSE(ended);
                    ended = true;
                    ++failures;
                    break;
                case O::None:
                    break;
            }
        }
    }
    // These lower bounds check that the random mix did produce failures and stalls, so the
    // assertions above were really exercised.
    EXPECT_GT(failures, 100);
    EXPECT_GT(stalls, 100);
}

}  // namespace
}  // namespace pelnatro
