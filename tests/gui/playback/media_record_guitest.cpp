// The recorder against live streams served on 127.0.0.1: real recordings checked with
// ffprobe, a recording that keeps its item while the player moves on, and the failures a
// user is told about.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <string>

#include "gui/playback/CMediaRecord.h"
#include "support/ChildProcess.h"
#include "support/LiveMedia.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

using namespace pelnatro;
using namespace pelnatro::test;

namespace {

// What ffprobe finds in a recording.
struct Probe {
    // Each field stays at zero or empty when ffprobe does not report it.
    std::string format;
    double duration = 0;
    int width = 0;
    int height = 0;
    std::string videoCodec;
    std::string audioCodec;
};

// This returns the text after the first "key=" up to the next newline. With no newline after it,
// find gives npos and substr takes the rest of the output. An absent key gives "". For example,
// "codec_name=h264\nwidth=320\n" with key "width" gives "320".
std::string Field(const std::string& out, const std::string& key) {
    const std::string prefix = key + "=";
    std::size_t at = out.find(prefix);
    if (at == std::string::npos) {
        return "";
    }
    at += prefix.size();
    return out.substr(at, out.find('\n', at) - at);
}

Probe ProbeFile(const std::filesystem::path& file) {
    // The video and audio streams are probed in separate runs because both report codec_name, and
    // Field only ever finds the first occurrence.
    const ProgramResult video = RunProgram(
        "/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries",
                             "stream=codec_name,width,height:format=format_name,duration", "-of",
                             "default=noprint_wrappers=1", file.string()});
    EXPECT_EQ(video.exitCode, 0) << video.err;
    const ProgramResult audio =
        RunProgram("/usr/bin/ffprobe",
                   {"-v", "error", "-select_streams", "a", "-show_entries", "stream=codec_name",
                    "-of", "default=noprint_wrappers=1", file.string()});
    EXPECT_EQ(audio.exitCode, 0) << audio.err;
    Probe probe;
    probe.format = Field(video.out, "format_name");
    const std::string duration = Field(video.out, "duration");
    // ffprobe can print "N/A" for the duration, and std::stod would throw on it, so it counts as 0
    // like a missing value.
    probe.duration = duration.empty() || duration == "N/A" ? 0 : std::stod(duration);
    const std::string width = Field(video.out, "width");
    const std::string height = Field(video.out, "height");
    probe.width = width.empty() ? 0 : std::stoi(width);
    probe.height = height.empty() ? 0 : std::stoi(height);
    probe.videoCodec = Field(video.out, "codec_name");
    probe.audioCodec = Field(audio.out, "codec_name");
    return probe;
}

// Records url into file for about seconds, running the event loop meanwhile; returns the
// time from the start to the end of StopRecording, in seconds.
double Record(CMediaRecord& recorder, const std::string& url, const std::filesystem::path& file,
              int milliseconds) {
    recorder.SetMediaItem(url);
    recorder.SetOutputFile(file.string());
    QElapsedTimer clock;
    clock.start();
    recorder.StartRecording();
    // qWait spins the event loop, so the recorder's signals and process output are handled while
    // it records.
    QTest::qWait(milliseconds);
    recorder.StopRecording();
    return clock.elapsed() / 1000.0;
}

// The argument that makes this executable a program that records (url, file) until killed.
constexpr char kRecordRole[] = "--record-until-killed";

// This runs in the child started by the killed-program test. exec does not return until the loop
// quits, so the process records until it is killed.
int RecordUntilKilled(const char* url, const char* file) {
    CMediaRecord recorder;
    recorder.SetMediaItem(url);
    recorder.SetOutputFile(file);
    recorder.StartRecording();
    return QCoreApplication::exec();
}

// The processes whose command line names file (the recorders writing it).
std::vector<pid_t> RecordersOf(const std::filesystem::path& file) {
    return ProcessesNaming("ffmpeg", file.string());
}

// The reason the recorder reported, waiting for it; "" when none came.
std::string FailureOf(QSignalSpy& spy) {
    // A failure already caught is used without waiting; otherwise the spy waits up to 20 seconds.
    // takeFirst removes the signal, so later count checks see only new failures.
    if (spy.isEmpty() && !spy.wait(20000)) {
        return "";
    }
    return spy.takeFirst().at(0).toString().toStdString();
}

