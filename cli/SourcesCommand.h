#pragma once
// pelnatro-cli sources: the playlists the catalogue takes channels from.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace pelnatro::cli {

// sources list | add LINK_OR_FILE [--name NAME] | remove NAME | rename NAME NEW_NAME |
// refresh [NAME] [--accept-shrink]. args are the words after "sources". Returns 0 when done,
// 1 with the reason on err when a source failed; throws UsageError on bad arguments.
int RunSourcesCommand(const std::filesystem::path& folder, const std::vector<std::string>& args,
                      std::ostream& out, std::ostream& err);

// Refreshes every source of folder as a start does, prints one line a source to out (a
// failing one to err as well) and returns false when any failed. Nothing when there are none.
bool RefreshAllSources(const std::filesystem::path& folder, std::ostream& out, std::ostream& err);

}  // namespace pelnatro::cli
