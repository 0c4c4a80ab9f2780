/*
 * Builds a cache record in memory: the magic line, the key as a sized text, then each added field,
 * with numbers as 8 raw bytes and texts as their size followed by their bytes. Save appends a hash
 * of everything after the magic line and writes the whole through AtomicFileWriter, and
 * CacheReader checks the magic, then the hash, then the key.
 */
#include "core/catalogue/CacheWriter.h"

#include <cstring>
#include <functional>
#include <system_error>

#include "core/catalogue/TextFile.h"

namespace pelnatro {

std::uint64_t CacheCheck(std::string_view body) {
    return std::hash<std::string_view>{}(body);
}

CacheWriter::CacheWriter(std::string_view key) {
    // The key is stored as a sized text, so the reader's first text Read yields it.
    bytes_.append(kCacheMagic);
    Add(key);
}

void CacheWriter::Add(std::uint64_t value) {
    char raw[sizeof value];
    // Stored in the machine's own byte order, which the reader's memcpy undoes.
    std::memcpy(raw, &value, sizeof value);
    bytes_.append(raw, sizeof raw);
}

void CacheWriter::Add(std::string_view text) {
    // For example, "ab" becomes the 8-byte size 2, then 'a' and 'b'.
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
    // The folder is made first so that the file can be opened inside it.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        throw FileError(file.parent_path(), ec.message());
    }
    const std::uint64_t check = CacheCheck(std::string_view(bytes_).substr(kCacheMagic.size()));
    char raw[sizeof check];
    std::memcpy(raw, &check, sizeof check);
    AtomicFileWriter out(file);
    out.Write(bytes_);
    // The check goes last, where the reader takes it from the file's final 8 bytes.
    out.Write(std::string_view(raw, sizeof raw));
    out.Commit();
}

}  // namespace pelnatro
