#pragma once
// The process's policy for freed memory.

namespace sprig {

// Keeps freed memory in the process for the next allocations rather than
// handing it back to the system as soon as the top of the heap is free. The
// preview renders the whole page again on every edit, allocating and freeing
// megabytes each time; with glibc's defaults every render above a size that
// depends on what the run freed before gave its pages back and faulted them in
// again, which made a render of twice the elements take three to six times as
// long. Small blocks are joined with the free space next to them as they are
// freed: glibc's fast bins left them apart until a large free or allocation
// walked every one of them, by then long out of the processor's caches, so
// freeing a render took longer per element the larger it was. Called once,
// first thing in main; a no-op off glibc.
void keepFreedHeap();

}  // namespace sprig
