// Immediate vertex writers and raw command writers: each appends its
// arguments big-endian at their own width and does nothing else.
#include "vesper/vx/primitive.h"

#include <cmath>

#include "vx/fifo/fifo.h"

namespace vesper::vx {
namespace {

using fifo::write_f32;
using fifo::write_u16;
using fifo::write_u32;
using fifo::write_u8;

// Keeps the two's-complement pattern: -1 becomes 0xFFFF.
uint16_t bits16(int16_t v) { return static_cast<uint16_t>(v); }
uint8_t bits8(int8_t v) { return static_cast<uint8_t>(v); }

// Component times 255 in double precision, truncated toward zero, low 8
// bits kept. fmod keeps huge and non-finite inputs defined.
uint8_t color_byte(float c) {
  // The product is exact in double, so truncation sees the true value: 0.5 gives 127.5 and then
  // 127. There is no clamping; 2.0 gives 510 and ends as 254.
  const double v = std::trunc(static_cast<double>(c) * 255.0);
  // Infinity and NaN become 0 here, since converting them to an integer would be undefined.
  if (!std::isfinite(v)) return 0;
  // fmod brings the value between -256 and 256, so the integer cast fits. It keeps the sign, and
  // the mask wraps negatives: -25 becomes 231.
  return static_cast<uint8_t>(static_cast<int32_t>(std::fmod(v, 256.0)) & 0xFF);
}

}  // namespace

// Appends 12 bytes. As with the other vertex writers, nothing here compares the component count or
// width with the format set through set_vtx_attr_fmt; the caller must choose the writer that
// matches and send the attributes in the expected order.
void position3f32(float x, float y, float z) { write_f32(x); write_f32(y); write_f32(z); }
void normal3f32(float x, float y, float z) { write_f32(x); write_f32(y); write_f32(z); }
void param3f32(float x, float y, float z) { write_f32(x); write_f32(y); write_f32(z); }
void param4f32(float x, float y, float z, float w) {
  write_f32(x); write_f32(y); write_f32(z); write_f32(w);
}
void position2f32(float x, float y) { write_f32(x); write_f32(y); }
void tex_coord2f32(float s, float t) { write_f32(s); write_f32(t); }
void tex_coord1f32(float s) { write_f32(s); }
void param1f32(float v) { write_f32(v); }

void position3u16(uint16_t x, uint16_t y, uint16_t z) { write_u16(x); write_u16(y); write_u16(z); }
void position3s16(int16_t x, int16_t y, int16_t z) {
  write_u16(bits16(x)); write_u16(bits16(y)); write_u16(bits16(z));
}
void normal3s16(int16_t x, int16_t y, int16_t z) {
  write_u16(bits16(x)); write_u16(bits16(y)); write_u16(bits16(z));
}
void position2u16(uint16_t x, uint16_t y) { write_u16(x); write_u16(y); }
void position2s16(int16_t x, int16_t y) { write_u16(bits16(x)); write_u16(bits16(y)); }
void tex_coord2u16(uint16_t s, uint16_t t) { write_u16(s); write_u16(t); }
void tex_coord2s16(int16_t s, int16_t t) { write_u16(bits16(s)); write_u16(bits16(t)); }
// Sends a two-byte array index instead of coordinates, so the attribute's descriptor has to call
// for 16-bit indices. The x8 writers are the one-byte counterparts.
void position1x16(uint16_t index) { write_u16(index); }
void normal1x16(uint16_t index) { write_u16(index); }
void color1u16(uint16_t color) { write_u16(color); }
void color1x16(uint16_t index) { write_u16(index); }
void tex_coord1u16(uint16_t s) { write_u16(s); }
void tex_coord1s16(int16_t s) { write_u16(bits16(s)); }
void tex_coord1x16(uint16_t index) { write_u16(index); }

// Red goes first, so the bytes equal those of color1u32 with red in the top byte: 0x11, 0x22,
// 0x33, 0x44 matches 0x11223344.
void color4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  write_u8(r); write_u8(g); write_u8(b); write_u8(a);
}
void position3u8(uint8_t x, uint8_t y, uint8_t z) { write_u8(x); write_u8(y); write_u8(z); }
void position3s8(int8_t x, int8_t y, int8_t z) { write_u8(bits8(x)); write_u8(bits8(y)); write_u8(bits8(z)); }
void normal3s8(int8_t x, int8_t y, int8_t z) { write_u8(bits8(x)); write_u8(bits8(y)); write_u8(bits8(z)); }
void color3u8(uint8_t r, uint8_t g, uint8_t b) { write_u8(r); write_u8(g); write_u8(b); }
void position2u8(uint8_t x, uint8_t y) { write_u8(x); write_u8(y); }
void position2s8(int8_t x, int8_t y) { write_u8(bits8(x)); write_u8(bits8(y)); }
void tex_coord2u8(uint8_t s, uint8_t t) { write_u8(s); write_u8(t); }
void tex_coord2s8(int8_t s, int8_t t) { write_u8(bits8(s)); write_u8(bits8(t)); }
void position1x8(uint8_t index) { write_u8(index); }
void normal1x8(uint8_t index) { write_u8(index); }
void color1x8(uint8_t index) { write_u8(index); }
void tex_coord1u8(uint8_t s) { write_u8(s); }
void tex_coord1s8(int8_t s) { write_u8(bits8(s)); }
void tex_coord1x8(uint8_t index) { write_u8(index); }
void color1u32(uint32_t rgba) { write_u32(rgba); }

// Takes floats but appends four bytes, not sixteen, so it pairs with an 8-bit RGBA format.
// Components pass through color_byte and wrap outside 0-1 instead of saturating.
void color4f32(float r, float g, float b, float a) {
  write_u8(color_byte(r)); write_u8(color_byte(g)); write_u8(color_byte(b)); write_u8(color_byte(a));
}

// The cmd and param writers of one width emit identical bytes; nothing in the stream tells a
// command from its parameter.
void cmd1u8(uint8_t v) { write_u8(v); }
void param1u8(uint8_t v) { write_u8(v); }
void param1s8(int8_t v) { write_u8(bits8(v)); }
void cmd1u16(uint16_t v) { write_u16(v); }
void param1u16(uint16_t v) { write_u16(v); }
void param1s16(int16_t v) { write_u16(bits16(v)); }
void cmd1u32(uint32_t v) { write_u32(v); }
void param1u32(uint32_t v) { write_u32(v); }
void param1s32(int32_t v) { write_u32(static_cast<uint32_t>(v)); }
// Named through its namespace because the using declarations above leave out the 64-bit writer.
void param1u64(uint64_t v) { fifo::write_u64(v); }

}  // namespace vesper::vx
