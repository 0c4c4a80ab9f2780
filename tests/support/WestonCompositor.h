#pragma once
// A Wayland compositor of a test's own: weston's headless backend (1280x800, drawn on the
// CPU, so that its screen can be captured) with its desktop shell, on a socket in a runtime
// folder of its own. Ended with the object.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace pelnatro::test {

class WestonCompositor {
public:
    // Starts weston and waits until its socket takes clients. Throws std::runtime_error when
    // it cannot start.
    WestonCompositor();
    ~WestonCompositor();
    WestonCompositor(const WestonCompositor&) = delete;
    WestonCompositor& operator=(const WestonCompositor&) = delete;

    // What a client needs to reach it: XDG_RUNTIME_DIR=... and WAYLAND_DISPLAY=....
    std::vector<std::string> ClientEnvironment() const;
    // Captures the whole screen as it is now into a PNG file and returns its path (a new
    // file each time). Throws std::runtime_error when the capture fails.
    std::filesystem::path Screenshot();
    // What weston wrote to its log so far.
    std::string Log() const;

private:
    TempDir dir_;
    pid_t pid_ = -1;
    int shots_ = 0;
};

}  // namespace pelnatro::test
