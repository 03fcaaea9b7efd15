// Benchmarks that run the kit's heaps give it one zeroed, page-aligned host
// arena for the whole run.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vesper/os/memory.h"

namespace bench {

inline void give_kit_arena(std::uint32_t size) {
  char* arena = static_cast<char*>(std::aligned_alloc(4096, size));
  std::memset(arena, 0, size);
  vesper::os::set_arena_lo(arena);
  vesper::os::set_arena_hi(arena + size);
}

}  // namespace bench
