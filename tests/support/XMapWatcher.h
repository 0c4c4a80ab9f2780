#pragma once
// The X server's own reports of the top-level windows of a display: which were mapped, how
// often, under which name, which were destroyed, and how often a native window inside one
// was mapped. Xlib stays behind this header.

#include <map>
#include <memory>
#include <string>

namespace pelnatro::test {

// A top-level window's life as the X server reported it.
struct WindowLife {
    std::string name;  // WM_NAME when it was first mapped ("" when it had none)
    int maps = 0;
    bool destroyed = false;
    int childMaps = 0;  // maps of its own child windows (native widgets, embedded windows)
};

class XMapWatcher {
public:
    // Connects to display and watches the root window's children from now on. Throws
    // std::runtime_error when the display cannot be opened.
    explicit XMapWatcher(const std::string& display);
    ~XMapWatcher();
    XMapWatcher(const XMapWatcher&) = delete;
    XMapWatcher& operator=(const XMapWatcher&) = delete;

    // Reads the reports that arrived, without waiting.
    void Drain();
    // Every top-level window mapped since the watch began, by window id.
    const std::map<unsigned long, WindowLife>& Windows() const { return windows_; }

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::map<unsigned long, WindowLife> windows_;
};

}  // namespace pelnatro::test
