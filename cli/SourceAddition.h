#pragma once
// pelnatro-cli sources add: a new playlist source added whole or not at all, even when the
// command is interrupted midway.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/sources/PlaylistFetch.h"

namespace pelnatro::cli {

// Adds the playlist at location as a source named name ("": from the link or file) with its
// channels, as SourcesUpdate::Add does, and returns the outcome's line. The work runs in a
// child process: SIGINT, SIGTERM or SIGHUP end it, and whatever it stored of the new source
// (sources.xml, its channels) is removed before Interrupted is thrown. A failed add keeps
// nothing of the source either: CommandError with the reason.
std::string AddSourceWhole(const std::filesystem::path& folder, std::string_view location,
                           std::string_view name, const FetchLimits& limits);

}  // namespace pelnatro::cli
