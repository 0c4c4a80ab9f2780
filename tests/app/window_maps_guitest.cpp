// The program's main window as the X server sees it: started on a virtual display of its
// own against the demo catalogue service, the main window is created once and mapped once,
// and is not destroyed while the player, a channel's picture and the web view arrive, in
// either skin, with or without the recorder's marker. The X server's own map and destroy
// events are watched.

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
#include "support/LiveMedia.h"
#include "support/ServiceProcess.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"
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

// A copy of the demo store, served on a port of the system's choice.
struct DemoService {
    test::TempDir dir;
    std::unique_ptr<test::ServiceProcess> service;
    DemoService() {
        fs::copy(test::SourceDir() / "demo" / "store", dir / "store", fs::copy_options::recursive);
        service = std::make_unique<test::ServiceProcess>(dir / "store");
    }
};

// What "Play last channel at start" starts, from the favourites.
enum class AtStart { Nothing, WebPage, Channel };

// How one start is set up.
struct StartCase {
    const char* what;
    const char* skin;  // settings.xml's "skin"
    bool recorder;     // the recorder's marker beside the program
    AtStart atStart;
};

// The demo catalogue's record named name.
std::string DemoRecord(const std::string& name) {
    const std::string catalogue = test::ReadFile(test::SourceDir() / "demo" / "DataTV.xml");
    const std::size_t at = catalogue.find("<name>" + name + "</name>");
    const std::size_t start = catalogue.rfind("<Record>", at);
    const std::size_t end = catalogue.find("</Record>", at) + 9;
    return catalogue.substr(start, end - start);
}

// The program, its modules and texts in a fresh folder that points at service; a channel
// played at start plays liveUrl.
void PrepareProgram(const fs::path& folder, const std::string& serviceUrl,
                    const std::string& liveUrl, const StartCase& c) {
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
    if (c.atStart != AtStart::Nothing) {
        // A favourite started once the player is there: the demo's web-page item, or a TV
        // channel whose link is a live stream of the test media.
        const std::string name = c.atStart == AtStart::WebPage ? "Programme Guide" : "Alpen TV";
        std::string record = DemoRecord(name);
        if (c.atStart == AtStart::Channel) {
            const std::size_t link = record.find("<link>") + 6;
            record.replace(link, record.find("</link>") - link, liveUrl);
        }
        test::WriteFile(folder / "favourites.xml", record + "\r\n");
        settings += "<PlayLastChannel>1</PlayLastChannel><LastChannel>" + name +
                    "</LastChannel><LastChannelMode>3</LastChannelMode>";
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
            {"blue skin", "0", false, AtStart::Nothing},
            {"black skin with the recorder", "1", true, AtStart::Nothing},
            {"a web page at start", "0", true, AtStart::WebPage},
            {"a TV channel at start", "1", true, AtStart::Channel},
        };
        DemoService demo;
        test::LiveMediaService live;
        for (const StartCase& c : cases) {
            test::VirtualDisplay display;
            test::XMapWatcher watcher(display.Name());
            test::TempDir folder;
            PrepareProgram(folder.path(), demo.service->Url(), live.Url("tv.ts"), c);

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

            // A channel's picture is a native window inside the main window: the watch goes
            // on until it was mapped.
            const auto pictureShown = [&watcher] {
                for (const auto& [window, life] : watcher.Windows()) {
                    if (life.name.rfind(kMainCaption, 0) == 0 && life.childMaps > 0) {
                        return true;
                    }
                }
                return false;
            };
            QElapsedTimer timer;
            timer.start();
            qint64 loadedAt = -1;
            while (timer.elapsed() < kDeadlineMs) {
                watcher.Drain();
                const std::string said = test::ReadFile(folder / "stderr.txt");
                if (loadedAt < 0 && said.find("player loaded") != std::string::npos &&
                    (c.atStart != AtStart::Channel || pictureShown())) {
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
            QVERIFY2(
                loadedAt >= 0,
                (std::string(c.what) + ": no player loaded, or no picture shown\n" + said).c_str());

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
