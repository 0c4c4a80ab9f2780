/*
 * Runs the catalogue service program from the test program folder in two ways: a single command
 * such as publish, which is waited for until it ends, or a long-running server. ServiceProcess
 * spawns serve on port 0 with its standard output sent into a pipe, and reads the first line to
 * learn the address the service bound. After that, a thread reads and drops the rest of the pipe.
 * Stop runs from the destructor and after a bad first line. It ends the child with SIGTERM before
 * joining that thread, because the thread only returns once the pipe reaches end of file.
 */
#pragma once
// The reference catalogue service run as a child process on an ephemeral loopback port,
// with a store folder the test publishes documents into.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

// The test's own environment, passed on to every spawned child.
extern char** environ;

namespace pelnatro::test {

inline std::filesystem::path ServiceProgram() {
    return ProgramDir() / "pelnatro-catalogue-service";
}

// Runs the program with args; returns its exit status (-1 when it could not run).
inline int RunProgram(const std::filesystem::path& program, std::vector<std::string> args) {
    // The program path doubles as argv[0].
    args.insert(args.begin(), program.string());
    std::vector<char*> argv;
    for (std::string& a : args) {
        // The pointers point into args, which outlives both the spawn and the wait.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by a signal reports -1, the same as a failed spawn.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Stores the document in file as the store's next version.
inline void Publish(const std::filesystem::path& store, const std::filesystem::path& file) {
    // Any nonzero exit makes the publish throw, so a test never runs against a store that lacks
    // the document.
    if (RunProgram(ServiceProgram(), {"publish", "--store", store.string(), file.string()}) != 0) {
        throw std::runtime_error("publishing " + file.string() + " failed");
    }
}

class ServiceProcess {
public:
    explicit ServiceProcess(const std::filesystem::path& store) {
        int out[2];
        // O_CLOEXEC keeps both pipe ends out of the child. The dup2 action gives the child a copy
        // on standard output that has no close-on-exec flag.
        if (::pipe2(out, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<std::string> args = {
            ServiceProgram().string(), "serve", "--store", store.string(), "--port", "0"};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            ::close(out[0]);
            throw std::runtime_error("cannot start " + args[0]);
        }
        out_ = out[0];
        std::string line = FirstLine();
        const std::string prefix = "listening on ";
        if (!line.starts_with(prefix)) {
            // A throwing constructor runs no destructor, so Stop is called here to end the child
            // and close the pipe.
            Stop();
            throw std::runtime_error("the service said \"" + line + "\" instead of its address");
        }
        // The address is the rest of the line after the prefix; Url adds the scheme and the
        // service path around it.
        address_ = line.substr(prefix.size());
        // Whatever else the service prints is read and dropped, so it never blocks.
        drain_ = std::thread([fd = out_] {
            char buffer[4096];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        });
    }

    // Owning a child, a descriptor and a thread makes a copy meaningless, so copying is deleted.
    ~ServiceProcess() { Stop(); }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    std::string Url() const { return "http://" + address_ + "/tv/service.asmx"; }

private:
    // Reads one byte at a time, so nothing past the newline is taken from the pipe before the
    // drain thread starts. Each byte waits up to 20 s, and the line stops at 200 characters. A
    // timeout, end of file or error returns the partial line, which then fails the prefix check.
    std::string FirstLine() {
        std::string line;
        char c = 0;
        while (line.size() < 200) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0 || ::read(out_, &c, 1) != 1 || c == '\n') {
                break;
            }
            line += c;
        }
        return line;
    }

    // The order matters: the child must exit before the join, because its exit is what ends the
    // thread's read. Resetting pid_ and out_ makes a second call do nothing.
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
        if (drain_.joinable()) {
            drain_.join();
        }
        if (out_ >= 0) {
            ::close(out_);
            out_ = -1;
        }
    }

    // Zero until the spawn succeeds; Stop signals only a positive pid.
    pid_t pid_ = 0;
    int out_ = -1;
    std::string address_;
    std::thread drain_;
};

}  // namespace pelnatro::test
