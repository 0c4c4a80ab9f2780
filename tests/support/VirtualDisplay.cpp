/*
 * Starts an Xvfb server as a child process for tests that need a display, learns the display name
 * from the number Xvfb writes into a pipe, and stops the server with SIGTERM on destruction.
 */
#include "support/VirtualDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>

#include "support/ChildProcess.h"

namespace pelnatro::test {

VirtualDisplay::VirtualDisplay() {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for Xvfb");
    }
    ChildOptions options;
    options.outFd = pipeEnds[1];
    options.errFile = dir_ / "xvfb.err";
    // -displayfd 1: Xvfb picks a free display and writes its number, once it serves, on
    // standard output.
    pid_ =
        StartChild("/usr/bin/Xvfb",
                   {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, options);
    ::close(pipeEnds[1]);
    std::string number;
    char c = 0;
    // Reads until a newline or end of file; closing the write end above lets an Xvfb that fails
    // end the read instead of leaving it blocked.
    while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    ::close(pipeEnds[0]);
    if (number.empty()) {
        ::kill(pid_, SIGTERM);
        WaitForChild(pid_);
        throw std::runtime_error("Xvfb gave no display: " + ReadFile(dir_ / "xvfb.err"));
    }
    // Display number 99 gives the name ":99".
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    ::kill(pid_, SIGTERM);
    WaitForChild(pid_);
}

}  // namespace pelnatro::test
