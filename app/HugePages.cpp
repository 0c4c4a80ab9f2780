#include "app/HugePages.h"

#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <pugixml.hpp>

#include "core/catalogue/HugePageMemory.h"
#include "core/catalogue/TextFile.h"

#if defined(__SANITIZE_ADDRESS__)
#define PELNATRO_OWN_ALLOCATION 0
#else
#define PELNATRO_OWN_ALLOCATION 1
#endif

namespace pelnatro {

#if PELNATRO_OWN_ALLOCATION
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeBlock = std::size_t{4} << 20;

std::atomic<bool> adviseLargeBlocks{false};

// Asks for huge pages on the whole huge pages inside a block.
void AdviseHuge(void* block, std::size_t size) {
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

// The XML reader's memory: its pages (32 KiB each, a catalogue's document wants thousands)
// cut one after another from regions of 8 MiB on huge pages, each thread from a region of
// its own (a document a worker drops must not share regions with one the window keeps). A
// region is unmapped when its last block is freed, so a document kept can hold at most its
// region's worth of a dropped one's memory. Each block starts with a header naming its
// region (none for a block too big for a region: that one is malloc's).

constexpr std::size_t kRegionSize = std::size_t{8} << 20;

// A region's bookkeeping lives at its start.
struct Region {
    char* next;
    char* end;
    std::size_t live;  // blocks not freed
    Region** owner;    // the thread's pointer to it while it is that thread's current one
};

// Blocks are aligned as generously as any allocator's.
struct alignas(64) BlockHeader {
    Region* region;
};
constexpr std::size_t kHeader = sizeof(BlockHeader);

std::mutex regionMutex;

Region* NewRegion() {
    char* const aligned = MapHugePageAligned(kRegionSize);
    if (aligned == nullptr) {
        return nullptr;
    }
    char* const end = aligned + kRegionSize;
    ::madvise(aligned, kRegionSize, MADV_HUGEPAGE);
    auto* region = reinterpret_cast<Region*>(aligned);
    region->next = aligned + kHeader;
    region->end = end;
    region->live = 0;
    region->owner = nullptr;
    return region;
}

// The region stops being a thread's current one: it goes once its blocks are freed.
// Called with the mutex held.
void Retire(Region* region) {
    if (region == nullptr) {
        return;
    }
    region->owner = nullptr;
    if (region->live == 0) {
        ::munmap(region, kRegionSize);
    }
}

// A thread's current region, retired when the thread ends.
struct ThreadRegion {
    Region* region = nullptr;
    ~ThreadRegion() {
        std::lock_guard<std::mutex> lock(regionMutex);
        Retire(region);
    }
};
thread_local ThreadRegion threadRegion;

void* XmlAllocate(std::size_t size) {
    const std::size_t total = kHeader + ((size + kHeader - 1) & ~(kHeader - 1));
    if (total > kRegionSize / 4) {
        auto* block = static_cast<BlockHeader*>(std::malloc(total));
        if (block == nullptr) {
            return nullptr;
        }
        AdviseHuge(block, total);
        block->region = nullptr;
        return reinterpret_cast<char*>(block) + kHeader;
    }
    std::lock_guard<std::mutex> lock(regionMutex);
    Region*& current = threadRegion.region;
    if (current == nullptr || static_cast<std::size_t>(current->end - current->next) < total) {
        Region* region = NewRegion();
        if (region == nullptr) {
            return nullptr;
        }
        Retire(current);
        current = region;
        region->owner = &current;
    }
    auto* block = reinterpret_cast<BlockHeader*>(current->next);
    current->next += total;
    ++current->live;
    block->region = current;
    return reinterpret_cast<char*>(block) + kHeader;
}

void XmlFree(void* memory) {
    if (memory == nullptr) {
        return;
    }
    auto* block = reinterpret_cast<BlockHeader*>(static_cast<char*>(memory) - kHeader);
    Region* region = block->region;
    if (region == nullptr) {
        std::free(block);
        return;
    }
    std::lock_guard<std::mutex> lock(regionMutex);
    if (--region->live == 0) {
        // Nothing of it is in use: give it back, even a thread's current one (its touched
        // pages would stay resident); that thread starts a new one.
        if (region->owner != nullptr) {
            *region->owner = nullptr;
        }
        ::munmap(region, kRegionSize);
    }
}

}  // namespace
#endif

void UseHugePages() {
#if PELNATRO_OWN_ALLOCATION
    adviseLargeBlocks.store(true, std::memory_order_relaxed);
    pugi::set_memory_management_functions(&XmlAllocate, &XmlFree);
#endif
}

}  // namespace pelnatro

#if PELNATRO_OWN_ALLOCATION

// Replaces the global operator new of the program that calls UseHugePages(): malloc's, with
// the advice for large blocks. The array, sized and nothrow forms lead here by default.
void* operator new(std::size_t size) {
    for (;;) {
        if (void* block = std::malloc(size == 0 ? 1 : size)) {
            if (size >= pelnatro::kLargeBlock &&
                pelnatro::adviseLargeBlocks.load(std::memory_order_relaxed)) {
                pelnatro::AdviseHuge(block, size);
            }
            return block;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

#endif
