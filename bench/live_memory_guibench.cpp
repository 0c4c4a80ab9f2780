// Resident memory while a live channel plays for a long time: the real player module plays
// a 720p live stream from the catalogue service on 127.0.0.1; the process's resident memory
// is printed after the first minute, every ten minutes, and at the end. The player's stream
// cache is bounded, so the last figure stays within a few MB of the first (the goal: within
// 50 MB after an hour).
//
//   live_memory_guibench [minutes]    (60 by default; run under a display, e.g. xvfb-run,
//                                      for real pictures; on the offscreen platform the
//                                      player decodes into null outputs)

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "HdClips.h"
#include "ProcessMemory.h"
#include "gui/player/ModuleLoader.h"
#include "modules/api/MediaPlayer.h"
#include "support/TestSupport.h"

using namespace pelnatro;

namespace {

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double ResidentMb() {
    return bench::StatusKb("VmRSS:") / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc >= 2 ? std::strtod(argv[1], nullptr) : 60;
    if (!(minutes >= 1)) {
        std::fprintf(stderr, "usage: live_memory_guibench [minutes, 1 or more]\n");
        return 2;
    }
    test::TempDir media;
    bench::MakeHdClips(media.path());
    test::LiveMediaService service(media.path());

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QWidget host;
    MediaPlayer* player = CreateMediaPlayer(test::ProgramDir(), &host);
    (new QVBoxLayout(&host))->addWidget(player);
    host.resize(640, 400);
    host.show();

    int errors = 0;
    int reopens = 0;
    QObject::connect(player, &MediaPlayer::MediaError, [&errors] { ++errors; });
    QObject::connect(player, &MediaPlayer::Reconnecting, [&reopens] { ++reopens; });
    player->SetURL(QString::fromStdString(service.Url("hd.ts")));
    std::printf("platform %s, 720p live stream for %.0f min\n",
                qPrintable(QGuiApplication::platformName()), minutes);

    Wait(60000);
    const double first = ResidentMb();
    std::printf("after  1 min: %.0f MB resident\n", first);
    std::fflush(stdout);
    const int totalSeconds = static_cast<int>(minutes * 60);
    for (int second = 60; second < totalSeconds;) {
        const int step = std::min(600 - second % 600, totalSeconds - second);
        Wait(step * 1000);
        second += step;
        std::printf("after %2d min: %.0f MB resident\n", second / 60, ResidentMb());
        std::fflush(stdout);
    }
    const double last = ResidentMb();
    std::printf(
        "growth after the first minute: %+.0f MB (goal: within 50 MB after an hour); "
        "%d reopens, %d errors\n",
        last - first, reopens, errors);
    player->SetURL(QString());
    return errors == 0 ? 0 : 1;
}