class MediaRecordTest : public ::testing::Test {
protected:
    // One live media service serves the whole suite. Each test still gets its own TempDir, dir_.
    static void SetUpTestSuite() { service_ = new LiveMediaService(); }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }

    static LiveMediaService* service_;
    TempDir dir_;
};

LiveMediaService* MediaRecordTest::service_ = nullptr;

}  // namespace

TEST_F(MediaRecordTest, RecordsALiveStreamIntoAsf) {
    CMediaRecord recorder;
    QSignalSpy failed(&recorder, &CMediaRecord::Failed);
    // A folder that does not exist yet is made.
    const std::filesystem::path file =
        dir_ / "new folder" / "News_ 24_7 - 11-12-2007 - 21.05.09.wmv";
    // The path has spaces and a folder that does not exist yet. Record returns the time through
    // the end of StopRecording, which bounds the duration below.
    const double seconds = Record(recorder, service_->Url("tv.ts"), file, 5000);
    EXPECT_FALSE(recorder.IsRecording());
    // Events are processed first, so a Failed signal queued during StopRecording is counted.
    // FailureOf is reached only when the spy is not empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.count(), 0) << (failed.isEmpty() ? "" : FailureOf(failed));

    ASSERT_TRUE(std::filesystem::exists(file));
    const Probe probe = ProbeFile(file);
    EXPECT_EQ(probe.format, "asf");
    EXPECT_EQ(probe.videoCodec, "h264");
    EXPECT_EQ(probe.audioCodec, "aac");
    EXPECT_EQ(probe.width, 320);
    EXPECT_EQ(probe.height, 240);
    // What arrived while recording: the stream is real time, the connection and the
    // first key frame take a little of it.
    EXPECT_GT(probe.duration, seconds - 2.5);
    EXPECT_LT(probe.duration, seconds + 1.5);
}

TEST_F(MediaRecordTest, ARecordingKeepsItsItemAndTheNextTakesTheNewOne) {
    CMediaRecord recorder;
    QSignalSpy failed(&recorder, &CMediaRecord::Failed);
    const std::filesystem::path first = dir_ / "first.wmv";
    // The two streams differ in size (320x240 and 352x288), so each file's dimensions show which
    // item it recorded.
    recorder.SetMediaItem(service_->Url("tv.ts"));
    recorder.SetOutputFile(first.string());
    recorder.StartRecording();
    QTest::qWait(1500);
    // The player moves to another channel; the recording goes on with the first.
    recorder.SetMediaItem(service_->Url("tv2.ts"));
    QTest::qWait(2500);
    recorder.StopRecording();

    const std::filesystem::path second = dir_ / "second.wmv";
    recorder.SetOutputFile(second.string());
    recorder.StartRecording();
    QTest::qWait(3000);
    // This second StartRecording takes the item set during the first recording, so the new item
    // was kept for the next recording rather than dropped.
    recorder.StopRecording();
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.count(), 0);

    const Probe a = ProbeFile(first);
    EXPECT_EQ(a.width, 320);
    EXPECT_EQ(a.height, 240);
    EXPECT_GT(a.duration, 1.5);
    const Probe b = ProbeFile(second);
    EXPECT_EQ(b.width, 352);
    EXPECT_EQ(b.height, 288);
    EXPECT_GT(b.duration, 0.5);
}

TEST_F(MediaRecordTest, TeardownFinishesTheFile) {
    const std::filesystem::path file = dir_ / "teardown.wmv";
    {
        CMediaRecord recorder;
        recorder.SetMediaItem(service_->Url("tv.ts"));
        recorder.SetOutputFile(file.string());
        recorder.StartRecording();
        QTest::qWait(3000);
        EXPECT_TRUE(recorder.IsRecording());
        // Teardown must stop the recording synchronously, since IsRecording is checked right after
        // it without spinning the event loop.
        recorder.Teardown();
        EXPECT_FALSE(recorder.IsRecording());
    }
    // A finished ASF file carries its duration in its header.
    EXPECT_GT(ProbeFile(file).duration, 1.0);

    // Destroyed while recording, the recorder finishes the file as well.
    const std::filesystem::path second = dir_ / "destroyed.wmv";
    {
        CMediaRecord recorder;
        recorder.SetMediaItem(service_->Url("tv.ts"));
        recorder.SetOutputFile(second.string());
        recorder.StartRecording();
        QTest::qWait(3000);
    }
    EXPECT_GT(ProbeFile(second).duration, 1.0);
}

