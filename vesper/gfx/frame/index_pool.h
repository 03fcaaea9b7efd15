// A pool of the indices 0 to n-1 (at most 64): the frame packets and the
// staging buffers are handed out through one each. Any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vesper::gfx {

class IndexPool {
 public:
  explicit IndexPool(uint32_t count);
  // Takes the lowest free index; false when none is free.
  bool try_acquire(uint32_t& index);
  // Returns an index (ignored outside the pool) and wakes one waiter.
  void release(uint32_t index);
  void release_all();
  uint32_t free_count();

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  uint64_t free_bits_;
  uint32_t count_;
};

}  // namespace vesper::gfx
