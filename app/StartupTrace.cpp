#include "app/StartupTrace.h"

#include <unistd.h>

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace pelnatro {

namespace {

double BootClockMs() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The process's start on the boot clock, from /proc (in clock ticks: 10 ms steps); the
// present moment when that cannot be read.
double ProcessStartMs() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command name, which may hold spaces, start with the state;
    // the start time is the 20th of them.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return BootClockMs();
    }
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 0; i < 20 && fields >> field; ++i) {
    }
    const long ticks = ::sysconf(_SC_CLK_TCK);
    try {
        return ticks > 0
                   ? static_cast<double>(std::stoull(field)) * 1e3 / static_cast<double>(ticks)
                   : BootClockMs();
    } catch (...) {
        return BootClockMs();
    }
}

}  // namespace

CStartupTrace::CStartupTrace() {
    const char* wanted = std::getenv("PELNATRO_TRACE_STARTUP");
    enabled_ = wanted != nullptr && *wanted != '\0';
    if (enabled_) {
        startMs_ = ProcessStartMs();
    }
}

void CStartupTrace::Step(const char* step) const {
    if (enabled_) {
        std::fprintf(stderr, "startup: %7.1f ms  %s\n", BootClockMs() - startMs_, step);
        std::fflush(stderr);
    }
}

void CStartupTrace::WatchFirstPaint(QWidget* widget) {
    if (enabled_) {
        widget->installEventFilter(this);
    }
}

bool CStartupTrace::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        Step("painting the window");
        QTimer::singleShot(0, this, [this] { Step("first paint over"); });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace pelnatro
