// Cache and locked-cache transfer interfaces over plain host memory.
#include "vesper/os/cache.h"

#include <cstring>

namespace vesper::os {
namespace {

// Performs locked-cache transfers as immediate memmove calls and leaves cache maintenance as empty
// functions. Copies are finished on return, so the queue length is 0 and waiting has nothing to
// do. Block counts and byte lengths both resolve to whole 32-byte blocks.
constexpr std::uint32_t kCacheBlock = 32;
constexpr std::uint32_t kBlocksPerTransfer = 128;

std::size_t block_bytes(std::uint32_t count) {
  // A count of 0 stands for a full transfer: 0 gives 128 * 32 = 4096 bytes, while 1 gives 32.
  return std::size_t{count == 0 ? kBlocksPerTransfer : count} * kCacheBlock;
}

std::uint32_t copy_data(void* destination, const void* source, std::uint32_t length) {
  // The length rounds up to whole blocks, so 33 bytes copy 64 and both buffers must extend that
  // far. Widening first keeps lengths near 2^32 from wrapping.
  const std::uint64_t blocks = (std::uint64_t{length} + kCacheBlock - 1) / kCacheBlock;
  if (length != 0 && destination != nullptr && source != nullptr) {
    std::memmove(destination, source, blocks * kCacheBlock);
  }
  // Counts transfers of up to 128 blocks: 4097 bytes are 129 blocks and so 2 transfers. A null
  // pointer skips the copy but not this count.
  return static_cast<std::uint32_t>((blocks + kBlocksPerTransfer - 1) / kBlocksPerTransfer);
}

}  // namespace

void dcache_invalidate_range(void*, std::uint32_t) {}
void dcache_flush_range(void*, std::uint32_t) {}
void dcache_store_range(void*, std::uint32_t) {}
void dcache_flush_range_no_sync(void*, std::uint32_t) {}

void dcache_zero_range(void* address, std::uint32_t length) {
  // Unlike the range calls above, this one changes memory contents, so it cannot be empty.
  if (address != nullptr && length != 0) std::memset(address, 0, length);
}

void lc_load_blocks(void* destination, const void* source, std::uint32_t count) {
  if (destination != nullptr && source != nullptr) std::memmove(destination, source, block_bytes(count));
}
void lc_store_blocks(void* destination, const void* source, std::uint32_t count) {
  if (destination != nullptr && source != nullptr) std::memmove(destination, source, block_bytes(count));
}

std::uint32_t lc_load_data(void* destination, const void* source, std::uint32_t length) {
  return copy_data(destination, source, length);
}
std::uint32_t lc_store_data(void* destination, const void* source, std::uint32_t length) {
  return copy_data(destination, source, length);
}

void lc_enable() {}
void lc_disable() {}
void lc_flush_queue() {}
void lc_queue_wait_all() {}
void ic_flash_invalidate() {}
void ic_sync() {}
void ic_enable() {}
void ic_disable() {}

std::uint32_t lc_queue_length() { return 0; }

void* lc_get_base() {
  alignas(32) static unsigned char locked_cache[16 * 1024];
  return locked_cache;
}

}  // namespace vesper::os
