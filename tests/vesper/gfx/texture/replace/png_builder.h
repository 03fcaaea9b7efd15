// PNG files for tests, written chunk by chunk with zlib: any colour type
// and bit depth, optional palette and transparency chunks, and Adam7
// interlacing. Samples are given one value per channel per pixel; the
// builder packs them to the bit depth.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vesper::texture::test {

// Turns a PngSpec into the bytes of a PNG file. png_bytes writes the signature and then each chunk
// through png_chunk, which adds length and CRC. The image data comes from png_scanlines, called
// once for a plain image or once per Adam7 pass, with all passes collected in one buffer and
// compressed as a single stream. samples must hold width * height * channels values, because
// png_scanlines indexes it directly.
struct PngSpec {
  uint32_t width = 1, height = 1;
  uint8_t bit_depth = 8, color_type = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
  bool interlaced = false;
  std::vector<uint8_t> palette;   // PLTE bytes
  std::vector<uint8_t> trns;      // tRNS bytes
  std::vector<uint16_t> samples;  // row-major, channels per pixel
};

inline int png_channels(uint8_t color_type) {
  switch (color_type) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

inline void png_chunk(std::vector<uint8_t>& out, const char* type,
                      const std::vector<uint8_t>& data) {
  // PNG stores integers with the most significant byte first: 13 is written as 00 00 00 0D.
  const auto be = [&](uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  be(static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so the start is taken after the
  // length.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  be(static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// Filter type 0 scanlines of the pixels (x0 + i * dx, y0 + j * dy).
inline void png_scanlines(const PngSpec& s, uint32_t x0, uint32_t y0, uint32_t dx, uint32_t dy,
                          std::vector<uint8_t>& raw) {
  const int channels = png_channels(s.color_type);
  for (uint32_t y = y0; y < s.height; y += dy) {
    // A pass that starts to the right of the image has no pixels and must add no rows, not even
    // their filter bytes. An image one pixel wide drops the passes with x0 of 4, 2 and 1 this way.
    if (x0 >= s.width) return;
    raw.push_back(0);
    uint32_t acc = 0;
    int bits = 0;
    for (uint32_t x = x0; x < s.width; x += dx) {
      for (int c = 0; c < channels; ++c) {
        const uint16_t v = s.samples[(size_t{y} * s.width + x) * channels + c];
        if (s.bit_depth == 16) {
          raw.push_back(static_cast<uint8_t>(v >> 8));
          raw.push_back(static_cast<uint8_t>(v));
        } else if (s.bit_depth == 8) {
          raw.push_back(static_cast<uint8_t>(v));
        } else {
          // Small samples fill a byte from its high bits down. At depth 2 the samples 1, 2, 3, 0
          // build 01 10 11 00, which is 0x6C.
          acc = acc << s.bit_depth | (v & ((1u << s.bit_depth) - 1));
          bits += s.bit_depth;
          if (bits == 8) {
            raw.push_back(static_cast<uint8_t>(acc));
            acc = 0;
            bits = 0;
          }
        }
      }
    }
    // Each row starts on a byte boundary, so a partial last byte is padded with zero bits on the
    // right. A ninth 1-bit sample of value 1 becomes 0x80.
    if (bits != 0) raw.push_back(static_cast<uint8_t>(acc << (8 - bits)));
  }
}

inline std::vector<uint8_t> png_bytes(const PngSpec& s) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {s.width, s.height}) {
    for (int i = 3; i >= 0; --i) ihdr.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  ihdr.insert(ihdr.end(), {s.bit_depth, s.color_type, 0, 0, uint8_t(s.interlaced ? 1 : 0)});
  png_chunk(out, "IHDR", ihdr);
  if (!s.palette.empty()) png_chunk(out, "PLTE", s.palette);
  if (!s.trns.empty()) png_chunk(out, "tRNS", s.trns);
  std::vector<uint8_t> raw;
  if (s.interlaced) {
    // Each row holds x0, y0, dx and dy, in the order in which the passes must follow each other in
    // the stream.
    static constexpr uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                               {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                               {0, 1, 1, 2}};
    for (const auto& p : kPasses) png_scanlines(s, p[0], p[1], p[2], p[3], raw);
  } else {
    png_scanlines(s, 0, 0, 1, 1, raw);
  }
  // The buffer starts at the worst case size; compress then stores the real size in packed_size,
  // and the vector is cut to it.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packed_size);
  png_chunk(out, "IDAT", packed);
  png_chunk(out, "IEND", {});
  return out;
}

}  // namespace vesper::texture::test
