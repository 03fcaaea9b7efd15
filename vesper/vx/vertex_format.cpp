// Vertex descriptor, attribute formats, arrays, texture-coordinate
// generation and the line and point settings.
#include "vesper/vx/vertex_format.h"

#include "vesper/vx/shadow.h"
#include "vx/command_write.h"
#include "vx/fifo/fifo.h"

namespace vesper::vx {
namespace {

// Clears a field and places the value in it. Wider values spill into the
// neighbouring bits, as the console's own setters do.
void set_field(uint32_t& word, uint32_t shift, uint32_t bits, uint32_t value) {
  // A 32-bit field is handled apart because shifting a 32-bit one by 32 is undefined. Two bits at
  // shift 13 give the mask 0x6000.
  const uint32_t mask = (bits >= 32 ? ~0u : (1u << bits) - 1) << shift;
  // The old field is cleared first, so a smaller value leaves no stale bits behind. The value
  // itself is not masked: 5 placed in the two bits at shift 9 sets bits 9 and 11.
  word = (word & ~mask) | value << shift;
}

// Changes the shadow alone and sends nothing. The two normal attributes share one field, so here
// they just record their flag and type; the caller must run derive_normal afterwards to put the
// result into vcd_lo, then mark_desc. Attributes that match no branch are ignored.
void update_desc(ShadowState& s, VXAttr attr, VXAttrType type) {
  if (attr == VX_VA_NRM || attr == VX_VA_NBT) {
    (attr == VX_VA_NRM ? s.has_nrms : s.has_bi_nrms) = type != VX_NONE ? 1 : 0;
    if (type != VX_NONE) s.nrm_type = type;
  } else if (attr <= VX_VA_TEX7MTXIDX) {
    // These attributes take one bit apiece, at the bit number equal to the attribute's own value.
    set_field(s.vcd_lo, attr, 1, type);
  } else if (attr == VX_VA_POS) {
    set_field(s.vcd_lo, 9, 2, type);
  } else if (attr == VX_VA_CLR0) {
    set_field(s.vcd_lo, 13, 2, type);
  } else if (attr == VX_VA_CLR1) {
    set_field(s.vcd_lo, 15, 2, type);
  } else if (attr >= VX_VA_TEX0 && attr <= VX_VA_TEX7) {
    // Two bits per coordinate: VX_VA_TEX0 + 3 lands in bits 6-7.
    set_field(s.vcd_hi, 2 * (attr - VX_VA_TEX0), 2, type);
  }
}

// nrm_type keeps the last non-zero type of either normal attribute, so
// turning one off while the other stays on keeps that type.
void derive_normal(ShadowState& s) {
  // Has to run after update_desc, since it reads the flags that one sets. With both flags clear
  // the field becomes 0, whatever type is still remembered.
  set_field(s.vcd_lo, 11, 2, s.has_nrms || s.has_bi_nrms ? s.nrm_type : 0);
}

void mark_desc(ShadowState& s) { s.dirty |= kDirtyVtxDesc; }

// Shadow arrays are indexed by the low three bits only: an out-of-range
// vertex format or coordinate must not write past the shadow record.
constexpr uint32_t kIndexMask = 7;

void mark_fmt(ShadowState& s, uint32_t format) {
  format &= kIndexMask;
  // One bit per format, so several changed formats can be pending together. Format 9 is masked to
  // 1 and sets bit 1, matching the slot apply_to_shadow wrote.
  s.dirty_vat = static_cast<uint8_t>(s.dirty_vat | 1u << format);
  s.dirty |= kDirtyVtxAttrFmt;
}

void apply_to_shadow(ShadowState& s, uint32_t format, uint32_t attr, uint32_t cnt, uint32_t type,
                     uint32_t frac) {
  format &= kIndexMask;
  // The shadow keeps the A, B and C words in separate arrays, while apply_attr_fmt wants them side
  // by side. They are gathered, edited and stored back together because one coordinate can touch
  // two of them.
  uint32_t words[3] = {s.vat_a[format], s.vat_b[format], s.vat_c[format]};
  apply_attr_fmt(words, attr, cnt, type, frac);
  s.vat_a[format] = words[0];
  s.vat_b[format] = words[1];
  s.vat_c[format] = words[2];
}

// The fraction has its own word index because coordinate 4 straddles two words: count and type sit
// in B at bits 27 and 28-30, the fraction in C at bits 0-4.
struct TexFieldLayout {
  uint8_t word, cnt_shift, type_shift, frac_word, frac_shift;
};
// Texture coordinates 0-7: word (0 A, 1 B, 2 C) and bit positions.
constexpr TexFieldLayout kTexFields[8] = {
    {0, 21, 22, 0, 25}, {1, 0, 1, 1, 4},    {1, 9, 10, 1, 13},  {1, 18, 19, 1, 22},
    {1, 27, 28, 2, 0},  {2, 5, 6, 2, 9},    {2, 14, 15, 2, 18}, {2, 23, 24, 2, 27},
};

}  // namespace

// Works purely on the caller's three words, in the order A, B, C, and leaves them unchanged for an
// attribute it does not know. The fraction is ignored for normals and colours, which have no field
// for it here.
void apply_attr_fmt(uint32_t words[3], uint32_t attr, uint32_t cnt, uint32_t type, uint32_t frac) {
  uint32_t& a = words[0];
  switch (attr) {
    case VX_VA_POS:
      set_field(a, 0, 1, cnt);
      set_field(a, 1, 3, type);
      set_field(a, 4, 5, frac);
      return;
    case VX_VA_NRM:
    case VX_VA_NBT:
      // VX_NRM_NBT3 does not fit the one-bit count, so it is stored as count 1 plus bit 31. The
      // other branch clears bit 31, or an earlier NBT3 setting would linger.
      if (cnt == VX_NRM_NBT3) {
        set_field(a, 9, 1, 1);
        set_field(a, 31, 1, 1);
      } else {
        set_field(a, 9, 1, cnt);
        set_field(a, 31, 1, 0);
      }
      set_field(a, 10, 3, type);
      return;
    case VX_VA_CLR0:
      set_field(a, 13, 1, cnt);
      set_field(a, 14, 3, type);
      return;
    case VX_VA_CLR1:
      set_field(a, 17, 1, cnt);
      set_field(a, 18, 3, type);
      return;
    default:
      break;
  }
  // Keeps the table index below within 0-7.
  if (attr < VX_VA_TEX0 || attr > VX_VA_TEX7) return;
  const TexFieldLayout& l = kTexFields[attr - VX_VA_TEX0];
  set_field(words[l.word], l.cnt_shift, 1, cnt);
  set_field(words[l.word], l.type_shift, 3, type);
  set_field(words[l.frac_word], l.frac_shift, 5, frac);
}

// The source picks a row, placed from bit 7 up, and a form bit at bit 2; the function then decides
// what is added. A source that matches no branch keeps row 5 and form 0, giving 0x280 for
// VX_TG_MTX2x4 and 0x282 for VX_TG_MTX3x4. An unknown function yields 0.
uint32_t tex_gen_word(uint32_t func, uint32_t src) {
  uint32_t row = 5, form = 0;
  if (src <= VX_TG_TANGENT) {
    // Row 2 is skipped here because the two colour sources use it.
    constexpr uint32_t kRows[4] = {0, 1, 3, 4};
    row = kRows[src];
    form = 1;
  } else if (src < VX_TG_TEXCOORD0) {
    row = src + 1;
  } else if (src == VX_TG_COLOR0 || src == VX_TG_COLOR1) {
    row = 2;
  }
  const uint32_t r = row << 7;
  const uint32_t i = form << 2;
  if (func == VX_TG_MTX3x4) return r + i + 2;
  if (func == VX_TG_MTX2x4) return r | i;
  if (func >= VX_TG_BUMP0 && func < VX_TG_SRTG) {
    // The source coordinate goes in bits 12-14 and the bump number from bit 15: VX_TG_BUMP0 + 2
    // adds 0x10000.
    return r | i | 0x10 | ((src - VX_TG_TEXCOORD0) & 7) << 12 | (func - VX_TG_BUMP0) << 15;
  }
  if (func == VX_TG_SRTG) return (src == VX_TG_COLOR0 ? 0x120u : 0x130u) | i;
  return 0;
}

void set_vtx_desc(VXAttr attr, VXAttrType type) {
  ShadowState& s = shadow();
  update_desc(s, attr, type);
  derive_normal(s);
  mark_desc(s);
}

void set_vtx_descv(const VXVtxDescList* list) {
  ShadowState& s = shadow();
  // The list must end with a VX_VA_NULL entry. The normal field is derived once after the loop, so
  // the order of the two normal attributes in the list does not affect whether it is enabled.
  for (; list->attr != VX_VA_NULL; ++list) update_desc(s, list->attr, list->type);
  derive_normal(s);
  mark_desc(s);
}

void clear_vtx_desc() {
  ShadowState& s = shadow();
  // Leaves position as direct data and everything else off. nrm_type may stay as it was, because
  // derive_normal ignores it while both flags are 0.
  s.vcd_lo = VX_DIRECT << 9;
  s.vcd_hi = 0;
  s.has_nrms = 0;
  s.has_bi_nrms = 0;
  mark_desc(s);
}

void set_vtx_attr_fmt(uint32_t format, VXAttr attr, VXCompCnt cnt, VXCompType type, uint8_t frac) {
  ShadowState& s = shadow();
  apply_to_shadow(s, format, attr, cnt, type, frac);
  mark_fmt(s, format);
}

void set_vtx_attr_fmtv(uint32_t format, const VXVtxAttrFmtList* list) {
  ShadowState& s = shadow();
  for (; list->attr != VX_VA_NULL; ++list) {
    apply_to_shadow(s, format, list->attr, list->cnt, list->type, list->frac);
  }
  mark_fmt(s, format);
}

void set_array(VXAttr attr, const void* data, uint32_t size, uint8_t stride, uint8_t host_order) {
  // VX_VA_NBT shares array 1 with the normals; other attributes count up from position at 0.
  const uint32_t index = attr == VX_VA_NBT ? 1 : attr - VX_VA_POS;
  // Goes straight to the FIFO, not through the shadow. The order is fixed: escape, 8-byte host
  // address, 4-byte size, 1-byte order flag, then the stride as a separate CP register write. The
  // stream carries the pointer, not the data behind it.
  write_escape(static_cast<uint16_t>(VX_VESPER_LOAD_ARRAYBASE | index));
  fifo::write_u64(reinterpret_cast<uintptr_t>(data));
  fifo::write_u32(size);
  fifo::write_u8(host_order);
  write_cp(static_cast<uint8_t>(CP_REG_ARRAYSTRIDE_ID | index), stride);
}

void invalidate_vtx_cache() { fifo::write_u8(VX_CMD_INVL_VC); }

void set_tex_coord_gen2(uint32_t coord, uint32_t func, uint32_t src, uint32_t mtx, bool normalize,
                        uint32_t post_mtx) {
  write_xf(static_cast<uint16_t>(XF_REG_TEXGEN_ID + coord), tex_gen_word(func, src));
  // Bit 8 is cleared before the normalize flag goes in, so the matrix number cannot switch it on.
  // Matrix 67 with normalize gives 0x103.
  write_xf(static_cast<uint16_t>(XF_REG_POST_TEXGEN_ID + coord),
           ((post_mtx - 64) & ~0x100u) | (normalize ? 1u : 0u) << 8);
  ShadowState& s = shadow();
  if (coord < 4) {
    // The six-bit indices start at bit 6 in word A, so coordinate 2 uses bits 18-23. Word B starts
    // at bit 0, so coordinate 5 uses bits 6-11.
    set_field(s.mtx_idx_a, 6 + 6 * coord, 6, mtx);
  } else {
    set_field(s.mtx_idx_b, 6 * ((coord > 7 ? 7 : coord) - 4), 6, mtx);
  }
  write_mtx_idx(coord + 1);
}

void set_num_tex_gens(uint32_t count) {
  ShadowState& s = shadow();
  // The XF count is written at once, while the copy in gen_mode is just marked dirty.
  set_field(s.gen_mode, 0, 4, count);
  write_xf(XF_REG_NUM_TEXGENS_ID, count);
  s.dirty |= kDirtyGenMode;
}

void set_line_width(uint8_t width, uint32_t tex_offset) {
  ShadowState& s = shadow();
  // Lines and points share lp_size: width in bits 0-7 and its offset in 16-18, point size in 8-15
  // and its offset in 19-21. Sending the whole word therefore repeats the other setting, which the
  // shadow preserves.
  set_field(s.lp_size, 0, 8, width);
  set_field(s.lp_size, 16, 3, tex_offset);
  write_bp_word(s.lp_size);
}

void set_point_size(uint8_t size, uint32_t tex_offset) {
  ShadowState& s = shadow();
  set_field(s.lp_size, 8, 8, size);
  set_field(s.lp_size, 19, 3, tex_offset);
  write_bp_word(s.lp_size);
}

void enable_tex_offsets(uint32_t coord, bool line, bool point) {
  ShadowState& s = shadow();
  coord &= kIndexMask;
  set_field(s.su_ts0[coord], 18, 1, line ? 1 : 0);
  set_field(s.su_ts0[coord], 19, 1, point ? 1 : 0);
  write_bp_word(s.su_ts0[coord]);
}

}  // namespace vesper::vx
