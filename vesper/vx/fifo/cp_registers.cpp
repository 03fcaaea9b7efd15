// CP register decoding: vertex descriptor, attribute formats, array
// strides and the current position matrix.
#include <array>

#include "vesper/log.h"
#include "vx/command_ids.h"
#include "vx/fifo/registers.h"
#include "vx/state.h"

namespace vesper::vx::cmd {
namespace {

// Applies the CP register writes that describe how vertices are laid out in the stream. cp_write
// drops a repeated value, stores a new one, raises the dirty flags and calls the handler from
// kCpTable, which unpacks the bit fields into VxState. Handlers that touch the descriptor or the
// formats also discard the cached vertex size, which vertex_size rebuilds from both for the next
// draw.
constexpr Module kLog{"vesper::vx::fifo"};

using Handler = void (*)(uint32_t reg, uint32_t value);
struct CpEntry {
  Handler handler = nullptr;
  uint8_t dirty = 0;
  bool no_dedupe = false;
};

// Needed after any change to descriptor or formats: vertex_size would otherwise return the old
// size and the draw would take the wrong number of bytes from the stream.
void invalidate_vertex_size() { state().vtx_size_cache_fmt = kNoVertexFormat; }

void mtx_idx_a(uint32_t, uint32_t v) {
  // The register counts matrix rows, three to a matrix: 6 selects matrix 2.
  state().current_pn_mtx = bits(v, 0, 6) / 3;
  state().xf_written.reset(XF_REG_MTX_INDEX_A_ID - 0x1000);
}

void vcd_lo(uint32_t, uint32_t v) {
  auto& desc = state().vtx_desc;
  for (unsigned i = 0; i <= 8; ++i) desc[VX_VA_PNMTXIDX + i] = bits(v, i, 1);
  desc[VX_VA_POS] = bits(v, 9, 2);
  desc[VX_VA_NRM] = bits(v, 11, 2);
  desc[VX_VA_CLR0] = bits(v, 13, 2);
  desc[VX_VA_CLR1] = bits(v, 15, 2);
  invalidate_vertex_size();
}

void vcd_hi(uint32_t, uint32_t v) {
  for (unsigned i = 0; i < 8; ++i) state().vtx_desc[VX_VA_TEX0 + i] = bits(v, 2 * i, 2);
  invalidate_vertex_size();
}

void set_attr(AttrFormat& a, uint32_t v, unsigned cnt_bit, unsigned type_lo, int frac_lo) {
  a.count = bits(v, cnt_bit, 1);
  a.type = bits(v, type_lo, 3);
  // A negative frac_lo leaves frac alone, for attributes whose fraction is set elsewhere.
  if (frac_lo >= 0) a.frac = static_cast<uint8_t>(bits(v, static_cast<unsigned>(frac_lo), 5));
}

void vat_a(uint32_t reg, uint32_t v) {
  auto& f = state().vtx_fmts[reg - CP_REG_VAT_A_ID];
  set_attr(f[VX_VA_POS], v, 0, 1, 4);
  AttrFormat& nrm = f[VX_VA_NRM];
  // Bit 31 overrides the count bit; with count 2 an indexed normal takes three indices in
  // attribute_size.
  nrm.count = bits(v, 31, 1) ? 2 : bits(v, 9, 1);
  nrm.type = bits(v, 10, 3);
  // Normals have no fraction field, so the type fixes it: 6 for types 0 and 1, 14 for 2 and 3.
  nrm.frac = static_cast<uint8_t>(nrm.type <= 1 ? 6 : nrm.type <= 3 ? 14 : 0);
  set_attr(f[VX_VA_CLR0], v, 13, 14, -1);
  set_attr(f[VX_VA_CLR1], v, 17, 18, -1);
  f[VX_VA_CLR0].frac = 0;
  f[VX_VA_CLR1].frac = 0;
  set_attr(f[VX_VA_TEX0], v, 21, 22, 25);
  invalidate_vertex_size();
}

void vat_b(uint32_t reg, uint32_t v) {
  auto& f = state().vtx_fmts[reg - CP_REG_VAT_B_ID];
  set_attr(f[VX_VA_TEX1], v, 0, 1, 4);
  set_attr(f[VX_VA_TEX2], v, 9, 10, 13);
  set_attr(f[VX_VA_TEX3], v, 18, 19, 22);
  // The fraction of this coordinate is in vat_c, so its format takes both registers.
  set_attr(f[VX_VA_TEX4], v, 27, 28, -1);
  invalidate_vertex_size();
}

void vat_c(uint32_t reg, uint32_t v) {
  auto& f = state().vtx_fmts[reg - CP_REG_VAT_C_ID];
  f[VX_VA_TEX4].frac = static_cast<uint8_t>(bits(v, 0, 5));
  set_attr(f[VX_VA_TEX5], v, 5, 6, 9);
  set_attr(f[VX_VA_TEX6], v, 14, 15, 18);
  set_attr(f[VX_VA_TEX7], v, 23, 24, 27);
  invalidate_vertex_size();
}

void array_base(uint32_t, uint32_t) {
  kLog.error("CP_REG_ARRAYBASE_ID is not supported. Use VX_VESPER_LOAD_ARRAYBASE instead.");
}

void array_stride(uint32_t reg, uint32_t v) {
  state().arrays[VX_VA_POS + (reg - CP_REG_ARRAYSTRIDE_ID)].stride = static_cast<uint8_t>(bits(v, 0, 8));
}

constexpr std::array<CpEntry, 256> make_cp_table() {
  std::array<CpEntry, 256> t{};
  auto set = [&t](unsigned first, unsigned last, Handler h, uint8_t dirty, bool no_dedupe = false) {
    for (unsigned r = first; r <= last; ++r) t[r] = {h, dirty, no_dedupe};
  };
  set(0x30, 0x30, mtx_idx_a, kDirtyArrays);
  set(0x50, 0x50, vcd_lo, kDirtyPipeline);
  set(0x60, 0x60, vcd_hi, kDirtyPipeline);
  set(0x70, 0x77, vat_a, kDirtyPipeline);
  set(0x80, 0x87, vat_b, kDirtyPipeline);
  set(0x90, 0x97, vat_c, kDirtyPipeline);
  set(0xA0, 0xAF, array_base, 0, true);
  set(0xB0, 0xBF, array_stride, kDirtyPipeline);
  return t;
}

constexpr std::array<CpEntry, 256> kCpTable = make_cp_table();

}  // namespace

void cp_write(uint8_t reg, uint32_t value) {
  VxState& s = state();
  const CpEntry& entry = kCpTable[reg];
  // Exempt registers are not stored either, so their handler runs on each write.
  if (!entry.no_dedupe) {
    if (s.cp_written.test(reg) && s.cp_regs[reg] == value) return;
    s.cp_written.set(reg);
    s.cp_regs[reg] = value;
  }
  s.dirty |= entry.dirty;
  if (entry.handler != nullptr) entry.handler(reg, value);
}

}  // namespace vesper::vx::cmd
