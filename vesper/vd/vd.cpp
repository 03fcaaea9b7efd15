// The display-list builder's byte writer and command builders.
#include "vesper/vd/vd.h"

#include "vesper/log.h"
#include "vesper/os/memory.h"
#include "vx/command_ids.h"

// Builds display lists by appending commands, most significant byte first, to the list current_dl
// points at. The command builders go through the BP, CP and XF register writers or the fixed-width
// writers, and these all end in put, which checks the room and calls overflowed when a value does
// not fit. A caller sets up a list with init_vdl_obj, makes it current, issues commands and may
// then pad it to 32 bytes. The two array setters here stop with a fatal error; load_array_base is
// the form that records an array.
void VDSetArray(VXAttr, const void*, uint8_t) {
  constexpr vesper::Module kLog{"vesper::vd"};
  kLog.fatal("VDSetArray is not supported on Vesper");
}

void VDSetArrayRaw(VXAttr, uint32_t, uint8_t) {
  constexpr vesper::Module kLog{"vesper::vd"};
  kLog.fatal("VDSetArrayRaw is not supported on Vesper");
}

namespace vesper::vd {

// Null counts as a list without room, so a write with no current list takes the overflow path.
VDLObj* current_dl = nullptr;

namespace {

constexpr Module kLog{"vesper::vd"};
constexpr uint16_t kXfVtxSpecs = 0x1008;
OverflowCallback g_overflow_callback = nullptr;

// Bit positions in the gen mode word: coordinate gens from 0, channels from 4, stages minus one
// from 10, cull mode from 14, indirect stages from 16, co-planar at 19.
constexpr uint32_t kGenModeMask = 0x003C3F;   // coordinate gens, channels, TEV stages
constexpr uint32_t kGenMode2Mask = 0x07FC3F;  // also cull mode and indirect stages
constexpr uint32_t kCullMask = 0x00C000;
constexpr uint32_t kCoPlanarMask = 0x080000;

// The cursor is compared with the end first because a negative difference cast to size_t would
// look like a huge amount of room.
bool has_room(const VDLObj* list, uint32_t n) {
  return list != nullptr && list->cursor <= list->end &&
         static_cast<size_t>(list->end - list->cursor) >= n;
}

// Writes n bytes, most significant first; false when they were dropped.
bool put(uint64_t v, uint32_t n) {
  if (!has_room(current_dl, n)) {
    overflowed();
    // The callback may have made another list current; a value that still
    // does not fit is dropped instead of being written past the end.
    if (!has_room(current_dl, n)) return false;
  }
  // For put(0x1234, 2) the shifts are 8 and 0, so 0x12 is stored before 0x34.
  for (uint32_t i = 0; i < n; ++i) {
    current_dl->cursor[i] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
  }
  current_dl->cursor += n;
  return true;
}

// Swaps modes 1 and 2 for the register's numbering; 0, 3 and values from 4 up pass unchanged.
uint32_t cull_bits(uint32_t mode) {
  constexpr uint32_t kCull[4] = {0, 2, 1, 3};
  return mode < 4 ? kCull[mode] : mode;
}

// The mask word must come directly before the gen mode word it applies to. Builders can then set
// their own fields and leave the rest of the register alone.
void write_masked_gen_mode(uint32_t mask, uint32_t value) {
  write_bp(static_cast<uint32_t>(vx::BP_REG_MASK_ID) << 24 | mask);
  write_bp(static_cast<uint32_t>(vx::BP_REG_GEN_MODE_ID) << 24 | (value & vx::kBpMaskAll));
}

}  // namespace

// The list points into the caller's memory, which must outlive it. end is one past the last byte,
// and the list does not become current here.
void init_vdl_obj(VDLObj* list, void* memory, uint32_t length) {
  auto* bytes = static_cast<uint8_t*>(memory);
  *list = VDLObj{bytes, length, bytes, bytes + length};
}

// Adds zero bytes until the offset from the list's start is a multiple of 32: a cursor at offset
// 70 gets 26. Returns the number added.
uint32_t pad_curr32() {
  uint32_t added = 0;
  while (current_dl != nullptr && (current_dl->cursor - current_dl->start) % 32 != 0) {
    // A dropped byte leaves the cursor where it was, so without this exit the loop would never
    // end.
    if (!put(0, 1)) break;
    ++added;
  }
  return added;
}

VDLObj* flush_curr_to_mem() { return current_dl; }

// With a callback installed this returns, and put then checks the room again; without one the
// overflow is fatal.
void overflowed() {
  if (g_overflow_callback != nullptr) {
    g_overflow_callback();
    return;
  }
  kLog.fatal("VDWrite: display list overflowed");
}

void set_overflow_callback(OverflowCallback callback) { g_overflow_callback = callback; }
OverflowCallback get_overflow_callback() { return g_overflow_callback; }

void write_u8(uint8_t v) { put(v, 1); }
void write_u16(uint16_t v) { put(v, 2); }
void write_u32(uint32_t v) { put(v, 4); }
void write_u64(uint64_t v) { put(v, 8); }

void write_bp(uint32_t word) {
  write_u8(vx::kBpWriteOpcode);
  write_u32(word);
}

void write_cp(uint8_t reg, uint32_t value) {
  write_u8(vx::VX_CMD_LOAD_CP_REG);
  write_u8(reg);
  write_u32(value);
}

// Widening the address leaves bits 16-31 zero, which is the count minus one: a single register.
void write_xf_reg(uint16_t address, uint32_t value) {
  write_u8(vx::VX_CMD_LOAD_XF_REG);
  write_u32(address);
  write_u32(value);
}

void set_vtx_descv(const VXVtxDescList* list) {
  uint32_t slot[VX_VA_TEX7 + 1] = {};
  // Position counts as direct unless the list says otherwise; the other attributes start as
  // absent.
  slot[VX_VA_POS] = VX_DIRECT;
  uint32_t normal_kind = 0;
  for (; list->attr != VX_VA_NULL; ++list) {
    const uint32_t attr = list->attr;
    if (attr == VX_VA_NRM || attr == VX_VA_NBT) {
      // Both normal attributes share one slot, so an absent one must not wipe out what the other
      // has set.
      if (list->type == VX_NONE) continue;
      slot[VX_VA_NRM] = list->type;
      normal_kind = attr == VX_VA_NRM ? 1 : 2;
    } else if (attr <= VX_VA_TEX7) {
      slot[attr] = list->type;
    }
  }
  // Low word: position matrix flag in bit 0, texture matrix flags in bits 1-8, then two bits each
  // for position, normal and the two colours.
  uint32_t lo = slot[VX_VA_PNMTXIDX];
  for (uint32_t n = 0; n < 8; ++n) lo |= slot[VX_VA_TEX0MTXIDX + n] << (1 + n);
  lo |= slot[VX_VA_POS] << 9 | slot[VX_VA_NRM] << 11 | slot[VX_VA_CLR0] << 13 |
        slot[VX_VA_CLR1] << 15;
  uint32_t hi = 0, coords = 0;
  for (uint32_t n = 0; n < 8; ++n) {
    hi |= slot[VX_VA_TEX0 + n] << (2 * n);
    coords += slot[VX_VA_TEX0 + n] != 0 ? 1 : 0;
  }
  const uint32_t colors = (slot[VX_VA_CLR0] != 0 ? 1 : 0) + (slot[VX_VA_CLR1] != 0 ? 1 : 0);
  write_cp(vx::CP_REG_VCD_LO_ID, lo);
  write_cp(vx::CP_REG_VCD_HI_ID, hi);
  // Tells XF how many colours and coordinates arrive and which kind of normal. One colour, a plain
  // normal and two coordinates give 1 | 1 << 2 | 2 << 4 = 0x25.
  write_xf_reg(kXfVtxSpecs, colors | normal_kind << 2 | coords << 4);
}

void set_vtx_attr_fmtv(uint32_t format, const VXVtxAttrFmtList* list) {
  // Defaults for position, normal, colours and coordinates go in before the list is applied, so an
  // attribute the list leaves out still has a complete format.
  uint32_t words[3] = {1u << 30, 1u << 31, 0};
  vx::apply_attr_fmt(words, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::apply_attr_fmt(words, VX_VA_NRM, VX_NRM_XYZ, VX_F32, 0);
  vx::apply_attr_fmt(words, VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0);
  vx::apply_attr_fmt(words, VX_VA_CLR1, VX_CLR_RGBA, VX_RGBA8, 0);
  for (uint32_t t = VX_VA_TEX0; t <= VX_VA_TEX7; ++t) {
    vx::apply_attr_fmt(words, t, VX_TEX_ST, VX_F32, 0);
  }
  for (; list->attr != VX_VA_NULL; ++list) {
    vx::apply_attr_fmt(words, list->attr, list->cnt, list->type, list->frac);
  }
  // Bit 30 here and bit 31 in the next word are set again, so they hold whatever the field updates
  // did.
  write_cp(static_cast<uint8_t>(vx::CP_REG_VAT_A_ID + format), words[0] | 1u << 30);
  write_cp(static_cast<uint8_t>(vx::CP_REG_VAT_B_ID + format), words[1] | 1u << 31);
  write_cp(static_cast<uint8_t>(vx::CP_REG_VAT_C_ID + format), words[2]);
}

void load_array_base(VXAttr attr, const void* data, uint32_t size, uint8_t stride,
                     uint8_t host_order) {
  // Arrays are numbered from position, which is 0; both normal attributes use array 1.
  const uint32_t index = attr == VX_VA_NBT ? 1 : attr - VX_VA_POS;
  write_u8(vx::VX_CMD_VESPER);
  write_u16(static_cast<uint16_t>(vx::VX_VESPER_LOAD_ARRAYBASE | index));
  // The list records the pointer and not the data, as 64 bits whatever the host's pointer size.
  write_u64(reinterpret_cast<uintptr_t>(data));
  write_u32(size);
  write_u8(host_order);
  write_cp(static_cast<uint8_t>(vx::CP_REG_ARRAYSTRIDE_ID | index), stride);
}

// Stores a 32-bit offset from the start of main memory, so the pointer must lie inside that block.
void write_address(const void* pointer) {
  const auto base = reinterpret_cast<uintptr_t>(os::main_memory());
  write_u32(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer) - base));
}

