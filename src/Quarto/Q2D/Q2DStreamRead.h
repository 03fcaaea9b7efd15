// File: Q2D/Q2DStreamRead.h
//
// Big-endian field reads from a layout stream. A short read leaves the
// stream's error bit set and yields zeros, so a truncated block reads as
// zeros and the load reports failure.
#pragma once

#include <cstdint>
#include <cstring>

#include "Quarto/support/QSUInputStream.h"

namespace q2d {

inline std::uint8_t readU8(QSUInputStream* s) {
  std::uint8_t v = 0;
  s->read(&v, 1);
  return v;
}

inline std::uint16_t readU16(QSUInputStream* s) {
  std::uint8_t b[2] = {};
  s->read(b, 2);
  return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
}

inline std::uint32_t readU32(QSUInputStream* s) {
  std::uint8_t b[4] = {};
  s->read(b, 4);
  return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
         static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}

inline std::uint64_t readU64(QSUInputStream* s) {
  const std::uint64_t hi = readU32(s);
  return hi << 32 | readU32(s);
}

inline float readF32(QSUInputStream* s) {
  const std::uint32_t bits = readU32(s);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

inline std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
inline std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
inline float beF32(const std::uint8_t* p) {
  const std::uint32_t bits = be32(p);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

}  // namespace q2d
