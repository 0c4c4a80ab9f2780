/*
 * Finds the program's folder, the user's home, videos and cache folders, and the locale names, on
 * a Linux system. Each lookup has a fallback: environment variables, /proc/self/exe, the password
 * database, or the output of the xdg-user-dir program. HomeFolder is the base for the videos and
 * cache fallbacks. RunAndCapture starts a child without a shell, with stdin and stderr on
 * /dev/null, and collects its standard output through a pipe. Nothing is cached, so every call
 * reads the environment again.
 */
#include "core/settings/UserFolders.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace pelnatro {

namespace {

// An unset variable and a set but empty one both give "", so callers cannot tell them apart.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The first of the named variables that is set and not empty.
std::string FirstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        std::string value = Environment(name);
        if (!value.empty()) {
            return value;
        }
    }
    return {};
}

// Runs program with args (no shell) and returns what it printed on its standard
// output; std::nullopt when it cannot be started or does not end with status 0.
std::optional<std::string> RunAndCapture(const std::vector<std::string>& argv) {
    int fds[2];
    // O_CLOEXEC closes both pipe ends in the child at exec; the copy on standard output made by
    // adddup2 stays open, since dup2 clears that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<char*> args;
    for (const std::string& a : argv) {
        // The pointers point into argv's strings, so argv must outlive the spawn call;
        // posix_spawnp takes char* const[], hence the cast.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return std::nullopt;
    }

    std::string out;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fds[0]);

    int status = 0;
    // The child is reaped even after a failed read; an interrupted wait is retried.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    // A child killed by a signal, or one exiting non-zero, gives nullopt even if it printed
    // output.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        // Without /proc/self/exe the working directory stands in, which need not be the program's
        // folder.
        return std::filesystem::current_path();
    }
    return exe.parent_path();
}

std::filesystem::path HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty()) {
        return home;
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when no limit is known, so 16384 bytes are used; a buffer that is still too
    // small makes getpwuid_r fail, and "/" is returned.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return "/";
}

std::filesystem::path UserVideosFolder() {
    if (std::optional<std::string> out = RunAndCapture({"xdg-user-dir", "VIDEOS"})) {
        // "/home/u/Videos\n" becomes "/home/u/Videos".
        while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) {
            out->pop_back();
        }
        // Empty or relative output falls back to HOME/Videos.
        if (!out->empty() && out->front() == '/') {
            return *out;
        }
    }
    return HomeFolder() / "Videos";
}

std::filesystem::path UserCacheFolder() {
    const std::string cache = Environment("XDG_CACHE_HOME");
    const std::filesystem::path base =
        !cache.empty() && cache[0] == '/' ? std::filesystem::path(cache) : HomeFolder() / ".cache";
    return base / "pelnatro";
}

std::string UserMessagesLocale() {
    return FirstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
}

std::string UserCollationLocale() {
    return FirstSet({"LC_ALL", "LC_COLLATE", "LANG"});
}

std::string LanguageOfLocale(const std::string& locale) {
    // The language ends at the first '_', '.' or '@': "de_DE.UTF-8@euro" gives "de", "C.UTF-8"
    // gives "C" and so "".
    std::string language = locale.substr(0, locale.find_first_of("_.@"));
    if (language == "C" || language == "POSIX") {
        return {};
    }
    // ASCII-only lowering, independent of the current C locale: "EN_us" gives "en". The C/POSIX
    // test runs before it, so "c" stays "c".
    for (char& c : language) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return language;
}

}  // namespace pelnatro
