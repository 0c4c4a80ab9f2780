// The libmpv player's picture as the X server shows it: on a virtual display of the test's
// own with a window manager (not Qt's offscreen platform), a live stream is drawn in the
// player's native window, it moves, full screen covers the screen and goes back each time
// it is asked for, a channel dropped on it reaches the widgets around the player, and it is
// gone once the player stops.

#include <stdlib.h>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QScreen>
#include <QStackedLayout>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "gui/player/ModuleLoader.h"
#include "support/ChildProcess.h"
#include "support/LiveMedia.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"
#include "support/WindowManager.h"

using namespace pelnatro;

namespace {

constexpr int kDeadline = 30000;  // ms; only a hang runs into it

// What the player sits in: a widget that takes every drop, as the window's player area does.
class DropHost : public QWidget {
public:
    DropHost() { setAcceptDrops(true); }
    int drops = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        ++drops;
        event->acceptProposedAction();
    }
};

// The mean brightness (0..255) of a picture, and whether any two of its pixels differ.
struct Look {
    double mean = 0;
    bool varied = false;
};

Look LookOf(const QImage& image) {
    Look look;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) {
        return look;
    }
    const QRgb first = rgb.pixel(0, 0);
    double sum = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            sum += qGray(line[x]);
            look.varied = look.varied || line[x] != first;
        }
    }
    look.mean = sum / (static_cast<double>(rgb.width()) * rgb.height());
    return look;
}

// Whether the window manager holds window in full screen, as the X server tells.
bool HeldFullScreen(QWidget* window) {
    const test::ProgramResult state = test::RunProgram(
        "/usr/bin/xprop",
        {"-display", qgetenv("DISPLAY").toStdString(), "-id",
         std::to_string(static_cast<unsigned long>(window->winId())), "_NET_WM_STATE"});
    return state.out.find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
}

}  // namespace

class VideoWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::LiveMediaService> server_;
    DropHost host_;
    MediaPlayer* player_ = nullptr;
    bool ready_ = false;

    QWidget* Picture() const { return player_->findChild<QWidget*>("PlayerPicture"); }
    QString Page() const {
        return player_->findChild<QStackedLayout*>()->currentWidget()->objectName();
    }
    // What the X server shows where widget is (native windows inside it included).
    static QImage Shown(const QWidget* widget) {
        const QPoint at = widget->mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
            .toImage();
    }
    void PlayLive() {
        ready_ = false;
        player_->SetURL(QString::fromStdString(server_->Url("tv.ts")));
        QTRY_VERIFY_WITH_TIMEOUT(ready_, kDeadline);
        QTRY_COMPARE_WITH_TIMEOUT(Page(), QString("PlayerPicture"), kDeadline);
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        server_ = std::make_unique<test::LiveMediaService>();
        try {
            player_ = CreateMediaPlayer(test::ProgramDir(), &host_);
        } catch (const ModuleError& error) {
            QFAIL(error.what());
        }
        auto* layout = new QVBoxLayout(&host_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(player_);
        host_.resize(480, 360);
        host_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host_));
        connect(player_, &MediaPlayer::Buffering, this, [this](bool start) { ready_ = !start; });
        connect(player_, &MediaPlayer::MediaError, this,
                [](MediaErrorKind, const QString& reason) { qWarning() << reason; });
    }

    void cleanupTestCase() {
        // A player destroyed while it plays frees its picture's drawing first.
        PlayLive();
        delete player_;
        player_ = nullptr;
    }

    void livePictureIsDrawnAndMoves() {
        PlayLive();
        QWidget* picture = Picture();
        QVERIFY(picture->isVisible());
        // The stream's first frames may still be on their way.
        Look first;
        QTRY_VERIFY_WITH_TIMEOUT((first = LookOf(Shown(picture))).varied, kDeadline);
        QVERIFY2(first.mean > 20, qPrintable(QString("mean %1").arg(first.mean)));
        const QImage before = Shown(picture);
        QTRY_VERIFY_WITH_TIMEOUT(Shown(picture) != before, 5000);
    }

    void channelDroppedOnPictureReachesTheHost() {
        PlayLive();
        QWidget* picture = Picture();
        QMimeData data;
        data.setText("a channel");
        const QPointF at(picture->width() / 2.0, picture->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(picture, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(picture, &drop);
        QCOMPARE(host_.drops, 1);
        host_.drops = 0;
    }

    void fullScreenCoversTheScreenEachTime() {
        // The keys, the bar's button and a double-click all come to these two ways in; each
        // time the window manager holds the player full screen over the whole screen, the
        // picture and a dark bar shown, and each time it goes back to its place.
        PlayLive();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect inHost = player_->geometry();
        QWidget* surface = Picture()->parentWidget();
        auto doubleClick = [surface] {
            QTest::mouseDClick(surface, Qt::LeftButton, {}, surface->rect().center());
        };
        for (int toggle = 0; toggle < 16; ++toggle) {
            const QString at = QString("toggle %1").arg(toggle);
            if (toggle % 4 == 2) {
                doubleClick();
            } else {
                player_->ToggleFullScreen();
            }
            QVERIFY2(player_->IsFullScreen(), qPrintable(at));
            QTRY_VERIFY2_WITH_TIMEOUT(player_->isWindow() && HeldFullScreen(player_),
                                      qPrintable(at), kDeadline);
            QTRY_COMPARE_WITH_TIMEOUT(player_->frameGeometry(), screen, kDeadline);
            QTRY_VERIFY2_WITH_TIMEOUT(LookOf(Shown(Picture())).mean > 20, qPrintable(at),
                                      kDeadline);
            // The bar lies on black, as under the picture in the window.
            QWidget* bar = player_->findChild<QWidget*>("TransportBar");
            QVERIFY2(LookOf(Shown(bar)).mean < 60,
                     qPrintable(at + QString(": bar %1").arg(LookOf(Shown(bar)).mean)));
            switch (toggle % 3) {
                case 0:
                    player_->ToggleFullScreen();
                    break;
                case 1:
                    QTest::keyClick(player_, Qt::Key_Escape);
                    break;
                default:
                    doubleClick();
                    break;
            }
            QVERIFY2(!player_->IsFullScreen(), qPrintable(at));
            QTRY_VERIFY2_WITH_TIMEOUT(!player_->isWindow() && player_->isVisible(), qPrintable(at),
                                      kDeadline);
            QTRY_COMPARE_WITH_TIMEOUT(player_->geometry(), inHost, kDeadline);
            QTRY_VERIFY2_WITH_TIMEOUT(LookOf(Shown(Picture())).mean > 20, qPrintable(at),
                                      kDeadline);
        }
    }

    void stoppedPlayerShowsNoPicture() {
        PlayLive();
        player_->SetURL("");
        QCOMPARE(Page(), QString("PlayerBlank"));
        QVERIFY(!Picture()->isVisible());
        QWidget* screen = Picture()->parentWidget();
        QTRY_VERIFY_WITH_TIMEOUT(LookOf(Shown(screen)).mean < 1, kDeadline);
    }
};

int main(int argc, char** argv) {
    // The test's own X server: the picture is a native window, which only a real display
    // draws; full screen is the window manager's to grant.
    const pelnatro::test::VirtualDisplay display;
    const pelnatro::test::WindowManager manager(display.Name());
    ::setenv("DISPLAY", display.Name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication application(argc, argv);
    VideoWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "video_window_guitest.moc"
