// The libmpv player's picture under a Wayland compositor (weston, headless, of the test's
// own; Qt's Wayland platform, no X server): a live stream is drawn in the player's native
// window, which Qt makes a subsurface of the window, and full screen covers the whole
// screen and goes back each time it is asked for, as the compositor's screen captures show.

#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QStackedLayout>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "gui/player/ModuleLoader.h"
#include "support/LiveMedia.h"
#include "support/TestSupport.h"
#include "support/WestonCompositor.h"

using namespace pelnatro;

namespace {

constexpr int kDeadline = 30000;  // ms; only a hang runs into it

pelnatro::test::WestonCompositor* compositor = nullptr;

// The box around the test stream's pure yellow, magenta and green on screen now (its colour
// bars, which neither the compositor's desktop nor its panel shows); empty when there are
// fewer than 2,000 such pixels.
QRect PictureOnScreen() {
    const QImage rgb = QImage(QString::fromStdString(compositor->Screenshot().string()))
                           .convertToFormat(QImage::Format_RGB32);
    int count = 0;
    QRect box;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            if ((r > 200 && g > 200 && b < 60) || (r > 200 && g < 60 && b > 200) ||
                (r < 60 && g > 200 && b < 60)) {
                ++count;
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return count >= 2000 ? box : QRect();
}

}  // namespace

class WaylandPictureTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::LiveMediaService> server_;
    QWidget host_;
    MediaPlayer* player_ = nullptr;
    bool ready_ = false;

    QString Page() const {
        return player_->findChild<QStackedLayout*>()->currentWidget()->objectName();
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QString("wayland"));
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
        player_->SetURL(QString::fromStdString(server_->Url("tv.ts")));
        QTRY_VERIFY_WITH_TIMEOUT(ready_, kDeadline);
        QTRY_COMPARE_WITH_TIMEOUT(Page(), QString("PlayerPicture"), kDeadline);
    }

    void cleanupTestCase() {
        delete player_;
        player_ = nullptr;
    }

    void pictureIsDrawnInTheWindow() {
        QRect box;
        QTRY_VERIFY_WITH_TIMEOUT(!(box = PictureOnScreen()).isEmpty(), kDeadline);
        // Within the 480x360 window, wherever the compositor put it.
        QVERIFY2(box.width() <= 480 && box.height() <= 360,
                 qPrintable(QString("%1x%2").arg(box.width()).arg(box.height())));
    }

    void fullScreenCoversTheScreenEachTime() {
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QCOMPARE(screen, QSize(1280, 800));
        for (int toggle = 0; toggle < 4; ++toggle) {
            const QString at = QString("toggle %1").arg(toggle);
            player_->ToggleFullScreen();
            QVERIFY2(player_->IsFullScreen(), qPrintable(at));
            QTRY_VERIFY2_WITH_TIMEOUT(
                player_->isWindow() && player_->isFullScreen() && player_->size() == screen,
                qPrintable(at), kDeadline);
            // The picture (4:3, above the bar) spans most of the screen's height.
            QRect box;
            QTRY_VERIFY2_WITH_TIMEOUT((box = PictureOnScreen()).height() > 500, qPrintable(at),
                                      kDeadline);
            if (toggle % 2 == 0) {
                player_->ToggleFullScreen();
            } else {
                QTest::keyClick(player_, Qt::Key_Escape);
            }
            QVERIFY2(!player_->IsFullScreen(), qPrintable(at));
            QTRY_VERIFY2_WITH_TIMEOUT(!player_->isWindow() && player_->isVisible(), qPrintable(at),
                                      kDeadline);
            QTRY_VERIFY2_WITH_TIMEOUT(!(box = PictureOnScreen()).isEmpty() && box.height() <= 360,
                                      qPrintable(at), kDeadline);
        }
    }
};

int main(int argc, char** argv) {
    // The test's own compositor; Qt reaches it through the environment.
    pelnatro::test::WestonCompositor weston;
    compositor = &weston;
    for (const std::string& entry : weston.ClientEnvironment()) {
        const std::size_t equals = entry.find('=');
        ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
    ::unsetenv("DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    QApplication application(argc, argv);
    WaylandPictureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "wayland_picture_guitest.moc"
