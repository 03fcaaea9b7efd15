// File: gfx/texture/decode.h
//
// The per-level decoders behind convert_texture: each walks one level of
// console data in storage order (tile by tile) and writes its texels into
// a tightly packed output level. The caller has checked that the source
// holds the level's whole tiles and that the output holds w x h texels.
#pragma once

#include <cstdint>

namespace vesper::gfx::decode {

// 4-, 5-, 6- and 3-bit fields widened to 8 bits.
constexpr uint8_t expand4(uint32_t x) { return static_cast<uint8_t>(x * 0x11); }
constexpr uint8_t expand5(uint32_t x) { return static_cast<uint8_t>((x << 3) | (x >> 2)); }
constexpr uint8_t expand6(uint32_t x) { return static_cast<uint8_t>((x << 2) | (x >> 4)); }
constexpr uint8_t expand3(uint32_t x) {
  return static_cast<uint8_t>((x << 5) | (x << 2) | (x >> 1));
}

// One texel as R, G, B, A in a little-endian u32 (R in the low byte).
constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | g << 8 | b << 16 | a << 24;
}

constexpr uint32_t rgb565(uint32_t v) {
  return rgba(expand5(v >> 11 & 0x1F), expand6(v >> 5 & 0x3F), expand5(v & 0x1F), 255);
}

// Both layouts are computed and bit 15 selects one, so that whole rows
// decode without branches.
constexpr uint32_t rgb5a3(uint32_t v) {
  const uint32_t opaque =
      rgba(expand5(v >> 10 & 0x1F), expand5(v >> 5 & 0x1F), expand5(v & 0x1F), 255);
  const uint32_t translucent =
      rgba(expand4(v >> 8 & 0xF), expand4(v >> 4 & 0xF), expand4(v & 0xF), expand3(v >> 12 & 7));
  const uint32_t opaque_mask = 0u - (v >> 15 & 1);
  return (opaque & opaque_mask) | (translucent & ~opaque_mask);
}

// IA8 as stored: alpha in the high byte, intensity in the low byte.
constexpr uint32_t ia8(uint32_t v) {
  const uint32_t i = v & 0xFF;
  return rgba(i, i, i, v >> 8);
}

// Bytes per output texel: 2 for the colour-indexed formats, else 4.
uint32_t output_texel_bytes(uint32_t vx_format);
// Whether a CPU decoder exists for the format (the console formats and
// the CPU fallbacks of the _PC formats).
bool has_decoder(uint32_t vx_format);
// Decodes one w x h level (see the file comment): with the vector decoder
// of the format where the processor has one (gfx/texture/decode_simd.h),
// else with the scalar one; both give the same bytes.
void decode_level(uint32_t vx_format, uint32_t w, uint32_t h, const uint8_t* source, uint8_t* out);
// Decodes one w x h C8 level straight to RGBA8 texels, each index byte
// looked up in `table` (256 colours, R in the low byte), without the
// 16-bit index level in between.
void decode_c8_rgba(uint32_t w, uint32_t h, const uint8_t* source, const uint32_t* table,
                    uint8_t* out);
// The scalar decoders, the reference for the vector ones.
void decode_level_scalar(uint32_t vx_format, uint32_t w, uint32_t h, const uint8_t* source,
                         uint8_t* out);

}  // namespace vesper::gfx::decode
