#include "cli/CliArguments.h"

#include <algorithm>

namespace pelnatro::cli {

namespace {

bool Contains(const std::vector<std::string_view>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    std::size_t i = 0;
    for (; i < args.size() && IsOption(args[i]); ++i) {
        const std::string& arg = args[i];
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

ParsedOptions ParseOptions(const std::vector<std::string>& args, const OptionSpec& spec) {
    ParsedOptions parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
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
        if (std::size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (Contains(spec.flags, name)) {
            if (value) {
                throw UsageError("option " + name + " takes no value");
            }
            parsed.flags.insert(name);
        } else if (Contains(spec.valued, name)) {
            if (!value) {
                if (i + 1 >= args.size()) {
                    throw UsageError("option " + name + " needs a value");
                }
                value = args[++i];
            }
            if (!parsed.values.emplace(name, *value).second) {
                throw UsageError("option " + name + " is given twice");
            }
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    if (parsed.positionals.size() < spec.minPositionals) {
        throw UsageError("missing argument");
    }
    if (parsed.positionals.size() > spec.maxPositionals) {
        throw UsageError("unexpected argument " + parsed.positionals[spec.maxPositionals]);
    }
    return parsed;
}

}  // namespace pelnatro::cli
