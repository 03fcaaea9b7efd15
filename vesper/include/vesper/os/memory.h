// File: vesper/os/memory.h
//
// The console's main memory: one zero-filled host block with the boot
// information in its low-memory fields and the arena that the kit's heaps
// are carved from, plus the conversions between console physical addresses
// and host addresses. Set up once at start-up on the main thread;
// afterwards the getters may be called from any thread, the arena setters
// and arena allocations only from the kit's arena set-up on an emulated
// thread.
#pragma once

#include <cstdint>

namespace vesper::os {

// Byte offsets of the boot information, stored as host-order u32 values.
inline constexpr std::uint32_t kMemorySizeOffset = 0x28;
inline constexpr std::uint32_t kBusClockOffset = 0xF8;
// 162,000,000 Hz: the bus clock; console time runs at a quarter of it.
inline constexpr std::uint32_t kBusClockHz = 162'000'000;
// The first 16 KiB are kept for low-memory fields; the arena starts after.
inline constexpr std::uint32_t kLowMemorySize = 0x4000;

// Allocates `main_memory_size` zero-filled bytes of main memory, starting on
// a 4 KiB boundary, writes the memory size and the bus clock into the
// low-memory fields, sets the arena to [start + 16 KiB, end) and fixes the console time base. Runs once; later
// calls (of either form) return at once. A size of 0 or a failed allocation
// leaves main memory absent (arena 0 to 0), which is not reported: callers
// see a null `main_memory()`. A size below 16 KiB is treated as no memory,
// since the low-memory fields would not fit.
void init(std::uint32_t main_memory_size);
// The same with the size the runtime was started with
// (`VesperConfig::mem1Size`; 0 before `vesper::initialize`).
void init();

// Start of main memory, null when absent.
void* main_memory();
// Size of main memory in bytes, 0 when absent.
std::uint32_t main_memory_size();

// Console physical address (offset into main memory) to host address. Null
// without main memory or for an offset past the end of main memory, so a
// bad offset never yields a pointer outside the block; the end itself
// (offset == size) is returned for use as a range bound.
void* physical_to_host(std::uint32_t offset);
// Host address to console physical address: the low 32 bits of
// address - main memory start.
std::uint32_t host_to_physical(const void* address);
// The console's cached and uncached views are one host block: unchanged.
void* cached_to_uncached(void* address);
void* uncached_to_cached(void* address);

void* get_arena_lo();
void* get_arena_hi();
void set_arena_lo(void* address);
void set_arena_hi(void* address);

// Takes `size` bytes from the low end of the arena: the result is the low
// bound rounded up to `alignment` (a power of two; 0 counts as 1) and the
// low bound moves to (result + size) rounded up. Returns null and changes
// nothing, with an error line on "vesper::os", when the alignment is not a
// power of two or the block would pass the arena's high bound.
void* alloc_from_arena_lo(std::uint32_t size, std::uint32_t alignment);
// Takes `size` bytes from the high end: high = ((high rounded down) - size)
// rounded down; returns the new high bound. Refuses like the low form when
// the block would pass the arena's low bound.
void* alloc_from_arena_hi(std::uint32_t size, std::uint32_t alignment);

// The memory size read back from the low-memory field; 0 without memory.
std::uint32_t get_physical_mem_size();

}  // namespace vesper::os
