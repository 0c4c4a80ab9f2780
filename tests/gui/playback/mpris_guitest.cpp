// The player on a private session bus (a dbus-daemon started here): the window answers the
// desktop's media player interface as a controller calls it, and signals what changes.

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/catalogue/DisplayText.h"
#include "gui/playback/MprisService.h"
#include "gui/player/ModuleLoader.h"
#include "gui/player/PlayerArea.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/MainFormControls.h"
#include "gui/window/Unit1.h"
#include "modules/api/MediaPlayer.h"
#include "support/MainFormParts.h"
#include "support/MainFormSetup.h"
#include "support/TestSupport.h"

using namespace pelnatro;

namespace {

// Interface names for the Get, Set and method calls below; kPlayer also picks which
// PropertiesChanged signals ChangeWatcher keeps.
constexpr char kPlayer[] = "org.mpris.MediaPlayer2.Player";
constexpr char kRoot[] = "org.mpris.MediaPlayer2";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// Receives the service's PropertiesChanged signals on a connection of its own.
class ChangeWatcher : public QObject {
    Q_OBJECT
public:
    // One entry per PropertiesChanged signal on the player interface, holding only the changed
    // properties; tests clear it before acting so that only the changes they cause are counted.
    QList<QVariantMap> changes;

public slots:
    // QtDBus finds this slot by the SLOT signature given at connect time, so its name and argument
    // types must stay as they are; signals for the root interface are dropped here.
    void PropertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList&) {
        if (interface == kPlayer) {
            changes.append(changed);
        }
    }
};

}  // namespace

// Every test shares one form, started in initTestCase, and slots run in declaration order.
// theProgramIsKnownOnTheBus therefore sees the form before anything has played, and later tests
// inherit the channel and player state that earlier ones leave.
class MprisTest : public QObject {
    Q_OBJECT

private:
    // Listening server that the catalogue's links are pointed at; it is closed only after the form
    // is gone.
    QTcpServer holder_;
    std::unique_ptr<test::TempDir> dir_;
    // Created once in initTestCase and reset in cleanupTestCase, before holder_ is closed.
    std::unique_ptr<TPelnatroMainForm> form_;
    test::MainFormParts Ui() const { return test::MainFormParts(*form_); }

    // A second connection to the session bus, so each call travels through the daemon and back to
    // the form's service on this thread; connectToBus returns the existing connection when one
    // named "client" is already open, so all helpers share it.
    static QDBusConnection Client() {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, "client");
    }
    // The service answers on this thread: a call waits in the event loop, never blocks it,
    // and goes as a plain message (an interface object would first ask the service to
    // describe itself, blocking this thread).
    static QDBusMessage Await(const QDBusPendingCall& call) {
        // A copy that the polling lambda can capture and that survives until the reply is read.
        QDBusPendingCall pending = call;
        // qWaitFor spins the event loop for up to 30 s; its result is not checked here, and each
        // caller judges the returned message itself.
        static_cast<void>(QTest::qWaitFor([&pending] { return pending.isFinished(); }, 30000));
        return pending.reply();
    }
    // Sends Properties.Get; an error reply or a reply with no arguments gives an invalid QVariant,
    // which reads as an empty string or false in the comparisons.
    QVariant Property(const char* interface, const char* name) const {
        QDBusMessage get = QDBusMessage::createMethodCall(
            MprisService::kBusName, MprisService::kObjectPath, kProperties, "Get");
        get << QString(interface) << QString(name);
        const QDBusMessage reply = Await(Client().asyncCall(get));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {};
        }
        // The single reply argument is a D-Bus variant, so the QDBusVariant wrapper is removed to
        // reach the value.
        return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
    }
    // Returns the reply without checking it, so each caller decides whether an error counts as a
    // failure.
    static QDBusMessage SetProperty(const char* name, const QVariant& value) {
        QDBusMessage set = QDBusMessage::createMethodCall(
            MprisService::kBusName, MprisService::kObjectPath, kProperties, "Set");
        // Properties.Set takes (s, s, v): the value is wrapped in QDBusVariant so that it is
        // marshalled as a variant rather than as a bare double.
        set << QString(kPlayer) << QString(name) << QVariant::fromValue(QDBusVariant(value));
        return Await(Client().asyncCall(set));
    }
    // A QVERIFY2 failure here returns only from this helper: the test is marked failed, but the
    // calling test goes on to its next line.
    void Call(const char* method) const {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            MprisService::kBusName, MprisService::kObjectPath, kPlayer, method);
        const QDBusMessage reply = Await(Client().asyncCall(call));
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }
    QString Title() const {
        // Metadata is an a{sv} dictionary; qdbus_cast demarshals it, and when it has no
        // xesam:title the result is an empty string.
        const QVariantMap metadata = qdbus_cast<QVariantMap>(Property(kPlayer, "Metadata"));
        return metadata.value("xesam:title").toString();
    }
    MediaPlayer* Player() const { return form_->Player().Player(); }

