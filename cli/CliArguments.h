#pragma once
// Command-line parsing for pelnatro-cli: the global part and each command's options.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro::cli {

// Arguments that do not fit the usage; what() says what is wrong. Exit code 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An argument of the right shape that picks nothing the program can use (an unknown
// country, a folder that does not exist, a value a setting cannot take) or more than one
// thing; what() says which and how to put it right. Exit code 2, without the usage.
class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An option's value the command cannot take (a number out of its range, say); what() says
// which values it takes. Exit code 2; the message is followed by a line pointing at the
// command's help.
class OptionValueError : public ArgumentError {
public:
    using ArgumentError::ArgumentError;
};

// The global part: pelnatro-cli [--folder DIR] COMMAND ARGS...
struct CommandLine {
    std::filesystem::path folder = ".";  // the data folder
    bool help = false;                   // --help or -h instead of a command
    std::string command;
    std::vector<std::string> args;  // everything after the command
};

// Splits the global options from the command. Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// What one command accepts.
struct OptionSpec {
    std::vector<std::string_view> flags;   // --name
    std::vector<std::string_view> valued;  // --name VALUE or --name=VALUE
    std::size_t minPositionals = 0;
    std::size_t maxPositionals = 0;
};

// One command's arguments. Options may stand before, between or after the positionals;
// "--" ends the options, so a name that starts with "-" can be given after it.
struct ParsedOptions {
    std::set<std::string, std::less<>> flags;
    std::map<std::string, std::string, std::less<>> values;
    std::vector<std::string> positionals;

    bool Has(std::string_view flag) const { return flags.count(flag) != 0; }
    // The option's value, or nullopt when it was not given.
    std::optional<std::string> Value(std::string_view name) const;
};

// The value of the option name as a whole number from least to most (nullopt when it was not
// given). Throws OptionValueError naming the option, what it takes (unit: "days",
// "seconds") and what was given.
std::optional<long> NumberOption(const ParsedOptions& options, std::string_view name, long least,
                                 long most, std::string_view unit);

// The --timeout option of the commands that download: the longest one download may take,
// 60 seconds when it is not given. Throws OptionValueError.
std::chrono::seconds TimeoutOption(const ParsedOptions& options);

// Parses args by spec. Throws UsageError on an unknown option, a missing or repeated value,
// or too few or too many positionals.
ParsedOptions ParseOptions(const std::vector<std::string>& args, const OptionSpec& spec);

}  // namespace pelnatro::cli
