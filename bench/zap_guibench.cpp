// Channel switch figures as the user sees them: from the next-channel key (Ctrl+Down) to the
// new channel's picture on screen, in the window's player and, side by side in the same run,
// in the mpv program switched by its loadfile command. Two endless live streams of plain,
// clearly different colours are served on 127.0.0.1; a second X connection reads the centre
// pixel of the picture every 2 ms until it shows the new stream's colour.
//
//   xvfb-run -s "-screen 0 1400x900x24" zap_guibench [switches] [runs]
//
// The "(ready)" line is the player's own word that the stream plays (Buffering(false)), from
// the same key press. The mpv program is looked for on PATH; without it only the window's figures
// are printed. It draws with OpenGL as the player does (--vo=gpu, allowed on a software renderer,
// as a virtual display has).

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/player/PlayerArea.h"
#include "modules/api/MediaPlayer.h"
#include "support/ChildProcess.h"
#include "support/LiveMedia.h"
#include "support/TestSupport.h"

// Last: Xlib defines names Qt uses.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef KeyPress
#undef None
#undef Bool
#undef Status

namespace fs = std::filesystem;
using namespace pelnatro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kSettleMs = 1500;  // the new stream plays on a while before the next switch
constexpr int kLimitMs = 10000;

enum class Colour { Other, Red, Blue };

// A live-stream clip of one plain colour: H.264 + AAC in MPEG-TS, a key frame every second,
// as a broadcast channel sends.
void MakeColourClip(const fs::path& out, const char* colour) {
    test::ProgramResult r =
        test::RunProgram(test::MediaTool("ffmpeg"),
                         {"-hide_banner",
                          "-loglevel",
                          "error",
                          "-nostdin",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          std::string("color=c=") + colour + ":size=1280x720:rate=25:duration=10",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=440:sample_rate=48000:duration=10",
                          "-c:v",
                          "libx264",
                          "-preset",
                          "ultrafast",
                          "-pix_fmt",
                          "yuv420p",
                          "-g",
                          "25",
                          "-keyint_min",
                          "25",
                          "-sc_threshold",
                          "0",
                          "-c:a",
                          "aac",
                          "-b:a",
                          "64k",
                          "-shortest",
                          "-f",
                          "mpegts",
                          out.string()});
    if (r.exitCode != 0) {
        throw std::runtime_error("ffmpeg failed: " + r.err);
    }
}

