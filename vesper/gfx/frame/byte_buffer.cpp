// Appending, padding and growth of a frame packet's data areas.
#include "gfx/frame/byte_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vesper::gfx {

// Appends go through grow, which only moves the size while the capacity suffices and otherwise
// reallocates memory the buffer owns. The owned_ flag decides both whether grow may reallocate and
// whether reset frees, so it has to change together with the pointer.
ByteBuffer::~ByteBuffer() { reset(); }

void ByteBuffer::attach(void* data, uint64_t capacity) {
  reset();
  data_ = static_cast<uint8_t*>(data);
  // A null pointer gets capacity 0, so later appends that need bytes fail instead of writing
  // through it.
  capacity_ = data_ != nullptr ? capacity : 0;
  owned_ = false;
}

void ByteBuffer::reset() {
  if (owned_) std::free(data_);
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  owned_ = true;
}

bool ByteBuffer::grow(uint64_t to) {
  if (to <= size_) return true;
  if (data_ != nullptr && capacity_ >= to) {
    size_ = to;
    return true;
  }
  // Memory the area does not own (a staging region) cannot grow.
  if (!owned_) return false;
  // Doubling keeps repeated small appends cheap: from a capacity of 100, growing to 120 allocates
  // 200, while growing to 500 allocates 500.
  const uint64_t capacity = data_ == nullptr ? to : std::max(capacity_ * 2, to);
  if (capacity > SIZE_MAX) return false;
  auto* grown = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(capacity)));
  // After a failed realloc the old block is still valid and no member has changed, so earlier data
  // survives.
  if (grown == nullptr) return false;
  std::memset(grown + capacity_, 0, static_cast<size_t>(capacity - capacity_));
  data_ = grown;
  capacity_ = capacity;
  size_ = to;
  return true;
}

bool ByteBuffer::append(const void* data, uint64_t size, uint32_t alignment, Range& out) {
  uint64_t start = size_;
  // With 10 bytes stored, alignment 16 and 8 new bytes, start becomes 25 & ~15 = 16, the size
  // grows to 24 and the range is {16, 8}.
  if (alignment != 0) start = (start + alignment - 1) & ~uint64_t{alignment - 1};
  // Ranges carry 32-bit offsets and sizes.
  if (start + size > 0xFFFFFFFFull || size > 0xFFFFFFFFull) return false;
  if (!grow(start + size)) return false;
  if (size != 0 && data != nullptr) std::memcpy(data_ + start, data, static_cast<size_t>(size));
  out = Range{static_cast<uint32_t>(start), static_cast<uint32_t>(size)};
  return true;
}

bool ByteBuffer::reserve(uint64_t size, Range& out) { return append(nullptr, size, 0, out); }

}  // namespace vesper::gfx
