// The program's main window as the X server sees it: started on a virtual display of its
// own against the demo catalogue service, the main window is created once and mapped once,
// and is not destroyed while the player and the web view arrive, in either skin, with or
// without the recorder's marker. The X server's own map and destroy events are watched.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/catalogue/CatalogueText.h"
#include "support/ChildProcess.h"
#include "support/ServiceProcess.h"
#include "support/TestSupport.h"
#include "support/XMapWatcher.h"

using namespace pelnatro;
namespace fs = std::filesystem;

namespace {

constexpr int kDeadlineMs = 60000;  // only a hang runs into it
// How long the window is watched after the player and the web view were loaded: what the
// window system does about their surfaces happens at once.
constexpr int kSettleMs = 1500;
// The main window's caption starts so in every list mode.
constexpr char kMainCaption[] = "  Pelnatro";

// An X server of its own: Xvfb on the first free display it finds.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            throw std::runtime_error("no pipe for Xvfb");
        }
        test::ChildOptions options;
        options.outFd = pipeEnds[1];
        options.errFile = dir_ / "xvfb.err";
        // -displayfd 1: Xvfb picks a free display and writes its number on standard output.
        pid_ = test::StartChild(
            "/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
            options);
        ::close(pipeEnds[1]);
        std::string number;
        char c = 0;
        while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(pipeEnds[0]);
        if (number.empty()) {
            throw std::runtime_error("Xvfb gave no display: " + test::ReadFile(dir_ / "xvfb.err"));
        }
        name_ = ":" + number;
    }
    ~VirtualDisplay() {
        ::kill(pid_, SIGTERM);
        test::WaitForChild(pid_);
    }
    const std::string& Name() const { return name_; }

private:
    test::TempDir dir_;
    pid_t pid_ = -1;
    std::string name_;
};

// A copy of the demo store, served on a port of the system's choice.
struct DemoService {
    test::TempDir dir;
    std::unique_ptr<test::ServiceProcess> service;
    DemoService() {
        fs::copy(test::SourceDir() / "demo" / "store", dir / "store", fs::copy_options::recursive);
        service = std::make_unique<test::ServiceProcess>(dir / "store");
    }
};

// How one start is set up.
struct StartCase {
    const char* what;
    const char* skin;     // settings.xml's "skin"
    bool recorder;        // the recorder's marker beside the program
    bool webPageAtStart;  // "Play last channel at start" with a web-page favourite
};

// The program, its modules and texts in a fresh folder that points at service.
void PrepareProgram(const fs::path& folder, const std::string& serviceUrl, const StartCase& c) {
    for (const auto& entry : fs::directory_iterator(test::ProgramDir())) {
        const std::string name = entry.path().filename().string();
        if (name == "pelnatro" || entry.path().extension() == ".so" ||
            name.rfind("Localizer_", 0) == 0 || name == "Vista.ico") {
            fs::copy_file(entry.path(), folder / name);
        }
    }
    test::WriteFile(folder / "mod64.dll", serviceUrl + "\n");
    std::string settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Settings><skin>" +
                           std::string(c.skin) + "</skin><Language>English</Language>";
    if (c.webPageAtStart) {
        // The demo's web-page item, started from the favourites once the player is there.
        const std::string catalogue = test::ReadFile(test::SourceDir() / "demo" / "DataTV.xml");
        const std::size_t name = catalogue.find("<name>Programme Guide</name>");
        const std::size_t start = catalogue.rfind("<Record>", name);
        const std::size_t end = catalogue.find("</Record>", name) + 9;
        test::WriteFile(folder / "favourites.xml", catalogue.substr(start, end - start) + "\r\n");
        settings +=
            "<PlayLastChannel>1</PlayLastChannel><LastChannel>Programme Guide</LastChannel>"
            "<LastChannelMode>3</LastChannelMode>";
    }
    test::WriteFile(folder / "settings.xml", settings + "</Settings>");
    if (c.recorder) {
        test::WriteFile(folder / "PelnatroActiveX.dll", "");
    }
}

// True once some process of this user holds the program's single-instance name.
bool NameHeld() {
    QFile sockets("/proc/net/unix");
    return sockets.open(QIODevice::ReadOnly) &&
           sockets.readAll().contains("@TPelnatroMainForm-" + QByteArray::number(getuid()));
}

}  // namespace

class WindowMapsTest : public QObject {
    Q_OBJECT

private slots:
    void mainWindowIsMappedOnceAndStays() {
        QVERIFY2(!NameHeld(),
                 "another instance of the program runs for this user: close it, this test "
                 "starts the program");
        const StartCase cases[] = {
            {"blue skin", "0", false, false},
            {"black skin with the recorder", "1", true, false},
            {"a web page at start", "0", true, true},
        };
        DemoService demo;
        for (const StartCase& c : cases) {
            VirtualDisplay display;
            test::XMapWatcher watcher(display.Name());
            test::TempDir folder;
            PrepareProgram(folder.path(), demo.service->Url(), c);

            test::ChildOptions options;
            options.workingDir = folder.path();
            options.errFile = folder / "stderr.txt";
            std::vector<std::string> environment =
                test::EnvironmentWithout({"QT_QPA_PLATFORM", "DISPLAY"});
            environment.push_back("DISPLAY=" + display.Name());
            environment.push_back("PELNATRO_TRACE_STARTUP=1");
            // Chromium's sandbox cannot start as root (CI runs the tests as root).
            environment.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
            options.environment = environment;
            const pid_t program = test::StartChild(folder / "pelnatro", {}, options);

            QElapsedTimer timer;
            timer.start();
            qint64 loadedAt = -1;
            while (timer.elapsed() < kDeadlineMs) {
                watcher.Drain();
                const std::string said = test::ReadFile(folder / "stderr.txt");
                if (loadedAt < 0 && said.find("player loaded") != std::string::npos) {
                    loadedAt = timer.elapsed();
                }
                if (loadedAt >= 0 && timer.elapsed() - loadedAt > kSettleMs) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            watcher.Drain();
            ::kill(program, SIGKILL);
            test::WaitForChild(program);
            const std::string said = test::ReadFile(folder / "stderr.txt");
            QVERIFY2(loadedAt >= 0, (std::string(c.what) + ": no player loaded\n" + said).c_str());

            int mainWindows = 0;
            for (const auto& [window, life] : watcher.Windows()) {
                if (life.name.rfind(kMainCaption, 0) != 0) {
                    continue;
                }
                ++mainWindows;
                const std::string where = std::string(c.what) + ": \"" + life.name + "\"";
                QVERIFY2(life.maps == 1, (where + " mapped again").c_str());
                QVERIFY2(!life.destroyed, (where + " destroyed").c_str());
            }
            QVERIFY2(mainWindows == 1, (std::string(c.what) + ": " + std::to_string(mainWindows) +
                                        " main windows mapped\n" + said)
                                           .c_str());
        }
    }
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    WindowMapsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_maps_guitest.moc"
