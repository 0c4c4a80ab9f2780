// The running window hears pelnatro-cli: sources added and removed with the real command line
// show in the window's list without a restart, and only for the window's own data folder.

#include <sched.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/StartupSequence.h"
#include "gui/window/ChannelBrowser.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/Unit1.h"
#include "support/TestSupport.h"

using namespace pelnatro;
namespace fs = std::filesystem;

namespace {

std::string Playlist(const std::vector<std::string>& names) {
    std::string text = "#EXTM3U\n";
    for (const std::string& name : names) {
        text += "#EXTINF:-1 group-title=\"News\"," + name + "\nhttp://h/" + name + "\n";
    }
    return text;
}

// Runs pelnatro-cli --folder folder args while the window's loop goes on; its exit code.
int Cli(const fs::path& folder, QStringList args) {
    args.prepend(QString::fromStdString(folder.string()));
    args.prepend("--folder");
    QProcess cli;
    QProcessEnvironment environment;
    environment.insert("LC_ALL", "C");
    environment.insert("PATH", "/usr/bin:/bin");
    cli.setProcessEnvironment(environment);
    cli.start(QString::fromStdString((test::ProgramDir() / "pelnatro-cli").string()), args);
    if (!QTest::qWaitFor([&cli] { return cli.state() == QProcess::NotRunning; }, 120000)) {
        return -1;
    }
    return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

bool Lists(const TPelnatroMainForm& window, const std::string& name) {
    const std::vector<std::string>& names = window.Browser().Model().Names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// True when some process of this user holds the program's single-instance name.
bool NameHeld() {
    QFile sockets("/proc/net/unix");
    return sockets.open(QIODevice::ReadOnly) &&
           sockets.readAll().contains("@TPelnatroMainForm-" + QByteArray::number(getuid()));
}

bool ownNamespace = false;

}  // namespace

class CliChangesTest : public QObject {
    Q_OBJECT

private slots:
    void sourcesChangedByTheCommandLineShowInTheRunningWindow() {
        QVERIFY2(ownNamespace || !NameHeld(),
                 "another instance of the program runs for this user: close it, this test "
                 "takes its name");
        test::TempDir dir;
        test::TempDir elsewhere;
        test::WriteFile(dir / "first.m3u", Playlist({"Alpha", "Beta"}));
        test::WriteFile(dir / "second.m3u", Playlist({"Gamma"}));
        test::WriteFile(elsewhere / "other.m3u", Playlist({"Omega"}));
        // No window runs yet: the command line tells nobody and is done all the same.
        QCOMPARE(Cli(dir.path(),
                     {"sources", "add", QString::fromStdString((dir / "first.m3u").string())}),
                 0);

        StartupOptions options;
        options.folder = dir.path();
        options.loadPlayer = false;
        options.startGuide = false;
        QStringList messages;
        options.showMessage = [&messages](QMessageBox::Icon, const QString&, const QString& text) {
            messages << text;
        };
        bool shown = false;
        bool added = false;
        bool otherFolderIgnored = false;
        bool removed = false;
        options.windowShown = [&](TPelnatroMainForm& window) {
            shown = Lists(window, "Alpha") && !Lists(window, "Gamma");
            // The window listens from now on; another folder's change is not its own.
            QCoreApplication::processEvents();
            otherFolderIgnored =
                Cli(elsewhere.path(),
                    {"sources", "add",
                     QString::fromStdString((elsewhere / "other.m3u").string())}) == 0;
            added = Cli(dir.path(), {"sources", "add",
                                     QString::fromStdString((dir / "second.m3u").string())}) == 0 &&
                    QTest::qWaitFor([&window] { return Lists(window, "Gamma"); }, 30000);
            otherFolderIgnored = otherFolderIgnored && !Lists(window, "Omega");
            removed = Cli(dir.path(), {"sources", "remove", "first"}) == 0 &&
                      QTest::qWaitFor([&window] { return !Lists(window, "Alpha"); }, 30000) &&
                      Lists(window, "Gamma");
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        };
        StartupSequence sequence(std::move(options));
        QCOMPARE(sequence.Run(), 0);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        QVERIFY(shown);
        QVERIFY(otherFolderIgnored);
        QVERIFY(added);
        QVERIFY(removed);
    }
};

int main(int argc, char** argv) {
    // The window takes this user's single-instance name. In a network namespace of its own
    // (where abstract socket names live) it neither reaches nor stands in the way of other
    // programs of this user; without one, the name must be free.
    ownNamespace = ::unshare(CLONE_NEWNET) == 0;
    QApplication application(argc, argv);
    CliChangesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "cli_changes_guitest.moc"
