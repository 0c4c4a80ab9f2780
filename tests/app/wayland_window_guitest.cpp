// The program in a Wayland session: started with Qt's Wayland platform under a compositor of
// the test's own (weston, headless) against the demo catalogue service, with no X server at
// all, the main window is shown and the channel played at start is drawn in it and moves,
// as the compositor's own screen captures show.

#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/LiveMedia.h"
#include "support/ServiceProcess.h"
#include "support/TestSupport.h"
#include "support/WestonCompositor.h"

using namespace pelnatro;
namespace fs = std::filesystem;

namespace {

constexpr int kDeadlineMs = 60000;  // only a hang runs into it

// The demo catalogue's record named name.
std::string DemoRecord(const std::string& name) {
    const std::string catalogue = test::ReadFile(test::SourceDir() / "demo" / "DataTV.xml");
    const std::size_t at = catalogue.find("<name>" + name + "</name>");
    const std::size_t start = catalogue.rfind("<Record>", at);
    const std::size_t end = catalogue.find("</Record>", at) + 9;
    return catalogue.substr(start, end - start);
}

// The program, its modules and texts in folder, pointing at the catalogue service
// serviceUrl, with a favourite TV channel playing liveUrl that it plays at start.
void PrepareProgram(const fs::path& folder, const std::string& serviceUrl,
                    const std::string& liveUrl) {
    for (const auto& entry : fs::directory_iterator(test::ProgramDir())) {
        const std::string name = entry.path().filename().string();
        if (name == "pelnatro" || entry.path().extension() == ".so" ||
            name.rfind("Localizer_", 0) == 0 || name == "Vista.ico") {
            fs::copy_file(entry.path(), folder / name);
        }
    }
    test::WriteFile(folder / "mod64.dll", serviceUrl + "\n");
    std::string record = DemoRecord("Alpen TV");
    const std::size_t link = record.find("<link>") + 6;
    record.replace(link, record.find("</link>") - link, liveUrl);
    test::WriteFile(folder / "favourites.xml", record + "\r\n");
    test::WriteFile(folder / "settings.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Settings><skin>0</skin>"
                    "<Language>English</Language><PlayLastChannel>1</PlayLastChannel>"
                    "<LastChannel>Alpen TV</LastChannel><LastChannelMode>3</LastChannelMode>"
                    "</Settings>");
}

// Where a screen capture shows the test stream's picture: the box around its pure yellow,
// magenta and green (its colour bars), which neither skin, the compositor's desktop nor its
// panel shows; empty when fewer than minimum such pixels are on screen.
QRect PictureBox(const QImage& screen, int minimum) {
    const QImage rgb = screen.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    QRect box;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            const bool yellow = r > 200 && g > 200 && b < 60;
            const bool magenta = r > 200 && g < 60 && b > 200;
            const bool green = r < 60 && g > 200 && b < 60;
            if (yellow || magenta || green) {
                ++count;
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return count >= minimum ? box : QRect();
}

}  // namespace

class WaylandWindowTest : public QObject {
    Q_OBJECT

private slots:
    void channelPlaysInTheWindowUnderWayland() {
        fs::copy(test::SourceDir() / "demo" / "store", store_ / "store",
                 fs::copy_options::recursive);
        test::ServiceProcess demo(store_ / "store");
        test::LiveMediaService live;
        test::WestonCompositor weston;
        test::TempDir folder;
        PrepareProgram(folder.path(), demo.Url(), live.Url("tv.ts"));

        test::ChildOptions options;
        options.workingDir = folder.path();
        options.errFile = folder / "stderr.txt";
        std::vector<std::string> environment =
            test::EnvironmentWithout({"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_", "XDG_RUNTIME_DIR"});
        for (const std::string& entry : weston.ClientEnvironment()) {
            environment.push_back(entry);
        }
        // No X server and no fallback: the Wayland platform plugin must be there.
        environment.push_back("QT_QPA_PLATFORM=wayland");
        environment.push_back("PELNATRO_TRACE_STARTUP=1");
        options.environment = environment;
        const pid_t program = test::StartChild(folder / "pelnatro", {}, options);
        const auto said = [&folder] { return test::ReadFile(folder / "stderr.txt"); };
        const auto running = [program] { return ::kill(program, 0) == 0; };

        // The stream's picture (320x240) is shown in the player area, whatever the place the
        // compositor gave the window.
        QElapsedTimer timer;
        timer.start();
        QRect box;
        QImage first;
        while (box.isEmpty() && running() && timer.elapsed() < kDeadlineMs) {
            first = QImage(QString::fromStdString(weston.Screenshot().string()));
            box = PictureBox(first, 5000);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const std::string diagnosis = said() + "\nweston:\n" + weston.Log();
        QVERIFY2(running(), ("the program ended\n" + diagnosis).c_str());
        QVERIFY2(said().find("window shown") != std::string::npos, diagnosis.c_str());
        QVERIFY2(!box.isEmpty(), ("no picture on screen\n" + diagnosis).c_str());

        // It moves: a later capture shows other pixels there.
        bool moved = false;
        while (!moved && running() && timer.elapsed() < kDeadlineMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const QImage later(QString::fromStdString(weston.Screenshot().string()));
            moved = later.copy(box) != first.copy(box);
        }
        ::kill(program, SIGKILL);
        test::WaitForChild(program);
        QVERIFY2(moved, ("the picture stands still\n" + said()).c_str());
    }

private:
    test::TempDir store_;
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    WaylandWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "wayland_window_guitest.moc"
