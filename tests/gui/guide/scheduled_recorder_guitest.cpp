// Scheduled recordings carried out against a clock the test moves (minutes pass in
// milliseconds): each starts its own recorder a minute early and stops it a minute late, two
// channels record at once, a missed one is reported, the schedule survives in settings.xml;
// one real short recording of a live stream, checked with ffprobe; and a real recording
// whose program is killed and started again, which goes on into a second part.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <string>

#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"
#include "gui/guide/ScheduledRecorder.h"
#include "gui/playback/CMediaRecord.h"
#include "support/ChildProcess.h"
#include "support/LiveMedia.h"
#include "support/TestSupport.h"

using namespace pelnatro;
using namespace pelnatro::test;

namespace {

ScheduledRecording Programme(const std::string& channel, const std::string& link,
                             ScheduleSeconds start, ScheduleSeconds stop) {
    ScheduledRecording r;
    r.channel = channel;
    r.link = link;
    r.title = channel + " match";
    r.start = start;
    r.stop = stop;
    return r;
}

// The argument that makes this executable a program that carries out the schedule kept in
// a folder's settings.xml until it is killed.
constexpr char kScheduleRole[] = "--schedule-until-killed";

// Runs in the child process that the resume test starts: it opens the settings in folder and
// starts a recorder with no clock, tick, recorder or file-name overrides, so the schedule is
// carried out as the program itself would; exec blocks in the event loop until the process is
// killed.
int ScheduleUntilKilled(const char* folder) {
    CSettings settings(folder);
    ScheduledRecorder recorder(settings);
    recorder.Start();
    return QCoreApplication::exec();
}

// The recorder processes (ffmpeg) whose command line names a file in folder.
std::vector<pid_t> RecordersIn(const std::filesystem::path& folder) {
    return ProcessesNaming("ffmpeg", folder.string() + "/");
}

// The files of folder that end with extension.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder,
                                           const std::string& extension) {
    // The extension is compared with its dot, as in ".wmv". The result is sorted so that it does
    // not depend on directory order, which lets the resume test compare it with a sorted expected
    // list.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class ScheduledRecorderTest : public ::testing::Test {
protected:
    // The script loops forever, so a recording ends only when the scheduler stops it. owner_all
    // makes the script executable for its owner.
    void SetUp() override {
        // A stand-in recorder: runs until it is stopped, whatever it is asked to record.
        fakeRecorder_ = dir_ / "recorder";
        WriteFile(fakeRecorder_, "#!/bin/sh\nwhile :; do sleep 0.05; done\n");
        std::filesystem::permissions(fakeRecorder_, std::filesystem::perms::owner_all);
    }

    // A scheduler over settings in dir_ with the test's clock and stand-in recorders.
    std::unique_ptr<ScheduledRecorder> MakeRecorder(CSettings& settings) {
        // The clock returns now_, so schedule time moves only when a test assigns now_. The
        // factory counts each recorder it makes in started_. Files are named by channel, so "One"
        // and "Two" write different files.
        auto recorder = std::make_unique<ScheduledRecorder>(settings);
        recorder->SetClock([this] { return now_; });
        recorder->SetTickInterval(10);
        recorder->SetRecorderFactory([this] {
            ++started_;
            return std::make_unique<CMediaRecord>(QString::fromStdString(fakeRecorder_.string()));
        });
        recorder->SetFileNamer(
            [this](const ScheduledRecording& r) { return (dir_ / (r.channel + ".ts")).string(); });
        return recorder;
    }

    TempDir dir_;
    std::filesystem::path fakeRecorder_;
    // Every schedule time in these tests is set relative to this starting value.
    ScheduleSeconds now_ = 100000;
    int started_ = 0;
};

