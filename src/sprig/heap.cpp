#include "sprig/heap.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sprig {

void keepFreedHeap() {
#if defined(__GLIBC__)
    // Fixed thresholds (setting one stops glibc from moving both): blocks up
    // to 32 MB come from the heap, the largest glibc itself would reach, and
    // up to 64 MB may lie free at its top before any is given back.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // No fast bins: the per-thread cache still serves the small blocks freed
    // and made again at once.
    mallopt(M_MXFAST, 0);
#endif
}

}  // namespace sprig
