// Playback figures on the real player module and live sources on 127.0.0.1: the time from
// starting a channel to its first picture (TS and HLS, 720p), the processor share while a
// 720p stream plays, and the resident memory of the whole window with a 100,000-item
// catalogue while it plays.
//
//   playback_guibench [items]     (run under a display, e.g. xvfb-run, for real pictures;
//                                  on the offscreen platform the player decodes into null
//                                  outputs)

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CatalogueGenerator.h"
#include "ProcessMemory.h"
#include "core/catalogue/TextFile.h"
#include "gui/player/PlayerArea.h"
#include "gui/window/Unit1.h"
#include "modules/api/MediaPlayer.h"
#include "support/ChildProcess.h"
#include "support/LiveMedia.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace pelnatro;

namespace {

// Each source is started this many times, and every single time is printed rather than a summary.
constexpr int kStarts = 5;

// A 720p live source and its HLS form, made once with ffmpeg.
fs::path MakeMedia(const fs::path& folder) {
    // The shared options make a 10-second 1280x720 test picture at 25 frames a second with a 440
    // Hz tone, encoded as H.264 at 2500k with a keyframe every 25 frames (one a second) and AAC
    // audio; each output below copies them and appends only its muxer and file names.
    const fs::path ffmpeg = test::MediaTool("ffmpeg");
    const std::vector<std::string> video = {"-v",
                                            "error",
                                            "-y",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "testsrc2=size=1280x720:rate=25",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=frequency=440",
                                            "-t",
                                            "10",
                                            "-c:v",
                                            "libx264",
                                            "-preset",
                                            "veryfast",
                                            "-b:v",
                                            "2500k",
                                            "-g",
                                            "25",
                                            "-c:a",
                                            "aac"};
    std::vector<std::string> ts = video;
    ts.insert(ts.end(), {"-f", "mpegts", (folder / "hd.ts").string()});
    if (test::RunProgram(ffmpeg, ts).exitCode != 0) {
        throw std::runtime_error("ffmpeg could not make the 720p clip");
    }
    // The segment folder must exist before ffmpeg writes into it; -hls_time 2 asks for segments of
    // about two seconds and -hls_list_size 0 keeps every segment listed in the playlist.
    fs::create_directories(folder / "hd");
    std::vector<std::string> hls = video;
    hls.insert(hls.end(),
               {"-f", "hls", "-hls_time", "2", "-hls_list_size", "0", "-hls_segment_filename",
                (folder / "hd" / "seg-%d.ts").string(), (folder / "hd" / "index.m3u8").string()});
    if (test::RunProgram(ffmpeg, hls).exitCode != 0) {
        throw std::runtime_error("ffmpeg could not make the 720p HLS clip");
    }
    return folder;
}

// Milliseconds from SetURL to the first picture (the end of buffering); -1 on an error.
double TimeToPicture(MediaPlayer& player, const QString& url) {
    // The local loop ends at whichever comes first: the end of buffering, a media error, or the
    // 15-second timeout.
    QEventLoop loop;
    // Stays -1 when the loop ends by an error or the timeout, so failed starts show up as -1 in
    // the printed times.
    double result = -1;
    QElapsedTimer clock;
    // Only Buffering(false), the end of buffering, is taken as the first picture; the start of
    // buffering is ignored.
    auto ready = QObject::connect(&player, &MediaPlayer::Buffering, &loop, [&](bool start) {
        if (!start) {
            result = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    auto failed = QObject::connect(&player, &MediaPlayer::MediaError, &loop, [&] { loop.quit(); });
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    // The clock starts just before SetURL so the figure includes opening the stream, not only
    // decoding.
    clock.start();
    player.SetURL(url);
    loop.exec();
    // Disconnecting before the stop keeps signals raised by stopping from writing result or
    // quitting a loop that has already ended.
    QObject::disconnect(ready);
    QObject::disconnect(failed);
    // An empty URL stops playback, and the 300 ms pause lets the stop finish so one start does not
    // overlap the next.
    player.SetURL(QString());
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    return result;
}

// User plus system time of the whole process, all threads included; for example 2 s + 500000 µs
// user and 1 s + 250000 µs system give 3.75 seconds.
double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for the wait, so signals, decoding callbacks and painting keep going, unlike
// a sleep.
void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument makes strtoul return 0, which generates an empty catalogue.
    const std::size_t items = argc >= 2 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    test::TempDir program;
    test::TempDir media;
    // The catalogue is written before the display opens; the window reads it as the program
    // does.
    WriteFileAtomic(program / "DataTV.xml", bench::GenerateCatalogue(items).text);
    MakeMedia(media.path());
    test::LiveMediaService service(media.path());

    // This attribute only takes effect when set before the QApplication is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    std::printf("platform %s, %zu items\n", qPrintable(QGuiApplication::platformName()), items);
    TPelnatroMainForm window(program.path(), test::ProgramDir());
    window.StartBrowser(LoadTextFile(program / "DataTV.xml"));
    window.show();
    window.LoadPlayer();
    // The half-second wait runs the event loop after loading before the player is taken from the
    // window.
    Wait(500);
    MediaPlayer& player = *window.Player().Player();

    for (const char* name : {"hd.ts", "hd/live.m3u8"}) {
        std::vector<double> times;
        for (int i = 0; i < kStarts; ++i) {
            times.push_back(TimeToPicture(player, QString::fromStdString(service.Url(name))));
        }
        std::printf("start to first picture, %-12s ms:", name);
        for (double t : times) {
            std::printf(" %.0f", t);
        }
        std::printf("\n");
    }

    // The stream plays for 3 seconds first so its start-up work stays out of the measured 10
    // seconds.
    player.SetURL(QString::fromStdString(service.Url("hd.ts")));
    Wait(3000);
    const double before = ProcessorSeconds();
    QElapsedTimer wall;
    wall.start();
    Wait(10000);
    // Processor seconds divided by wall seconds; for example 15 processor seconds over a 10-second
    // wall span print 1.50 cores, which decoding threads can push above one.
    const double cores =
        (ProcessorSeconds() - before) / (static_cast<double>(wall.elapsed()) / 1e3);
    std::printf("720p playing: %.2f cores (whole process, picture drawn by %s)\n", cores,
                qPrintable(QGuiApplication::platformName()));
    // VmRSS is the current and VmHWM the peak resident size, both read in kilobytes and divided by
    // 1024.
    std::printf("resident memory while playing: %.0f MB (peak %.0f MB)\n",
                bench::StatusKb("VmRSS:") / 1024, bench::StatusKb("VmHWM:") / 1024);
    player.SetURL(QString());
    return 0;
}
