#pragma once
// pelnatro-cli: the command-line front end over the core.

#include <ostream>
#include <string>
#include <vector>

namespace pelnatro::cli {

// Runs one command line (without the program name) and returns the exit code: 0 on
// success, 1 when a file is missing or unreadable or the command fails, 2 with the usage on
// bad arguments.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pelnatro::cli
