#pragma once
// A cache file as CacheWriter wrote it, read back field by field. A file of another key,
// cut short or damaged reads as none, so that the work is simply done again.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

class CacheReader {
public:
    // The record in file when it was made under key and is whole; nullopt when the file is
    // missing, unreadable, not a regular file, of another key or damaged. Never waits on a
    // FIFO; never throws.
    static std::optional<CacheReader> Open(const std::filesystem::path& file, std::string_view key);

    // Each reads the next field as CacheWriter added it; false when the record ends or the
    // field does not fit in it (use none of the record then).
    bool Read(std::uint64_t& value);
    // text views into this reader, valid while it lives where it is.
    bool Read(std::string_view& text);
    bool Read(std::vector<std::string>& texts);
    // Whether every field was read.
    bool AtEnd() const { return at_ == end_; }

private:
    explicit CacheReader(std::string bytes) : bytes_(std::move(bytes)) {}

    std::string bytes_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;  // where the fields end and the check begins
};

}  // namespace pelnatro
