// The program itself, started from a folder of its own: what it says when it cannot start.

#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "support/TestSupport.h"

using namespace pelnatro;
namespace fs = std::filesystem;

namespace {

// A copy of the program in a fresh folder: it looks for its files beside itself.
struct ProgramCopy {
    test::TempDir dir;
    QString program;

    explicit ProgramCopy(bool withCatalogue) {
        const fs::path copy = dir / "pelnatro";
        fs::copy_file(test::ProgramDir() / "pelnatro", copy);
        program = QString::fromStdString(copy.string());
        // The player's modules lie beside the program, and the catalogue service it asks
        // at start is one that refuses at once.
        for (const auto& entry : fs::directory_iterator(test::ProgramDir())) {
            if (entry.path().extension() == ".so") {
                fs::copy_file(entry.path(), dir.path() / entry.path().filename());
            }
        }
        test::WriteFile(dir / "mod64.dll", "http://127.0.0.1:9/tv/service.asmx");
        if (withCatalogue) {
            fs::copy_file(test::SampleCatalogue(), dir / "DataTV.xml");
        }
    }
};

std::unique_ptr<QProcess> Start(const ProgramCopy& copy) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(QString::fromStdString(copy.dir.path().string()));
    process->start(copy.program, {});
    return process;
}

// Waits until the process has written text to its standard error (it then waits in a
// message box), collecting what it wrote.
bool SaysOnStderr(QProcess& process, const QString& text, QString& said) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        process.waitForReadyRead(200);
        said += QString::fromLocal8Bit(process.readAllStandardError());
        if (said.contains(text)) {
            return true;
        }
        if (process.state() == QProcess::NotRunning) {
            said += QString::fromLocal8Bit(process.readAllStandardError());
            return said.contains(text);
        }
    }
    return false;
}

// True once some process of this user holds the single-instance name.
bool NameHeld() {
    QFile sockets("/proc/net/unix");
    if (!sockets.open(QIODevice::ReadOnly)) {
        return false;
    }
    return sockets.readAll().contains("@TPelnatroMainForm-" + QByteArray::number(getuid()));
}

void Stop(QProcess& process) {
    process.kill();
    process.waitForFinished(10000);
}

}  // namespace

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void missingCatalogueNamesTheFile() {
        ProgramCopy copy(false);
        auto process = Start(copy);
        QString said;
        const bool told = SaysOnStderr(*process, "DataTV.xml", said);
        Stop(*process);
        QVERIFY2(told, qPrintable(said));
    }

    void secondStartSaysItIsAlreadyRunning() {
        QVERIFY2(!NameHeld(),
                 "another instance of the program runs for this user: close it, this test "
                 "starts two of its own");
        ProgramCopy first(true);
        auto running = Start(first);
        QTRY_VERIFY_WITH_TIMEOUT(NameHeld(), 60000);
        ProgramCopy second(true);
        auto again = Start(second);
        QString said;
        const bool told = SaysOnStderr(*again, "Application is already running", said);
        Stop(*again);
        // In the language the settings name, read before any window exists.
        ProgramCopy german(true);
        fs::copy_file(test::ProgramDir() / "Localizer_eng.xml", german.dir / "Localizer_eng.xml");
        fs::copy_file(test::ProgramDir() / "Localizer_rus.xml", german.dir / "Localizer_rus.xml");
        const std::string settings =
            "<?xml version=\"1.0\"?><Settings><Language>German</Language></Settings>";
        test::WriteFile(german.dir / "settings.xml", settings);
        auto againInGerman = Start(german);
        QString saidInGerman;
        const bool toldInGerman =
            SaysOnStderr(*againInGerman, "Das Programm läuft bereits", saidInGerman);
        Stop(*againInGerman);
        QCOMPARE(running->state(), QProcess::Running);
        Stop(*running);
        QVERIFY2(told, qPrintable(said));
        QVERIFY2(toldInGerman, qPrintable(saidInGerman));
        // The second start created nothing beside itself, and changed nothing.
        QVERIFY(!fs::exists(second.dir / "settings.xml"));
        QCOMPARE(test::ReadFile(german.dir / "settings.xml"), settings);
    }
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "program_guitest.moc"
