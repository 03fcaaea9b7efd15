// Little-endian fields of the controller files over SDL streams: reads
// that fail on a short file, writes that fail on a short write.
#pragma once

#include <cstdint>
#include <filesystem>

#include "vesper/io/file_stream.h"

namespace vesper::input {

// Opens a binding file for reading; null when it is missing (silently) or
// cannot be taken, such as a FIFO or a folder in its place (with a warning
// naming the file and the reason).
SDL_IOStream* open_binding_file(const std::filesystem::path& path);

inline bool read_u8(SDL_IOStream* s, uint8_t& v) { return read_exact(s, &v, 1); }
inline bool read_u16(SDL_IOStream* s, uint16_t& v) {
  uint8_t b[2];
  if (!read_exact(s, b, 2)) return false;
  v = static_cast<uint16_t>(b[0] | b[1] << 8);
  return true;
}
inline bool read_u32(SDL_IOStream* s, uint32_t& v) {
  uint8_t b[4];
  if (!read_exact(s, b, 4)) return false;
  v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  return true;
}
inline bool write_u8(SDL_IOStream* s, uint8_t v) { return write_exact(s, &v, 1); }
inline bool write_u16(SDL_IOStream* s, uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  return write_exact(s, b, 2);
}
inline bool write_u32(SDL_IOStream* s, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  return write_exact(s, b, 4);
}

// Packs and unpacks the 8-byte entries of the binding tables.
inline void put_u16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_u32(uint8_t* p, uint32_t v) {
  put_u16(p, static_cast<uint16_t>(v));
  put_u16(p + 2, static_cast<uint16_t>(v >> 16));
}
inline uint16_t get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t get_u32(const uint8_t* p) { return get_u16(p) | uint32_t{get_u16(p + 2)} << 16; }

}  // namespace vesper::input
