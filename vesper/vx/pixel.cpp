// Blending, depth, pixel format, destination alpha, fields, scissor,
// culling and co-planar mode.
#include "vesper/vx/pixel.h"

#include "vesper/log.h"
#include "vesper/vx/shadow.h"
#include "vesper/vx/texture_object.h"
#include "vx/command_write.h"

namespace vesper::vx {
namespace {

constexpr Module kPixelLog{"vesper::vx"};

// The field registers have no word in the shadow; their full value is sent on each call.
constexpr uint8_t kBpFieldMask = 0x44;
constexpr uint8_t kBpFieldMode = 0x68;
// Scissor coordinates carry an offset of 342.
constexpr uint32_t kScissorOffset = 342;
// Must name the same bit that set_co_planar changes in gen_mode.
constexpr uint32_t kCoPlanarBit = 1u << 19;

// Replaces one field and keeps the rest of the word, including the register address in the top
// byte. A value too wide for the field is cut to its low bits rather than spilling into the
// neighbours. Writing 3 with shift 1 and 3 bits uses mask 0xE and sets 0x6. bits must stay below
// 32.
void pixel_field(uint32_t& word, uint32_t shift, uint32_t bits, uint32_t value) {
  const uint32_t mask = ((1u << bits) - 1) << shift;
  word = (word & ~mask) | ((value << shift) & mask);
}

uint32_t pixel_flag(bool b) { return b ? 1u : 0u; }

// Cull field codes: the rasteriser's front and back are swapped relative
// to the interface's.
uint32_t cull_code(uint32_t mode) {
  // get_cull_mode sends the stored code through this function again to get the mode back, which
  // relies on front and back having the values 1 and 2.
  if (mode == VX_CULL_FRONT) return 2;
  if (mode == VX_CULL_BACK) return 1;
  return mode;
}

}  // namespace

// Bits 2 to 4 of this word belong to set_dither, set_color_update and set_alpha_update. They are
// not touched here, so those settings outlive a change of blend mode.
void set_blend_mode(uint32_t type, uint32_t src_factor, uint32_t dst_factor, uint32_t logic_op) {
  uint32_t& w = shadow().blend_mode;
  // Subtraction needs the blend enable bit as well as its own bit 11.
  pixel_field(w, 0, 1, pixel_flag(type == VX_BM_BLEND || type == VX_BM_SUBTRACT));
  pixel_field(w, 1, 1, pixel_flag(type == VX_BM_LOGIC));
  pixel_field(w, 11, 1, pixel_flag(type == VX_BM_SUBTRACT));
  pixel_field(w, 5, 3, dst_factor);
  pixel_field(w, 8, 3, src_factor);
  pixel_field(w, 12, 4, logic_op);
  write_bp_word(w);
}

void set_color_update(bool enable) {
  pixel_field(shadow().blend_mode, 3, 1, pixel_flag(enable));
  write_bp_word(shadow().blend_mode);
}

void set_alpha_update(bool enable) {
  pixel_field(shadow().blend_mode, 4, 1, pixel_flag(enable));
  write_bp_word(shadow().blend_mode);
}

void set_dither(bool enable) {
  pixel_field(shadow().blend_mode, 2, 1, pixel_flag(enable));
  write_bp_word(shadow().blend_mode);
}

void set_z_mode(bool enable, uint32_t func, bool update) {
  uint32_t& w = shadow().z_mode;
  pixel_field(w, 0, 1, pixel_flag(enable));
  pixel_field(w, 1, 3, func);
  pixel_field(w, 4, 1, pixel_flag(update));
  write_bp_word(w);
}

// pe_ctrl is shared with VXSetPixelFmt, which rewrites bits 0 to 5 and leaves this bit alone.
void set_z_comp_loc(bool before_tex) {
  pixel_field(shadow().pe_ctrl, 6, 1, pixel_flag(before_tex));
  write_bp_word(shadow().pe_ctrl);
}

// Bits 9 and 10 of the same word are filled by VXSetPixelFmt and survive this call.
void set_dst_alpha(bool enable, uint8_t alpha) {
  uint32_t& w = shadow().dst_alpha;
  pixel_field(w, 0, 8, alpha);
  pixel_field(w, 8, 1, pixel_flag(enable));
  write_bp_word(w);
}

// Even lines are bit 0 and odd lines bit 1, so odd alone sends 2.
void set_field_mask(bool odd, bool even) {
  write_bp(kBpFieldMask, pixel_flag(even) | pixel_flag(odd) << 1);
}

void set_field_mode(uint8_t field_mode, bool half_aspect) {
  // The aspect bit shares its word with the line width and point size, so the whole shadow word is
  // sent to keep those.
  pixel_field(shadow().lp_size, 22, 1, pixel_flag(half_aspect));
  write_bp_word(shadow().lp_size);
  // The field mode takes effect between two texture-state flushes.
  texture_state_flush();
  write_bp(kBpFieldMode, field_mode);
  texture_state_flush();
}

// For (0, 0, 640, 480) the stored corners are (342, 342) and (981, 821). Each field is 11 bits, so
// a coordinate plus offset above 2047 loses its high bits.
void set_scissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  ShadowState& s = shadow();
  // Bits 11 and 23 and the register address stay as they were.
  pixel_field(s.scissor_tl, 0, 11, top + kScissorOffset);
  pixel_field(s.scissor_tl, 12, 11, left + kScissorOffset);
  // The bottom-right corner is inclusive.
  pixel_field(s.scissor_br, 0, 11, top + height + kScissorOffset - 1);
  pixel_field(s.scissor_br, 12, 11, left + width + kScissorOffset - 1);
  write_bp_word(s.scissor_tl);
  write_bp_word(s.scissor_br);
}

