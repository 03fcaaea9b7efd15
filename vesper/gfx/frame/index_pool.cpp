/*
 * Keeps the free indices as set bits of one 64-bit mask, which the mutex guards.
 */
#include "gfx/frame/index_pool.h"

#include <bit>

namespace vesper::gfx {
namespace {
// Shifting a 64-bit value by 64 is undefined, hence the separate case; a count of 3 gives 0b111.
uint64_t all_bits(uint32_t count) { return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1; }
}  // namespace

IndexPool::IndexPool(uint32_t count) : free_bits_(all_bits(count)), count_(count) {}

bool IndexPool::try_acquire(uint32_t& index) {
  std::lock_guard lock(mutex_);
  if (free_bits_ == 0) return false;
  // Mask 0b110 yields index 1 and leaves 0b100.
  index = static_cast<uint32_t>(std::countr_zero(free_bits_));
  free_bits_ &= ~(uint64_t{1} << index);
  return true;
}

void IndexPool::release(uint32_t index) {
  if (index >= count_) return;
  {
    std::lock_guard lock(mutex_);
    // Returning an index that is already free changes nothing.
    free_bits_ |= uint64_t{1} << index;
  }
  freed_.notify_one();
}

void IndexPool::release_all() {
  {
    std::lock_guard lock(mutex_);
    // Indices still held become free too, so their holders must be done with them.
    free_bits_ = all_bits(count_);
  }
  freed_.notify_all();
}

uint32_t IndexPool::free_count() {
  std::lock_guard lock(mutex_);
  return static_cast<uint32_t>(std::popcount(free_bits_));
}

}  // namespace vesper::gfx
