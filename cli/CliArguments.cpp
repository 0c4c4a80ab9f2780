/*
 * Splits a command line into its global part and a command, then parses each command's own
 * arguments against an OptionSpec into flags, a value map and positionals. ParseCommandLine runs
 * first on the whole line and hands everything after the command on in CommandLine::args. The
 * command then passes those args to ParseOptions and reads the result through Has, Value,
 * NumberOption and TimeoutOption. Wrong shapes throw UsageError; numbers outside their range throw
 * OptionValueError.
 */
#include "cli/CliArguments.h"

#include <algorithm>

namespace pelnatro::cli {

namespace {

bool Contains(const std::vector<std::string_view>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsOption(const std::string& arg) {
    // A lone "-" fails the size test, so it is treated as a command or positional rather than an
    // option.
    return arg.size() > 1 && arg[0] == '-';
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    std::size_t i = 0;
    // Global options count only before the command: the first argument that is not an option ends
    // the loop and becomes the command.
    for (; i < args.size() && IsOption(args[i]); ++i) {
        const std::string& arg = args[i];
        // Returns at once, so later arguments are never checked, not even an unknown option or a
        // missing command.
        if (arg == "--help" || arg == "-h") {
            line.help = true;
            return line;
        }
        if (arg == "--folder") {
            if (i + 1 >= args.size()) {
                throw UsageError("option --folder needs a value");
            }
            line.folder = args[++i];
        } else if (arg.rfind("--folder=", 0) == 0) {
            // "--folder=" is 9 characters, so substr(9) keeps the rest; "--folder=" alone gives an
            // empty path.
            line.folder = arg.substr(9);
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    if (i >= args.size()) {
        throw UsageError("no command given");
    }
    line.command = args[i];
    line.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    return line;
}

std::optional<std::string> ParsedOptions::Value(std::string_view name) const {
    auto it = values.find(name);
    if (it == values.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<long> NumberOption(const ParsedOptions& options, std::string_view name, long least,
                                 long most, std::string_view unit) {
    const std::optional<std::string> text = options.Value(name);
    if (!text) {
        return std::nullopt;
    }
    // The 9-digit cap keeps std::stol from overflowing. Empty, signed or non-digit text maps to
    // least - 1, which always fails the range test, so every bad value gets the same message. With
    // least 1: "007" gives 7 and "abc" gives 0, which throws.
    const bool digits = !text->empty() && text->size() <= 9 &&
                        text->find_first_not_of("0123456789") == std::string::npos;
    const long value = digits ? std::stol(*text) : least - 1;
    if (value < least || value > most) {
        throw OptionValueError(std::string(name) + " takes a number of " + std::string(unit) +
                               " from " + std::to_string(least) + " to " + std::to_string(most) +
                               ", not \"" + *text + "\"");
    }
    return value;
}

std::chrono::seconds TimeoutOption(const ParsedOptions& options) {
    constexpr long kDefaultSeconds = 60;
    // 86400 seconds is one day; with a least of 1, "0" is refused.
    constexpr long kMostSeconds = 24 * 60 * 60;
    return std::chrono::seconds(
        NumberOption(options, "--timeout", 1, kMostSeconds, "seconds").value_or(kDefaultSeconds));
}

ParsedOptions ParseOptions(const std::vector<std::string>& args, const OptionSpec& spec) {
    ParsedOptions parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--", everything is positional, including a second "--".
        if (optionsEnded || !IsOption(arg)) {
            parsed.positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> value;
        // Only the long "--name=value" form is split at '='; "-x=1" keeps its whole text as the
        // name.
        if (std::size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (Contains(spec.flags, name)) {
            // A flag given as "--radio=1" is refused rather than ignored.
            if (value) {
                throw UsageError("option " + name + " takes no value");
            }
            parsed.flags.insert(name);
        } else if (Contains(spec.valued, name)) {
            if (!value) {
                if (i + 1 >= args.size()) {
                    throw UsageError("option " + name + " needs a value");
                }
                // The next argument is taken as the value even if it starts with "-": "--country
                // -x" gives "-x".
                value = args[++i];
            }
            // emplace keeps the first value, so a repeated option throws instead of the last one
            // winning.
            if (!parsed.values.emplace(name, *value).second) {
                throw UsageError("option " + name + " is given twice");
            }
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    // The counts are checked only after every argument has been read, so options may follow the
    // positionals.
    if (parsed.positionals.size() < spec.minPositionals) {
        throw UsageError("missing argument");
    }
    if (parsed.positionals.size() > spec.maxPositionals) {
        // Names the first surplus argument: with a maximum of 1, "a b c" reports "b".
        throw UsageError("unexpected argument " + parsed.positionals[spec.maxPositionals]);
    }
    return parsed;
}

}  // namespace pelnatro::cli