private slots:
    void initTestCase() {
        // The channels' links lead to a server that takes the connection and sends nothing:
        // the player keeps loading them, so pausing is real (a link that fails would stop).
        QVERIFY(holder_.listen(QHostAddress::LocalHost));
        // Each accepted socket is parented to the server, so it stays open and is never written to
        // until holder_ is destroyed.
        connect(&holder_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = holder_.nextPendingConnection()) {
                socket->setParent(&holder_);
            }
        });
        dir_ = test::SampleCatalogueFolder();
        std::string catalogue = test::ReadFile(dir_->path() / "DataTV.xml");
        const std::string from = "http://127.0.0.1:8080/";
        const std::string to = "http://127.0.0.1:" + std::to_string(holder_.serverPort()) + "/";
        for (std::size_t at = catalogue.find(from); at != std::string::npos;
             at = catalogue.find(from, at + to.size())) {
            catalogue.replace(at, from.size(), to);
        }
        test::WriteFile(dir_->path() / "DataTV.xml", catalogue);
        // The rewritten catalogue must be on disk before the form starts, because the form reads
        // it then.
        form_ = test::StartedMainForm(dir_->path());
        form_->show();
        try {
            // Loading the player module can throw ModuleError; QFAIL turns that into a reported
            // failure instead of an uncaught exception.
            form_->LoadPlayer();
        } catch (const ModuleError& error) {
            QFAIL(error.what());
        }
        // Registration is checked once here, so later failures point at calls rather than at a
        // missing service.
        QVERIFY(form_->Controls().Mpris().Registered());
        QCOMPARE(form_->Controls().Mpris().BusName(), QString(MprisService::kBusName));
    }
    void cleanupTestCase() {
        // The form goes first, while the sockets its player holds open are still alive.
        form_.reset();
        holder_.close();
    }

    void theProgramIsKnownOnTheBus() {
        QCOMPARE(Property(kRoot, "Identity").toString(), QStringLiteral("Pelnatro"));
        QCOMPARE(Property(kRoot, "CanRaise").toBool(), true);
        QCOMPARE(Property(kPlayer, "PlaybackStatus").toString(), QStringLiteral("Stopped"));
        QCOMPARE(Property(kPlayer, "CanGoNext").toBool(), true);
        // With nothing played, Metadata has no title, so Title returns an empty string.
        QCOMPARE(Title(), QString());
    }

    void nextPreviousPlayPauseAndStopDriveTheWindow() {
        ChangeWatcher watcher;
        QVERIFY(Client().connect(MprisService::kBusName, MprisService::kObjectPath, kProperties,
                                 "PropertiesChanged", &watcher,
                                 SLOT(PropertiesChanged(QString, QVariantMap, QStringList))));
        // With nothing playing, Next starts from the selected row: row 0 selected leads to row 1.
        Ui().ChannelList->SelectRow(0);
        Call("Next");  // from the selected row when nothing plays
        QCOMPARE(form_->Playback().State().playingRow, 1);
        const QString second =
            QString::fromStdString(DisplayForm(form_->Browser().Model().NameAt(1)));
        QCOMPARE(Title(), second);
        QCOMPARE(Property(kPlayer, "PlaybackStatus").toString(), QStringLiteral("Playing"));
        QVERIFY(!Player()->URL().isEmpty());
        // The signal reaches the watcher through the event loop, so QTRY_VERIFY polls until a
        // Playing change has arrived.
        QTRY_VERIFY(
            std::any_of(watcher.changes.begin(), watcher.changes.end(), [&](const QVariantMap& c) {
                return c.value("PlaybackStatus").toString() == "Playing";
            }));

        // Previous from row 1 goes back to row 0.
        Call("Previous");
        QCOMPARE(form_->Playback().State().playingRow, 0);
        // PlayPause toggles: Playing becomes Paused.
        Call("PlayPause");
        QCOMPARE(Property(kPlayer, "PlaybackStatus").toString(), QStringLiteral("Paused"));
        Call("Play");
        QCOMPARE(Property(kPlayer, "PlaybackStatus").toString(), QStringLiteral("Playing"));
        // Pause is not a toggle: a second Pause while paused leaves the status Paused.
        Call("Pause");
        Call("Pause");
        QCOMPARE(Property(kPlayer, "PlaybackStatus").toString(), QStringLiteral("Paused"));
        // The player's own bar pauses and resumes too: the bus hears it from the player.
        auto* barButton = Player()->findChild<QToolButton*>("playPause");
        QVERIFY(barButton != nullptr);
        // Earlier signals already include Playing, so the list is cleared to count only what the
        // bar's click causes.
        watcher.changes.clear();
        barButton->click();
        QCOMPARE(Property(kPlayer, "PlaybackStatus").toString(), QStringLiteral("Playing"));
        QTRY_VERIFY(
            std::any_of(watcher.changes.begin(), watcher.changes.end(), [](const QVariantMap& c) {
                return c.value("PlaybackStatus").toString() == "Playing";
            }));
        barButton->click();
        QCOMPARE(Property(kPlayer, "PlaybackStatus").toString(), QStringLiteral("Paused"));
        // Both the bus status and the player's own state must agree that playback is paused.
        QVERIFY(Player()->Paused());
        Call("Stop");
        QCOMPARE(Property(kPlayer, "PlaybackStatus").toString(), QStringLiteral("Stopped"));
        // Stop clears the player's URL as well as setting the status to Stopped.
        QVERIFY(Player()->URL().isEmpty());
        QTRY_VERIFY(
            std::any_of(watcher.changes.begin(), watcher.changes.end(), [](const QVariantMap& c) {
                return c.value("PlaybackStatus").toString() == "Stopped";
            }));
        // Play after a stop starts the channel started last again.
        Call("Play");
        // After the Stop, Play restarts row 0, the last channel started, rather than the selected
        // row.
        QCOMPARE(form_->Playback().State().playingRow, 0);
        QVERIFY(!Player()->URL().isEmpty());
    }

    void theVolumeIsAFractionOfThePlayersPercent() {
        // A bus volume of 0.25 becomes 25 on the player's 0 to 100 scale.
        const QDBusMessage reply = SetProperty("Volume", 0.25);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        QCOMPARE(Player()->Volume(), 25);
        Player()->SetVolume(80);
        // The reverse direction: a player volume of 80 reads on the bus as 0.8.
        QCOMPARE(Property(kPlayer, "Volume").toDouble(), 0.8);
        // 7.0 would be 700 percent; the player holds 100 instead, and this reply is not checked.
        SetProperty("Volume", 7.0);
        QCOMPARE(Player()->Volume(), 100);
    }

    void aRadioStationIsToldAsRadio() {
        // Each half clicks a list button, selects row 0 and starts it through the double-click
        // handler, then reads the genre from Metadata.
        Ui().RB2->click();
        Ui().ChannelList->SelectRow(0);
        form_->ChannelListListBoxDblClick();
        const QVariantMap metadata = qdbus_cast<QVariantMap>(Property(kPlayer, "Metadata"));
        QCOMPARE(metadata.value("xesam:genre").toStringList(), QStringList{"Radio"});
        // The track id must be an object path that is not empty.
        QCOMPARE(qvariant_cast<QDBusObjectPath>(metadata.value("mpris:trackid")).path().isEmpty(),
                 false);
        Ui().RB1->click();
        Ui().ChannelList->SelectRow(0);
        form_->ChannelListListBoxDblClick();
        const QVariantMap tv = qdbus_cast<QVariantMap>(Property(kPlayer, "Metadata"));
        QCOMPARE(tv.value("xesam:genre").toStringList(), QStringList{"TV"});
    }
};

