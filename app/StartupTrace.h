#pragma once
// CStartupTrace: where start-up spends its time. With PELNATRO_TRACE_STARTUP set (not
// empty), each step prints "startup: <ms since the process started> <step>" to the
// standard error; otherwise nothing happens.

#include <QObject>

class QWidget;

namespace pelnatro {

class CStartupTrace : public QObject {
    Q_OBJECT
public:
    CStartupTrace();

    // Prints the time of a step that just ended.
    void Step(const char* step) const;
    // Prints a step when widget is first painted and when its first paint is over.
    void WatchFirstPaint(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool enabled_ = false;
    double startMs_ = 0;  // the process start on the boot clock
};

}  // namespace pelnatro
