// File: Quarto/Q3D/Q3DVDTexture.cpp
//
// Texture loads into the current display list: the image and palette
// registers from a big-endian texture image header, the renderer's texture
// and palette escapes with host addresses, and their hashes.
#include <cstring>

#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/Q3D/Q3DVD.h"
#include "vesper/vd/vd.h"

namespace {

// Turns a texture image header into display-list commands: ordinary registers for size, filter,
// image and palette, then 0x50 escapes that carry the full host addresses with hashes. The header
// is big-endian and is read byte by byte. Its image and palette offsets count from the header's
// own start, so the data must stay where it is for as long as the list is used.
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Signed, so an offset can also point to data in front of the header.
std::int32_t be32s(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 24 |
                                   static_cast<std::uint32_t>(p[1]) << 16 |
                                   static_cast<std::uint32_t>(p[2]) << 8 | p[3]);
}

}  // namespace

std::uint32_t Q3DHashPointer(const void* pointer) {
  std::uint64_t x = reinterpret_cast<std::uintptr_t>(pointer);
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  // Bit 30 is forced on and bit 31 off, so the result is never 0.
  return (static_cast<std::uint32_t>((x >> 33) ^ x) & 0x3FFFFFFF) | 0x40000000;
}

// Covers the first 32 bytes, which must be readable, plus key and format; a change further into
// the data does not alter the hash. The lowest bit is forced on to keep the result nonzero.
std::uint32_t Q3DHashTextureContent(const void* data, std::uint32_t key, std::uint32_t format) {
  std::uint32_t h = 0x811C9DC5u ^ key ^ (format << 16);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (int i = 0; i < 32; ++i) {
    h ^= bytes[i];
    h *= 16777619u;
  }
  return h | 1;
}

void Q3DVDWriteTextureEscapes(std::uint32_t map, const std::uint8_t* header) {
  // 26 bytes for the palette escape and 37 for the image escape; the palette part is reserved even
  // when it is not written.
  Q3DVDRoom(63);
  const auto index = static_cast<std::uint8_t>(map);
  if (header[8] == 1) {
    const std::uint8_t* palette = header + be32s(header + 12);
    const std::uint16_t entries = be16(header + 10);
    vesper::vd::write_u8(0x50);
    vesper::vd::write_u16(0x0031);
    vesper::vd::write_u8(index);
    vesper::vd::write_u64(reinterpret_cast<std::uintptr_t>(palette));
    vesper::vd::write_u32(header[9]);
    vesper::vd::write_u16(entries);
    vesper::vd::write_u32(Q3DHashPointer(palette));
    vesper::vd::write_u32(Q3DHashTextureContent(palette, entries, header[9]));
  }
  const std::uint8_t* image = header + be32s(header + 28);
  const std::uint16_t width = be16(header + 2);
  const std::uint16_t height = be16(header + 4);
  const std::uint32_t format = header[0] & 0xF;
  vesper::vd::write_u8(0x50);
  vesper::vd::write_u16(0x0030);
  vesper::vd::write_u8(index);
  vesper::vd::write_u64(reinterpret_cast<std::uintptr_t>(image));
  vesper::vd::write_u32(width);
  vesper::vd::write_u32(height);
  vesper::vd::write_u32(format);
  vesper::vd::write_u32(map);
  vesper::vd::write_u8(header[16] == 1 && header[24] >= 2 ? 1 : 0);
  vesper::vd::write_u32(Q3DHashPointer(image));
  vesper::vd::write_u32(
      Q3DHashTextureContent(image, static_cast<std::uint32_t>(height) << 12 | width, format));
}

void Q3DVDLoadTexNo(std::uint32_t map, std::uint32_t texNo) {
  const std::uint8_t* h = q3dSys.mTexture != nullptr ? q3dSys.mTexture->getImage(texNo) : nullptr;
  // Without a texture table or header nothing is written, and the sizes stored for the map stay as
  // they were.
  if (h == nullptr) return;
  const std::uint16_t width = be16(h + 2);
  const std::uint16_t height = be16(h + 4);
  q3dSys.mTexSize[map & 7].width = width;
  q3dSys.mTexSize[map & 7].height = height;
  Q3DVDRoom(20);
  Q3DVDSetTexImgPtr(map, h + be32s(h + 28));
  Q3DVDSetTexImgAttr(map, width, height, h[0] & 0xF);
  // The LOD bytes are signed eighths, so 20 means 2.5, and the bias is in signed hundredths, so
  // -50 means -0.5.
  Q3DVDSetTexLookupMode(map, h[6], h[7], h[20], h[21], static_cast<std::int8_t>(h[22]) / 8.0f,
                        static_cast<std::int8_t>(h[23]) / 8.0f,
                        static_cast<std::int16_t>(be16(h + 26)) / 100.0f, h[18], h[17], h[19]);
  if (h[8] == 1) {
    Q3DVDRoom(35);
    // Gives each map its own 0x2000 bytes of palette space: map 3 gets 0xF6000.
    const std::uint32_t tmem = (map & 7) * 0x2000 + 0xF0000;
    Q3DVDLoadTlut(h + be32s(h + 12), tmem, be16(h + 10) > 16 ? 16 : 1);
    Q3DVDSetTexTlut(map, tmem, h[9]);
  }
  Q3DVDWriteTextureEscapes(map, h);
}
