/*
 * Gives each fuzz process one scratch folder, made on first use under /dev/shm when that folder
 * exists or under the system's temporary folder otherwise, and removed by an exit handler. It also
 * writes scratch files plainly, cuts one input into NUL-separated pieces and aborts with a message
 * when a check fails. Failing to make the folder or to write a file aborts the process, because no
 * target can run without them.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace pelnatro::fuzz {

namespace {

// In memory when the system offers it: the targets that write files save atomically, and
// syncing a disk would set their pace.
std::filesystem::path MakeScratchFolder() {
    std::error_code ec;
    // Because of the error_code overload, a missing or unreadable /dev/shm gives false instead of
    // throwing.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "pelnatro-fuzz-XXXXXX").string();
    // mkdtemp fills in the six X's in place, so pattern becomes the new folder's path.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("pelnatro fuzz: cannot make a scratch folder");
        std::abort();
    }
    return pattern;
}

}  // namespace

const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = MakeScratchFolder();
    // The second static registers the removal once, only after the folder exists, so later calls
    // add no more handlers.
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return true;
    }();
    (void)cleanup;
    return folder;
}

void WriteScratchFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::perror("pelnatro fuzz: cannot write a scratch file");
        std::abort();
    }
}

std::vector<std::string_view> SplitAtNul(std::string_view input, std::size_t parts) {
    std::vector<std::string_view> pieces;
    // At most parts - 1 NULs are cut, so the last piece keeps the rest, NULs included. Example:
    // "a\0b\0c" with parts 2 gives "a" and "b\0c".
    while (pieces.size() + 1 < parts) {
        std::size_t nul = input.find('\0');
        if (nul == std::string_view::npos) {
            break;
        }
        pieces.push_back(input.substr(0, nul));
        input.remove_prefix(nul + 1);
    }
    pieces.push_back(input);
    // Pads missing pieces with empty views; with parts 0 it drops the one piece pushed.
    pieces.resize(parts);
    return pieces;
}

void Require(bool condition, const char* message) {
    if (!condition) {
        std::fprintf(stderr, "pelnatro fuzz: broken promise: %s\n", message);
        std::abort();
    }
}

}  // namespace pelnatro::fuzz
