// The per-thread zero-fill limit of the kit's heap allocations.
#include "qstl/os/zero_fill.h"

namespace qstl::os {

constinit thread_local std::uint32_t detail::t_zero_fill_limit = detail::kZeroFillUnlimited;

void set_zero_fill_limit(std::uint32_t limit) { detail::t_zero_fill_limit = limit; }

}  // namespace qstl::os
