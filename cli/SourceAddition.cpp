#include "cli/SourceAddition.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <iterator>
#include <set>

#include "cli/CliCommands.h"
#include "core/catalogue/Xmllogging.h"
#include "core/sources/SourceList.h"
#include "core/sources/SourcesUpdate.h"

namespace pelnatro::cli {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The signal that asked the command to end (0: none), and the child doing the work.
volatile std::sig_atomic_t endingSignal = 0;
volatile pid_t worker = 0;

// Passes the signal on to the child: it ends there, and the parent undoes what it did.
void PassOn(int signal) {
    endingSignal = signal;
    if (worker > 0) {
        ::kill(worker, signal);
    }
}

sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

std::set<std::string> SourceNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    const SourceList list(folder);
    for (const PlaylistSource& s : list.Sources()) {
        names.insert(s.name);
    }
    return names;
}

// The child's part: the add itself. Its result goes to fd: '0' and the outcome's line, or
// '1' and the reason it failed.
[[noreturn]] void AddInChild(const std::filesystem::path& folder, std::string_view location,
                             std::string_view name, const FetchLimits& limits, int fd) {
    for (int signal : kEndingSignals) {
        std::signal(signal, SIG_DFL);
    }
    sigset_t ending = EndingSignals();
    ::sigprocmask(SIG_UNBLOCK, &ending, nullptr);
    std::string report;
    try {
        CXMLLog log(folder);
        SourcesUpdate update(folder, log);
        update.SetLimits(limits);
        report = "0" + DescribeOutcome(update.Add(location, name));
    } catch (const std::exception& e) {
        report = std::string("1") + e.what();
    }
    for (std::size_t sent = 0; sent < report.size();) {
        const ssize_t n = ::write(fd, report.data() + sent, report.size() - sent);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    // No exit handlers: they belong to the parent.
    ::_exit(0);
}

std::string ReadAll(int fd) {
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return text;
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
}

// Removes, with their channels, the sources of folder that are not among before.
void RemoveSourcesSince(const std::filesystem::path& folder, const std::set<std::string>& before) {
    CXMLLog log(folder);
    SourcesUpdate update(folder, log);
    for (const std::string& name : SourceNames(folder)) {
        if (!before.contains(name)) {
            update.Remove(name);
        }
    }
}

// Restores the signals' former handling when the add is over.
class SignalsPassedOn {
public:
    SignalsPassedOn() {
        endingSignal = 0;
        struct sigaction passOn {};
        passOn.sa_handler = PassOn;
        sigemptyset(&passOn.sa_mask);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            ::sigaction(kEndingSignals[i], &passOn, &former_[i]);
        }
    }
    ~SignalsPassedOn() {
        worker = 0;
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            ::sigaction(kEndingSignals[i], &former_[i], nullptr);
        }
    }
    SignalsPassedOn(const SignalsPassedOn&) = delete;
    SignalsPassedOn& operator=(const SignalsPassedOn&) = delete;

private:
    struct sigaction former_[std::size(kEndingSignals)]{};
};

}  // namespace

std::string AddSourceWhole(const std::filesystem::path& folder, std::string_view location,
                           std::string_view name, const FetchLimits& limits) {
    const std::set<std::string> before = SourceNames(folder);
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        throw CommandError(std::string("cannot add a source: ") + std::strerror(errno));
    }
    std::string report;
    int status = 0;
    {
        // Caught from before the child exists, and held back until it is known, so that no
        // signal is missed or taken by the child for the parent's.
        const SignalsPassedOn passedOn;
        sigset_t ending = EndingSignals();
        ::sigprocmask(SIG_BLOCK, &ending, nullptr);
        const pid_t child = ::fork();
        if (child < 0) {
            const int error = errno;
            ::sigprocmask(SIG_UNBLOCK, &ending, nullptr);
            ::close(pipe[0]);
            ::close(pipe[1]);
            throw CommandError(std::string("cannot add a source: ") + std::strerror(error));
        }
        if (child == 0) {
            ::close(pipe[0]);
            AddInChild(folder, location, name, limits, pipe[1]);
        }
        worker = child;
        ::sigprocmask(SIG_UNBLOCK, &ending, nullptr);
        ::close(pipe[1]);
        report = ReadAll(pipe[0]);
        ::close(pipe[0]);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    const bool done = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !report.empty();
    if (done && report[0] == '0') {
        return report.substr(1);  // done whole: a signal after that changes nothing
    }
    // Not done, or failed: nothing of the new source stays. A failed add removed it already
    // unless removing failed too.
    RemoveSourcesSince(folder, before);
    if (done) {
        throw CommandError(report.substr(1));
    }
    const int signal = endingSignal != 0 ? static_cast<int>(endingSignal)
                                         : (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (endingSignal != 0) {
        throw Interrupted("interrupted: the source was not added", signal);
    }
    throw CommandError("the add ended before it was done (signal " + std::to_string(signal) +
                       "): the source was not added");
}

}  // namespace pelnatro::cli
