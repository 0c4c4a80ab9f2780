/*
 * Records, over one Xlib connection, the maps and destroys of a display's top-level windows. The
 * constructor selects substructure events on the root window. Drain then reads pending events
 * without blocking, and on a window's first map it also selects substructure events on that
 * window, so maps of its direct children are counted.
 */
#include "support/XMapWatcher.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace pelnatro::test {

namespace {

int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;  // a window gone by the time its name is asked for
}

}  // namespace

struct XMapWatcher::Connection {
    Display* display = nullptr;
};

XMapWatcher::XMapWatcher(const std::string& display) : connection_(new Connection) {
    connection_->display = XOpenDisplay(display.c_str());
    if (connection_->display == nullptr) {
        throw std::runtime_error("cannot open the X display " + display);
    }
    // XSetErrorHandler is process-wide, so every Xlib connection in the test process ignores
    // errors from here on.
    XSetErrorHandler(IgnoreXErrors);
    XSelectInput(connection_->display, DefaultRootWindow(connection_->display),
                 SubstructureNotifyMask);
    // XSync makes the root selection take effect before the constructor returns, so no map after
    // construction is missed.
    XSync(connection_->display, False);
}

XMapWatcher::~XMapWatcher() {
    XCloseDisplay(connection_->display);
}

void XMapWatcher::Drain() {
    Display* display = connection_->display;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // An event reported on a window other than the root came from a selection on a top-level
        // window, so it counts toward that window's children.
        if (event.type == MapNotify && event.xmap.event != DefaultRootWindow(display)) {
            ++windows_[event.xmap.event].childMaps;
        } else if (event.type == MapNotify) {
            WindowLife& life = windows_[event.xmap.window];
            if (life.maps++ == 0) {
                // From now on the maps of the windows inside it are reported too.
                XSelectInput(display, event.xmap.window, SubstructureNotifyMask);
                char* name = nullptr;
                if (XFetchName(display, event.xmap.window, &name) != 0 && name != nullptr) {
                    life.name = name;
                    XFree(name);
                }
            }
        } else if (event.type == DestroyNotify) {
            // Destroys of windows not in the map, such as child windows, are ignored.
            const auto found = windows_.find(event.xdestroywindow.window);
            if (found != windows_.end()) {
                found->second.destroyed = true;
            }
        }
    }
}

}  // namespace pelnatro::test
