#pragma once
// pelnatro-cli: the command-line front end over the core.

#include <ostream>
#include <string>
#include <vector>

namespace pelnatro::cli {

// Runs one command line (without the program name) and returns the exit code: 0 on
// success, 1 when a file is missing, unreadable or refused or the command fails, 2 on bad
// arguments (with the usage) or names that pick nothing (with the closest names).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pelnatro::cli
