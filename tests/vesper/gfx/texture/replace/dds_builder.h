// DDS files for tests: a header with the fields the tests vary, followed
// by the pixel bytes given.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vesper::texture::test {

// The defaults give a 4 x 4, one-level, 32-bit file with an old-style header and masks in red,
// green, blue, alpha order. With dx10 set, dds_bytes writes 0x4 and "DX10" in place of pf_flags
// and fourcc, and dxgi names the format.
struct DdsSpec {
  uint32_t width = 4, height = 4, mips = 1;
  uint32_t flags = 0x1007, caps = 0x1000, caps2 = 0;
  uint32_t pf_flags = 0x41, fourcc = 0, bits = 32;
  uint32_t masks[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
  bool dx10 = false;
  uint32_t dxgi = 28, dimension = 3, array_size = 1;
};

// The first character goes in the low byte, so "DXT1" is 0x31545844. The string needs at least
// four characters.
inline uint32_t fourcc(const char* s) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

// Sets the count and the bits that announce it together; RefusedHeaders clears one bit again to
// show that both are required.
inline DdsSpec mipmapped(DdsSpec s, uint32_t mips) {
  s.mips = mips;
  s.flags |= 0x20000;
  s.caps |= 0x8 | 0x400000;
  return s;
}

inline std::vector<uint8_t> dds_bytes(const DdsSpec& s, const std::vector<uint8_t>& pixels) {
  // 128 is the 4-byte magic plus the 124-byte header; DX10 adds 20 bytes. Fields not put stay
  // zero.
  std::vector<uint8_t> out(s.dx10 ? 148 : 128, 0);
  const auto put = [&](size_t offset, uint32_t v) { std::memcpy(out.data() + offset, &v, 4); };
  put(0, 0x20534444);
  put(4, 124);
  put(8, s.flags);
  put(12, s.height);
  put(16, s.width);
  put(28, s.mips);
  put(76, 32);
  put(80, s.dx10 ? 0x4 : s.pf_flags);
  put(84, s.dx10 ? fourcc("DX10") : s.fourcc);
  put(88, s.bits);
  for (int i = 0; i < 4; ++i) put(92 + 4 * i, s.masks[i]);
  put(108, s.caps);
  put(112, s.caps2);
  if (s.dx10) {
    put(128, s.dxgi);
    put(132, s.dimension);
    put(140, s.array_size);
  }
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// Bytes 0, 1, 2, ... of the given length.
inline std::vector<uint8_t> counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

}  // namespace vesper::texture::test
