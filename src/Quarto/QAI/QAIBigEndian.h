// Internal: big-endian reads of the sound interface's tables, which stay in
// disc byte order in memory. Callers bound the offsets.
#pragma once

#include <cstdint>
#include <cstring>

namespace QAIBE {

inline std::uint16_t u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t u32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
inline float f32(const std::uint8_t* p) {
  const std::uint32_t bits = u32(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

}  // namespace QAIBE
