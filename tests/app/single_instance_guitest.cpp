// One running program per user: the name is held while the first instance lives, freed
// when it ends (even when killed), and not blocked by another user's process.

#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/SingleInstance.h"

using namespace pelnatro;

namespace {

QString TestName(const char* tag) {
    return QStringLiteral("pelnatro-test-%1-%2").arg(::getpid()).arg(tag);
}

// Child mode: take the name (optionally as another user), say so, then wait to be killed.
int HoldName(const QString& name, bool asNobody) {
    if (asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        return 2;
    }
    CSingleInstance holder(name);
    if (holder.IsAlreadyRunning()) {
        return 3;
    }
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

bool StartHolder(QProcess& child, const QString& name, bool asNobody) {
    QStringList arguments{"--hold", name};
    if (asNobody) {
        arguments << "--as-nobody";
    }
    child.start(QCoreApplication::applicationFilePath(), arguments);
    return child.waitForReadyRead(10000) && child.readLine().trimmed() == "held";
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void nameIsPerUser() {
        QCOMPARE(CSingleInstance::DefaultName(),
                 QStringLiteral("TPelnatroMainForm-%1").arg(::getuid()));
    }

    void secondFailsWhileFirstLives() {
        const QString name = TestName("a");
        auto first = std::make_unique<CSingleInstance>(name);
        QVERIFY(!first->IsAlreadyRunning());
        QVERIFY(first->holdsName());
        // Asking again keeps the name.
        QVERIFY(!first->IsAlreadyRunning());

        CSingleInstance second(name);
        QVERIFY(second.IsAlreadyRunning());
        QVERIFY(!second.holdsName());

        first.reset();
        QVERIFY(!second.IsAlreadyRunning());
        QVERIFY(second.holdsName());
    }

    void aLaterStartAsksTheFirstToShowItsWindow() {
        const QString name = TestName("show");
        CSingleInstance first(name);
        QVERIFY(!first.IsAlreadyRunning());
        int shown = 0;
        first.SetShowRequested([&shown] { ++shown; });

        CSingleInstance second(name);
        QVERIFY(second.IsAlreadyRunning());
        // The check alone shows nothing; the request does, once.
        QCoreApplication::processEvents();
        QCOMPARE(shown, 0);
        QVERIFY(second.RequestShow());
        QTRY_COMPARE(shown, 1);
        QVERIFY(second.RequestShow());
        QTRY_COMPARE(shown, 2);

        // Nobody holds another name: nobody answers.
        CSingleInstance nobody(TestName("none"));
        QVERIFY(!nobody.RequestShow());
    }

    void aLaterStartHandsOverAPlaylistOfThisUserOnly() {
        const QString name = TestName("add");
        CSingleInstance first(name);
        QVERIFY(!first.IsAlreadyRunning());
        QStringList added;
        first.SetAddSourceRequested([&added](const QString& location) { added << location; });

        CSingleInstance second(name);
        QVERIFY(second.IsAlreadyRunning());
        const QString link = "http://127.0.0.1:8/list.m3u?a=1&b=é";
        QVERIFY(second.RequestAddSource(link));
        QTRY_COMPARE(added, QStringList{link});
        // A line break would make a second line: such a location is not sent.
        QVERIFY(!second.RequestAddSource("http://h/a.m3u\nshow"));
        QVERIFY(!second.RequestAddSource(QString(9000, 'a')));

        // Another user of the machine reaches the abstract name too: dropped.
        QVERIFY2(::getuid() == 0, "run the tests as root: the sender runs as another user");
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {"--send-add", name, "/tmp/other-user.m3u"});
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitCode(), 0);
        QTest::qWait(200);
        QCOMPARE(added, QStringList{link});
        QVERIFY(second.RequestAddSource("/home/me/list.m3u"));
        QTRY_COMPARE(added.size(), 2);
    }

    void otherProcessHoldsUntilKilled() {
        const QString name = TestName("b");
        QProcess child;
        QVERIFY(StartHolder(child, name, false));
        {
            CSingleInstance me(name);
            QVERIFY(me.IsAlreadyRunning());
        }
        // A crash leaves nothing behind: no file, no lock.
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        CSingleInstance me(name);
        QVERIFY(!me.IsAlreadyRunning());
        QVERIFY(me.holdsName());
    }

    void anotherUsersHolderDoesNotBlock() {
        QVERIFY2(::getuid() == 0, "run the tests as root: the holder runs as another user");
        const QString name = TestName("c");
        QProcess child;
        QVERIFY(StartHolder(child, name, true));
        CSingleInstance me(name);
        QVERIFY(!me.IsAlreadyRunning());
        child.kill();
        child.waitForFinished(10000);
    }
};

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--hold") == 0) {
        QCoreApplication app(argc, argv);
        const bool asNobody = argc >= 4 && std::strcmp(argv[3], "--as-nobody") == 0;
        return HoldName(QString::fromLocal8Bit(argv[2]), asNobody);
    }
    if (argc >= 4 && std::strcmp(argv[1], "--send-add") == 0) {
        // As another user: the request reaches the socket but must be dropped.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            return 2;
        }
        QCoreApplication app(argc, argv);
        CSingleInstance sender(QString::fromLocal8Bit(argv[2]));
        return sender.RequestAddSource(QString::fromLocal8Bit(argv[3])) ? 0 : 3;
    }
    QCoreApplication app(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "single_instance_guitest.moc"