// Reads one screen pixel on a connection of its own, every 2 ms, and notes when it first
// shows the colour asked for.
class PixelWatch {
public:
    PixelWatch() : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) {
            throw std::runtime_error("no X display (run under xvfb-run)");
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~PixelWatch() {
        quit_ = true;
        thread_.join();
        XCloseDisplay(display_);
    }
    // Starts watching the root-window point (x, y) for `colour` from `start` on.
    void Arm(int x, int y, Colour colour, Clock::time_point start) {
        x_ = x;
        y_ = y;
        start_ = start;
        seenMs_ = -1;
        wanted_ = colour;
    }
    // Milliseconds from the start to the colour on screen; -1 while not seen.
    double SeenMs() const { return seenMs_; }
    Colour Now() {
        std::lock_guard lock(mutex_);
        return Read();
    }

private:
    Colour Read() {
        XImage* image =
            XGetImage(display_, DefaultRootWindow(display_), x_, y_, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return Colour::Other;
        }
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const int r = static_cast<int>((pixel >> 16) & 0xff);
        const int g = static_cast<int>((pixel >> 8) & 0xff);
        const int b = static_cast<int>(pixel & 0xff);
        if (r > 150 && g < 90 && b < 90) {
            return Colour::Red;
        }
        if (b > 150 && r < 90 && g < 90) {
            return Colour::Blue;
        }
        return Colour::Other;
    }
    void Run() {
        while (!quit_) {
            if (wanted_ != Colour::Other) {
                std::lock_guard lock(mutex_);
                if (Read() == wanted_) {
                    seenMs_ =
                        std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
                    wanted_ = Colour::Other;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    Display* display_;
    std::thread thread_;
    std::mutex mutex_;
    std::atomic<bool> quit_{false};
    std::atomic<Colour> wanted_{Colour::Other};
    std::atomic<int> x_{0};
    std::atomic<int> y_{0};
    Clock::time_point start_;
    std::atomic<double> seenMs_{-1};
};

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the watch saw its colour or the limit passed; its time or -1.
double AwaitColour(const PixelWatch& watch) {
    QElapsedTimer limit;
    limit.start();
    while (watch.SeenMs() < 0 && limit.elapsed() < kLimitMs) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return watch.SeenMs();
}

// The window's next-channel key, Ctrl+Down, wherever the focus is.
class KeyFilter : public QObject {
public:
    explicit KeyFilter(std::function<void()> next) : next_(std::move(next)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::ControlModifier)) {
                next_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> next_;
};

void Print(const char* who, int run, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    std::printf("run %d  %-9s key to picture ms: median %.0f  min %.0f  max %.0f  (", run, who,
                median, times.front(), times.back());
    for (double t : times) {
        std::printf(" %.0f", t);
    }
    std::printf(" )\n");
    std::fflush(stdout);
}

std::vector<double> WindowSwitches(QApplication& application, QWidget& window, PlayerArea& area,
                                   PixelWatch& watch, const std::string (&urls)[2], int switches,
                                   int run) {
    int next = 0;
    KeyFilter key([&] {
        area.SetURL(urls[next]);
        next = 1 - next;
    });
    application.installEventFilter(&key);
    const QPoint centre = window.mapToGlobal(QPoint(kWidth / 2, kHeight / 2));
    // The first channel plays before the switches are timed.
    QTest::keyClick(&window, Qt::Key_Down, Qt::ControlModifier);
    Wait(2500);
    std::vector<double> times;
    std::vector<double> readies;
    Clock::time_point pressed;
    double ready = -1;
    // When the player says the stream plays: the rest, to the picture, is the window's.
    auto said = QObject::connect(area.Player(), &MediaPlayer::Buffering, &window, [&](bool start) {
        if (!start && ready < 0) {
            ready = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
        }
    });
    for (int i = 0; i < switches; ++i) {
        const Colour wanted = next == 0 ? Colour::Red : Colour::Blue;
        ready = -1;
        pressed = Clock::now();
        watch.Arm(centre.x(), centre.y(), wanted, pressed);
        QTest::keyClick(&window, Qt::Key_Down, Qt::ControlModifier);
        times.push_back(AwaitColour(watch));
        Wait(kSettleMs);
        readies.push_back(ready);
    }
    QObject::disconnect(said);
    Print("(ready)", run, readies);
    application.removeEventFilter(&key);
    area.SetURL("");
    return times;
}

// The mpv program's window beside the player's, switched by loadfile on its IPC socket.
class MpvProgram {
public:
    MpvProgram(const fs::path& socket, int x) : socket_(socket) {
        pid_ = fork();
        if (pid_ == 0) {
            // Its sound library's complaints about a machine without sound stay out of the
            // figures.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            const std::string ipc = "--input-ipc-server=" + socket.string();
            const std::string geometry = std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                         "+" + std::to_string(x) + "+0";
            const std::string geometryOption = "--geometry=" + geometry;
            execlp("mpv", "mpv", "--no-config", "--idle=yes", "--force-window=yes", "--no-terminal",
                   "--no-border", ipc.c_str(), geometryOption.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 500 && fd_ < 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const int fd = socket_fd();
            if (fd >= 0) {
                fd_ = fd;
            }
        }
    }
    ~MpvProgram() {
        if (fd_ >= 0) {
            Send(R"({"command":["quit"]})");
            close(fd_);
        }
        if (pid_ > 0) {
            test::RunProgram("/bin/sh", {"-c", "sleep 0.3; kill " + std::to_string(pid_) +
                                                   " 2>/dev/null; true"});
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Running() const { return fd_ >= 0; }
    void Load(const std::string& url) {
        Send(R"({"command":["loadfile",")" + url + R"(","replace"]})");
    }

private:
    int socket_fd() const {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    void Send(const std::string& command) {
        const std::string line = command + "\n";
        if (write(fd_, line.data(), line.size()) < 0) {
            std::perror("mpv socket");
        }
    }

    fs::path socket_;
    pid_t pid_ = -1;
    int fd_ = -1;
};

std::vector<double> MpvSwitches(MpvProgram& mpv, PixelWatch& watch, int x,
                                const std::string (&urls)[2], int switches) {
    mpv.Load(urls[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    std::vector<double> times;
    int next = 1;
    for (int i = 0; i < switches; ++i) {
        watch.Arm(x + kWidth / 2, kHeight / 2, next == 0 ? Colour::Red : Colour::Blue,
                  Clock::now());
        mpv.Load(urls[next]);
        next = 1 - next;
        for (int waited = 0; watch.SeenMs() < 0 && waited < kLimitMs; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        times.push_back(watch.SeenMs());
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    const int switches = argc >= 2 ? std::atoi(argv[1]) : 10;
    const int runs = argc >= 3 ? std::atoi(argv[2]) : 2;
    test::TempDir media;
    MakeColourClip(media.path() / "red.ts", "red");
    MakeColourClip(media.path() / "blue.ts", "blue");
    test::LiveMediaService service(media.path());
    const std::string urls[2] = {service.Url("red.ts"), service.Url("blue.ts")};

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new QWidget(&window);
    layout->addWidget(screen);
    PlayerArea area(test::ProgramDir(), screen);
    area.PrepareSurface();
    area.LoadPlayer();
    window.setGeometry(0, 0, kWidth, kHeight + 40);
    window.show();
    window.activateWindow();
    Wait(500);

    PixelWatch watch;
    const fs::path socket = media.path() / "mpv.socket";
    const int mpvX = kWidth + 40;
    for (int run = 1; run <= runs; ++run) {
        Print("Pelnatro", run,
              WindowSwitches(application, window, area, watch, urls, switches, run));
        MpvProgram mpv(socket, mpvX);
        if (!mpv.Running()) {
            std::printf("run %d  mpv program not found or not started\n", run);
            continue;
        }
        Print("mpv", run, MpvSwitches(mpv, watch, mpvX, urls, switches));
    }
    return 0;
}