TEST_F(ScheduledRecorderTest, StartsAndStopsEachRecordingAtItsTime) {
    CSettings settings(dir_.path());
    auto recorder = MakeRecorder(settings);
    QSignalSpy reported(recorder.get(), &ScheduledRecorder::Reported);
    recorder->Start();
    ASSERT_EQ(recorder->Add(Programme("One", "http://127.0.0.1:9/one", now_ + 600, now_ + 1200)),
              RecordingSchedule::AddResult::Added);
    ASSERT_EQ(recorder->Add(Programme("Two", "http://127.0.0.1:9/two", now_ + 900, now_ + 1500)),
              RecordingSchedule::AddResult::Added);
    // A second programme on One that overlaps One's first (1100–1300 against 600–1200) is answered
    // AlreadySet, so only two recordings stay in the schedule.
    ASSERT_EQ(recorder->Add(Programme("One", "http://127.0.0.1:9/one", now_ + 1100, now_ + 1300)),
              RecordingSchedule::AddResult::AlreadySet);
    // Each recording starts 60 s early and stops 60 s late, so One (600–1200) runs from 540 to
    // 1260 and Two (900–1500) from 840 to 1560. Each pair of steps sits on either side of one of
    // these edges. started_ never goes down, because stopping does not undo a start.
    struct Step {
        ScheduleSeconds at;
        std::size_t running;
        int started;
    } steps[] = {
        {539, 0, 0},  {540, 1, 1},  {839, 1, 1},  {840, 2, 2},
        {1259, 2, 2}, {1260, 1, 2}, {1560, 0, 2},
    };
    const ScheduleSeconds base = now_;
    for (const Step& step : steps) {
        now_ = base + step.at;
        // The wait lets the recorder's ticks see the new now_ before the counts are read.
        QTest::qWait(40);
        EXPECT_EQ(recorder->RunningCount(), step.running) << step.at;
        EXPECT_EQ(started_, step.started) << step.at;
    }
    // Finished recordings leave the schedule. The two reports are one per recording started.
    EXPECT_TRUE(recorder->Schedule().Items().empty());
    EXPECT_EQ(reported.count(), 2);  // "Recording …" twice, no failure
}

TEST_F(ScheduledRecorderTest, KeepsTheScheduleAndReportsWhatWasMissed) {
    {
        CSettings settings(dir_.path());
        auto recorder = MakeRecorder(settings);
        recorder->Add(Programme("Late", "http://127.0.0.1:9/late", now_ + 600, now_ + 1200));
        recorder->Add(Programme("Kept", "http://127.0.0.1:9/kept", now_ + 6000, now_ + 7200));
        recorder->Add(Programme("Gone", "http://127.0.0.1:9/gone", now_ + 6000, now_ + 7200));
        // Cancelling the last one added ("Gone") keeps it out of what the next run reads. Leaving
        // this block destroys the recorder and the settings, as closing the program would.
        ASSERT_TRUE(recorder->Cancel(recorder->Schedule().Items().back().id));
    }
    // The program was closed until after the first programme ended.
    now_ += 3000;
    CSettings settings(dir_.path());
    auto recorder = MakeRecorder(settings);
    // Late and Kept remain; Gone was cancelled.
    ASSERT_EQ(recorder->Schedule().Items().size(), 2u);
    QSignalSpy reported(recorder.get(), &ScheduledRecorder::Reported);
    recorder->Start();
    // The missed programme is counted right after Start, with no wait in between.
    ASSERT_EQ(reported.count(), 1);
    EXPECT_TRUE(reported[0][0].toString().contains("\"Late match\" on Late was missed"))
        << reported[0][0].toString().toStdString();
    ASSERT_EQ(recorder->Schedule().Items().size(), 1u);
    EXPECT_EQ(recorder->Schedule().Items()[0].channel, "Kept");
    // A fresh read-only view of settings.xml shows that Late was removed from the stored schedule
    // as well.
    EXPECT_EQ(CSettings(dir_.path(), SettingsAccess::ReadOnly)
                  .ReadValue(kScheduledRecordingsKey)
                  .find("Late"),
              std::string::npos);
}

