// The libmpv player module, loaded as the program loads it, playing real streams from
// 127.0.0.1 into null outputs; a live source that is stopped and started again shows how a
// stream that drops is reopened. The screen's page tells what the user sees: black, the
// picture, or a radio station's own card.

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <functional>
#include <memory>

#include <QLabel>
#include <QStackedLayout>

#include "core/settings/Applocalizer.h"
#include "gui/player/ModuleLoader.h"
#include "gui/window/LocalizerTranslator.h"
#include "modules/mpv/ReconnectPolicy.h"
#include "support/ChildProcess.h"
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

// The argument that makes this executable a program that plays url until its first sound
// is ready, plays a second more, and ends (0 when it played).
constexpr char kPlayRole[] = "--play-a-moment";

int PlayAMoment(const QString& url) {
    std::unique_ptr<MediaPlayer> player(CreateMediaPlayer(test::ProgramDir(), nullptr));
    int result = -1;
    QObject::connect(player.get(), &MediaPlayer::Buffering, [&result](bool start) {
        if (!start && result < 0) {
            result = 0;
        }
    });
    QObject::connect(player.get(), &MediaPlayer::MediaError, [&result] { result = 1; });
    player->SetURL(url);
    static_cast<void>(QTest::qWaitFor([&result] { return result >= 0; }, kDeadline));
    QTest::qWait(1000);
    return result < 0 ? 2 : result;
}

