// File: Q3D/Q3DAnmRead.h (private)
//
// Unaligned reads of animation tables, in host order (converted blocks)
// and in big-endian order (blocks the conversion leaves as stored), and
// the float-to-integer truncation the animation values use, defined for
// every input so that a damaged file gives a value, never undefined
// behaviour.
#pragma once

#include <cstdint>
#include <cstring>

namespace q3d_anm {

inline std::uint16_t host16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline std::int16_t hostS16(const std::uint8_t* p) { return static_cast<std::int16_t>(host16(p)); }
inline std::uint32_t host32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline float hostF32(const std::uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
inline std::uint16_t be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
inline std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
inline std::uint64_t be64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(be32(p)) << 32 | be32(p + 4);
}
inline float beF32(const std::uint8_t* p) {
  const std::uint32_t bits = be32(p);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}
inline void putHost16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

// Truncation towards zero; values outside the 32-bit range and NaN give
// INT32_MIN, as the console's conversion instruction does.
inline std::int32_t trunc32(float v) {
  if (v > -2147483648.0f && v < 2147483648.0f) return static_cast<std::int32_t>(v);
  return INT32_MIN;
}

}  // namespace q3d_anm
