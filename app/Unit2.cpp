/*
 * Builds a frameless, always-on-top splash window of fixed size with a strip animation filling it.
 * ShowSplash centres, shows and draws the window before starting the animation, and CloseSplash
 * stops the animation before closing the window.
 */
#include "app/Unit2.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

#include "gui/dialogs/StripAnimation.h"
#include "resources/Pictures.h"

namespace pelnatro {

TSplashScreen::TSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      animation_(new CStripAnimation(pictures::kSplashStrip, kFrames, this)) {
    setObjectName("SplashScreen");
    setFixedSize(kWidth, kHeight);
    animation_->setGeometry(0, 0, kWidth, kHeight);
}

void TSplashScreen::ShowSplash() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a 1920 x 1080 screen at the origin, the window lands at (896, 508).
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
    show();
    // The splash is drawn before start-up goes on; its frames count from then.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    animation_->Start();
}

void TSplashScreen::CloseSplash() {
    animation_->Stop();
    close();
}

}  // namespace pelnatro
