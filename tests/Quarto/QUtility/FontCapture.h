// File: tests/Quarto/QUtility/FontCapture.h
//
// What a font writes, recorded into a display list, and the glyph quad
// read back from it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "vesper/vx/display_list.h"

namespace font_test {

using Bytes = std::vector<std::uint8_t>;

// One vertex of a glyph quad as written: three f32 positions, RGBA8, two
// 1.15 texture coordinates.
struct Vertex {
  float x, y;
  std::uint8_t r, g, b, a;
  std::uint16_t s, t;
};

inline float beFloat(const std::uint8_t* p) {
  const std::uint32_t bits = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                             std::uint32_t{p[2]} << 8 | p[3];
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Records what the font writes into a display list; take() ends the
// recording, returns its bytes and starts a new one.
class Capture {
 public:
  Capture() : buffer_(1 << 16) { vesper::vx::begin_display_list(buffer_.data(), 1 << 16); }
  ~Capture() { vesper::vx::end_display_list(); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  Bytes take() {
    const std::uint32_t n = vesper::vx::end_display_list();
    Bytes out(buffer_.begin(), buffer_.begin() + n);
    vesper::vx::begin_display_list(buffer_.data(), 1 << 16);
    return out;
  }

 private:
  Bytes buffer_;
};

// The last glyph quad in a recording: the draw opcode 0x80 (quads, format
// 0), a count of 4 and four vertices.
inline std::vector<Vertex> lastQuad(const Bytes& bytes) {
  constexpr std::size_t kVertex = 12 + 4 + 4;
  for (std::size_t at = bytes.size() < 4 * kVertex + 3 ? 0 : bytes.size() - 4 * kVertex; at >= 3; --at) {
    if (bytes[at - 3] != 0x80 || bytes[at - 2] != 0 || bytes[at - 1] != 4) continue;
    std::vector<Vertex> out;
    for (std::size_t i = 0; i < 4; ++i) {
      const std::uint8_t* p = bytes.data() + at + i * kVertex;
      out.push_back({beFloat(p), beFloat(p + 4), p[12], p[13], p[14], p[15],
                     static_cast<std::uint16_t>(p[16] << 8 | p[17]),
                     static_cast<std::uint16_t>(p[18] << 8 | p[19])});
    }
    return out;
  }
  return {};
}

}  // namespace font_test
