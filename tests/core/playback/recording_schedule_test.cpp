// Scheduled recordings driven by a clock the test moves: margins, two channels at once,
// missed recordings, cancelling, and the text kept in settings.xml.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/playback/RecordingSchedule.h"

namespace pelnatro {
namespace {

// Builds a recording whose link comes from the channel, so every channel has a non-empty link of
// its own.
ScheduledRecording Programme(const std::string& channel, ScheduleSeconds start,
                             ScheduleSeconds stop, const std::string& title = "Match") {
    ScheduledRecording r;
    r.channel = channel;
    r.link = "http://127.0.0.1/" + channel;
    r.title = title;
    r.start = start;
    r.stop = stop;
    return r;
}

// Names each item "channel/title" so lists compare as strings, in order.
std::vector<std::string> Titles(const std::vector<ScheduledRecording>& list) {
    std::vector<std::string> titles;
    for (const ScheduledRecording& r : list) {
        titles.push_back(r.channel + "/" + r.title);
    }
    return titles;
}

using Strings = std::vector<std::string>;

TEST(RecordingSchedule, AddsOnlyWhatCanStillBeRecorded) {
    RecordingSchedule s;
    // Every case is added to the same schedule, so each row is judged against the rows accepted
    // before it.
    const ScheduleSeconds now = 10000;
    struct Case {
        ScheduledRecording recording;
        RecordingSchedule::AddResult expected;
    } cases[] = {
        {Programme("one", 12000, 15600), RecordingSchedule::AddResult::Added},
        {Programme("one", 15000, 18000), RecordingSchedule::AddResult::AlreadySet},
        // The margins touch: 15600 + 60 is after 15700 - 60.
        {Programme("one", 15700, 18000), RecordingSchedule::AddResult::AlreadySet},
        {Programme("one", 15720, 18000), RecordingSchedule::AddResult::Added},
        {Programme("two", 12000, 15600), RecordingSchedule::AddResult::Added},
        {Programme("three", 8000, 9950), RecordingSchedule::AddResult::Added},
        {Programme("three", 8000, 9945), RecordingSchedule::AddResult::AlreadySet},
        {Programme("four", 8000, 9940), RecordingSchedule::AddResult::Ended},
        {Programme("five", 12000, 11000), RecordingSchedule::AddResult::Invalid},
    };
    // Overlap is checked on one channel with 60 seconds on each side. 15720 - 60 equals 15600 +
    // 60, so margins that only touch are allowed. "three" ending at 9950 still reaches 10010,
    // after now. "four" ending at 9940 reaches only 10000 and is Ended. The 9945 row overlaps the
    // 9950 one.
    for (const Case& c : cases) {
        EXPECT_EQ(s.Add(c.recording, now), c.expected) << c.recording.channel << c.recording.start;
    }
    // Clearing the link makes an otherwise acceptable programme Invalid.
    cases[0].recording.link.clear();
    EXPECT_EQ(s.Add(cases[0].recording, now), RecordingSchedule::AddResult::Invalid);
    // Items come out ordered by start, and the two starting at 12000 keep the order they were
    // added.
    EXPECT_EQ(Titles(s.Items()), (Strings{"three/Match", "one/Match", "two/Match", "one/Match"}));
}

TEST(RecordingSchedule, StartsAndStopsAMinuteOutsideTheProgramme) {
    RecordingSchedule s;
    ASSERT_EQ(s.Add(Programme("one", 1000, 2000, "A"), 0), RecordingSchedule::AddResult::Added);
    ASSERT_EQ(s.Add(Programme("two", 1500, 2500, "B"), 0), RecordingSchedule::AddResult::Added);
    struct Step {
        ScheduleSeconds now;
        Strings start, stop, missed;
    } steps[] = {
        {939, {}, {}, {}},         {940, {"one/A"}, {}, {}}, {941, {}, {}, {}},
        {1440, {"two/B"}, {}, {}}, {2059, {}, {}, {}},       {2060, {}, {"one/A"}, {}},
        {2600, {}, {"two/B"}, {}}, {9999, {}, {}, {}},
    };
    // A start is due exactly at start - 60 (940, 1440) and a stop at stop + 60 (2060; B's 2560 by
    // 2600). A start is reported once, so 941 gives nothing, and stopped items leave the schedule.
    for (const Step& step : steps) {
        ScheduleActions a = s.Due(step.now);
        EXPECT_EQ(Titles(a.start), step.start) << step.now;
        EXPECT_EQ(Titles(a.stop), step.stop) << step.now;
        EXPECT_EQ(Titles(a.missed), step.missed) << step.now;
    }
    EXPECT_TRUE(s.Items().empty());
}

TEST(RecordingSchedule, ReportsMissedRecordingsAndCancels) {
    RecordingSchedule s;
    s.Add(Programme("one", 1000, 2000, "Slept through"), 0);
    s.Add(Programme("two", 1000, 5000, "Cancelled early"), 0);
    s.Add(Programme("three", 1000, 5000, "Cancelled running"), 0);
    s.Add(Programme("four", 9000, 9500, "Later"), 0);
    // Items()[1] is "two", since the first three share start 1000 and keep their adding order. An
    // unknown id cannot be cancelled.
    ASSERT_TRUE(s.Cancel(s.Items()[1].id));
    ASSERT_FALSE(s.Cancel(999));
    // The program was not running until 3000.
    ScheduleActions first = s.Due(3000);
    // "one" reached its stop margin at 2060, so it is reported missed. "three" runs until 5060 and
    // starts late, and the cancelled "two" is in no list.
    EXPECT_EQ(Titles(first.missed), Strings{"one/Slept through"});
    EXPECT_EQ(Titles(first.start), Strings{"three/Cancelled running"});
    const std::uint32_t running = first.start[0].id;
    EXPECT_TRUE(s.Running(running));
    // Cancelling a running item makes the next Due report it as a stop, and it then leaves the
    // schedule.
    ASSERT_TRUE(s.Cancel(running));
    ScheduleActions second = s.Due(3001);
    EXPECT_EQ(Titles(second.stop), Strings{"three/Cancelled running"});
    EXPECT_EQ(Titles(s.Items()), Strings{"four/Later"});
}

TEST(RecordingSchedule, IsKeptAsTextAndReadBack) {
    RecordingSchedule s;
    // A tab and a newline inside fields must not be written raw, since they separate fields and
    // lines; the find below checks the tab.
    s.Add(Programme("Télé\tUn", 1000, 2000, "50% off\nnews"), 0);
    s.Add(Programme("two", 500, 700, "Early"), 0);
    const std::string text = s.Serialize();
    EXPECT_EQ(text.find("\tUn"), std::string::npos);
    // Parse skips the garbage line, the two-field line, a stop before its start and an empty link.
    // Only the two serialized items remain, ordered by start.
    RecordingSchedule back = RecordingSchedule::Parse(
        "garbage line\n1\t2\n" + text + "5\t4\tbackwards\thttp://x\tT\n9\t10\tnolink\t\tT\n");
    ASSERT_EQ(back.Items().size(), 2u);
    EXPECT_EQ(back.Items()[0].title, "Early");
    EXPECT_EQ(back.Items()[1].channel, "Télé\tUn");
    EXPECT_EQ(back.Items()[1].title, "50% off\nnews");
    EXPECT_EQ(back.Items()[1].link, "http://127.0.0.1/Télé\tUn");
    // Reading back and writing again gives the same text, and parsed items still get distinct ids.
    EXPECT_EQ(back.Serialize(), text);
    EXPECT_NE(back.Items()[0].id, back.Items()[1].id);
}

}  // namespace
}  // namespace pelnatro
