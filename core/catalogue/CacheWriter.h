#pragma once
// Files of derived work kept to spare it at a later start: a key naming everything the work
// was made from, its fields, and a check of both. CacheReader reads them back.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

// What every cache file starts with; the format of what follows is this unit's.
inline constexpr std::string_view kCacheMagic = "pelnatro cache 2\n";

// The check stored at a cache file's end: a hash of everything between the magic line and it.
std::uint64_t CacheCheck(std::string_view body);

class CacheWriter {
public:
    // A cache record made under key.
    explicit CacheWriter(std::string_view key);

    // Adds a number.
    void Add(std::uint64_t value);
    // Adds a text, its size first.
    void Add(std::string_view text);
    // Adds the count, then each text.
    void Add(const std::vector<std::string>& texts);

    // Replaces file (and makes its folder) with the record and its check. Throws FileError.
    void Save(const std::filesystem::path& file) const;

private:
    std::string bytes_;
};

}  // namespace pelnatro
