// The per-thread zero-fill limit of the kit's heap allocations.
#include "qstl/os/zero_fill.h"

#include <algorithm>
#include <cstring>

namespace qstl::os {
namespace {

constexpr std::uint32_t kUnlimited = 0xFFFF'FFFF;
thread_local std::uint32_t t_zero_fill_limit = kUnlimited;

}  // namespace

void set_zero_fill_limit(std::uint32_t limit) { t_zero_fill_limit = limit; }

void* zero_fill_allocation(void* block, std::uint32_t size) {
  const std::uint32_t count = std::min(size, t_zero_fill_limit);
  t_zero_fill_limit = kUnlimited;
  if (block != nullptr && count != 0) std::memset(block, 0, count);
  return block;
}

}  // namespace qstl::os
