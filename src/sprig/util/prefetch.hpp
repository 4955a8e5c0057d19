#pragma once
// Asking the processor for memory before it is read. Walks over records that
// lie far apart wait on memory for most of their time once the data outgrows
// the caches; asking some steps ahead lets those waits overlap. A prefetch is
// only a hint: any address may be given, none is read.

#include <cstddef>
#include <cstdint>

namespace sprig {

inline void prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Every cache line that `size` bytes from `begin` touch, the last one too
// when the bytes straddle a line's end.
inline void prefetch(const void* begin, std::size_t size) {
    constexpr std::uintptr_t kLine = 64;
    if (size == 0) return;
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    for (std::uintptr_t line = start & ~(kLine - 1); line < start + size; line += kLine)
        prefetch(reinterpret_cast<const void*>(line));
}

}  // namespace sprig