TEST_F(ScheduledRecorderTest, AFailedRecordingIsReportedAndDropped) {
    CSettings settings(dir_.path());
    auto recorder = std::make_unique<ScheduledRecorder>(settings);
    recorder->SetClock([this] { return now_; });
    // The recorder path does not exist, so every start fails. The start at now_ + 30 already lies
    // within the one-minute lead, so the recording is due at once.
    recorder->SetRecorderFactory(
        [] { return std::make_unique<CMediaRecord>(QStringLiteral("/no/such/recorder")); });
    recorder->SetFileNamer([this](const ScheduledRecording&) { return (dir_ / "x.ts").string(); });
    QSignalSpy reported(recorder.get(), &ScheduledRecorder::Reported);
    recorder->Start();
    recorder->Add(Programme("Broken", "http://127.0.0.1:9/b", now_ + 30, now_ + 600));
    // At least two reports are expected, the last of which tells of the failure.
    QTRY_VERIFY(reported.count() >= 2);
    EXPECT_TRUE(reported.last()[0].toString().contains("failed"))
        << reported.last()[0].toString().toStdString();
    QTRY_COMPARE(recorder->RunningCount(), std::size_t{0});
    EXPECT_TRUE(recorder->Schedule().Items().empty());
}

// Two minutes of margins and a one-minute programme pass in about six seconds.
TEST_F(ScheduledRecorderTest, RecordsALiveStreamForReal) {
    LiveMediaService service;
    CSettings settings(dir_.path());
    ScheduledRecorder recorder(settings);
    QElapsedTimer real;
    real.start();
    const ScheduleSeconds start = 1000000;
    // The clock runs 30 schedule seconds per real second: after 2000 ms it reads start + 60. The
    // recording runs from start + 0 (60 − 60) to start + 180 (120 + 60), which is about 6 real
    // seconds. The duration is therefore checked between 3 and 8 seconds.
    recorder.SetClock([&real, start] { return start + real.elapsed() * 30 / 1000; });
    recorder.SetTickInterval(20);
    const std::filesystem::path file = dir_ / "recorded.ts";
    recorder.SetFileNamer([&file](const ScheduledRecording&) { return file.string(); });
    QSignalSpy reported(&recorder, &ScheduledRecorder::Reported);
    recorder.Start();
    ASSERT_EQ(recorder.Add(Programme("TV", service.Url("tv.ts"), start + 60, start + 120)),
              RecordingSchedule::AddResult::Added);
    // The start margin puts the start at the Add itself, so the recording runs at once.
    EXPECT_EQ(recorder.RunningCount(), 1u);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.RunningCount(), std::size_t{0}, 15000);
    EXPECT_EQ(reported.count(), 1) << reported.last()[0].toString().toStdString();
    ASSERT_TRUE(std::filesystem::exists(file));
    const ProgramResult probe = RunProgram(
        MediaTool("ffprobe"), {"-v", "error", "-show_entries", "format=format_name,duration", "-of",
                               "default=noprint_wrappers=1", file.string()});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_NE(probe.out.find("format_name=mpegts"), std::string::npos) << probe.out;
    const std::size_t at = probe.out.find("duration=");
    ASSERT_NE(at, std::string::npos);
    // Adding 9 skips "duration=", which is 9 characters long.
    const double seconds = std::stod(probe.out.substr(at + 9));
    EXPECT_GT(seconds, 3.0);
    EXPECT_LT(seconds, 8.0);
}

