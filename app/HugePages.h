#pragma once
// Big memory on huge pages. Touching fresh memory one 4 KiB page at a time is most of what
// a big catalogue costs at start (its text read and joined, the nodes of the document
// check), so after UseHugePages() blocks of 4 MiB and more from operator new, and every
// page of the XML reader, lie where the kernel may back them with 2 MiB pages.

namespace pelnatro {

// Call first thing in main, before any XML document exists. Does nothing in builds with
// AddressSanitizer, which keeps its own allocator.
void UseHugePages();

}  // namespace pelnatro
