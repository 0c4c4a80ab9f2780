#include <malloc.h>

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    // A listing of a large catalogue allocates and frees blocks of megabytes in a run that
    // lasts a fraction of a second: they come from one heap grown in large steps and used
    // again once freed, instead of each from fresh pages the kernel has to fault in.
    // (32 MiB is the largest threshold the allocator takes.)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, 32 << 20);
    // The update log writes times in the user's own time format.
    std::setlocale(LC_TIME, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    return pelnatro::cli::RunCli(args, std::cout, std::cerr);
}
