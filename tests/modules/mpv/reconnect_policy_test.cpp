// The reconnect policy: which failures of a link are reopened, after which waits, and what
// the window is told meanwhile.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "modules/mpv/ReconnectPolicy.h"

namespace pelnatro {
namespace {

using namespace std::chrono_literals;
using O = MpvOutcome;

// One step as a line: "report", "hold", "give up" or "reopen N after Wms", with
// " +buffering" when the window is told that buffering began.
std::string Line(const ReconnectStep& step) {
    switch (step.action) {
        case ReconnectAction::Report:
            return "report";
        case ReconnectAction::Hold:
            return "hold";
        case ReconnectAction::GiveUp:
            return "give up";
        case ReconnectAction::Reopen:
            return "reopen " + std::to_string(step.attempt) + " after " +
                   std::to_string(step.wait.count()) + "ms" +
                   (step.bufferingBegins ? " +buffering" : "");
    }
    return "?";
}

// A link that played, then stopped.
const std::vector<O> kPlayedThenEnded = {O::LoadingStarted, O::Ready, O::SourceEnded};

struct Case {
    const char* name;
    std::vector<O> outcomes;
    std::vector<std::string> lines;  // one per outcome
};

std::vector<std::string> Lines(ReconnectPolicy& policy, const std::vector<O>& outcomes) {
    std::vector<std::string> lines;
    for (O outcome : outcomes) {
        lines.push_back(Line(policy.Apply(outcome)));
    }
    return lines;
}

std::vector<O> operator+(std::vector<O> head, const std::vector<O>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(ReconnectPolicy, OutcomeSequences) {
    const std::vector<Case> cases = {
        {"a link that cannot be opened fails at once",
         {O::LoadingStarted, O::OpenFailed},
         {"report", "report"}},
        {"a link with nothing to play fails at once",
         {O::LoadingStarted, O::Unplayable},
         {"report", "report"}},
        {"a link that ends before it is ready fails at once",
         {O::LoadingStarted, O::CacheStalled, O::SourceEnded},
         {"report", "report", "report"}},
        {"a stream that stops for good is reopened three times, then given up",
         kPlayedThenEnded + std::vector<O>{O::LoadingStarted, O::OpenFailed, O::LoadingStarted,
                                           O::OpenFailed, O::LoadingStarted, O::OpenFailed},
         {"report", "report", "reopen 1 after 1000ms +buffering", "hold", "reopen 2 after 2000ms",
          "hold", "reopen 3 after 4000ms", "hold", "give up"}},
        {"a reopen the player could not even start counts as failed",
         kPlayedThenEnded + std::vector<O>{O::OpenFailed, O::OpenFailed, O::Unplayable},
         {"report", "report", "reopen 1 after 1000ms +buffering", "reopen 2 after 2000ms",
          "reopen 3 after 4000ms", "give up"}},
        {"a reopen that plays again ends the buffering and counts from one again",
         kPlayedThenEnded + std::vector<O>{O::LoadingStarted, O::OpenFailed, O::LoadingStarted,
                                           O::Ready, O::SourceEnded},
         {"report", "report", "reopen 1 after 1000ms +buffering", "hold", "reopen 2 after 2000ms",
          "hold", "report", "reopen 1 after 1000ms +buffering"}},
        {"a stream that stalled before it stopped is buffering already",
         {O::LoadingStarted, O::Ready, O::CacheStalled, O::SourceEnded},
         {"report", "report", "report", "reopen 1 after 1000ms"}},
        {"a stall that refilled leaves the stream playing",
         {O::LoadingStarted, O::Ready, O::CacheStalled, O::CacheRefilled, O::OpenFailed},
         {"report", "report", "report", "report", "reopen 1 after 1000ms +buffering"}},
        {"a read failure of a playing stream is reopened like its end",
         {O::LoadingStarted, O::Ready, O::Unplayable},
         {"report", "report", "reopen 1 after 1000ms +buffering"}},
        {"nothing happening is passed on as nothing",
         {O::None, O::LoadingStarted, O::None, O::Ready, O::None},
         {"report", "report", "report", "report", "report"}},
    };
    for (const Case& c : cases) {
        ReconnectPolicy policy;
        EXPECT_EQ(Lines(policy, c.outcomes), c.lines) << c.name;
    }
}

TEST(ReconnectPolicy, ANewLinkStartsAfresh) {
    ReconnectPolicy policy;
    EXPECT_EQ(Lines(policy, kPlayedThenEnded).back(), "reopen 1 after 1000ms +buffering");
    policy.Reset();
    // The new link has not played: its failure is told, its loading is not held.
    EXPECT_EQ(Lines(policy, {O::LoadingStarted, O::OpenFailed}),
              (std::vector<std::string>{"report", "report"}));
    // Nor does it inherit reopens made for the old one.
    EXPECT_EQ(Lines(policy, kPlayedThenEnded).back(), "reopen 1 after 1000ms +buffering");
}

TEST(ReconnectPolicy, WaitsAreThoseGiven) {
    ReconnectPolicy once({5ms});
    EXPECT_EQ(Lines(once, kPlayedThenEnded + std::vector<O>{O::LoadingStarted, O::OpenFailed}),
              (std::vector<std::string>{"report", "report", "reopen 1 after 5ms +buffering", "hold",
                                        "give up"}));
    // Without waits a stream that stops is told as it came, as is everything else.
    ReconnectPolicy never(std::vector<std::chrono::milliseconds>{});
    EXPECT_EQ(Lines(never, kPlayedThenEnded),
              (std::vector<std::string>{"report", "report", "report"}));
    // The program's own waits.
    EXPECT_EQ(DefaultReconnectWaits(), (std::vector<std::chrono::milliseconds>{1s, 2s, 4s}));
}

}  // namespace
}  // namespace pelnatro