int main(int argc, char** argv) {
    // A private session bus, started before anything reads the bus address: it prints its
    // address, then its process id.
    FILE* daemon = ::popen("dbus-daemon --session --nofork --print-address=1 --print-pid=1", "r");
    char address[512] = {};
    char pid[32] = {};
    // If the daemon does not start, or either line cannot be read, the program exits before any Qt
    // object exists.
    if (daemon == nullptr || std::fgets(address, sizeof address, daemon) == nullptr ||
        std::fgets(pid, sizeof pid, daemon) == nullptr) {
        std::fprintf(stderr, "FAIL: dbus-daemon could not be started (install the dbus package)\n");
        return 1;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", QByteArray(address).trimmed().constData(), 1);
    // Carries qExec's result out of the timer lambda to the return below.
    int status = 0;
    {
        QApplication app(argc, argv);
        MprisTest test;
        // The bus delivers calls to this program's objects once its event loop runs.
        QTimer::singleShot(0, &app, [&] {
            status = QTest::qExec(&test, argc, argv);
            // Ends exec once every test has run, so that app and test are destroyed before the
            // daemon is stopped.
            QCoreApplication::exit(0);
        });
        QApplication::exec();
    }
    ::kill(static_cast<pid_t>(std::atoi(pid)), SIGTERM);
    ::pclose(daemon);
    return status;
}

#include "mpris_guitest.moc"
