// Vertex-format, line and point read-backs, processor status and the
// FIFO-object calls.
#include "vesper/vx/query.h"

#include <bit>

namespace vesper::vx {
namespace {

// Returns a field moved down to bit 0: word 0x600 with shift 9 and 2 bits gives 3. bits must stay
// below 32.
uint32_t query_bits(uint32_t word, uint32_t shift, uint32_t bits) {
  return (word >> shift) & ((1u << bits) - 1);
}

// Reads one field of an attribute-format word set. The field's place is
// found by letting the format writer fill it with ones in empty words, so
// the layout lives only in that writer.
uint32_t read_attr_field(const uint32_t words[3], uint32_t attr, uint32_t cnt, uint32_t type,
                         uint32_t frac) {
  // Has to start at zero, so that the bits set afterwards are exactly those of the wanted field.
  uint32_t probe[3] = {0, 0, 0};
  apply_attr_fmt(probe, attr, cnt, type, frac);
  for (int w = 0; w < 3; ++w) {
    if (probe[w] == 0) continue;
    // The probe acts as the mask and its lowest set bit as the shift: with probe 0x1F0, a word
    // holding 0x0A0 reads as 10.
    return (words[w] & probe[w]) >> std::countr_zero(probe[w]);
  }
  // The writer set no bit, so the attribute has no such field.
  return 0;
}

// The fraction of a normal follows from its type instead of being read from a field: with 6 bits
// an S8 value of 64 is 1.0, with 14 bits an S16 value of 16384 is 1.0.
uint32_t normal_frac(uint32_t type) {
  if (type == VX_S8) return 6;
  if (type == VX_S16) return 14;
  return 0;
}

}  // namespace

// The answers are constants and do not depend on the FIFO or the shadow.
void get_gp_status(bool* overflow, bool* underflow, bool* read_idle, bool* cmd_idle,
                   bool* breakpoint) {
  *overflow = false;
  *underflow = false;
  *read_idle = true;
  *cmd_idle = false;
  *breakpoint = false;
}

// This call and the two after it accept their arguments and change nothing.
void init_fifo_base(VXFifoObj*, void*, uint32_t) {}
void init_fifo_ptrs(VXFifoObj*, void*, void*) {}
void save_cpu_fifo(VXFifoObj*) {}

// Both pointers always come back null, so callers must not read through them.
void get_fifo_ptrs(VXFifoObj*, void** read_ptr, void** write_ptr) {
  *read_ptr = nullptr;
  *write_ptr = nullptr;
}

// Decodes the shadow, so a descriptor still waiting for a flush is already visible. An attribute
// that matches no branch reports VX_NONE.
void get_vtx_desc(VXAttr attr, VXAttrType* type) {
  const ShadowState& s = shadow();
  uint32_t t = VX_NONE;
  if (attr <= VX_VA_TEX7MTXIDX) {
    // Matrix-index attributes are one-bit flags, and the attribute's number is used as the bit
    // position.
    t = query_bits(s.vcd_lo, attr, 1);
  } else if (attr == VX_VA_POS) {
    t = query_bits(s.vcd_lo, 9, 2);
  } else if (attr == VX_VA_NRM) {
    // Plain normals and the normal-binormal-tangent set share bits 11 and 12. The has_ flags tell
    // which one the bits belong to.
    t = s.has_nrms ? query_bits(s.vcd_lo, 11, 2) : VX_NONE;
  } else if (attr == VX_VA_NBT) {
    t = s.has_bi_nrms ? query_bits(s.vcd_lo, 11, 2) : VX_NONE;
  } else if (attr == VX_VA_CLR0) {
    t = query_bits(s.vcd_lo, 13, 2);
  } else if (attr == VX_VA_CLR1) {
    t = query_bits(s.vcd_lo, 15, 2);
  } else if (attr >= VX_VA_TEX0 && attr <= VX_VA_TEX7) {
    // Two bits per coordinate: VX_VA_TEX3 is read from bits 6 and 7.
    t = query_bits(s.vcd_hi, 2 * (attr - VX_VA_TEX0), 2);
  }
  *type = static_cast<VXAttrType>(t);
}

// The list needs room for each attribute from VX_VA_PNMTXIDX to VX_VA_TEX7 and two entries more.
void get_vtx_descv(VXVtxDescList* list) {
  uint32_t n = 0;
  for (uint32_t a = VX_VA_PNMTXIDX; a <= VX_VA_TEX7; ++a) {
    list[n].attr = static_cast<VXAttr>(a);
    get_vtx_desc(list[n].attr, &list[n].type);
    ++n;
  }
  // Added by hand after the loop, which does not produce this entry.
  list[n].attr = VX_VA_NBT;
  get_vtx_desc(VX_VA_NBT, &list[n].type);
  ++n;
  // End mark, so a reader needs no count.
  list[n].attr = VX_VA_NULL;
  list[n].type = VX_NONE;
}

void get_vtx_attr_fmt(uint32_t format, VXAttr attr, VXCompCnt* cnt, VXCompType* type,
                      uint8_t* frac) {
  const ShadowState& s = shadow();
  // Only the low three bits select a format, so the shadow is never read
  // past its end.
  const uint32_t f = format & 7;
  const uint32_t words[3] = {s.vat_a[f], s.vat_b[f], s.vat_c[f]};
  // Reported as they stand for an attribute that has no format.
  uint32_t c = 1, t = 0, fr = 0;
  if (attr == VX_VA_NRM || attr == VX_VA_NBT) {
    const uint32_t a = words[0];
    // Bit 9 clear means a plain normal; when it is set, bit 31 chooses between one index for the
    // three vectors and three separate ones.
    c = query_bits(a, 9, 1) == 0 ? VX_NRM_XYZ : query_bits(a, 31, 1) ? VX_NRM_NBT3 : VX_NRM_NBT;
    t = query_bits(a, 10, 3);
    fr = normal_frac(t);
  } else if (attr == VX_VA_POS || attr == VX_VA_CLR0 || attr == VX_VA_CLR1 ||
             (attr >= VX_VA_TEX0 && attr <= VX_VA_TEX7)) {
    // Each read passes the field's largest value and zeros for the rest: 1 for the count, 7 for
    // the type, 31 for the fraction. The probe then holds that field alone.
    c = read_attr_field(words, attr, 1, 0, 0);
    t = read_attr_field(words, attr, 0, 7, 0);
    // Colours have no fraction field.
    fr = attr == VX_VA_CLR0 || attr == VX_VA_CLR1 ? 0 : read_attr_field(words, attr, 0, 0, 31);
  }
  *cnt = static_cast<VXCompCnt>(c);
  *type = static_cast<VXCompType>(t);
  *frac = static_cast<uint8_t>(fr);
}

// The list needs one entry per attribute from VX_VA_POS to VX_VA_TEX7 and one for the end mark.
void get_vtx_attr_fmtv(uint32_t format, VXVtxAttrFmtList* list) {
  uint32_t n = 0;
  for (uint32_t a = VX_VA_POS; a <= VX_VA_TEX7; ++a, ++n) {
    list[n].attr = static_cast<VXAttr>(a);
    get_vtx_attr_fmt(format, list[n].attr, &list[n].cnt, &list[n].type, &list[n].frac);
  }
  // Only VX_VA_NULL matters here; the other members are filler.
  list[n] = VXVtxAttrFmtList{VX_VA_NULL, VX_POS_XY, VX_U8, 0};
}

// Lines and points share lp_size: width in bits 0 to 7 and offset in 16 to 18 for lines, size in 8
// to 15 and offset in 19 to 21 for points.
void get_line_width(uint8_t* width, uint32_t* tex_offset) {
  *width = static_cast<uint8_t>(query_bits(shadow().lp_size, 0, 8));
  *tex_offset = query_bits(shadow().lp_size, 16, 3);
}

void get_point_size(uint8_t* size, uint32_t* tex_offset) {
  *size = static_cast<uint8_t>(query_bits(shadow().lp_size, 8, 8));
  *tex_offset = query_bits(shadow().lp_size, 19, 3);
}

}  // namespace vesper::vx
