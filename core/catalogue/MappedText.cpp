#include "core/catalogue/MappedText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <future>

#include "core/catalogue/HugePageMemory.h"
#include "core/catalogue/TextFile.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelnatro {

bool HasOnlyCrLfBreaks(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    // carry: the byte before i is a CR. A block is right when its LFs stand exactly one
    // place after its CRs (the carry counting as a CR before it).
    unsigned carry = 0;
#if defined(__SSE2__)
    unsigned wrong = 0;
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= size; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, cr)));
        const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf)));
        wrong |= lfs ^ (((crs << 1) | carry) & 0xFFFFu);
        carry = crs >> 15;
    }
    if (wrong != 0) {
        return false;
    }
#endif
    for (; i < size; ++i) {
        const unsigned isLf = p[i] == '\n';
        if (isLf != carry) {
            return false;
        }
        carry = p[i] == '\r';
    }
    return carry == 0;
}

namespace {

// Large texts are looked at in two halves on two cores: the first reading of a fresh
// mapping, populated or not, is far slower than the test itself (it is most of this pass).
constexpr std::size_t kTwoCores = std::size_t{8} << 20;

bool OnlyCrLfBreaks(std::string_view text) {
    if (text.size() < kTwoCores) {
        return HasOnlyCrLfBreaks(text);
    }
    // A CR LF pair is never split between the halves.
    std::size_t middle = text.size() / 2;
    if (text[middle - 1] == '\r') {
        ++middle;
    }
    // (On this thread when no thread can be started.)
    std::future<bool> second =
        std::async(std::launch::async | std::launch::deferred,
                   [text, middle] { return HasOnlyCrLfBreaks(text.substr(middle)); });
    const bool first = HasOnlyCrLfBreaks(text.substr(0, middle));
    return second.get() && first;
}

}  // namespace

MappedText::MappedText(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw FileError(file, std::strerror(errno));
    }
    identity_ = IdentityOfOpen(fd);
    const bool mapped = Map(fd);
    ::close(fd);
    if (!mapped) {
        read_ = ReadFileBytes(file);
        bytes_ = read_;
    }
    if (mapped && OnlyCrLfBreaks(bytes_) && ShareMapping()) {
        return;
    }
    joined_ = true;
    joinedText_ = JoinLinesCrLf(bytes_);
}

bool MappedText::ShareMapping() {
    if (bytes_.back() == '\n') {
        mapText_ = bytes_;
        return true;
    }
    // The mapping has room for the final CR LF: the bytes past the file's end are private
    // zeros, made writable for its last page alone (a writable mapping of the whole file
    // would be copied page by page as it is read in).
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    char* const map = map_.data;
    char* last = map + bytes_.size() / page * page;
    if (::mprotect(last, static_cast<std::size_t>(map + map_.size - last),
                   PROT_READ | PROT_WRITE) != 0) {
        return false;
    }
    map[bytes_.size()] = '\r';
    map[bytes_.size() + 1] = '\n';
    mapText_ = {map, bytes_.size() + 2};
    return true;
}

std::string MappedText::TakeJoinedText() {
    return joined_ ? std::move(joinedText_) : std::string();
}

bool MappedText::MakePrivate() {
    if (joined_ || map_.data == nullptr || private_) {
        return true;
    }
    // The copy is made aside and then moved over the mapping in one step: a reader meets
    // either the file's pages or the copy's, with the same bytes.
    char* const copy = MapHugePageAligned(map_.size);
    if (copy == nullptr) {
        return false;
    }
    // The whole range, so that it stays one mapping: older kernels move only one at a time.
    ::madvise(copy, map_.size, MADV_HUGEPAGE);
    std::memcpy(copy, map_.data, std::max(mapText_.size(), bytes_.size()));
    void* moved = ::mremap(copy, map_.size, map_.size, MREMAP_MAYMOVE | MREMAP_FIXED, map_.data);
    if (moved == MAP_FAILED) {
        ::munmap(copy, map_.size);
        return false;
    }
    ::mprotect(map_.data, map_.size, PROT_READ);
    private_ = true;
    return true;
}

MappedText::~MappedText() = default;

MappedText::Area::~Area() {
    if (data != nullptr) {
        ::munmap(data, size);
    }
}

bool MappedText::Map(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        return false;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Two bytes more than the file, in whole pages: reserved as private anonymous memory,
    // and the file mapped over its start, so the bytes after the file's end can be written
    // even when the file ends on a page boundary. The file starts on a huge-page boundary,
    // which makes the first reading of the mapping quicker.
    const std::size_t length = (size + 2 + page - 1) / page * page;
    char* const start = MapHugePageAligned(length);
    if (start == nullptr) {
        return false;
    }
    void* data = ::mmap(start, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd, 0);
    if (data == MAP_FAILED) {
        ::munmap(start, length);
        return false;
    }
    map_.data = static_cast<char*>(data);
    map_.size = length;
    bytes_ = {map_.data, size};
    return true;
}

}  // namespace pelnatro
