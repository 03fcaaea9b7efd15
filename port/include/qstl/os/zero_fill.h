// File: qstl/os/zero_fill.h
//
// The per-thread zero-fill limit of the kit's heaps: every block a kit heap
// hands out is cleared, but a heap being carved out of its parent clears
// only its own header. The limit belongs to the calling host thread and is
// consumed by its next zero fill. Any thread, no lock.
#pragma once

#include <cstdint>
#include <cstring>

namespace qstl::os {

namespace detail {
inline constexpr std::uint32_t kZeroFillUnlimited = 0xFFFF'FFFF;
extern constinit thread_local std::uint32_t t_zero_fill_limit;
}  // namespace detail

// Sets the calling thread's limit for its next `zero_fill_allocation`.
void set_zero_fill_limit(std::uint32_t limit);

// Clears min(size, limit) bytes of `block` (nothing for null or a count of
// 0) and resets the calling thread's limit to unlimited (0xFFFFFFFF).
// Returns `block`. Inline: it runs on every kit heap allocation.
inline void* zero_fill_allocation(void* block, std::uint32_t size) {
  const std::uint32_t limit = detail::t_zero_fill_limit;
  const std::uint32_t count = size < limit ? size : limit;
  detail::t_zero_fill_limit = detail::kZeroFillUnlimited;
  if (block != nullptr && count != 0) std::memset(block, 0, count);
  return block;
}

}  // namespace qstl::os
