// Benchmarks that run the kit's heaps give it one zeroed, page-aligned host
// arena for the whole run.
#pragma once

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vesper/os/memory.h"

namespace bench {

// With `hugePages` the arena is aligned to 2 MiB and asks the system for
// transparent huge pages.
inline void give_kit_arena(std::uint32_t size, bool hugePages = false) {
  constexpr std::size_t kHuge = 2u << 20;
  const std::size_t alignment = hugePages ? kHuge : 4096;
  const std::size_t bytes = (std::size_t{size} + alignment - 1) / alignment * alignment;
  char* arena = static_cast<char*>(std::aligned_alloc(alignment, bytes));
  if (hugePages) madvise(arena, bytes, MADV_HUGEPAGE);
  std::memset(arena, 0, size);
  vesper::os::set_arena_lo(arena);
  vesper::os::set_arena_hi(arena + size);
}

}  // namespace bench