TEST_F(MediaRecordTest, AStreamThatEndsEndsTheRecordingAndKeepsTheFile) {
    // This is a separate service, so stopping it ends only this test's stream and leaves the
    // suite's shared service running.
    LiveMediaService service;
    CMediaRecord recorder;
    QSignalSpy failed(&recorder, &CMediaRecord::Failed);
    const std::filesystem::path file = dir_ / "ended.wmv";
    recorder.SetMediaItem(service.Url("tv.ts"));
    recorder.SetOutputFile(file.string());
    recorder.StartRecording();
    QTest::qWait(3000);
    service.Stop();
    const std::string reason = FailureOf(failed);
    EXPECT_FALSE(recorder.IsRecording());
    // The reason must name both the stream and the file, then say the stream ended without calling
    // it a failure.
    EXPECT_NE(reason.find(service.Url("tv.ts")), std::string::npos) << reason;
    EXPECT_NE(reason.find(file.string()), std::string::npos) << reason;
    // The file is complete: the user is told the stream ended, not that the recording failed.
    EXPECT_NE(reason.find("has ended"), std::string::npos) << reason;
    EXPECT_EQ(reason.find("failed"), std::string::npos) << reason;
    EXPECT_GT(ProbeFile(file).duration, 1.0);
}

TEST_F(MediaRecordTest, TheRecorderEndsWithAProgramKilledWhileRecording) {
    // A real program records (this test executable in its recording role) and is killed
    // with SIGKILL: its ffmpeg ends too and leaves a playable file.
    const std::filesystem::path file = dir_ / "killed.wmv";
    // /proc/self/exe resolves to this test executable. Given the role argument, main sends the
    // child to RecordUntilKilled.
    const pid_t program = StartChild(std::filesystem::read_symlink("/proc/self/exe"),
                                     {kRecordRole, service_->Url("tv.ts"), file.string()});
    QElapsedTimer clock;
    clock.start();
    std::error_code error;
    // With an error_code, file_size returns the all-ones value on error. That value passes the
    // size test by itself, so "|| error" keeps waiting until the file exists and holds 64 KiB.
    while (std::filesystem::file_size(file, error) < 64 * 1024 || error) {
        ASSERT_LT(clock.elapsed(), 20000) << "the recording did not start";
        QTest::qWait(100);
    }
    QTest::qWait(2000);
    // Exactly one ffmpeg names the file, so the later empty result means that one process ended.
    ASSERT_EQ(RecordersOf(file).size(), 1U);
    ::kill(program, SIGKILL);
    // The test expects WaitForChild to report death by a signal as 128 plus the signal number.
    EXPECT_EQ(WaitForChild(program), 128 + SIGKILL);

    clock.restart();
    while (!RecordersOf(file).empty()) {
        ASSERT_LT(clock.elapsed(), 10000) << "the recorder outlived the program";
        QTest::qWait(100);
    }
    // The size must be unchanged a second later, which shows that nothing writes to the file any
    // more.
    const auto size = std::filesystem::file_size(file);
    QTest::qWait(1000);
    EXPECT_EQ(std::filesystem::file_size(file), size);
    const Probe probe = ProbeFile(file);
    EXPECT_EQ(probe.format, "asf");
    EXPECT_EQ(probe.videoCodec, "h264");
    EXPECT_GT(probe.duration, 1.5);
}

