/*
 * Reads the command line for what it asks and for a playlist, and builds the --version and --help
 * texts. The help is put together from sections, each a function that returns a title and an
 * indented body. ProgramHelpText joins the sections after the version line and a short
 * description. Only FilesSection depends on this run's folders, and KeysSection takes its lines
 * from KeyHelpText.
 */
#include "app/ProgramHelp.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/ProgramVersion.h"
#include "core/catalogue/Xmlupdate.h"
#include "core/playback/KeyMap.h"
#include "core/settings/DataFolder.h"

namespace pelnatro {

namespace {

// One subject of the help: a title and its lines, each already indented.
struct HelpSection {
    std::string title;
    // Whole lines, each ending in a line feed, so sections are joined without separators of their
    // own.
    std::string body;
};

HelpSection UsageSection() {
    return {
        "Usage",
        "  pelnatro              bring the channel catalogue up to date, then open the window\n"
        "  pelnatro PLAYLIST     the same, adding an M3U playlist (an http or https link, or a\n"
        "                        file) as a channel source; a running window adds it\n"
        "  pelnatro --help       show this help and end\n"
        "  pelnatro --version    show the version and end\n"
        "  Qt's own options (-platform, -style, -reverse ...) are accepted too.\n"};
}

// The folders print through path::string(). The service line shows kDefaultServiceEndpoint's value
// beneath the mod64.dll entry.
HelpSection FilesSection(const std::filesystem::path& programFolder,
                         const std::filesystem::path& dataFolder) {
    std::string body;
    body += "  The program's own files, beside the executable in " + programFolder.string() + ":\n";
    body += "    libpelnatro_*.so         the media player and web view modules\n";
    body += "    Localizer_eng.xml        the window's texts in English, French and German\n";
    body += "    Localizer_rus.xml        the same texts, read instead under a Russian locale\n";
    body += "    Vista.ico                the black skin's icon\n";
    body += "  The data files, in the data folder, for this run " + dataFolder.string() + ":\n";
    body += "    DataTV.xml               the channel catalogue, kept up to date at each start\n";
    body += "    favourites.xml           the favourites\n";
    body += "    sources.xml              the playlists whose channels join the catalogue\n";
    body += "    settings.xml             skin, language, installation GUID, recorder folder\n";
    body += "    Log.xml                  the steps of the last catalogue update\n";
    body += "    img.jpg                  the banner picture\n";
    body += "    mod64.dll                the catalogue service's address; without it\n";
    // The 29 spaces match the column where every other file's description starts: four spaces,
    // then the name padded to 25 characters.
    body += "                             " + std::string(kDefaultServiceEndpoint) +
            ",\n                             or none when sources.xml lists playlists\n";
    body += "    PelnatroActiveX.dll      turns recording on; looked for in the current\n";
    body += "                             folder, and in an installed program's data folder\n";
    return {"Files", std::move(body)};
}

// KeyHelpText is given the same two-space indent the other bodies use. The MPRIS note follows its
// lines.
HelpSection KeysSection() {
    return {"Keys in the window", KeyHelpText("  ") +
                                      "  The desktop's media keys and sound menu reach the "
                                      "player through MPRIS 2 on the\n  session bus.\n"};
}

HelpSection DataFolderSection() {
    // Copied into a std::string so that the literals around it can be joined to it with +.
    const std::string name(kDataFolderName);
    return {"Data folder",
            "  The data folder is the executable's folder when that folder is writable, as it\n"
            "  is for a program unpacked into a folder of its own. An installed program's\n"
            "  folder is not writable: its data folder is then $XDG_DATA_HOME/" +
                name +
                "\n"
                "  (~/.local/share/" +
                name +
                " when XDG_DATA_HOME is not set), made at the first start and\n"
                "  given a copy of each default installed with the program (mod64.dll, and\n"
                "  DataTV.xml when one is installed) that it does not hold yet.\n"};
}

HelpSection EnvironmentSection() {
    return {"Environment",
            "  PELNATRO_VERBOSE=1       the media player's libraries (libmpv, ffmpeg, the\n"
            "                           graphics drivers it reaches) print their messages on\n"
            "                           the terminal; a normal run keeps them quiet\n"
            "  PELNATRO_AUDIO_OUTPUT    the sound outputs the player tries, in libmpv's names\n"
            "                           (pulse, pipewire, alsa, ...); without one that opens,\n"
            "                           it plays silently and says so\n"};
}

}  // namespace

// Every argument is scanned. --help or -h returns at once, so it wins wherever it appears.
// --version only sets the result, so {"pelnatro", "--version", "-h"} gives Help, and {"pelnatro",
// "x", "--version"} gives Version.
ProgramRequest ProgramRequestOf(int argc, const char* const* argv) {
    ProgramRequest request = ProgramRequest::Start;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            return ProgramRequest::Help;
        }
        if (argument == "--version") {
            request = ProgramRequest::Version;
        }
    }
    return request;
}

std::string SourceArgumentOf(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Empty arguments and anything starting with '-' are skipped. The first argument left
        // decides the result, and later ones are ignored.
        if (argument.empty() || argument.starts_with("-")) {
            continue;
        }
        if (argument.starts_with("http://") || argument.starts_with("https://")) {
            return std::string(argument);
        }
        std::string_view path = argument;
        if (path.starts_with("file://")) {
            path.remove_prefix(7);
        }
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        // If absolute() fails, the path is returned as given. Otherwise it is resolved against the
        // current folder and normalized, so "./lists/../a.m3u" run in /home/u gives
        // "/home/u/a.m3u".
        return ec ? std::string(path) : absolute.lexically_normal().string();
    }
    // The empty string means that no playlist was given.
    return "";
}

std::string ProgramVersionText() {
    // Ends in a line feed, so the same text prints alone for --version and also opens the help.
    return "Pelnatro " + std::string(kProgramVersion) + "\n";
}

std::string ProgramHelpText(const std::filesystem::path& programFolder,
                            const std::filesystem::path& dataFolder) {
    // One section a subject, in the order a reader needs them; a new subject (the
    // window's keyboard shortcuts, say) is one more section here.
    const HelpSection sections[] = {
        UsageSection(),      KeysSection(),        FilesSection(programFolder, dataFolder),
        DataFolderSection(), EnvironmentSection(),
    };
    std::string text = ProgramVersionText() +
                       "A client for Internet television and radio: lists the channels of a "
                       "catalogue\nservice, keeps favourites, plays and records.\n";
    // A line feed goes before each title. Because every body ends in one, a blank line separates
    // the sections, as in "...records.\n\nUsage:\n  pelnatro ...".
    for (const HelpSection& section : sections) {
        text += "\n" + section.title + ":\n" + section.body;
    }
    return text;
}

}  // namespace pelnatro
