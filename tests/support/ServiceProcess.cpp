/*
 * Drives the catalogue service program as a child process. Publish runs its publish command to
 * completion. ServiceProcess starts the serve command on port 0, reads the chosen port from the
 * first line of its standard output through a pipe, and keeps the process running until Stop or
 * destruction. Standard error goes to a file in a private temporary folder, which Log reads back.
 */
#include "support/ServiceProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>

namespace pelnatro::test {

std::filesystem::path ServiceProgram() {
    return ProgramDir() / "pelnatro-catalogue-service";
}

ProgramResult Publish(const std::filesystem::path& store, const std::filesystem::path& file,
                      const std::vector<std::string>& extra) {
    // Arguments are ordered publish, --init, --store and the store, then the extra options, with
    // the file last.
    std::vector<std::string> args{"publish", "--init", "--store", store.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(file.string());
    return RunProgram(ServiceProgram(), args);
}

ServiceProcess::ServiceProcess(const std::filesystem::path& store, std::vector<std::string> extra) {
    std::vector<std::string> args{"serve", "--store", store.string(), "--port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    ChildOptions options;
    options.outFd = fds[1];
    options.errFile = io_ / "stderr";
    try {
        pid_ = StartChild(ServiceProgram(), args, options);
    } catch (...) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    ::close(fds[1]);
    out_ = fds[0];
    // The first line says where the service listens.
    std::string line;
    char c = 0;
    // Reads one byte at a time so nothing past the first newline is taken out of the pipe.
    while (true) {
        pollfd p{out_, POLLIN, 0};
        // Only a guard against a hung start; no test measures time.
        if (::poll(&p, 1, 120000) <= 0 || ::read(out_, &c, 1) != 1) {
            Stop();
            throw std::runtime_error("the service did not start: " + Log());
        }
        if (c == '\n') {
            break;
        }
        line += c;
    }
    const std::string prefix = "listening on 127.0.0.1:";
    if (!line.starts_with(prefix)) {
        Stop();
        throw std::runtime_error("the service said \"" + line + "\" instead of its address");
    }
    port_ = std::stoi(line.substr(prefix.size()));
}

ServiceProcess::~ServiceProcess() {
    try {
        Stop();
    } catch (const std::exception&) {
        // Nothing is left to wait for.
    }
}

std::string ServiceProcess::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/tv/service.asmx";
}

std::string ServiceProcess::Log() const {
    return ReadFile(io_ / "stderr");
}

int ServiceProcess::Stop() {
    // The work runs once: pid_ becomes -1, and later calls only return the saved exit code.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        exit_ = WaitForChild(pid_);
        pid_ = -1;
        ::close(out_);
        out_ = -1;
    }
    return exit_;
}

}  // namespace pelnatro::test
