// The libmpv player module, loaded as the program loads it, playing real streams from
// 127.0.0.1 into null outputs; a live source that is stopped and started again shows how a
// stream that drops is reopened.

#include <QApplication>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <functional>
#include <memory>

#include "gui/player/ModuleLoader.h"
#include "modules/mpv/ReconnectPolicy.h"
#include "support/LiveMedia.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

using namespace pelnatro;
using namespace std::chrono_literals;

namespace {

constexpr int kDeadline = 30000;  // ms; only a hang runs into it

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QString KindName(MediaErrorKind kind) {
    switch (kind) {
        case MediaErrorKind::Refused:
            return "Refused";
        case MediaErrorKind::OpenFailed:
            return "OpenFailed";
        case MediaErrorKind::Unplayable:
            return "Unplayable";
        case MediaErrorKind::SourceEnded:
            return "SourceEnded";
    }
    return "?";
}

}  // namespace

class MediaPlayerTest : public QObject {
    Q_OBJECT

private:
    // What the player reported since the last Clear, one line per signal.
    QStringList log_;
    // Run inside the handler of each Reconnecting signal, before the player goes on.
    std::function<void(int attempt)> onReconnecting_;
    // The test stopped the server: it is started again after the test.
    bool restartServer_ = false;
    std::unique_ptr<test::LiveMediaService> server_;
    QWidget host_;
    MediaPlayer* player_ = nullptr;

    QString Live() const { return Q(server_->Url("tv.ts")); }
    QString ErrorLine(const QString& kind) const { return "error " + kind; }
    bool Logged(const QString& line) const { return log_.contains(line); }
    bool HasError() const {
        return std::any_of(log_.begin(), log_.end(),
                           [](const QString& line) { return line.startsWith("error "); });
    }
    QStringList Started(const QString& url) const {
        return {"buffering 1", "item " + url, "buffering 0"};
    }
    // Plays the live stream until its first frame is ready, with a fresh log.
    void PlayLive() {
        log_.clear();
        player_->SetURL(Live());
        QTRY_VERIFY_WITH_TIMEOUT(Logged("buffering 0") || HasError(), kDeadline);
        QCOMPARE(log_, Started(Live()));
        log_.clear();
    }
    // Stops the live source; it runs again after the test.
    void StopServer() {
        restartServer_ = true;
        server_->Stop();
    }

private slots:
    void initTestCase() {
        server_ = std::make_unique<test::LiveMediaService>();

        try {
            player_ = CreateMediaPlayer(test::ProgramDir(), &host_);
        } catch (const ModuleError& error) {
            QFAIL(error.what());
        }
        auto* layout = new QVBoxLayout(&host_);
        layout->addWidget(player_);
        host_.resize(480, 360);
        host_.show();
        connect(player_, &MediaPlayer::Buffering, this,
                [this](bool start) { log_ << QString("buffering %1").arg(start ? 1 : 0); });
        connect(player_, &MediaPlayer::CurrentItemChange, this,
                [this](const QString& url) { log_ << "item " + url; });
        connect(player_, &MediaPlayer::Reconnecting, this, [this](int attempt) {
            log_ << QString("reconnecting %1").arg(attempt);
            if (onReconnecting_) {
                onReconnecting_(attempt);
            }
        });
        connect(player_, &MediaPlayer::MediaError, this,
                [this](MediaErrorKind kind, const QString&) { log_ << ErrorLine(KindName(kind)); });
    }

    void cleanup() {
        onReconnecting_ = nullptr;
        player_->SetReconnectWaits(DefaultReconnectWaits());
        if (restartServer_) {
            player_->SetURL("");
            server_->Restart();
            restartServer_ = false;
        }
    }

    void startsAtHalfVolumeWithoutFullScreen() {
        QCOMPARE(player_->Volume(), 50);
        QCOMPARE(player_->findChild<QSlider*>()->value(), 50);
        QVERIFY(!player_->Muted());
        // Nothing shown yet: the full-screen button has nothing to enlarge.
        player_->ToggleFullScreen();
        QVERIFY(!player_->IsFullScreen());
        QVERIFY(!player_->isWindow());
    }

    void liveStreamBuffersThenPlays() {
        log_.clear();
        player_->SetURL(Live());
        QCOMPARE(player_->URL(), Live());
        QTRY_VERIFY_WITH_TIMEOUT(Logged("buffering 0") || HasError(), kDeadline);
        QCOMPARE(log_, Started(Live()));
    }

    void emptyLinkStopsWithoutError() {
        log_.clear();
        player_->SetURL(Live());
        QTRY_VERIFY_WITH_TIMEOUT(Logged("buffering 0") || HasError(), kDeadline);
        player_->SetURL("");
        // The stop's own end of the old item comes before anything of the next link.
        player_->SetURL(Live());
        log_.clear();
        QTRY_VERIFY_WITH_TIMEOUT(Logged("buffering 0") || HasError(), kDeadline);
        QCOMPARE(log_, Started(Live()));
    }