TEST_F(MediaRecordTest, WhatKeepsARecordingFromStartingIsReported) {
    // This is a regular file, so a path under it cannot be made into a folder.
    WriteFile(dir_ / "a file", "not a folder");
    const std::string refused = "http://127.0.0.1:1/media/tv.ts";
    struct Case {
        const char* what;
        QString program;
        std::string item;
        std::filesystem::path file;
        // Parts the reason must hold.
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"no recorder program",
         "pelnatro-no-such-recorder",
         service_->Url("tv.ts"),
         dir_ / "x.wmv",
         {"pelnatro-no-such-recorder", "not found"}},
        {"a recorder program that cannot run",
         QString::fromStdString((dir_ / "a file").string()),
         service_->Url("tv.ts"),
         dir_ / "x.wmv",
         {"not found"}},
        {"nothing playing", "ffmpeg", "", dir_ / "x.wmv", {"nothing is playing"}},
        {"a folder under a file",
         "ffmpeg",
         service_->Url("tv.ts"),
         dir_ / "a file" / "x.wmv",
         {(dir_ / "a file").string(), "Not a directory"}},
        {"a folder nobody may write",
         "ffmpeg",
         service_->Url("tv.ts"),
         "/proc/pelnatro-recordings/x.wmv",
         {"/proc/pelnatro-recordings"}},
        {"a refused stream",
         "ffmpeg",
         refused,
         dir_ / "refused.wmv",
         {refused, (dir_ / "refused.wmv").string(), "Connection refused"}},
        {"a missing stream",
         "ffmpeg",
         service_->Url("none.ts"),
         dir_ / "missing.wmv",
         {service_->Url("none.ts"), "404"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The constructor argument names the recorder program. The other cases use "ffmpeg", and
        // the first two give a program that is missing or not runnable.
        CMediaRecord recorder(c.program);
        QSignalSpy failed(&recorder, &CMediaRecord::Failed);
        recorder.SetMediaItem(c.item);
        recorder.SetOutputFile(c.file.string());
        recorder.StartRecording();
        // Reported from the event loop, never from inside the call.
        EXPECT_EQ(failed.count(), 0);
        const std::string reason = FailureOf(failed);
        ASSERT_FALSE(reason.empty());
        for (const std::string& part : c.mentions) {
            EXPECT_NE(reason.find(part), std::string::npos) << reason;
        }
        EXPECT_FALSE(recorder.IsRecording());
        // After FailureOf took the first reason, the count being zero again shows each start
        // reports exactly one failure.
        EXPECT_EQ(failed.count(), 0);
    }
}

TEST_F(MediaRecordTest, TheHeadersAChannelNamesReachTheStreamsServer) {
    struct Case {
        std::string what;
        std::string userAgent, referrer, origin;
        std::vector<std::string> lines;  // header lines the request holds
    };
    const std::vector<Case> cases = {
        {"as named",
         "Box/2 (Linux)",
         "http://portal.example/tv",
         "http://portal.example",
         {"User-Agent: Box/2 (Linux)\r\n", "Referer: http://portal.example/tv\r\n",
          "Origin: http://portal.example\r\n"}},
        // A CR LF in a value starts no header of its own.
        {"with CR LF",
         "Box/2\r\nX-Agent: 1",
         "http://r/\r\nX-Referer: 1",
         "http://o\r\nX-Origin: 1\n",
         {"User-Agent: Box/2X-Agent: 1\r\n", "Referer: http://r/X-Referer: 1\r\n",
          "Origin: http://oX-Origin: 1\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server answers 404, so the recording fails quickly and the one request it received
        // can be read.
        LoopbackServer server({HttpAnswer(404, "text/plain", "no")});
        CMediaRecord recorder;
        QSignalSpy failed(&recorder, &CMediaRecord::Failed);
        recorder.SetRequestHeaders(c.userAgent, c.referrer, c.origin);
        recorder.SetMediaItem(server.Url("/named.ts"));
        recorder.SetOutputFile((dir_ / (c.what + ".wmv")).string());
        recorder.StartRecording();
        ASSERT_FALSE(FailureOf(failed).empty());
        ASSERT_FALSE(server.Requests().empty());
        const std::string request = server.Requests().front();
        for (const std::string& line : c.lines) {
            EXPECT_NE(request.find(line), std::string::npos) << request;
        }
        // Carriage returns and line feeds are dropped from each value. For example,
        // "Box/2\r\nX-Agent: 1" becomes "User-Agent: Box/2X-Agent: 1", so no request line may
        // begin with "X-".
        EXPECT_EQ(request.find("\nX-"), std::string::npos) << request;
    }
}

int main(int argc, char** argv) {
    // The application object exists before the role check, so the child recorder has an event
    // loop. The role is checked before InitGoogleTest, so the child never parses test flags.
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == kRecordRole) {
        return RecordUntilKilled(argv[2], argv[3]);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
