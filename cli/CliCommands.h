#pragma once
// The commands of pelnatro-cli over the core: channel list, filter boxes, favourites,
// settings and localizer texts.

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelnatro::cli {

// A command that could not do what was asked (a name that is not listed, say). Exit code 1.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A signal (SIGINT, SIGTERM, SIGHUP) ended the command before it was done; what() says what
// was kept. Exit code 128 + the signal's number, as a shell reports a command it ended.
class Interrupted : public std::runtime_error {
public:
    Interrupted(const std::string& what, int signal) : std::runtime_error(what), signal_(signal) {}
    int Signal() const { return signal_; }

private:
    int signal_;
};

// Where a command finds its files and writes its output.
struct CliContext {
    std::filesystem::path folder;
    std::ostream& out;
    std::ostream& err;
};

// Each command gets the arguments after its name and returns the exit code. They throw
// UsageError for bad arguments, ArgumentError for names and values that pick nothing usable,
// FileError or XmlError for missing or unreadable files (a catalogue the window would refuse
// included) and CommandError for the rest.

// channels [--radio] [--country NAME] [--genre NAME] [--language NAME]
int RunChannels(const CliContext& context, const std::vector<std::string>& args);
// filters [--radio] [--country NAME] [--genre NAME]
int RunFilters(const CliContext& context, const std::vector<std::string>& args);
// favourites list | add NAME [--radio] [--id ID] | remove NAME | clear
int RunFavourites(const CliContext& context, const std::vector<std::string>& args);
// settings get KEY (never writes the file) | set KEY VALUE (skin and Language take only the
// values the program uses)
int RunSettings(const CliContext& context, const std::vector<std::string>& args);
// text KEY [--language NAME]
int RunText(const CliContext& context, const std::vector<std::string>& args);

}  // namespace pelnatro::cli
