#pragma once
// The process's policy for freed memory.

namespace sprig {

// Keeps freed memory in the process for the next allocations rather than
// handing it back to the system as soon as the top of the heap is free. The
// preview renders the whole page again on every edit, allocating and freeing
// megabytes each time; with glibc's defaults every render above a size that
// depends on what the run freed before gave its pages back and faulted them in
// again, which made a render of twice the elements take three to six times as
// long. Called once, first thing in main; a no-op off glibc.
void keepFreedHeap();

}  // namespace sprig
