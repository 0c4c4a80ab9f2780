#pragma once
// pelnatro-cli update: the catalogue update run of a start, from the command line.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace pelnatro::cli {

// Runs the update in folder and prints a short account of what changed ("already up to
// date" when nothing did); with --verbose, each step as it is logged and every section.
// --timeout SECONDS bounds each playlist's and guide's download. A running window of this
// user is told when the catalogue changed. args are the words after "update". Returns 0 when the
// update went through, 1 with the reason on err when it failed; throws UsageError on bad arguments.
int RunUpdateCommand(const std::filesystem::path& folder, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err);

}  // namespace pelnatro::cli
