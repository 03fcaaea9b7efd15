// File: vesper/os/memory.h
//
// The console's main memory: one zero-filled host block with the boot
// information in its low-memory fields and the arena that the kit's heaps
// are carved from. Set up once at start-up on the main thread; afterwards
// the getters may be called from any thread, the arena setters only from
// the kit's arena set-up on an emulated thread.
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

// Allocates `main_memory_size` zero-filled bytes of main memory, writes the
// memory size and the bus clock into the low-memory fields, sets the arena
// to [start + 16 KiB, end) and fixes the console time base. Runs once; later
// calls return at once. A size of 0 or a failed allocation leaves main
// memory absent (arena 0 to 0), which is not reported: callers see a null
// `main_memory()`. A size below 16 KiB is treated as no memory, since the
// low-memory fields would not fit.
void init(std::uint32_t main_memory_size);

// Start of main memory, null when absent.
void* main_memory();
// Size of main memory in bytes, 0 when absent.
std::uint32_t main_memory_size();

void* get_arena_lo();
void* get_arena_hi();
void set_arena_lo(void* address);
void set_arena_hi(void* address);

// The memory size read back from the low-memory field; 0 without memory.
std::uint32_t get_physical_mem_size();

}  // namespace vesper::os
