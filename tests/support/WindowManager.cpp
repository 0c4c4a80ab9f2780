#include "support/WindowManager.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "support/ChildProcess.h"

namespace pelnatro::test {

namespace {

// Whether a window manager has announced itself on the root window of display.
bool Managed(const std::string& display) {
    const ProgramResult root =
        RunProgram("/usr/bin/xprop", {"-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"});
    return root.exitCode == 0 && root.out.find("window id") != std::string::npos;
}

}  // namespace

WindowManager::WindowManager(const std::string& display) {
    std::vector<std::string> environment = EnvironmentWithout({"DISPLAY=", "HOME=", "XDG_"});
    environment.push_back("DISPLAY=" + display);
    // Its own settings folder: the defaults, whatever the user running the tests has.
    environment.push_back("HOME=" + dir_.path().string());
    ChildOptions options = WithEnvironment(std::move(environment));
    options.errFile = dir_.path() / "openbox.err";
    pid_ = StartChild("/usr/bin/openbox", {"--sm-disable"}, options);
    // Until it has taken the screen (a few hundred milliseconds; only a failure runs long).
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (Managed(display)) {
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("openbox ended at its start: " +
                                     ReadFile(dir_.path() / "openbox.err"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGTERM);
    WaitForChild(pid_);
    throw std::runtime_error("openbox never took the screen: " +
                             ReadFile(dir_.path() / "openbox.err"));
}

WindowManager::~WindowManager() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        WaitForChild(pid_);
    }
}

}  // namespace pelnatro::test
