#pragma once
// pelnatro-cli sources: the playlists the catalogue takes channels from.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/sources/PlaylistFetch.h"

namespace pelnatro::cli {

// sources list | add LINK_OR_FILE [--name NAME] [--timeout SECONDS] | remove NAME |
// rename NAME NEW_NAME | refresh [NAME] [--accept-shrink] [--timeout SECONDS]. args are the
// words after "sources". Returns 0 when done, 1 with the reason on err when a source failed;
// throws UsageError on bad arguments, ArgumentError for a NAME that is no source. A running
// window of this user is told of each change.
int RunSourcesCommand(const std::filesystem::path& folder, const std::vector<std::string>& args,
                      std::ostream& out, std::ostream& err);

// What a refresh of several sources came to.
struct RefreshResult {
    bool ok = true;        // no source failed
    bool changed = false;  // a source's channels changed, or a new edition is held
};

// Refreshes every source of folder as a start does, each download within limits, and prints
// one line a source to out (a failing one to err instead). Nothing when there are none.
RefreshResult RefreshAllSources(const std::filesystem::path& folder, const FetchLimits& limits,
                                std::ostream& out, std::ostream& err);

}  // namespace pelnatro::cli
