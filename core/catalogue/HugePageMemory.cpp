/*
 * Works with 2 MiB huge pages: advises them for the whole huge pages inside a buffer, and maps
 * anonymous memory starting on a huge-page boundary.
 */
#include "core/catalogue/HugePageMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace pelnatro {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void AdviseHugePages(char* data, std::size_t size) {
    if (size < 2 * kHugePage) {
        return;
    }
    // Start rounded up, end rounded down: data at 0x100000 with size 0x500000 gives first 0x200000
    // and last 0x600000, so 4 MiB are advised.
    const auto first = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHugePage - 1);
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

char* MapHugePageAligned(std::size_t length) {
    // Mapped one huge page larger, then trimmed to start on a huge page boundary.
    const std::size_t mapped = length + kHugePage;
    void* memory =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return nullptr;
    }
    char* const start = static_cast<char*>(memory);
    char* const aligned = reinterpret_cast<char*>(
        (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
    // The slack before the aligned start and after its length bytes is unmapped; either part may
    // be empty.
    if (aligned > start) {
        ::munmap(start, static_cast<std::size_t>(aligned - start));
    }
    char* const end = aligned + length;
    if (start + mapped > end) {
        ::munmap(end, static_cast<std::size_t>(start + mapped - end));
    }
    return aligned;
}

}  // namespace pelnatro
