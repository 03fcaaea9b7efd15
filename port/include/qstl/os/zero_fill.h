// File: qstl/os/zero_fill.h
//
// The per-thread zero-fill limit of the kit's heaps: every block a kit heap
// hands out is cleared, but a heap being carved out of its parent clears
// only its own header. The limit belongs to the calling host thread and is
// consumed by its next zero fill. Any thread, no lock.
#pragma once

#include <cstdint>

namespace qstl::os {

// Sets the calling thread's limit for its next `zero_fill_allocation`.
void set_zero_fill_limit(std::uint32_t limit);

// Clears min(size, limit) bytes of `block` (nothing for null or a count of
// 0) and resets the calling thread's limit to unlimited (0xFFFFFFFF).
// Returns `block`.
void* zero_fill_allocation(void* block, std::uint32_t size);

}  // namespace qstl::os
