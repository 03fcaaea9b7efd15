// Internal: bounded big-endian reads over a file held in memory. Every
// read outside the file gives 0; callers check `has` before they trust a
// range.
#pragma once

#include <cstdint>
#include <cstring>

namespace QASBE {

class Reader {
 public:
  Reader(const void* data, std::uint32_t size)
      : mData(static_cast<const std::uint8_t*>(data)), mSize(data != nullptr ? size : 0) {}
  std::uint32_t size() const { return mSize; }
  bool has(std::uint32_t offset, std::uint32_t length) const {
    return offset <= mSize && length <= mSize - offset;
  }
  const std::uint8_t* at(std::uint32_t offset) const { return mData + offset; }
  std::uint8_t u8(std::uint32_t o) const { return has(o, 1) ? mData[o] : 0; }
  std::uint16_t u16(std::uint32_t o) const {
    return has(o, 2) ? static_cast<std::uint16_t>((mData[o] << 8) | mData[o + 1]) : 0;
  }
  std::uint32_t u32(std::uint32_t o) const {
    if (!has(o, 4)) return 0;
    return (std::uint32_t{mData[o]} << 24) | (std::uint32_t{mData[o + 1]} << 16) |
           (std::uint32_t{mData[o + 2]} << 8) | mData[o + 3];
  }
  float f32(std::uint32_t o) const {
    const std::uint32_t bits = u32(o);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }

 private:
  const std::uint8_t* mData;
  std::uint32_t mSize;
};

}  // namespace QASBE
