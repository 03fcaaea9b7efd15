// File: support/QSUBytes.h (private)
//
// Unaligned reads of the values in loaded files: big-endian, as the console
// stored them, or in host order for the blocks a converter has swapped.
#pragma once

#include <cstdint>
#include <cstring>

namespace qsu {

inline std::uint16_t be16(const void* data) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

inline std::uint32_t be32(const void* data) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

inline std::uint64_t be64(const void* data) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  return static_cast<std::uint64_t>(be32(p)) << 32 | be32(p + 4);
}

inline float beF32(const void* data) {
  const std::uint32_t bits = be32(data);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

inline std::uint16_t host16(const void* data) {
  std::uint16_t v;
  std::memcpy(&v, data, 2);
  return v;
}

inline std::uint32_t host32(const void* data) {
  std::uint32_t v;
  std::memcpy(&v, data, 4);
  return v;
}

inline float hostF32(const void* data) {
  float v;
  std::memcpy(&v, data, 4);
  return v;
}

}  // namespace qsu
