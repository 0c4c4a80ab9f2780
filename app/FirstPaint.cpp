/*
 * Watches the widget's events through a filter parented to that widget. The first paint or the
 * fallback timer, whichever comes first, reaches Fire, which moves done_ out and clears it before
 * calling it, so done runs once.
 */
#include "app/FirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace pelnatro {

CFirstPaint::CFirstPaint(QWidget* widget, std::function<void()> done, int fallbackMs)
    : QObject(widget), done_(std::move(done)) {
    widget->installEventFilter(this);
    QTimer::singleShot(fallbackMs, this, [this] { Fire(); });
}

bool CFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // Queued: the paint and its flush to the screen end first.
        QTimer::singleShot(0, this, [this] { Fire(); });
    }
    return QObject::eventFilter(watched, event);
}

void CFirstPaint::Fire() {
    if (done_) {
        std::function<void()> done = std::move(done_);
        done_ = nullptr;
        done();
    }
}

}  // namespace pelnatro
