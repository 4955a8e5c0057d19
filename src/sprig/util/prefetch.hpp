#pragma once
// Asking the processor for memory before it is read. Walks over records that
// lie far apart wait on memory for most of their time once the data outgrows
// the caches; asking some steps ahead lets those waits overlap. A prefetch is
// only a hint: any address may be given, none is read.

#include <cstddef>

namespace sprig {

inline void prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Every cache line of `size` bytes from `begin`.
inline void prefetch(const void* begin, std::size_t size) {
    constexpr std::size_t kLine = 64;
    const char* bytes = static_cast<const char*>(begin);
    for (std::size_t offset = 0; offset < size; offset += kLine) prefetch(bytes + offset);
}

}  // namespace sprig
