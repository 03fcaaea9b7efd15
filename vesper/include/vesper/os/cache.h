// File: vesper/os/cache.h
//
// The console's cache and locked-cache transfer interfaces. The host has
// one coherent memory, so most of these do nothing; the zeroing and copy
// routines do their work at once with plain memory operations. Any thread.
#pragma once

#include <cstdint>

namespace vesper::os {

// Data-cache range operations: nothing to do on the host.
void dcache_invalidate_range(void* address, std::uint32_t length);
void dcache_flush_range(void* address, std::uint32_t length);
void dcache_store_range(void* address, std::uint32_t length);
void dcache_flush_range_no_sync(void* address, std::uint32_t length);

// Zero-fills [address, address + length); nothing for length 0 or a null
// address.
void dcache_zero_range(void* address, std::uint32_t length);

// Copy `count` 32-byte blocks (128 when count is 0) from source to
// destination. Nothing with a null pointer.
void lc_load_blocks(void* destination, const void* source, std::uint32_t count);
void lc_store_blocks(void* destination, const void* source, std::uint32_t count);

// Copy `length` rounded up to 32 bytes (nothing for 0 or a null pointer)
// and return the number of transfers the console would queue:
// (blocks + 127) / 128 with blocks = (length + 31) / 32.
std::uint32_t lc_load_data(void* destination, const void* source, std::uint32_t length);
std::uint32_t lc_store_data(void* destination, const void* source, std::uint32_t length);

// Locked-cache and instruction-cache controls: nothing to do on the host.
// The movie player calls lc_enable and lc_disable when it starts and stops.
void lc_enable();
void lc_disable();
void lc_flush_queue();
void lc_queue_wait_all();
void ic_flash_invalidate();
void ic_sync();
void ic_enable();
void ic_disable();

// Transfers waiting in the locked-cache queue: always 0.
std::uint32_t lc_queue_length();
// The locked cache: a fixed static 16 KiB area.
void* lc_get_base();

}  // namespace vesper::os
