// File: Q2D/Q2DStreamRead.h
//
// Big-endian field reads from a layout stream. A short read leaves the
// stream's error bit set and yields zeros, so a truncated block reads as
// zeros and the load reports failure.
#pragma once

#include <cstdint>
#include <cstring>

#include "Quarto/support/QSUInputStream.h"
#include "support/QSUBytes.h"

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

using qsu::be16;
using qsu::be32;
using qsu::beF32;

}  // namespace q2d
