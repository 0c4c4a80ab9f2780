#pragma once
// The local socket the running window of a user listens on: its name in Linux's abstract
// namespace and the sending side of its one-line messages, for later starts of the program
// and for pelnatro-cli.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelnatro {

// What a later start sends to bring the window forward.
inline constexpr std::string_view kInstanceShowLine = "show\n";
// Followed by a playlist's link or file: a later start hands it over as a new source.
inline constexpr std::string_view kInstanceAddPrefix = "add ";
// Followed by a data folder: its catalogue or sources changed and are to be read again.
inline constexpr std::string_view kInstanceChangedPrefix = "changed ";
// The longest line a sender may send, its line feed included.
inline constexpr std::size_t kInstanceLongestLine = 8192;

// The name of this user's window: the main window's class name, "-", the user id.
std::string InstanceSocketName();

// A stream socket (non-blocking, closed on exec) connected to name, or -1 when nobody
// answers within timeout.
int ConnectToInstance(std::string_view name, std::chrono::milliseconds timeout);

// The user id of the process listening on name; nullopt when nobody answers, or the
// kernel does not tell.
std::optional<uid_t> InstanceHolder(std::string_view name);

// Sends line (ending in a line feed, at most kInstanceLongestLine bytes) to the process
// listening on name. False when nobody answered or not all of it could be sent.
bool SendToInstance(std::string_view name, std::string_view line);

// Tells this user's running window, when it is this user's, that the catalogue or the sources
// of folder changed, so that it reads them again. False when no window of this user was
// told (none runs, say).
bool TellCatalogueChanged(const std::filesystem::path& folder);

}  // namespace pelnatro
