#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    // The update log writes times in the user's own time format.
    std::setlocale(LC_TIME, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    return pelnatro::cli::RunCli(args, std::cout, std::cerr);
}