// Undoes set_scissor from the shadow. The offset cancels out in the size: 981 - 342 + 1 = 640. A
// width of 0 also comes back as 0, since the right edge was then stored one below the left.
void get_scissor(uint32_t* left, uint32_t* top, uint32_t* width, uint32_t* height) {
  const ShadowState& s = shadow();
  const uint32_t x0 = (s.scissor_tl >> 12) & 0x7FF, y0 = s.scissor_tl & 0x7FF;
  const uint32_t x1 = (s.scissor_br >> 12) & 0x7FF, y1 = s.scissor_br & 0x7FF;
  *left = x0 - kScissorOffset;
  *top = y0 - kScissorOffset;
  *width = x1 - x0 + 1;
  *height = y1 - y0 + 1;
}

// Only marks gen_mode dirty; the register is written by the next flush, which each primitive start
// performs.
void set_cull_mode(uint32_t mode) {
  ShadowState& s = shadow();
  pixel_field(s.gen_mode, 14, 2, cull_code(mode));
  s.dirty |= kDirtyGenMode;
}

void get_cull_mode(uint32_t* mode) { *mode = cull_code((shadow().gen_mode >> 14) & 3); }

void set_co_planar(bool enable) {
  ShadowState& s = shadow();
  pixel_field(s.gen_mode, 19, 1, pixel_flag(enable));
  // Only bit 19 of the next BP write applies.
  write_bp(BP_REG_MASK_ID, kCoPlanarBit);
  // The whole word goes out, but the mask lets just the co-planar bit through. Other gen_mode
  // changes still waiting for a flush do not take effect early, and their dirty flag stays set.
  write_bp_word(s.gen_mode);
}

}  // namespace vesper::vx

void VXSetPixelFmt(uint32_t pixel_format, uint32_t z_format) {
  using namespace vesper::vx;
  uint32_t code = 0;
  // Formats up to VX_PF_Z24 use their own number as the code, so this relies on the order of the
  // enum.
  if (pixel_format <= VX_PF_Z24) {
    code = pixel_format;
  } else if (pixel_format <= VX_PF_V8) {
    code = 4;  // the three YUV formats share one code
  } else if (pixel_format == VX_PF_YUV420) {
    code = 5;
  } else {
    kPixelLog.fatal("VXSetPixelFmt: unsupported pixel format {}", pixel_format);
  }
  ShadowState& s = shadow();
  // Bits 0 to 2 take the pixel code and bits 3 to 5 the depth format. The mask keeps bit 6, owned
  // by set_z_comp_loc, and the register address.
  const uint32_t word = (s.pe_ctrl & ~0x3Fu) | code | (z_format & 7) << 3;
  if (word != s.pe_ctrl) {
    s.pe_ctrl = word;
    write_bp_word(word);
    pixel_field(s.gen_mode, 9, 1, pixel_flag(pixel_format == VX_PF_RGB565_Z16));
    s.dirty |= kDirtyGenMode;
  }
  // Kept outside the change test above: moving between two of the formats that share code 4 leaves
  // pe_ctrl the same, yet the selector in dst_alpha must still be updated.
  if (code == 4) {
    pixel_field(s.dst_alpha, 9, 2, pixel_format & 3);
    write_bp_word(s.dst_alpha);
  }
}
