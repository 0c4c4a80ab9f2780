#pragma once
// pelnatro-cli update: the catalogue update run of a start, from the command line.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace pelnatro::cli {

// Runs the update in folder, printing each step as it is logged and then what changed.
// args are the words after "update" (only --help is known). Returns 0 when the update
// went through, 1 with the reason on err when it failed, 2 with the usage on bad
// arguments.
int RunUpdateCommand(const std::filesystem::path& folder, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err);

}  // namespace pelnatro::cli
