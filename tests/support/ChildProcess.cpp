/*
 * Starts, reaps and finds the tests' child processes. StartChild puts the program path before args
 * as argv[0], turns ChildOptions into posix_spawn file actions and spawns. WaitForChild reaps the
 * pid and folds its status into one number. RunProgram chains the two, sending both streams into
 * files of a temporary folder that it reads back. EnvironmentWithout filters the test's
 * environment into a list for ChildOptions::environment, and ProcessesNaming matches command lines
 * read from /proc.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/TestSupport.h"

extern char** environ;

namespace pelnatro::test {

namespace {

// argv or envp for posix_spawn: pointers into strings, ended by a null pointer.
std::vector<char*> NullTerminated(std::vector<std::string>& strings) {
    // The pointers aim into the strings' buffers, so the strings must stay alive and unchanged
    // until posix_spawn has run; StartChild keeps them as locals for this.
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

pid_t StartChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const ChildOptions& options) {
    std::vector<std::string> argStrings{program.string()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv = NullTerminated(argStrings);
    // With no environment given this holds only a null pointer, and environ is passed in its place
    // below.
    std::vector<std::string> envStrings = options.environment.value_or(std::vector<std::string>{});
    std::vector<char*> envp = NullTerminated(envStrings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    constexpr int kCreate = O_WRONLY | O_CREAT | O_TRUNC;
    // A descriptor wins over outFile when both are set.
    if (options.outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, options.outFd, STDOUT_FILENO);
    } else if (!options.outFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.outFile.c_str(), kCreate,
                                         0644);
    }
    if (!options.errFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.errFile.c_str(), kCreate,
                                         0644);
    }
    // File actions run in the order added, so relative outFile and errFile paths are opened from
    // the test's folder, before this change of folder.
    if (!options.workingDir.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());
    }
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                           options.environment ? envp.data() : environ);
    // Destroyed before the check so a failed start does not leak it; posix_spawn returns its error
    // number instead of setting errno.
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(rc));
    }
    return pid;
}

int WaitForChild(pid_t pid) {
    int status = 0;
    // A signal arriving during the wait only restarts it.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("cannot wait for process " + std::to_string(pid) + ": " +
                                     std::strerror(errno));
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // E.g. a child ended by SIGKILL (9) gives 137, the same as an exit code of 137.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         ChildOptions options) {
    TempDir capture;
    // Cleared because a descriptor would take precedence over outFile in StartChild.
    options.outFd = -1;
    options.outFile = capture / "out";
    options.errFile = capture / "err";
    ProgramResult result;
    result.exitCode = WaitForChild(StartChild(program, args, options));
    result.out = ReadFile(options.outFile);
    result.err = ReadFile(options.errFile);
    return result;
}

std::vector<std::string> EnvironmentWithout(std::initializer_list<std::string_view> prefixes) {
    std::vector<std::string> kept;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry(*e);
        bool drop = false;
        for (std::string_view prefix : prefixes) {
            // Matched against the whole NAME=VALUE text, so the prefix LC_ drops LC_ALL and
            // LC_CTYPE.
            drop = drop || entry.starts_with(prefix);
        }
        if (!drop) {
            kept.emplace_back(entry);
        }
    }
    return kept;
}

std::vector<pid_t> ProcessesNaming(std::string_view program, std::string_view text) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only all-digit entries are processes; self, sys and the like are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string line;
        try {
            line = ReadFile(entry.path() / "cmdline");
        } catch (const std::exception&) {
            continue;  // the process ended meanwhile
        }
        // Arguments in cmdline are separated by NUL bytes; as spaces, text may span several
        // arguments.
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(program) != std::string::npos && line.find(text) != std::string::npos) {
            found.push_back(std::stoi(name));
        }
    }
    return found;
}

}  // namespace pelnatro::test
