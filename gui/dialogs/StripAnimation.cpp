/*
 * Plays one frame at a time, cut from a horizontal picture strip. A QBasicTimer calls NextFrame
 * every kFrameMilliseconds, and paintEvent copies the current frame's slice. A QElapsedTimer,
 * restarted at every tick, feeds longestGap_ across Start, each frame and Stop.
 */
#include "gui/dialogs/StripAnimation.h"

#include <QPainter>
#include <QTimerEvent>
#include <algorithm>

#include "resources/Pictures.h"

namespace pelnatro {

CStripAnimation::CStripAnimation(const QString& strip, int frameCount, QWidget* parent)
    : QWidget(parent), frameCount_(std::max(1, frameCount)) {
    pictures::Register();
    strip_ = QPixmap(strip);
    // Example: a strip 480 wide with 12 frames gives 40-pixel frames. A strip that fails to load
    // gives a zero size.
    frameSize_ = QSize(strip_.width() / frameCount_, strip_.height());
    resize(frameSize_);
}

void CStripAnimation::Start() {
    // Start on a running animation does nothing. Only a fresh start resets the gap record.
    if (!timer_.isActive()) {
        timer_.start(kFrameMilliseconds, this);
        sinceFrame_.start();
        longestGap_ = 0;
    }
}

void CStripAnimation::Stop() {
    if (timer_.isActive()) {
        // The stretch from the last frame to Stop counts only while running, so a second Stop adds
        // nothing.
        longestGap_ = std::max(longestGap_, sinceFrame_.elapsed());
    }
    timer_.stop();
}

void CStripAnimation::NextFrame() {
    frame_ = (frame_ + 1) % frameCount_;
    // While hidden, the frame still advances but no repaint is asked for.
    if (isVisible()) {
        update();
    }
}

void CStripAnimation::paintEvent(QPaintEvent*) {
    if (strip_.isNull()) {
        return;
    }
    QPainter painter(this);
    // Frame 3 of 40-pixel frames reads from x 120.
    const QRect source(frame_ * frameSize_.width(), 0, frameSize_.width(), frameSize_.height());
    painter.drawPixmap(QRect(QPoint(0, 0), frameSize_), strip_, source);
}

void CStripAnimation::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer_.timerId()) {
        // restart() returns the time since the previous frame and starts timing the next one.
        longestGap_ = std::max(longestGap_, sinceFrame_.restart());
        NextFrame();
    } else {
        QWidget::timerEvent(event);
    }
}

}  // namespace pelnatro