    void failuresOfTheSource_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("kind");
        QTest::newRow("not found") << Q(server_->Url("missing.ts")) << "OpenFailed";
        QTest::newRow("connection refused")
            << QString("http://127.0.0.1:%1/live.ts").arg(test::ClosedPort()) << "OpenFailed";
    }

    // A link that never played is not reopened: its failure comes at once.
    void failuresOfTheSource() {
        QFETCH(QString, url);
        QFETCH(QString, kind);
        log_.clear();
        player_->SetURL(url);
        QTRY_VERIFY_WITH_TIMEOUT(HasError(), kDeadline);
        QCOMPARE(log_, (QStringList{"buffering 1", "item " + url, ErrorLine(kind)}));
    }

    // The User-Agent and Referer a channel's playlist names reach the stream's server; the
    // next link without them goes out with the player's own again.
    void requestHeadersReachTheServer() {
        test::LoopbackServer server({test::HttpAnswer(404, "text/plain", "no")});
        const QString url = Q(server.Url("/named.m3u8"));
        log_.clear();
        player_->SetRequestHeaders("Box/2 (Linux)", "http://portal.example/tv");
        player_->SetURL(url);
        QTRY_VERIFY_WITH_TIMEOUT(HasError(), kDeadline);
        QVERIFY(!server.Requests().empty());
        const std::string first = server.Requests().front();
        QVERIFY2(first.find("User-Agent: Box/2 (Linux)\r\n") != std::string::npos, first.c_str());
        QVERIFY2(first.find("Referer: http://portal.example/tv\r\n") != std::string::npos,
                 first.c_str());

        log_.clear();
        player_->SetRequestHeaders("", "");
        player_->SetURL(Q(server.Url("/plain.m3u8")));
        QTRY_VERIFY_WITH_TIMEOUT(HasError(), kDeadline);
        const std::string last = server.Requests().back();
        QVERIFY2(last.find("Box/2") == std::string::npos, last.c_str());
        QVERIFY2(last.find("Referer:") == std::string::npos, last.c_str());
    }

    void aSourceBackWithinTheWaitPlaysOn() {
        PlayLive();
        // The source comes back before the first reopen (1 s after the stop is noticed).
        onReconnecting_ = [this](int) { server_->Restart(); };
        StopServer();
        QTRY_VERIFY_WITH_TIMEOUT(Logged("buffering 0") || HasError(), kDeadline);
        QCOMPARE(log_, (QStringList{"buffering 1", "reconnecting 1", "buffering 0"}));
        QCOMPARE(player_->URL(), Live());
    }

    void aSourceBackAfterFailedReopensPlaysOn() {
        player_->SetReconnectWaits({0ms, 0ms, 0ms});
        PlayLive();
        onReconnecting_ = [this](int attempt) {
            if (attempt == 3) {
                server_->Restart();
            }
        };
        StopServer();
        QTRY_VERIFY_WITH_TIMEOUT(Logged("buffering 0") || HasError(), kDeadline);
        QCOMPARE(log_, (QStringList{"buffering 1", "reconnecting 1", "reconnecting 2",
                                    "reconnecting 3", "buffering 0"}));
        // Playing again, the stream has its three reopens anew.
        log_.clear();
        onReconnecting_ = nullptr;
        StopServer();
        QTRY_VERIFY_WITH_TIMEOUT(HasError(), kDeadline);
        QCOMPARE(log_, (QStringList{"buffering 1", "reconnecting 1", "reconnecting 2",
                                    "reconnecting 3", "error SourceEnded"}));
    }

    void aSourceGoneForGoodEndsAfterThreeReopens() {
        // The program's own waits: 1, 2 and 4 s.
        PlayLive();
        StopServer();
        QTRY_VERIFY_WITH_TIMEOUT(HasError(), kDeadline);
        QCOMPARE(log_, (QStringList{"buffering 1", "reconnecting 1", "reconnecting 2",
                                    "reconnecting 3", "error SourceEnded"}));
    }

    void aNewLinkDuringTheWaitDropsTheReopen() {
        const QString second = Q(server_->Url("tv2.ts"));
        // The reopen is due at once: had the new link not dropped it, it would run after the
        // new link was given and start the player anew.
        player_->SetReconnectWaits({0ms});
        PlayLive();
        onReconnecting_ = [this, second](int) {
            server_->Restart();
            player_->SetURL(second);
        };
        StopServer();
        QTRY_VERIFY_WITH_TIMEOUT(Logged("buffering 0") || HasError(), kDeadline);
        QCOMPARE(log_, QStringList({"buffering 1", "reconnecting 1"}) + Started(second));
        QCOMPARE(player_->URL(), second);
    }

    void linksThatAreNoStreamsAreNeverOpened_data() {
        QTest::addColumn<QString>("url");
        const QString clip = Q((test::TestMediaFolder() / "tv.ts").string());
        QTest::newRow("file link") << "file://" + clip;
        QTest::newRow("bare path") << clip;
        QTest::newRow("system file") << "file:///etc/passwd";
        QTest::newRow("script") << "javascript:alert(1)";
        QTest::newRow("blank before the scheme") << " " + Live();
    }

    void linksThatAreNoStreamsAreNeverOpened() {
        QFETCH(QString, url);
        player_->SetURL(Live());
        log_.clear();
        player_->SetURL(url);
        QVERIFY2(log_.isEmpty(), "the refusal is reported later, not inside SetURL");
        QTRY_VERIFY_WITH_TIMEOUT(HasError(), kDeadline);
        // Had the player been given the link, its loading would be reported before the next
        // link's.
        player_->SetURL(Live());
        QTRY_VERIFY_WITH_TIMEOUT(Logged("buffering 0") || log_.size() > 4, kDeadline);
        QCOMPARE(log_, QStringList{ErrorLine("Refused")} + Started(Live()));
    }

    void aSecondLinkWhileTheFirstLoadsDropsTheFirst_data() {
        QTest::addColumn<QString>("first");
        QTest::newRow("not found") << Q(server_->Url("missing.ts"));
        QTest::newRow("connection refused")
            << QString("http://127.0.0.1:%1/live.ts").arg(test::ClosedPort());
        QTest::newRow("refused scheme") << "file:///etc/passwd";
        QTest::newRow("live") << Live();
    }

    void aSecondLinkWhileTheFirstLoadsDropsTheFirst() {
        QFETCH(QString, first);
        const QString second = Q(server_->Url("tv2.ts"));
        log_.clear();
        player_->SetURL(first);
        player_->SetURL(second);
        QTRY_VERIFY_WITH_TIMEOUT(Logged("buffering 0") || HasError(), kDeadline);
        QCOMPARE(log_, Started(second));
        player_->SetURL("");
    }

    void volumeAndMute() {
        auto* slider = player_->findChild<QSlider*>();
        player_->SetVolume(30);
        QCOMPARE(player_->Volume(), 30);
        QCOMPARE(slider->value(), 30);
        player_->SetVolume(250);
        QCOMPARE(player_->Volume(), 100);
        player_->SetVolume(-5);
        QCOMPARE(player_->Volume(), 0);
        // The user's slider sets the player's volume.
        slider->setValue(70);
        QCOMPARE(player_->Volume(), 70);

        player_->SetMuted(true);
        QVERIFY(player_->Muted());
        QToolButton* mute = nullptr;
        for (QToolButton* button : player_->findChildren<QToolButton*>()) {
            if (button->isCheckable()) {
                mute = button;
            }
        }
        QVERIFY(mute != nullptr);
        QVERIFY(mute->isChecked());
        mute->click();
        QVERIFY(!player_->Muted());
        player_->SetVolume(50);
    }

    void fullScreenAndBack() {
        log_.clear();
        player_->SetURL(Live());
        QTRY_VERIFY_WITH_TIMEOUT(Logged("buffering 0") || HasError(), kDeadline);
        QCOMPARE(log_, Started(Live()));
        QList<bool> changes;
        connect(player_, &MediaPlayer::FullScreenChanged, this,
                [&changes](bool on) { changes << on; });
        QWidget* picture = player_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).first();
        // The picture is shown by the time the first frame is ready.
        player_->ToggleFullScreen();
        QVERIFY(player_->IsFullScreen());
        QVERIFY(player_->isWindow());
        QVERIFY(player_->isFullScreen());
        QCOMPARE(player_->parentWidget(), &host_);

        QTest::keyClick(player_, Qt::Key_Escape);
        QVERIFY(!player_->IsFullScreen());
        QVERIFY(!player_->isWindow());
        QCOMPARE(host_.layout()->indexOf(player_), 0);

        QTest::mouseDClick(picture, Qt::LeftButton);
        QVERIFY(player_->IsFullScreen());
        QTest::mouseDClick(picture, Qt::LeftButton);
        QVERIFY(!player_->IsFullScreen());
        QVERIFY(!player_->isWindow());
        QCOMPARE(changes, (QList<bool>{true, false, true, false}));
        player_->SetURL("");
    }

    void destroyedWhilePlaying() {
        auto* player = CreateMediaPlayer(test::ProgramDir(), nullptr);
        bool started = false;
        connect(player, &MediaPlayer::CurrentItemChange, this, [&started] { started = true; });
        player->SetURL(Live());
        QTRY_VERIFY_WITH_TIMEOUT(started, kDeadline);
        delete player;  // events may still be queued for it
        QCoreApplication::processEvents();
    }
};

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    MediaPlayerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "media_player_guitest.moc"
