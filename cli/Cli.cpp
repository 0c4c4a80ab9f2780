/*
 * Runs the command-line tool. RunCli parses the arguments, finds the command by name in kCommands,
 * and prints the general or the per-command help when asked. Otherwise it checks the folder and
 * calls the command with a CliContext. Help is printed before the folder is checked, so it works
 * without a valid folder. Every error ends up as a message on err: misuse and bad arguments exit
 * with 2, an interruption with 128 plus the signal number, and any other std::exception with 1. A
 * command that runs returns its own exit code.
 */
#include "cli/Cli.h"

#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "cli/CliArguments.h"
#include "cli/CliCommands.h"
#include "cli/GuideCommand.h"
#include "cli/SourcesCommand.h"
#include "cli/UpdateCommand.h"

namespace pelnatro::cli {

namespace {

// Printed for the general help flag and after every UsageError.
constexpr std::string_view kUsage =
    "usage: pelnatro-cli [--folder DIR] COMMAND ...\n"
    "\n"
    "The folder holds DataTV.xml, favourites.xml, settings.xml and the localizer files\n"
    "(default: the current folder). Names are given and shown as people read them.\n"
    "\n"
    "commands (pelnatro-cli COMMAND --help tells more):\n"
    "  channels [--radio] [--country NAME] [--genre NAME] [--language NAME] [--now]\n"
    "  guide NAME [--radio] [--days N]\n"
    "  filters [--radio] [--country NAME] [--genre NAME]\n"
    "  favourites list\n"
    "  favourites add NAME [--radio] [--id ID]\n"
    "  favourites remove NAME\n"
    "  favourites clear\n"
    "  settings get KEY\n"
    "  settings set KEY VALUE\n"
    "  text KEY [--language NAME]\n"
    "  sources list\n"
    "  sources add LINK_OR_FILE [--name NAME] [--timeout SECONDS]\n"
    "  sources remove NAME\n"
    "  sources rename NAME NEW_NAME\n"
    "  sources refresh [NAME] [--accept-shrink] [--timeout SECONDS]\n"
    "  update [--verbose] [--timeout SECONDS]\n";

using Command = int (*)(const CliContext&, const std::vector<std::string>&);

// Adapts the update command, which takes the folder and streams separately, to the Command
// signature.
int RunUpdate(const CliContext& context, const std::vector<std::string>& args) {
    return RunUpdateCommand(context.folder, args, context.out, context.err);
}

// Adapts the sources command to the Command signature in the same way.
int RunSources(const CliContext& context, const std::vector<std::string>& args) {
    return RunSourcesCommand(context.folder, args, context.out, context.err);
}

// One row of the dispatch table. name must equal the command word exactly.
struct NamedCommand {
    std::string_view name;
    Command run;
    std::string_view help;  // what COMMAND --help prints
};

// RunCli searches this table in order and takes the first row whose name matches. Each help text
// is printed exactly as written.
constexpr NamedCommand kCommands[] = {
    {"channels", RunChannels,
     "usage: pelnatro-cli [--folder DIR] channels [--radio] [--country NAME] [--genre NAME]\n"
     "                                             [--language NAME] [--now]\n"
     "\n"
     "Lists the TV channels (with --radio, the radio stations) that the window lists with\n"
     "these filters, one name a line, sorted. pelnatro-cli filters shows the names the\n"
     "filters take. --now adds to each line a tab and the title of the programme on now,\n"
     "where the kept programme guide knows it.\n"},
    {"guide", RunGuide,
     "usage: pelnatro-cli [--folder DIR] guide NAME [--radio] [--days N]\n"
     "\n"
     "Prints the programmes of the TV channel shown as NAME (with --radio, the radio\n"
     "station) from the one on now to N days on (default 1, at most 14), one a line:\n"
     "start date and time, end time and title, in the local time zone. The guide is the\n"
     "one pelnatro-cli update (or the program) last fetched.\n"},
    {"filters", RunFilters,
     "usage: pelnatro-cli [--folder DIR] filters [--radio] [--country NAME] [--genre NAME]\n"
     "\n"
     "Shows the items of the country, genre and language boxes once the TV view (with\n"
     "--radio, the radio view) is chosen, then the country and then the genre picked.\n"},
    {"favourites", RunFavourites,
     "usage: pelnatro-cli [--folder DIR] favourites list\n"
     "       pelnatro-cli [--folder DIR] favourites add NAME [--radio] [--id ID]\n"
     "       pelnatro-cli [--folder DIR] favourites remove NAME\n"
     "       pelnatro-cli [--folder DIR] favourites clear\n"
     "\n"
     "list    shows the favourites' names\n"
     "add     adds the TV channel named NAME (with --radio, the radio station); when\n"
     "        channels share the name, --id ID says which one\n"
     "remove  removes the favourite named NAME\n"
     "clear   removes every favourite\n"},
    {"settings", RunSettings,
     "usage: pelnatro-cli [--folder DIR] settings get KEY\n"
     "       pelnatro-cli [--folder DIR] settings set KEY VALUE\n"
     "\n"
     "get  prints the value stored in settings.xml (an empty line when there is none);\n"
     "     it never writes the file\n"
     "set  stores the value, creating settings.xml as the program does when it is missing\n"
     "\n"
     "keys the program reads: skin (0 blue, 1 black), Language (English, French or\n"
     "German), GUID, Recorder (the folder of recordings)\n"},
    {"text", RunText,
     "usage: pelnatro-cli [--folder DIR] text KEY [--language NAME]\n"
     "\n"
     "Prints the window's text KEY in the language NAME (default: English) from\n"
     "Localizer_eng.xml (Localizer_rus.xml, which holds the same texts, under a Russian\n"
     "locale). A key or a language the file lacks is an error (exit code 2).\n"},
    {"sources", RunSources,
     "usage: pelnatro-cli [--folder DIR] sources list\n"
     "       pelnatro-cli [--folder DIR] sources add LINK_OR_FILE [--name NAME]\n"
     "                                   [--timeout SECONDS]\n"
     "       pelnatro-cli [--folder DIR] sources remove NAME\n"
     "       pelnatro-cli [--folder DIR] sources rename NAME NEW_NAME\n"
     "       pelnatro-cli [--folder DIR] sources refresh [NAME] [--accept-shrink]\n"
     "                                   [--timeout SECONDS]\n"
     "\n"
     "The M3U playlists (a file or an http or https link) whose channels join the catalogue,\n"
     "kept in sources.xml.\n"
     "list     shows each source: name, link or file, channels, last refresh and its result\n"
     "add      adds a playlist and its channels (NAME: by default, from the file or link)\n"
     "remove   removes a source and its channels (favourites stay)\n"
     "rename   gives a source another name\n"
     "refresh  brings the sources (or the one named) up to date; an edition that empties a\n"
     "         source or loses more than half of its channels is held until it is confirmed\n"
     "         with --accept-shrink\n"
     "\n"
     "--timeout is the longest a playlist's download may take, in seconds (default 60). An\n"
     "add that is interrupted or fails keeps nothing of the new source. A running window of\n"
     "this user shows the changes at once.\n"},
    {"update", RunUpdate,
     "usage: pelnatro-cli [--folder DIR] update [--verbose] [--timeout SECONDS]\n"
     "\n"
     "Brings the catalogue up to date from the catalogue service (the address in mod64.dll,\n"
     "else the built-in one; with playlist sources, only when mod64.dll names one) and from\n"
     "every playlist source, as the program does at every start, and says what changed;\n"
     "then brings the programme guides up to date (what became of them is logged in\n"
     "Log.xml).\n"
     "--verbose shows each step as it is logged and every section.\n"
     "--timeout is the longest each playlist's and each guide's download may take, in\n"
     "seconds (default 60).\n"},
};

// True when the command's own arguments ask for its help ("--" ends the options).
bool AsksForHelp(const std::vector<std::string>& args) {
    // A help flag anywhere before "--" counts, so "guide NAME --help" prints the guide's help.
    // After "--", "--help" is passed to the command as an ordinary argument.
    for (const std::string& arg : args) {
        if (arg == "--") {
            return false;
        }
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

void CheckFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    // The error_code overload does not throw. A missing path is reported through the returned
    // type, which is checked before ec.
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        throw ArgumentError("folder \"" + folder.string() + "\" does not exist");
    }
    // When status failed for another reason, ec is set and this check is skipped. The command then
    // meets that failure when it opens its files.
    if (!ec && !std::filesystem::is_directory(status)) {
        throw ArgumentError("\"" + folder.string() + "\" is not a folder");
    }
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string command;
    try {
        CommandLine line = ParseCommandLine(args);
        // command is declared outside the try so the OptionValueError handler can name it. It
        // stays empty if ParseCommandLine itself threw.
        command = line.command;
        // The general help flag wins over any command and never touches the folder.
        if (line.help) {
            out << kUsage;
            return 0;
        }
        for (const NamedCommand& command : kCommands) {
            if (command.name != line.command) {
                continue;
            }
            // Checked before CheckFolder, so "COMMAND --help" works even when the folder is
            // missing.
            if (AsksForHelp(line.args)) {
                out << command.help;
                return 0;
            }
            CheckFolder(line.folder);
            CliContext context{line.folder, out, err};
            int code = command.run(context, line.args);
            // Flushes what the command wrote before its exit code goes back to the caller.
            out.flush();
            return code;
        }
        // An unknown name is misuse: the handler below prints the general usage and returns 2.
        throw UsageError("unknown command " + line.command);
    } catch (const UsageError& e) {
        err << "pelnatro-cli: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const OptionValueError& e) {
        // Points to the per-command help instead of repeating the whole usage.
        err << "pelnatro-cli: " << e.what() << "\n"
            << "pelnatro-cli " << command << " --help tells more\n";
        return 2;
    } catch (const Interrupted& e) {
        err << "pelnatro-cli: " << e.what() << "\n";
        // With SIGINT, which is 2 on POSIX, this gives 130, the shell's usual code for a process
        // ended by that signal.
        return 128 + e.Signal();
    } catch (const ArgumentError& e) {
        err << "pelnatro-cli: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        // File errors name their file; so do XML errors and the commands' own errors.
        err << "pelnatro-cli: " << e.what() << "\n";
        // 1 marks a failure while running, as opposed to the 2 given for misuse.
        return 1;
    }
}

}  // namespace pelnatro::cli
