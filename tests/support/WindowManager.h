#pragma once
// A window manager on a test's own X server (openbox, as on a plain desktop session): the
// frames, placement and full-screen requests a user's session would handle. Ended with the
// object.

#include <sys/types.h>

#include <string>

#include "support/TestSupport.h"

namespace pelnatro::test {

class WindowManager {
public:
    // Starts openbox on display (":N") and waits until it manages the screen. Throws
    // std::runtime_error when it cannot start or never takes the screen.
    explicit WindowManager(const std::string& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    TempDir dir_;
    pid_t pid_ = -1;
};

}  // namespace pelnatro::test
