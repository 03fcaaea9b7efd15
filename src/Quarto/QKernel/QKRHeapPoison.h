// In a sanitizer build with QUISTAL_KIT_HEAP_POISON (a CMake option) the
// kit heaps mark what they hand out and take back: a free block's data and the unused tail of every block header are
// poisoned, so a use of a freed kit object (or a write just below an
// object) is reported as one of a freed host object is. Header fields stay
// addressable, so code reading headers (the heap checks, the tests) works
// as before. In other builds the marks compile to nothing.
//
// The expandable heap's own files are built without the sanitizer's
// address checks: they walk headers inside poisoned memory.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(QUISTAL_KIT_HEAP_POISON)
#include <sanitizer/asan_interface.h>
#define QKR_HEAP_POISON 1
#else
#define QKR_HEAP_POISON 0
#endif

namespace qkr_poison {

// The expandable heap's block header: fields first, then an unused tail.
inline constexpr std::uintptr_t kHeaderSize = 32;
inline constexpr std::uintptr_t kHeaderFields = 24;

inline void poison(std::uintptr_t from, std::uintptr_t to) {
#if QKR_HEAP_POISON
  if (to > from) __asan_poison_memory_region(reinterpret_cast<const void*>(from), to - from);
#else
  (void)from;
  (void)to;
#endif
}

inline void unpoison(std::uintptr_t from, std::uintptr_t to) {
#if QKR_HEAP_POISON
  if (to > from) __asan_unpoison_memory_region(reinterpret_cast<const void*>(from), to - from);
#else
  (void)from;
  (void)to;
#endif
}

// A listed free block at `header` with `size` data bytes.
inline void markFreeBlock(const void* header, std::uint32_t size) {
  if constexpr (QKR_HEAP_POISON) {
    const auto h = reinterpret_cast<std::uintptr_t>(header);
    unpoison(h, h + kHeaderFields);
    poison(h + kHeaderFields, h + kHeaderSize + size);
  }
}

// A used block whose data starts at `data` with `size` bytes. The header
// that follows it (a free rest split off, or the next block) is made
// readable unless the block ends at `heapEnd`.
inline void markUsedBlock(const void* data, std::uint32_t size, const void* heapEnd) {
  if constexpr (QKR_HEAP_POISON) {
    const auto d = reinterpret_cast<std::uintptr_t>(data);
    const auto h = d - kHeaderSize;
    const std::uintptr_t end = d + size;
    const bool followed = end + kHeaderSize <= reinterpret_cast<std::uintptr_t>(heapEnd);
    unpoison(h, followed ? end + kHeaderFields : end);
    poison(h + kHeaderFields, d);
  }
}

}  // namespace qkr_poison
