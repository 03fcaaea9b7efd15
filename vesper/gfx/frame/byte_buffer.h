// A frame packet's data area: bytes appended by the recording thread,
// either into memory the area does not own (a mapped staging region of
// fixed size) or into memory of its own that grows. Recording thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesper::gfx {

// Offset (low 32 bits) and size (high 32 bits) of pushed data.
struct Range {
  uint32_t offset = 0;
  uint32_t size = 0;
  uint64_t packed() const { return static_cast<uint64_t>(size) << 32 | offset; }
  bool operator==(const Range&) const = default;
};

class ByteBuffer {
 public:
  ByteBuffer() = default;
  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Points the area at memory it does not own, empty, with the capacity.
  void attach(void* data, uint64_t capacity);
  // Back to the empty, owned state (frees owned memory).
  void reset();

  // Pads to the alignment (a power of two, 0 for none), then copies the
  // bytes. Nothing (false) when the data would pass the end of memory the
  // area cannot grow; the area is then unchanged.
  bool append(const void* data, uint64_t size, uint32_t alignment, Range& out);
  // Makes room for size bytes at the end (alignment 0, unwritten).
  bool reserve(uint64_t size, Range& out);
  // Grows the size to at least `to` bytes; false when it cannot.
  bool grow(uint64_t to);

  uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }
  uint64_t capacity() const { return capacity_; }
  bool owned() const { return owned_; }

 private:
  uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
  uint64_t capacity_ = 0;
  bool owned_ = true;
};

}  // namespace vesper::gfx