// An MP3 stream with ICY metadata: the title block after every interval bytes of audio.
std::string IcyStream(const std::string& audio, const std::string& title, std::size_t interval) {
    std::string block = "StreamTitle='" + title + "';";
    block.resize((block.size() + 15) / 16 * 16, '\0');
    std::string reply =
        "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nicy-name: Canned Radio\r\n"
        "icy-metaint: " +
        std::to_string(interval) + "\r\n\r\n";
    for (std::size_t at = 0; at < audio.size(); at += interval) {
        const std::string part = audio.substr(at, interval);
        reply += part;
        if (part.size() == interval) {
            reply += static_cast<char>(block.size() / 16);
            reply += block;
        }
    }
    return reply;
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
    // The screen's page now shown ("PlayerBlank", "PlayerPicture", "PlayerRadio").
    QString Page() const {
        return player_->findChild<QStackedLayout*>()->currentWidget()->objectName();
    }
    QString RadioText(const char* label) const {
        return player_->findChild<QLabel*>(label)->text();
    }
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

    // The User-Agent, Referer and Origin a channel's playlist names reach the stream's
    // server, a CR LF in them starting no header of its own; the next link without them goes
    // out with the player's own again.
    void requestHeadersReachTheServer() {
        test::LoopbackServer server({test::HttpAnswer(404, "text/plain", "no")});
        const QString url = Q(server.Url("/named.m3u8"));
        log_.clear();
        player_->SetRequestHeaders("Box/2 (Linux)", "http://portal.example/tv",
                                   "http://portal.example");
        player_->SetURL(url);
        QTRY_VERIFY_WITH_TIMEOUT(HasError(), kDeadline);
        QVERIFY(!server.Requests().empty());
        const std::string first = server.Requests().front();
        QVERIFY2(first.find("User-Agent: Box/2 (Linux)\r\n") != std::string::npos, first.c_str());
        QVERIFY2(first.find("Referer: http://portal.example/tv\r\n") != std::string::npos,
                 first.c_str());
        QVERIFY2(first.find("Origin: http://portal.example\r\n") != std::string::npos,
                 first.c_str());

        log_.clear();
        player_->SetRequestHeaders("Box/2\r\nX-Agent: 1", "http://r/\r\nX-Referer: 1",
                                   "http://o\r\nX-Origin: 1\n");
        player_->SetURL(Q(server.Url("/crlf.m3u8")));
        QTRY_VERIFY_WITH_TIMEOUT(HasError(), kDeadline);
        const std::string crlf = server.Requests().back();
        QVERIFY2(crlf.find("GET /crlf.m3u8") == 0, crlf.c_str());
        QVERIFY2(crlf.find("\nX-") == std::string::npos, crlf.c_str());
        QVERIFY2(crlf.find("Origin: http://oX-Origin: 1\r\n") != std::string::npos, crlf.c_str());

        log_.clear();
        player_->SetRequestHeaders("", "", "");
        player_->SetURL(Q(server.Url("/plain.m3u8")));
        QTRY_VERIFY_WITH_TIMEOUT(HasError(), kDeadline);
        const std::string last = server.Requests().back();
        QVERIFY2(last.find("Box/2") == std::string::npos, last.c_str());
        QVERIFY2(last.find("Referer:") == std::string::npos, last.c_str());
        QVERIFY2(last.find("Origin:") == std::string::npos, last.c_str());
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

    void aStationAfterATvChannelShowsItsOwnCard() {
        player_->SetTitle("Canal Test");
        PlayLive();
        QCOMPARE(Page(), QString("PlayerPicture"));

        player_->SetTitle("Radio Test FM");
        const QString radio = Q(server_->Url("radio.mp3"));
        player_->SetURL(radio);
        // While it loads, nothing of the TV channel is left on screen.
        QCOMPARE(Page(), QString("PlayerBlank"));
        QTRY_VERIFY_WITH_TIMEOUT(Logged("buffering 0") || HasError(), kDeadline);
        QCOMPARE(log_, Started(radio));
        QCOMPARE(Page(), QString("PlayerRadio"));
        QCOMPARE(RadioText("RadioStation"), QString("Radio Test FM"));

        // Back to TV: the picture again, the card gone.
        PlayLive();
        QCOMPARE(Page(), QString("PlayerPicture"));
        player_->SetURL("");
    }

    void aStationShowsTheTitleItsStreamSends() {
        const std::string audio = test::ReadFile(test::TestMediaFolder() / "radio.mp3");
        test::LoopbackServer icy({IcyStream(audio, "Artist - Song", 8000), true});
        player_->SetTitle("Radio Icy");
        log_.clear();
        player_->SetURL(Q(icy.Url("/stream")));
        QTRY_VERIFY_WITH_TIMEOUT(Logged("buffering 0") || HasError(), kDeadline);
        QCOMPARE(Page(), QString("PlayerRadio"));
        QCOMPARE(RadioText("RadioStation"), QString("Radio Icy"));
        QTRY_COMPARE_WITH_TIMEOUT(RadioText("RadioStreamTitle"), QString("Artist - Song"),
                                  kDeadline);
        player_->SetURL("");
    }

    void withoutSoundOutputAStationPlaysSilentlyAndSaysSo() {
        // A sound server that is not there: no output opens.
        qputenv("PELNATRO_AUDIO_OUTPUT", "pulse");
        qputenv("PULSE_SERVER", "unix:/nonexistent/pelnatro-test-pulse");
        std::unique_ptr<MediaPlayer> player(CreateMediaPlayer(test::ProgramDir(), nullptr));
        qunsetenv("PELNATRO_AUDIO_OUTPUT");
        qunsetenv("PULSE_SERVER");
        int ready = 0;
        int errors = 0;
        connect(player.get(), &MediaPlayer::Buffering, this,
                [&ready](bool start) { ready += start ? 0 : 1; });
        connect(player.get(), &MediaPlayer::MediaError, this, [&errors] { ++errors; });
        player->SetTitle("Radio Silence");
        // The 5 s clip at once, so that every request the player makes is counted.
        test::LoopbackServer source({test::HttpAnswer(
            200, "audio/mpeg", test::ReadFile(test::TestMediaFolder() / "radio.mp3"))});
        player->SetURL(Q(source.Url("/radio.mp3")));
        QTRY_VERIFY_WITH_TIMEOUT(ready == 1 || errors > 0, kDeadline);
        QCOMPARE(errors, 0);
        // Said in the bar under the station's card (or a picture).
        QCOMPARE(player->findChild<QStackedLayout*>()->currentWidget()->objectName(),
                 QString("PlayerRadio"));
        auto* notice = player->findChild<QLabel*>("PlayerNotice");
        QTRY_COMPARE_WITH_TIMEOUT(notice->text(), QString("No sound output: playing silently"),
                                  kDeadline);
        // As wide as the window's player area at its first size: the notice is read whole.
        player->resize(520, 300);
        player->show();
        QTRY_VERIFY(notice->width() >= notice->sizeHint().width());
        // The notice and the bar's tool tips follow the language as it changes.
        auto* playPause = player->findChild<QToolButton*>("playPause");
        const QString playing = playPause->toolTip();
        {
            LocalizerTranslator translator(CAppLocalizer(test::ProgramDir(), "en"));
            translator.SelectLanguage("German");
            QCoreApplication::installTranslator(&translator);
            QTRY_COMPARE(notice->text(), QString("Keine Tonausgabe: Wiedergabe ohne Ton"));
            QCOMPARE(playPause->toolTip(), playing == "Pause" ? QString("Pause") : "Abspielen");
            QCOMPARE(player->findChild<QSlider*>()->toolTip(), QString("Lautstärke"));
            translator.SelectLanguage("French");
            QCoreApplication::removeTranslator(&translator);
            QCoreApplication::installTranslator(&translator);
            QTRY_COMPARE(notice->text(), QString("Aucune sortie audio : lecture sans son"));
            QCoreApplication::removeTranslator(&translator);
        }
        QTRY_COMPARE(notice->text(), QString("No sound output: playing silently"));
        QCOMPARE(notice->toolTip(), notice->text());
        QCOMPARE(player->findChild<QSlider*>()->toolTip(), QString("Volume"));
        // It plays on: no failure, no second request for the stream.
        QTest::qWait(3000);
        QCOMPARE(errors, 0);
        QCOMPARE(ready, 1);
        QCOMPARE(source.Requests().size(), std::size_t{1});
        // Stopped or failed, nothing is said of the item any more; the next one that plays
        // without sound says it again.
        player->SetURL("");
        QCOMPARE(notice->text(), QString());
        player->SetURL(Q(source.Url("/radio.mp3")));
        QTRY_VERIFY_WITH_TIMEOUT(ready == 2 || errors > 0, kDeadline);
        QTRY_COMPARE_WITH_TIMEOUT(notice->text(), QString("No sound output: playing silently"),
                                  kDeadline);
        player->SetURL("");
        QCOMPARE(notice->text(), QString());
    }

    void theLibrariesSpeakOnlyInAVerboseRun() {
        // ALSA as the sound output: where it finds no sound card (CI) it prints on its own.
        std::vector<std::string> environment =
            test::EnvironmentWithout({"PELNATRO_", "LIBVA_", "PIPEWIRE_"});
        environment.push_back("PELNATRO_AUDIO_OUTPUT=alsa");
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        const std::vector<std::string> args = {kPlayRole, server_->Url("radio.mp3")};
        const test::ProgramResult quiet =
            test::RunProgram(self, args, test::WithEnvironment(environment));
        QVERIFY2(quiet.exitCode == 0, quiet.err.c_str());
        for (const char* noise : {"ALSA lib", "[cplayer]", "[ffmpeg]", "[ao", "pw.conf"}) {
            const std::string all = quiet.out + quiet.err;
            QVERIFY2(all.find(noise) == std::string::npos, all.c_str());
        }

        environment.push_back("PELNATRO_VERBOSE=1");
        const test::ProgramResult verbose =
            test::RunProgram(self, args, test::WithEnvironment(environment));
        QVERIFY2(verbose.exitCode == 0, verbose.err.c_str());
        const std::string all = verbose.out + verbose.err;
        QVERIFY2(all.find("[cplayer]") != std::string::npos, all.c_str());
    }

    void noPictureIsLeftAfterStopOrFailure() {
        PlayLive();
        QCOMPARE(Page(), QString("PlayerPicture"));
        // The bar's stop button.
        for (QToolButton* button : player_->findChildren<QToolButton*>()) {
            if (button->toolTip() == "Stop") {
                button->click();
            }
        }
        QCOMPARE(Page(), QString("PlayerBlank"));

        PlayLive();
        player_->SetURL("");
        QCOMPARE(Page(), QString("PlayerBlank"));

        // A failure after a channel played: black under the channel-unavailable box.
        PlayLive();
        player_->SetURL(Q(server_->Url("missing.ts")));
        QTRY_VERIFY_WITH_TIMEOUT(HasError(), kDeadline);
        QCOMPARE(Page(), QString("PlayerBlank"));
        player_->SetURL("");
    }

    void sourcesThatSendNothingPlayableFailWithinSeconds_data() {
        QTest::addColumn<QString>("reply");
        QTest::newRow("nothing after the headers")
            << "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\n";
        QTest::newRow("junk with 200 OK") << "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\n" +
                                                 QString(4096, QChar(u'\x5a'));
    }

    void sourcesThatSendNothingPlayableFailWithinSeconds() {
        QFETCH(QString, reply);
        test::LoopbackServer source({reply.toStdString(), true});
        const QString url = Q(source.Url("/live.ts"));
        log_.clear();
        QElapsedTimer clock;
        clock.start();
        player_->SetURL(url);
        // The player's own limit, well before libmpv's default of a minute.
        QTRY_VERIFY_WITH_TIMEOUT(HasError(), 25000);
        QVERIFY2(clock.elapsed() < 25000, "no failure within 25 s");
        // libmpv's network timeout or the player's own load limit, whichever comes first.
        QCOMPARE(log_.size(), 3);
        QCOMPARE(log_.mid(0, 2), (QStringList{"buffering 1", "item " + url}));
        QVERIFY2(log_[2] == ErrorLine("OpenFailed") || log_[2] == ErrorLine("Unplayable"),
                 qPrintable(log_[2]));
        QCOMPARE(Page(), QString("PlayerBlank"));
        player_->SetURL("");
    }

    void aStreamWhoseTimestampsJumpPlaysOn_data() {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("start again from 0") << true;
        QTest::newRow("jump an hour ahead") << false;
    }

    void aStreamWhoseTimestampsJumpPlaysOn() {
        QFETCH(bool, backwards);
        // 5 s stamped from an hour on and 5 s stamped from 0 (an encoder restarted), in
        // either order, sent at once; the connection then stays open with nothing more.
        const test::TempDir dir;
        const std::filesystem::path late = dir / "late.ts";
        const test::ProgramResult made = test::RunProgram(
            test::MediaTool("ffmpeg"),
            {"-v", "error", "-i", (test::TestMediaFolder() / "tv.ts").string(), "-c", "copy",
             "-output_ts_offset", "3600", "-f", "mpegts", late.string()});
        QVERIFY2(made.exitCode == 0, made.err.c_str());
        const std::string early = test::ReadFile(test::TestMediaFolder() / "tv.ts");
        const std::string body =
            backwards ? test::ReadFile(late) + early : early + test::ReadFile(late);
        test::LoopbackServer source(
            {"HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\n" + body, true});
        const QString url = Q(source.Url("/restarted.ts"));
        log_.clear();
        player_->SetURL(url);
        QTRY_VERIFY_WITH_TIMEOUT(Logged("buffering 0") || HasError(), kDeadline);
        QCOMPARE(log_, Started(url));
        QElapsedTimer clock;
        clock.start();
        // Both halves play: the data runs out after about 10 s and the player waits for
        // more. A picture that stood still at the jump would be reopened instead.
        QTRY_VERIFY_WITH_TIMEOUT(log_.size() > 3, kDeadline);
        QCOMPARE(log_.mid(3), QStringList{"buffering 1"});
        QVERIFY2(clock.elapsed() > 8000, qPrintable(QString::number(clock.elapsed())));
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
    if (argc == 3 && std::string(argv[1]) == kPlayRole) {
        return PlayAMoment(QString::fromUtf8(argv[2]));
    }
    MediaPlayerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "media_player_guitest.moc"
