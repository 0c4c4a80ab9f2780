#pragma once
// Memory for large buffers backed by the kernel's 2 MiB huge pages, where it has them.

#include <cstddef>

namespace pelnatro {

// Asks the kernel to back the whole 2 MiB pages of a large fresh buffer with huge pages,
// before anything is written to it: filling it then costs one fault for each huge page
// instead of one for each page. Small buffers are left alone.
void AdviseHugePages(char* data, std::size_t size);

// Maps length bytes (whole pages) of private anonymous memory starting on a huge-page
// boundary; null when it cannot be had. Given back with munmap(memory, length).
char* MapHugePageAligned(std::size_t length);

}  // namespace pelnatro
