#pragma once
// Work that waits until a window has been painted once, so that the window shows drawn
// before the work takes the thread.

#include <QObject>
#include <functional>

class QEvent;
class QWidget;

namespace pelnatro {

// Calls done once: right after widget's first paint, or after fallbackMs should no paint
// come (a window that starts hidden). Nothing is called once widget is gone.
class CFirstPaint : public QObject {
    Q_OBJECT
public:
    CFirstPaint(QWidget* widget, std::function<void()> done, int fallbackMs = 1000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fire();

    std::function<void()> done_;
};

}  // namespace pelnatro
