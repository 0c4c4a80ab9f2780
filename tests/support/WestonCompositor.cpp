/*
 * Runs a private headless weston for tests and captures its screen. The constructor starts weston
 * with a runtime folder of its own and polls the kSocket socket in that folder until a connect
 * succeeds. ClientEnvironment gives clients the same two variables, and Screenshot uses them to
 * run weston-screenshooter in a fresh subfolder. The destructor stops and reaps the process.
 */
#include "support/WestonCompositor.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "support/ChildProcess.h"

namespace pelnatro::test {

namespace {

constexpr char kSocket[] = "wayland-test";
constexpr auto kStartDeadline = std::chrono::seconds(30);  // only a broken weston runs into it

// Whether a client connecting to the Unix socket at path is taken.
bool Accepts(const std::filesystem::path& path) {
    // A successful connect means weston is already listening. Any failure, including a socket file
    // that does not exist yet, counts as not taken.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address keeps the last byte of sun_path as the terminator, so a path that is too
    // long is cut short but stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const bool taken =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return taken;
}

}  // namespace

WestonCompositor::WestonCompositor() {
    // Wayland wants its runtime folder private to its user.
    ::chmod(dir_.path().c_str(), 0700);
    ChildOptions options;
    options.errFile = dir_ / "weston.log";
    options.outFile = dir_ / "weston.out";
    // The caller's own session variables are dropped first, so weston sees only this folder as its
    // runtime dir and puts its socket there.
    std::vector<std::string> environment =
        EnvironmentWithout({"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "DISPLAY"});
    environment.push_back("XDG_RUNTIME_DIR=" + dir_.path().string());
    options.environment = environment;
    // --debug offers the screenshooter protocol; --use-pixman draws the screen on the CPU.
    pid_ =
        StartChild("/usr/bin/weston",
                   {"--backend=headless-backend.so", "--use-pixman", "--width=1280", "--height=800",
                    "--socket=" + std::string(kSocket), "--no-config", "--debug", "--idle-time=0"},
                   options);
    const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
    // Polls every 20 ms, and signal 0 only checks that the process can still be signalled. On
    // failure, weston is stopped and reaped before its log is put into the exception.
    while (!Accepts(dir_ / kSocket)) {
        if (::kill(pid_, 0) != 0 || std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGTERM);
            WaitForChild(pid_);
            throw std::runtime_error("weston did not start: " + Log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

WestonCompositor::~WestonCompositor() {
    ::kill(pid_, SIGTERM);
    WaitForChild(pid_);
}

std::vector<std::string> WestonCompositor::ClientEnvironment() const {
    return {"XDG_RUNTIME_DIR=" + dir_.path().string(), std::string("WAYLAND_DISPLAY=") + kSocket};
}

std::filesystem::path WestonCompositor::Screenshot() {
    // weston-screenshooter writes one timestamped file into the folder it starts in.
    const std::filesystem::path folder = dir_ / ("shot-" + std::to_string(shots_++));
    std::filesystem::create_directory(folder);
    std::vector<std::string> environment = EnvironmentWithout({"XDG_RUNTIME_DIR", "WAYLAND_"});
    for (const std::string& entry : ClientEnvironment()) {
        environment.push_back(entry);
    }
    ChildOptions options = WithEnvironment(environment);
    options.workingDir = folder;
    const ProgramResult result = RunProgram("/usr/bin/weston-screenshooter", {}, options);
    // Returns the first .png in the folder. If the folder has none, control falls through to the
    // exception, which carries the tool's exit code and stderr.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") {
            return entry.path();
        }
    }
    throw std::runtime_error("weston-screenshooter saved nothing (exit " +
                             std::to_string(result.exitCode) + "): " + result.err);
}

std::string WestonCompositor::Log() const {
    return ReadFile(dir_ / "weston.log");
}

}  // namespace pelnatro::test
