// Big- and little-endian field loads for the container parsers.
#pragma once

#include <cstdint>

namespace vesper::dvd::nod {

// Builds integers from single bytes with shifts, so neither the host's byte order nor the
// alignment of p matters; the caller must provide the 4 or 8 bytes.
inline uint32_t load_be32(const uint8_t* p) {
  // Without the casts a byte would be promoted to signed int, and 0x80 << 24 does not fit in one.
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}
inline uint64_t load_be64(const uint8_t* p) {
  return static_cast<uint64_t>(load_be32(p)) << 32 | load_be32(p + 4);
}
inline uint32_t load_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[1]) << 8 | p[0];
}
inline uint64_t load_le64(const uint8_t* p) {
  return static_cast<uint64_t>(load_le32(p + 4)) << 32 | load_le32(p);
}
inline void store_be32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

}  // namespace vesper::dvd::nod
