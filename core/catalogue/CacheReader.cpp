#include "core/catalogue/CacheReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/catalogue/CacheWriter.h"
#include "core/catalogue/TextFile.h"

namespace pelnatro {

std::optional<CacheReader> CacheReader::Open(const std::filesystem::path& file,
                                             std::string_view key) {
    std::string bytes;
    int fd = -1;
    try {
        // Only a regular file is read: anything else in a cache file's place (a FIFO would
        // be waited on for ever) counts as no cache.
        fd = OpenForReading(file);
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return std::nullopt;
        }
        bytes = ReadOpenFile(fd, file);
        ::close(fd);
    } catch (const std::exception&) {
        if (fd >= 0) {
            ::close(fd);
        }
        return std::nullopt;  // missing, unreadable, or too large to hold
    }
    std::uint64_t check = 0;
    if (bytes.size() < kCacheMagic.size() + sizeof check ||
        !std::string_view(bytes).starts_with(kCacheMagic)) {
        return std::nullopt;
    }
    const std::size_t end = bytes.size() - sizeof check;
    std::memcpy(&check, bytes.data() + end, sizeof check);
    if (CacheCheck(std::string_view(bytes).substr(kCacheMagic.size(), end - kCacheMagic.size())) !=
        check) {
        return std::nullopt;
    }
    CacheReader reader(std::move(bytes));
    reader.at_ = kCacheMagic.size();
    reader.end_ = end;
    std::string_view stored;
    if (!reader.Read(stored) || stored != key) {
        return std::nullopt;
    }
    return reader;
}

bool CacheReader::Read(std::uint64_t& value) {
    if (end_ - at_ < sizeof value) {
        return false;
    }
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return true;
}

bool CacheReader::Read(std::string_view& text) {
    std::uint64_t size = 0;
    if (!Read(size) || size > end_ - at_) {
        return false;
    }
    text = std::string_view(bytes_).substr(at_, size);
    at_ += size;
    return true;
}

bool CacheReader::Read(std::vector<std::string>& texts) {
    std::uint64_t count = 0;
    // Each text takes at least its size field: a larger count is damage.
    if (!Read(count) || count > (end_ - at_) / sizeof count) {
        return false;
    }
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
