// One running program per user: the name is held while the first instance lives, freed
// when it ends (even when killed), and not blocked by another user's process; idle, foreign
// and excess connections and a failed accept leave it answering later starts.

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "app/SingleInstance.h"
#include "core/settings/InstanceSocket.h"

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

// A connection to name that sends nothing; -1 when it cannot be made.
int IdleConnection(const QString& name) {
    const int fd = ConnectToInstance(name.toStdString(), std::chrono::milliseconds(1000));
    return fd;
}

// Child mode: a thousand idle connections to name as another user, held until killed.
int Flood(const QString& name, int count) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
        return 2;
    }
    std::vector<int> held;
    for (int i = 0; i < count; ++i) {
        const int fd = IdleConnection(name);
        if (fd >= 0) {
            held.push_back(fd);
        }
    }
    std::printf("held %zu\n", held.size());
    std::fflush(stdout);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

// Child mode: a later start, as the program makes it: 0 when it found the first instance and
// asked it to show its window.
int LaterStart(const QString& name) {
    CSingleInstance later(name);
    if (!later.IsAlreadyRunning()) {
        return 4;
    }
    return later.RequestShow() ? 0 : 3;
}

int RunLaterStart(const QString& name) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--later-start", name});
    if (!child.waitForFinished(10000)) {
        return -1;
    }
    return child.exitCode();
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

    void idleAndForeignConnectionsLeaveTheNameAnswering() {
        QVERIFY2(::getuid() == 0, "run the tests as root: the flood runs as another user");
        const QString name = TestName("flood");
        CSingleInstance first(name);
        QVERIFY(!first.IsAlreadyRunning());
        int shown = 0;
        first.SetShowRequested([&shown] { ++shown; });

        // Another user's thousand idle connections are closed as they come: none is held.
        QProcess flood;
        flood.start(QCoreApplication::applicationFilePath(), {"--flood", name, "1000"});
        // The window's loop runs meanwhile, as it would.
        QTRY_VERIFY_WITH_TIMEOUT(flood.canReadLine(), 60000);
        QCOMPARE(flood.readLine().trimmed(), QByteArray("held 1000"));
        QCoreApplication::processEvents();
        QCOMPARE(first.ConnectedSenders(), 0);

        // This user's idle connections: a few are heard, the rest closed at once, and the
        // ones heard are dropped when their time is up.
        std::vector<int> idle;
        for (int i = 0; i < 40; ++i) {
            idle.push_back(IdleConnection(name));
            QVERIFY(idle.back() >= 0);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(first.ConnectedSenders() > 0);
        QVERIFY(first.ConnectedSenders() <= 8);
        // Meanwhile a later start still finds the first instance and does not start twice.
        QCOMPARE(RunLaterStart(name), 0);
        QTRY_COMPARE(first.ConnectedSenders(), 0);

        // A real later start reaches the window.
        QCOMPARE(RunLaterStart(name), 0);
        QTRY_COMPARE(shown, 1);
        for (int fd : idle) {
            ::close(fd);
        }
        flood.kill();
        flood.waitForFinished(10000);
    }

    void aFailedAcceptDoesNotEndTheListener() {
        const QString name = TestName("emfile");
        CSingleInstance first(name);
        QVERIFY(!first.IsAlreadyRunning());
        int shown = 0;
        first.SetShowRequested([&shown] { ++shown; });
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(client >= 0);

        // No descriptor left: the window cannot take the connection.
        rlimit limit{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit none = limit;
        none.rlim_cur = static_cast<rlim_t>(lowestFree);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &none) == 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = name.toUtf8();
        std::memcpy(address.sun_path + 1, bytes.constData(),
                    static_cast<std::size_t>(bytes.size()));
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + bytes.size());
        const bool connected =
            ::connect(client, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
            ::send(client, "show\n", 5, MSG_NOSIGNAL) == 5;
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        const int shownWithoutDescriptors = shown;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        QVERIFY(connected);
        QCOMPARE(shownWithoutDescriptors, 0);

        // Descriptors again: the waiting connection is heard, and so are later ones.
        QTRY_COMPARE(shown, 1);
        ::close(client);
        QVERIFY(first.holdsName());
        QCOMPARE(RunLaterStart(name), 0);
        QTRY_COMPARE(shown, 2);
    }

    void theCommandLineAsksForTheCatalogueToBeReadAgain() {
        const QString name = TestName("changed");
        CSingleInstance first(name);
        QVERIFY(!first.IsAlreadyRunning());
        QStringList folders;
        first.SetCatalogueChanged([&folders](const QString& folder) { folders << folder; });
        QVERIFY(SendToInstance(name.toStdString(), "changed /srv/tv folder\n"));
        QTRY_COMPARE(folders, QStringList{"/srv/tv folder"});
        // Only whole lines count.
        QVERIFY(SendToInstance(name.toStdString(), "changed /srv/other"));
        QVERIFY(SendToInstance(name.toStdString(), "changed /srv/last\n"));
        QTRY_COMPARE(folders.size(), 2);
        QCOMPARE(folders.last(), "/srv/last");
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
    if (argc >= 4 && std::strcmp(argv[1], "--flood") == 0) {
        return Flood(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    if (argc >= 3 && std::strcmp(argv[1], "--later-start") == 0) {
        QCoreApplication app(argc, argv);
        return LaterStart(QString::fromLocal8Bit(argv[2]));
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
