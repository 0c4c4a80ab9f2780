#pragma once
// What the program answers on its command line before any window exists: --help and
// --version. Everything else on the command line goes to Qt, which takes its own options.

#include <filesystem>
#include <string>

namespace pelnatro {

// What the command line asks for.
enum class ProgramRequest { Start, Help, Version };

// Help for --help or -h anywhere, else Version for --version, else Start.
ProgramRequest ProgramRequestOf(int argc, const char* const* argv);

// The playlist given on the command line: the first argument that is not an option, an
// http(s) or file:// link as given (file:// as its path), anything else as an absolute path;
// "" when there is none.
std::string SourceArgumentOf(int argc, const char* const* argv);

// The line --version prints: the program's name and version.
std::string ProgramVersionText();

// The text --help prints: usage, then the files and the folders they live in for this run
// (programFolder holds the program's own files, dataFolder the data files).
std::string ProgramHelpText(const std::filesystem::path& programFolder,
                            const std::filesystem::path& dataFolder);

}  // namespace pelnatro
