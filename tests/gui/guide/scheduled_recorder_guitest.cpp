// Scheduled recordings carried out against a clock the test moves (minutes pass in
// milliseconds): each starts its own recorder a minute early and stops it a minute late, two
// channels record at once, a missed one is reported, the schedule survives in settings.xml;
// and one real short recording of a live stream, checked with ffprobe.

#include <gtest/gtest.h>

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

class ScheduledRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A stand-in recorder: runs until it is stopped, whatever it is asked to record.
        fakeRecorder_ = dir_ / "recorder";
        WriteFile(fakeRecorder_, "#!/bin/sh\nwhile :; do sleep 0.05; done\n");
        std::filesystem::permissions(fakeRecorder_, std::filesystem::perms::owner_all);
    }

    // A scheduler over settings in dir_ with the test's clock and stand-in recorders.
    std::unique_ptr<ScheduledRecorder> MakeRecorder(CSettings& settings) {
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
    ASSERT_EQ(recorder->Add(Programme("One", "http://127.0.0.1:9/one", now_ + 1100, now_ + 1300)),
              RecordingSchedule::AddResult::AlreadySet);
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
        QTest::qWait(40);
        EXPECT_EQ(recorder->RunningCount(), step.running) << step.at;
        EXPECT_EQ(started_, step.started) << step.at;
    }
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
        ASSERT_TRUE(recorder->Cancel(recorder->Schedule().Items().back().id));
    }
    // The program was closed until after the first programme ended.
    now_ += 3000;
    CSettings settings(dir_.path());
    auto recorder = MakeRecorder(settings);
    ASSERT_EQ(recorder->Schedule().Items().size(), 2u);
    QSignalSpy reported(recorder.get(), &ScheduledRecorder::Reported);
    recorder->Start();
    ASSERT_EQ(reported.count(), 1);
    EXPECT_TRUE(reported[0][0].toString().contains("\"Late match\" on Late was missed"))
        << reported[0][0].toString().toStdString();
    ASSERT_EQ(recorder->Schedule().Items().size(), 1u);
    EXPECT_EQ(recorder->Schedule().Items()[0].channel, "Kept");
    EXPECT_EQ(CSettings(dir_.path(), SettingsAccess::ReadOnly)
                  .ReadValue(kScheduledRecordingsKey)
                  .find("Late"),
              std::string::npos);
}

TEST_F(ScheduledRecorderTest, AFailedRecordingIsReportedAndDropped) {
    CSettings settings(dir_.path());
    auto recorder = std::make_unique<ScheduledRecorder>(settings);
    recorder->SetClock([this] { return now_; });
    recorder->SetRecorderFactory(
        [] { return std::make_unique<CMediaRecord>(QStringLiteral("/no/such/recorder")); });
    recorder->SetFileNamer([this](const ScheduledRecording&) { return (dir_ / "x.ts").string(); });
    QSignalSpy reported(recorder.get(), &ScheduledRecorder::Reported);
    recorder->Start();
    recorder->Add(Programme("Broken", "http://127.0.0.1:9/b", now_ + 30, now_ + 600));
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
    recorder.SetClock([&real, start] { return start + real.elapsed() * 30 / 1000; });
    recorder.SetTickInterval(20);
    const std::filesystem::path file = dir_ / "recorded.ts";
    recorder.SetFileNamer([&file](const ScheduledRecording&) { return file.string(); });
    QSignalSpy reported(&recorder, &ScheduledRecorder::Reported);
    recorder.Start();
    ASSERT_EQ(recorder.Add(Programme("TV", service.Url("tv.ts"), start + 60, start + 120)),
              RecordingSchedule::AddResult::Added);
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
    const double seconds = std::stod(probe.out.substr(at + 9));
    EXPECT_GT(seconds, 3.0);
    EXPECT_LT(seconds, 8.0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
