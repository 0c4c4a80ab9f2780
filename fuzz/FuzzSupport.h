#pragma once
// What the fuzz targets share: a scratch folder per process and the splitting of one input
// into the several texts a target reads.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace pelnatro::fuzz {

// The input as text.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own, made on first use and removed when the process exits.
const std::filesystem::path& ScratchFolder();

// Writes bytes to file, replacing it (plainly: scratch files need no atomic replace).
void WriteScratchFile(const std::filesystem::path& file, std::string_view bytes);

// The input cut at its NUL bytes into at most parts pieces (the last keeps the rest);
// missing pieces are "".
std::vector<std::string_view> SplitAtNul(std::string_view input, std::size_t parts);

// Prints message and aborts when condition is false: a broken promise of the code under
// test, which the fuzzer reports as a crash.
void Require(bool condition, const char* message);

}  // namespace pelnatro::fuzz
