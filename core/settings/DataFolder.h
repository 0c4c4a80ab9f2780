#pragma once
// Where the program keeps its data files (DataTV.xml, settings.xml, favourites.xml, Log.xml,
// img.jpg, mod64.dll): beside the executable when that folder is writable, as a program
// unpacked into a folder of its own has it; else, for an installed program, in the user's
// data folder, seeded from the defaults installed beside the executable.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace pelnatro {

// The value of an environment variable, "" when it is not set.
using EnvironmentLookup = std::function<std::string(std::string_view name)>;

// The data folder's name under $XDG_DATA_HOME.
inline constexpr std::string_view kDataFolderName = "Pelnatro";

// The installed defaults copied into a fresh data folder when they lie beside the
// executable and the data folder has no file of that name.
inline constexpr std::array<std::string_view, 2> kSeededFiles = {"mod64.dll", "DataTV.xml"};

// This process's environment.
EnvironmentLookup ProcessEnvironment();

// True when a file can be created in folder: a probe file is created there and removed.
bool IsWritableFolder(const std::filesystem::path& folder);

// $XDG_DATA_HOME/Pelnatro when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/Pelnatro (the password database's home when HOME is not set).
std::filesystem::path UserDataFolder(const EnvironmentLookup& environment);

// The folder the data files of this run live in, decided without creating anything:
// executableFolder when it is writable, else UserDataFolder.
std::filesystem::path DataFolderFor(const std::filesystem::path& executableFolder,
                                    const EnvironmentLookup& environment);

// DataFolderFor, with the user's data folder created when it is chosen and missing, and
// every seeded file that lies beside the executable copied into it unless the data folder
// already has one (a user's file is never replaced). Throws FileError when the folder
// cannot be created or a default cannot be copied.
std::filesystem::path ChooseDataFolder(const std::filesystem::path& executableFolder,
                                       const EnvironmentLookup& environment);

}  // namespace pelnatro
