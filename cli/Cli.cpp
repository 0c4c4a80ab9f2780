#include "cli/Cli.h"

#include <exception>
#include <string_view>

#include "cli/CliArguments.h"
#include "cli/CliCommands.h"
#include "cli/UpdateCommand.h"

namespace pelnatro::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: pelnatro-cli [--folder DIR] COMMAND ...\n"
    "\n"
    "The folder holds DataTV.xml, favourites.xml, settings.xml and the localizer files\n"
    "(default: the current folder). Names are given and shown as people read them.\n"
    "\n"
    "commands:\n"
    "  channels [--radio] [--country NAME] [--genre NAME] [--language NAME]\n"
    "  filters [--radio] [--country NAME] [--genre NAME]\n"
    "  favourites list\n"
    "  favourites add NAME [--radio]\n"
    "  favourites remove NAME\n"
    "  favourites clear\n"
    "  settings get KEY\n"
    "  settings set KEY VALUE\n"
    "  text KEY [--language NAME]\n"
    "  update\n";

using Command = int (*)(const CliContext&, const std::vector<std::string>&);

int RunUpdate(const CliContext& context, const std::vector<std::string>& args) {
    return RunUpdateCommand(context.folder, args, context.out, context.err);
}

struct NamedCommand {
    std::string_view name;
    Command run;
};

constexpr NamedCommand kCommands[] = {
    {"channels", RunChannels}, {"filters", RunFilters}, {"favourites", RunFavourites},
    {"settings", RunSettings}, {"text", RunText},       {"update", RunUpdate},
};

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        CommandLine line = ParseCommandLine(args);
        if (line.help) {
            out << kUsage;
            return 0;
        }
        CliContext context{line.folder, out, err};
        for (const NamedCommand& command : kCommands) {
            if (command.name == line.command) {
                int code = command.run(context, line.args);
                out.flush();
                return code;
            }
        }
        throw UsageError("unknown command " + line.command);
    } catch (const UsageError& e) {
        err << "pelnatro-cli: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        // File errors name their file; so do XML errors and the commands' own errors.
        err << "pelnatro-cli: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace pelnatro::cli
