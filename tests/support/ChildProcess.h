#pragma once
// Child programs of the tests: started with their streams redirected, run to their end with
// their output captured, waited for.

#include <sys/types.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro::test {

// How a child starts; what is left unset it shares with the test.
struct ChildOptions {
    // Standard output: into this descriptor when it is one, else into outFile when named.
    int outFd = -1;
    std::filesystem::path outFile;
    // Standard error: into this file when named.
    std::filesystem::path errFile;
    // The folder the child starts in.
    std::filesystem::path workingDir;
    // NAME=VALUE entries that replace the test's environment.
    std::optional<std::vector<std::string>> environment;
};

// Options that only replace the environment.
inline ChildOptions WithEnvironment(std::vector<std::string> environment) {
    ChildOptions options;
    options.environment = std::move(environment);
    return options;
}

// Starts program (a path; PATH is not searched) with args; throws when it cannot start.
// Files named in options are created or truncated.
pid_t StartChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const ChildOptions& options = {});

// Waits for a child's end: its exit code, or 128 + the number of the signal that ended it.
int WaitForChild(pid_t pid);

// How a program that ran to its end finished, and what it wrote.
struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs program to its end with its standard output and error captured; the output
// settings of options are not used.
ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         ChildOptions options = {});

// The test's environment without the variables whose names start with one of prefixes.
// The running processes whose command line holds both program and text (as words joined by
// spaces), e.g. the ffmpeg recorders writing into a folder.
std::vector<pid_t> ProcessesNaming(std::string_view program, std::string_view text);

std::vector<std::string> EnvironmentWithout(std::initializer_list<std::string_view> prefixes);

}  // namespace pelnatro::test
