#pragma once
// Files of derived work kept to spare it at a later start: a key naming everything the work
// was made from, then its fields. A file of another key, cut short or damaged reads as none,
// so the work is simply done again.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

class CacheWriter {
public:
    // A cache record made under key.
    explicit CacheWriter(std::string_view key);

    void Add(std::uint64_t value);
    void Add(std::string_view text);
    // The count, then each text.
    void Add(const std::vector<std::string>& texts);

    // Replaces file (and makes its folder) with the record. Throws FileError.
    void Save(const std::filesystem::path& file) const;

private:
    std::string bytes_;
};

class CacheReader {
public:
    // The record in file when it was made under key; nullopt when the file is missing,
    // unreadable or of another key.
    static std::optional<CacheReader> Open(const std::filesystem::path& file, std::string_view key);

    // Each reads the next field as CacheWriter added it; false when the record ends or the
    // field does not fit in it (the record is then damaged: use none of it).
    bool Read(std::uint64_t& value);
    // text views into this reader.
    bool Read(std::string_view& text);
    bool Read(std::vector<std::string>& texts);
    // Whether every field was read.
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    explicit CacheReader(std::string bytes) : bytes_(std::move(bytes)) {}

    std::string bytes_;
    std::size_t at_ = 0;
};

}  // namespace pelnatro