void set_tex_coord_gen(uint32_t coord, uint32_t func, uint32_t src, bool normalize,
                       uint32_t post_mtx) {
  // Bits 12-14 name the emboss source for every function here: the
  // generated coordinate for sources 12-18, else 5.
  const uint32_t emboss = src >= VX_TG_TEXCOORD0 && src < VX_TG_COLOR0 ? src - VX_TG_TEXCOORD0 : 5;
  // The emboss bits are cleared before the new source goes in. The third generated coordinate as
  // source gives 2 << 12 = 0x2000; an ordinary source gives 0x5000.
  const uint32_t gen = (vx::tex_gen_word(func, src) & ~0x7000u) | emboss << 12;
  write_xf_reg(static_cast<uint16_t>(vx::XF_REG_TEXGEN_ID + coord), gen);
  // Post matrices are numbered from 64, so 125 is stored as 61; a smaller number than 64 would
  // wrap and spill into the other bits.
  write_xf_reg(static_cast<uint16_t>(vx::XF_REG_POST_TEXGEN_ID + coord),
               (post_mtx - 64) | (normalize ? 1u : 0u) << 8);
}

void set_cull_mode(uint32_t mode) { write_masked_gen_mode(kCullMask, cull_bits(mode) << 14); }

void set_gen_mode(uint32_t tex_gens, uint32_t channels, uint32_t tev_stages) {
  // Stages are stored minus one, so at least one is required. Two gens, one channel and three
  // stages give 0x812. The mask leaves cull mode and indirect stages as they were.
  write_masked_gen_mode(kGenModeMask, (tev_stages - 1) << 10 | channels << 4 | tex_gens);
  // XF holds its own copies of both counts, which have to match the gen mode word.
  write_xf_reg(vx::XF_REG_NUM_COLORS_ID, channels);
  write_xf_reg(vx::XF_REG_NUM_TEXGENS_ID, tex_gens);
}