// The program is killed (SIGKILL) while a scheduled recording runs and starts again within
// the programme's time: the recording resumes into a part of its own, what was recorded
// before stays as it was, and the user is told which file holds what.
TEST_F(ScheduledRecorderTest, AResumedRecordingGoesOnIntoANewPartAndKeepsTheFirst) {
    LiveMediaService service;
    const std::filesystem::path folder = dir_ / "recordings";
    std::filesystem::create_directory(folder);
    // Real time is used here, because the child process runs with its own clock.
    const ScheduleSeconds now = std::time(nullptr);
    {
        CSettings settings(dir_.path());
        settings.WriteValue(kRecorderKey, folder.string());
        RecordingSchedule schedule;
        // The start 30 s ahead already lies within the one-minute lead, so the child records at
        // once. The hour-long programme keeps the restart inside its time.
        ASSERT_EQ(schedule.Add(Programme("TV", service.Url("tv.ts"), now + 30, now + 3600), now),
                  RecordingSchedule::AddResult::Added);
        settings.WriteValue(kScheduledRecordingsKey, schedule.Serialize());
    }
    // The child is this same executable, given kScheduleRole so that main hands it to
    // ScheduleUntilKilled.
    const pid_t program = StartChild(std::filesystem::read_symlink("/proc/self/exe"),
                                     {kScheduleRole, dir_.path().string()});
    QElapsedTimer clock;
    clock.start();
    // A file holding a good part of a recording.
    auto recorded = [](const std::filesystem::path& file) {
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        return !error && size >= 64 * 1024;
    };
    std::vector<std::filesystem::path> files;
    // The loop waits, for up to 20 s, until exactly one .wmv exists and is well filled.
    while ((files = FilesIn(folder, ".wmv")).size() != 1 || !recorded(files[0])) {
        ASSERT_LT(clock.elapsed(), 20000) << "the recording did not start";
        QTest::qWait(100);
    }
    ::kill(program, SIGKILL);
    // The expected status is the shell convention of 128 plus the number of the signal.
    EXPECT_EQ(WaitForChild(program), 128 + SIGKILL);
    clock.restart();
    // The loop waits until no ffmpeg still writes in folder, so the first part has stopped
    // changing before it is read.
    while (!RecordersIn(folder).empty()) {
        ASSERT_LT(clock.elapsed(), 10000) << "the recorder outlived the program";
        QTest::qWait(100);
    }
    const std::vector<std::filesystem::path> before = FilesIn(folder, ".wmv");
    ASSERT_EQ(before.size(), 1u);
    const std::string firstPart = ReadFile(before[0]);
    // The 4 characters of ".wmv" are dropped and the part suffix is appended: "x.wmv" becomes "x
    // (part 2).wmv".
    const std::filesystem::path secondPart =
        before[0].string().substr(0, before[0].string().size() - 4) + " (part 2).wmv";

    {
        CSettings settings(dir_.path());
        ScheduledRecorder recorder(settings);
        QSignalSpy reported(&recorder, &ScheduledRecorder::Reported);
        recorder.Start();
        // The programme is still running, so Start resumes the recording at once.
        ASSERT_EQ(recorder.RunningCount(), 1u);
        clock.restart();
        while (!recorded(secondPart)) {
            ASSERT_LT(clock.elapsed(), 20000) << "the recording did not resume";
            QTest::qWait(100);
        }
        ASSERT_GE(reported.count(), 1);
        const std::string told = reported[0][0].toString().toStdString();
        // The first report must name both the kept file and the new part.
        EXPECT_NE(told.find("\"" + before[0].string() + "\" exists already and is kept"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("goes on in \"" + secondPart.string() + "\""), std::string::npos)
            << told;
    }
    const std::vector<std::filesystem::path> after = FilesIn(folder, ".wmv");
    std::vector<std::filesystem::path> expected{before[0], secondPart};
    // The expected list is sorted to match the order that FilesIn returns.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
    // The first part must be byte for byte what it held before the restart.
    EXPECT_TRUE(ReadFile(before[0]) == firstPart) << "the first part was changed";
    for (const std::filesystem::path& file : after) {
        const ProgramResult probe =
            RunProgram(MediaTool("ffprobe"), {"-v", "error", "-show_entries", "format=format_name",
                                              "-of", "default=noprint_wrappers=1", file.string()});
        EXPECT_EQ(probe.exitCode, 0) << file << probe.err;
        EXPECT_NE(probe.out.find("format_name=asf"), std::string::npos) << file << probe.out;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The child role is checked before gtest sees the arguments, so the child runs no tests.
    if (argc == 3 && std::string(argv[1]) == kScheduleRole) {
        return ScheduleUntilKilled(argv[2]);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
