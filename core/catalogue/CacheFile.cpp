/*
 * Writes and reads a flat binary cache: a magic line, then a key, then fields in the order they
 * were added. Integers are stored as 8 raw bytes in the machine's byte order; texts as a length
 * followed by their bytes. A reader must read the fields in the order they were written. Open
 * yields a reader only when both magic and key match.
 */
#include "core/catalogue/CacheFile.h"

#include <cstring>
#include <system_error>

#include "core/catalogue/TextFile.h"

namespace pelnatro {

namespace {

constexpr std::string_view kMagic = "pelnatro cache 1\n";

}  // namespace

CacheWriter::CacheWriter(std::string_view key) {
    bytes_.append(kMagic);
    Add(key);
}

// The value is copied raw, so a cache reads back correctly only on a machine with the same byte
// order.
void CacheWriter::Add(std::uint64_t value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    bytes_.append(raw, sizeof raw);
}

void CacheWriter::Add(std::string_view text) {
    Add(static_cast<std::uint64_t>(text.size()));
    bytes_.append(text);
}

void CacheWriter::Add(const std::vector<std::string>& texts) {
    Add(static_cast<std::uint64_t>(texts.size()));
    for (const std::string& text : texts) {
        Add(text);
    }
}

void CacheWriter::Save(const std::filesystem::path& file) const {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        throw FileError(file.parent_path(), ec.message());
    }
    // Creates the parent folder first, because WriteFileAtomic writes into it.
    WriteFileAtomic(file, bytes_);
}

std::optional<CacheReader> CacheReader::Open(const std::filesystem::path& file,
                                             std::string_view key) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(file);
    } catch (const FileError&) {
        // A missing or unreadable file, a wrong magic or a different key all mean no cache, not an
        // error.
        return std::nullopt;
    }
    if (!std::string_view(bytes).starts_with(kMagic)) {
        return std::nullopt;
    }
    CacheReader reader(std::move(bytes));
    reader.at_ = kMagic.size();
    std::string_view stored;
    if (!reader.Read(stored) || stored != key) {
        return std::nullopt;
    }
    return reader;
}

bool CacheReader::Read(std::uint64_t& value) {
    // at_ never goes past bytes_.size(), so the subtraction cannot wrap.
    if (bytes_.size() - at_ < sizeof value) {
        return false;
    }
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return true;
}

bool CacheReader::Read(std::string_view& text) {
    std::uint64_t size = 0;
    if (!Read(size) || size > bytes_.size() - at_) {
        return false;
    }
    // The view points into the reader's own bytes and is valid only while the reader lives.
    text = std::string_view(bytes_).substr(at_, size);
    at_ += size;
    return true;
}

bool CacheReader::Read(std::vector<std::string>& texts) {
    std::uint64_t count = 0;
    // Each text takes at least its size field: a larger count is damage.
    if (!Read(count) || count > (bytes_.size() - at_) / sizeof count) {
        return false;
    }
    // Texts are copied, so the vector outlives the reader. On damage midway, texts keeps what was
    // read before it.
    texts.clear();
    texts.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string_view text;
        if (!Read(text)) {
            return false;
        }
        texts.emplace_back(text);
    }
    return true;
}

}  // namespace pelnatro