void set_gen_mode2(uint32_t tex_gens, uint32_t channels, uint32_t tev_stages, uint32_t ind_stages,
                   uint32_t cull_mode) {
  // The mask stops below bit 19, so the co-planar setting survives.
  write_masked_gen_mode(kGenMode2Mask, (tev_stages - 1) << 10 | cull_bits(cull_mode) << 14 |
                                           ind_stages << 16 | channels << 4 | tex_gens);
  write_xf_reg(vx::XF_REG_NUM_COLORS_ID, channels);
  write_xf_reg(vx::XF_REG_NUM_TEXGENS_ID, tex_gens);
}

void set_lp_size(uint8_t line_width, uint8_t point_size, uint32_t line_offset,
                 uint32_t point_offset, bool half_aspect) {
  // Each offset has three bits, so a value above 7 would run into the next field.
  write_bp(static_cast<uint32_t>(vx::BP_REG_LINE_POINT_SIZE_ID) << 24 |
           ((line_width | point_size << 8 | line_offset << 16 | point_offset << 19 |
             (half_aspect ? 1u : 0u) << 22) &
            vx::kBpMaskAll));
}

void set_co_planar(bool enable) { write_masked_gen_mode(kCoPlanarMask, (enable ? 1u : 0u) << 19); }

}  // namespace vesper::vd
