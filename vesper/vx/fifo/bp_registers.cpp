// BP register decoding: the pixel side of the emulated VX state (TEV,
// textures, blending, depth, fog, scissor, copies).
#include <array>
#include <cmath>
#include <cstring>

#include "gfx/target_scale.h"
#include "vesper/log.h"
#include "vx/command_ids.h"
#include "vx/copy_exec.h"
#include "vx/fifo/registers.h"
#include "vx/state.h"

namespace vesper::vx::cmd {
namespace {

// Applies one BP register write to the emulated state. bp_write takes the register number from the
// word's top byte, merges the payload with the stored value under a one-shot mask and drops a
// write that changes nothing. What is left is stored in bp_regs, raises the dirty flags of its
// kBpTable entry and goes to that entry's handler, which unpacks the bit fields into VxState. Some
// handlers combine two registers and read them back from bp_regs, so the store has to come before
// the call.
constexpr Module kLog{"vesper::vx::fifo"};

using Handler = void (*)(uint32_t reg, uint32_t word);
struct BpEntry {
  Handler handler = nullptr;
  uint8_t dirty = 0;
  // Set for registers whose write is a command: the same copy or load word sent twice has to run
  // twice.
  bool no_dedupe = false;
};

// Moves the sign bit up to bit 31 and back down: 0x3FF gives 1023, 0x400 gives -1024.
int32_t sign_extend11(uint32_t v) { return static_cast<int32_t>(v << 21) >> 21; }
float unorm8(uint32_t v) { return static_cast<float>(v) / 255.0f; }

void gen_mode(uint32_t, uint32_t w) {
  VxState& s = state();
  s.num_tex_gens = static_cast<uint8_t>(bits(w, 0, 4));
  s.num_channels = static_cast<uint8_t>(bits(w, 4, 3));
  // Stored as count minus one, so 0 means one stage and 15 means sixteen.
  s.num_tev_stages = static_cast<uint8_t>(bits(w, 10, 4) + 1);
  // The register's cull bits name the faces the other way round.
  constexpr uint32_t kCull[] = {0, 2, 1, 3};
  s.cull_mode = kCull[bits(w, 14, 2)];
  s.num_ind_stages = static_cast<uint8_t>(bits(w, 16, 3));
  // Channel and generator counts also arrive through XF: re-arm those.
  s.xf_written.reset(XF_REG_NUM_COLORS_ID - 0x1000);
  s.xf_written.reset(XF_REG_NUM_TEXGENS_ID - 0x1000);
}

// Three registers fill one matrix, two signed elements each in steps of 1/1024: 512 gives 0.5,
// -1024 gives -1.0.
void ind_mtx(uint32_t reg, uint32_t w) {
  IndMtx& m = state().ind_mtx[(reg - BP_REG_IND_MTX_ID) / 3];
  const uint32_t row = (reg - BP_REG_IND_MTX_ID) % 3;
  m.m[row][0] = static_cast<float>(sign_extend11(bits(w, 0, 11))) / 1024.0f;
  m.m[row][1] = static_cast<float>(sign_extend11(bits(w, 11, 11))) / 1024.0f;
  if (row == 2) {
    // The scale code is spread over the three registers: two bits from row 0, two from row 1, the
    // top bit from row 2. Each write keeps the other parts, so their order does not matter.
    m.scale_code = static_cast<uint8_t>((m.scale_code & 0x0F) | bits(w, 22, 1) << 4);
  } else {
    const unsigned shift = row * 2;
    m.scale_code = static_cast<uint8_t>((m.scale_code & ~(3u << shift)) | bits(w, 22, 2) << shift);
  }
  // Parts 1, 0 and 1 give code 17 and exponent 0.
  m.scale_exp = static_cast<int8_t>(static_cast<int>(m.scale_code) - 17);
}

void tev_ind(uint32_t reg, uint32_t w) {
  TevStage& t = state().tev_stages[reg - BP_REG_TEV_IND_ID];
  t.ind_stage = bits(w, 0, 2);
  t.ind_format = bits(w, 2, 2);
  t.ind_bias = bits(w, 4, 3);
  t.ind_alpha = bits(w, 7, 2);
  t.ind_mtx = bits(w, 9, 4);
  t.ind_wrap_s = bits(w, 13, 3);
  t.ind_wrap_t = bits(w, 16, 3);
  t.ind_use_lod = static_cast<uint8_t>(bits(w, 19, 1));
  t.ind_add_prev = static_cast<uint8_t>(bits(w, 20, 1));
}

// Rebuilds the box from both corner registers, since either may have changed; between the two
// writes it mixes a new corner with an old one.
void scissor(uint32_t, uint32_t) {
  const VxState& s = state();
  const uint32_t tl = s.bp_regs[BP_REG_SCISSOR_TL_ID];
  const uint32_t br = s.bp_regs[BP_REG_SCISSOR_BR_ID];
  const int32_t x0 = static_cast<int32_t>(bits(tl, 12, 11)), y0 = static_cast<int32_t>(bits(tl, 0, 11));
  const int32_t x1 = static_cast<int32_t>(bits(br, 12, 11)), y1 = static_cast<int32_t>(bits(br, 0, 11));
  // The lower right corner is inclusive, hence the + 1, and both corners carry an offset of 342:
  // 342 and 981 give x = 0 and width 640. Crossed corners end up with size 0.
  const int32_t width = x1 - x0 + 1, height = y1 - y0 + 1;
  gfx::set_game_scissor(x0 - 342, y0 - 342, width < 0 ? 0 : width, height < 0 ? 0 : height);
}

void line_point_size(uint32_t, uint32_t w) {
  VxState& s = state();
  s.line_point_size = static_cast<uint16_t>(bits(w, 0, 16));
  s.line_tex_offset = bits(w, 16, 3);
  s.point_tex_offset = bits(w, 19, 3);
  s.line_aspect = static_cast<uint8_t>(bits(w, 22, 1));
}

void ind_scale(uint32_t reg, uint32_t w) {
  const uint32_t k = reg - BP_REG_IND_SCALE_ID;
  IndStage* stages = state().ind_stages.data();
  stages[2 * k].scale_s = bits(w, 0, 4);
  stages[2 * k].scale_t = bits(w, 4, 4);
  stages[2 * k + 1].scale_s = bits(w, 8, 4);
  stages[2 * k + 1].scale_t = bits(w, 12, 4);
}

void ind_order(uint32_t, uint32_t w) {
  for (unsigned i = 0; i < 4; ++i) {
    state().ind_stages[i].tex_map = bits(w, 6 * i, 3);
    state().ind_stages[i].tex_coord = bits(w, 6 * i + 3, 3);
  }
}

// Each register orders two stages in 12-bit halves: the second one holds stage 2 in the low half
// and stage 3 above it.
void tev_order(uint32_t reg, uint32_t w) {
  constexpr uint32_t kChannels[] = {VX_COLOR0A0, VX_COLOR1A1, VX_COLOR0A0, VX_COLOR1A1,
                                    VX_COLOR0A0, VX_ALPHA_BUMP, VX_ALPHA_BUMPN, VX_COLOR_ZERO};
  const uint32_t k = reg - BP_REG_TEV_ORDER_ID;
  for (unsigned odd = 0; odd < 2; ++odd) {
    TevStage& t = state().tev_stages[2 * k + odd];
    const unsigned base = odd * 12;
    // A cleared enable bit replaces the map number with 0xFF, which no three-bit field can
    // produce.
    t.tex_map = bits(w, base + 6, 1) ? bits(w, base, 3) : 0xFF;
    t.tex_coord = bits(w, base + 3, 3);
    t.channel = kChannels[bits(w, base + 7, 3)];
  }
}

// Even registers hold S and odd ones T, a pair for each coordinate: 0x35 is the T half of
// coordinate 2.
void tex_coord_size(uint32_t reg, uint32_t w) {
  TexCoordScale& c = state().tex_coord_scales[(reg - BP_REG_TEX_COORD_SIZE_ID) / 2];
  if ((reg & 1) == 0) {
    c.s_scale = static_cast<uint16_t>(bits(w, 0, 16));
    c.s_bias = static_cast<uint8_t>(bits(w, 16, 1));
    c.s_wrap = static_cast<uint8_t>(bits(w, 17, 1));
    c.line_offset = static_cast<uint8_t>(bits(w, 18, 1));
    c.point_offset = static_cast<uint8_t>(bits(w, 19, 1));
  } else {
    c.t_scale = static_cast<uint16_t>(bits(w, 0, 16));
    c.t_bias = static_cast<uint8_t>(bits(w, 16, 1));
    c.t_wrap = static_cast<uint8_t>(bits(w, 17, 1));
  }
}

void z_mode(uint32_t, uint32_t w) {
  VxState& s = state();
  s.depth_test = static_cast<uint8_t>(bits(w, 0, 1));
  s.depth_func = bits(w, 1, 3);
  s.depth_update = static_cast<uint8_t>(bits(w, 4, 1));
}

void blend_mode(uint32_t, uint32_t w) {
  VxState& s = state();
  // The enable bits have a priority: bit 11 beats bit 0, which beats bit 1, so a word with bits 0
  // and 1 set selects mode 1.
  s.blend_mode = bits(w, 11, 1) ? 3 : bits(w, 0, 1) ? 1 : bits(w, 1, 1) ? 2 : 0;
  s.color_update = static_cast<uint8_t>(bits(w, 3, 1));
  s.alpha_update = static_cast<uint8_t>(bits(w, 4, 1));
  s.blend_dst = bits(w, 5, 3);
  s.blend_src = bits(w, 8, 3);
  s.logic_op = bits(w, 12, 4);
}

// The format depends on two registers, so the handlers of both call this and it reads bp_regs
// instead of a word. Format 4 is split by the subtype: subtype 2 gives 6.
void update_pixel_format() {
  VxState& s = state();
  const uint32_t format = bits(s.bp_regs[BP_REG_PE_CONTROL_ID], 0, 3);
  const uint32_t subtype = bits(s.bp_regs[BP_REG_CONST_ALPHA_ID], 9, 2);
  switch (format) {
    case 4:
      // Subtype 3 would land on 7, the number that format 5 uses, so it falls back to 4.
      if (subtype == 3) {
        kLog.warn("command_processor: unsupported cmode1 pixel subtype {}", subtype);
        s.pixel_format = 4;
      } else {
        s.pixel_format = 4 + subtype;
      }
      break;
    case 5: s.pixel_format = 7; break;
    case 6:
    case 7:
      kLog.warn("command_processor: unsupported PE pixel format {}", format);
      s.pixel_format = 0;
      break;
    default: s.pixel_format = format; break;
  }
}

void const_alpha(uint32_t, uint32_t w) {
  // -1 means constant alpha is off, which keeps it apart from an enabled alpha of 0.
  state().dst_alpha = bits(w, 8, 1) ? static_cast<int32_t>(bits(w, 0, 8)) : -1;
  update_pixel_format();
}

void pe_control(uint32_t, uint32_t w) {
  state().depth_format = bits(w, 3, 3);
  state().early_z = static_cast<uint8_t>(bits(w, 6, 1));
  update_pixel_format();
}

void clear_ar(uint32_t, uint32_t w) {
  state().clear_color[0] = unorm8(bits(w, 0, 8));
  state().clear_color[3] = unorm8(bits(w, 8, 8));
}
void clear_gb(uint32_t, uint32_t w) {
  state().clear_color[2] = unorm8(bits(w, 0, 8));
  state().clear_color[1] = unorm8(bits(w, 8, 8));
}
void clear_z(uint32_t, uint32_t w) { state().clear_depth = bits(w, 0, 24); }

void copy_execute(uint32_t, uint32_t w) {
  if (bits(w, 14, 1)) {
    kLog.warn("STUB: display copy is not implemented");
    return;
  }
  execute_tex_copy(state().copy_dst_address, bits(w, 11, 1) != 0);
}

void tlut_load(uint32_t, uint32_t w) {
  const uint32_t slot = bits(w, 0, 10);
  // The field can name 1024 slots but only 20 are accepted; others are dropped silently.
  if (slot >= 20) return;
  VxState& s = state();
  // The source sits in its own register, which must be written first. A load may repeat this word
  // with a new source, so it is exempt from the duplicate check.
  s.tluts[slot].load_source = s.bp_regs[BP_REG_TLUT_SRC_ID];
  s.tluts[slot].entry_count = static_cast<uint16_t>(bits(w, 10, 10) + 1);
}

// Each register group starts at a multiple of four, so the low two bits give the map within its
// bank: 0x8A is map 2, 0xA9 is map 5.
uint32_t tex_map_of(uint32_t reg) { return (reg & 3) + (reg >= 0xA0 ? 4 : 0); }
void tex_mode0(uint32_t reg, uint32_t w) { state().tex_maps[tex_map_of(reg)].mode0 = w; }
void tex_mode1(uint32_t reg, uint32_t w) { state().tex_maps[tex_map_of(reg)].mode1 = w; }
void tex_image3(uint32_t reg, uint32_t w) { state().tex_maps[tex_map_of(reg)].image3 = w; }
void tex_image0(uint32_t reg, uint32_t w) {
  TexMap& map = state().tex_maps[tex_map_of(reg)];
  map.image0 = w;
  // Forces the next texture-object load for this map to apply.
  map.width = 0;
  map.height = 0;
  map.format = 0xFFFFFFFF;
}

void set_combiner_op(uint32_t w, uint32_t& op, uint32_t& bias, uint32_t& scale) {
  const uint32_t b = bits(w, 16, 2), sub = bits(w, 18, 1), sc = bits(w, 20, 2);
  if (b == 3) {  // comparison modes
    // Bias 3 is a marker here, and the scale bits select part of the operation: sub 1 with scale 2
    // gives op 13. Ordinary ops stay 0 or 1 and cannot collide with 8-15.
    op = 8 + sub + 2 * sc;
    bias = 0;
    scale = 0;
  } else {
    op = sub;
    bias = b;
    scale = sc;
  }
}

void tev_color_env(uint32_t reg, uint32_t w) {
  TevStage& t = state().tev_stages[(reg - BP_REG_TEV_COLOR_ENV_ID) / 2];
  // Inputs are packed last one first: low bits 0x1234 give color_in = {1, 2, 3, 4}.
  t.color_in[3] = bits(w, 0, 4);
  t.color_in[2] = bits(w, 4, 4);
  t.color_in[1] = bits(w, 8, 4);
  t.color_in[0] = bits(w, 12, 4);
  set_combiner_op(w, t.color_op, t.color_bias, t.color_scale);
  t.color_clamp = static_cast<uint8_t>(bits(w, 19, 1));
  t.color_out = bits(w, 22, 2);
}

void tev_alpha_env(uint32_t reg, uint32_t w) {
  TevStage& t = state().tev_stages[(reg - BP_REG_TEV_ALPHA_ENV_ID) / 2];
  t.ras_swap = bits(w, 0, 2);
  t.tex_swap = bits(w, 2, 2);
  t.alpha_in[3] = bits(w, 4, 3);
  t.alpha_in[2] = bits(w, 7, 3);
  t.alpha_in[1] = bits(w, 10, 3);
  t.alpha_in[0] = bits(w, 13, 3);
  set_combiner_op(w, t.alpha_op, t.alpha_bias, t.alpha_scale);
  t.alpha_clamp = static_cast<uint8_t>(bits(w, 19, 1));
  t.alpha_out = bits(w, 22, 2);
}

void tev_reg(uint32_t reg, uint32_t w) {
  VxState& s = state();
  const uint32_t r = (reg - BP_REG_TEV_REG_RA_ID) / 2;
  const bool odd = (reg & 1) != 0;
  // Even: red and alpha; odd: blue and green.
  const unsigned lo_channel = odd ? 2 : 0, hi_channel = odd ? 1 : 3;
  // Bit 23 picks which of two targets sharing this register number is written: 8-bit constants
  // from 0 to 1, or signed values in steps of 1/255 that reach about 4 either way.
  if (bits(w, 23, 1)) {
    s.konst[r][lo_channel] = unorm8(bits(w, 0, 8));
    s.konst[r][hi_channel] = unorm8(bits(w, 12, 8));
  } else {
    s.tev_regs[r][lo_channel] = static_cast<float>(sign_extend11(bits(w, 0, 11))) / 255.0f;
    s.tev_regs[r][hi_channel] = static_cast<float>(sign_extend11(bits(w, 12, 11))) / 255.0f;
  }
}

void fog_range(uint32_t, uint32_t w) {
  FogState& f = state().fog;
  f.range_center = static_cast<int16_t>(static_cast<int32_t>(bits(w, 0, 10)) - 342);
  const auto enabled = static_cast<uint8_t>(bits(w, 10, 1));
  // The table entry marks only uniforms, so a change of the enable flag requests the pipeline
  // here, and the comparison must come before the old flag is overwritten.
  if (enabled != f.range_enabled) state().dirty |= kDirtyPipeline;
  f.range_enabled = enabled;
}

void fog_range_adj(uint32_t reg, uint32_t w) {
  const uint32_t k = reg - BP_REG_FOG_RANGE_ADJ_ID;
  state().fog.range_adjust[2 * k] = static_cast<uint16_t>(bits(w, 0, 12));
  state().fog.range_adjust[2 * k + 1] = static_cast<uint16_t>(bits(w, 12, 12));
}

void update_fog_a() {
  FogState& f = state().fog;
  // The shift drops the register number and lines up the 20 payload bits with the top of a 32-bit
  // float: 0x3F800 becomes 0x3F800000, which is 1.0.
  const uint32_t a_bits = f.a_raw << 12;
  float a;
  std::memcpy(&a, &a_bits, 4);
  // Types with bit 3 set use a as it is; the others multiply it by a power of two, so 1.0 with
  // shift 2 becomes 4.0.
  f.a = (f.type & 8) ? a : static_cast<float>(std::ldexp(static_cast<double>(a), f.b_shift & 31));
}
// The exponent is the shift minus one: a magnitude of 8388638 gives 1.0 with shift 1 and 0.5 with
// shift 0.
void update_fog_b() {
  FogState& f = state().fog;
  // 8388638, not 2^23: the console's constant.
  f.b = static_cast<float>(std::ldexp((f.b_mag & 0xFFFFFF) / 8388638.0,
                                      static_cast<int>(f.b_shift & 31) - 1));
}
void fog_a(uint32_t, uint32_t w) {
  state().fog.a_raw = w;
  update_fog_a();
}
void fog_b_mag(uint32_t, uint32_t w) {
  state().fog.b_mag = bits(w, 0, 24);
  update_fog_b();
}
void fog_b_shift(uint32_t, uint32_t w) {
  state().fog.b_shift = bits(w, 0, 5);
  update_fog_a();
  update_fog_b();
}
void fog_c(uint32_t, uint32_t w) {
  FogState& f = state().fog;
  // Bit 20 becomes the 8 that update_fog_a tests, so a has to be rebuilt after this line. c stays
  // a bit pattern, aligned like a.
  f.type = bits(w, 21, 3) + (bits(w, 20, 1) ? 8 : 0);
  f.c_bits = w << 12;
  update_fog_a();
}
void fog_color(uint32_t, uint32_t w) {
  state().fog.color = {unorm8(bits(w, 16, 8)), unorm8(bits(w, 8, 8)), unorm8(bits(w, 0, 8)), 1.0f};
}

void alpha_compare(uint32_t, uint32_t w) {
  VxState& s = state();
  s.alpha_ref0 = bits(w, 0, 8);
  s.alpha_ref1 = bits(w, 8, 8);
  s.alpha_func0 = bits(w, 16, 3);
  s.alpha_func1 = bits(w, 19, 3);
  s.alpha_op = bits(w, 22, 2);
}

// Each word carries half a swap table and the constant selectors of two stages: c = 5 fills
// entries 2 and 3 of table 2 and the selectors of stages 10 and 11.
void tev_ksel(uint32_t reg, uint32_t w) {
  VxState& s = state();
  const uint32_t c = reg - BP_REG_TEV_KSEL_ID;
  auto& table = s.swap_tables[c / 2];
  if ((c & 1) == 0) {
    table[0] = bits(w, 0, 2);
    table[1] = bits(w, 2, 2);
  } else {
    table[2] = bits(w, 0, 2);
    table[3] = bits(w, 2, 2);
  }
  s.tev_stages[2 * c].kcolor_sel = bits(w, 4, 5);
  s.tev_stages[2 * c].kalpha_sel = bits(w, 9, 5);
  s.tev_stages[2 * c + 1].kcolor_sel = bits(w, 14, 5);
  s.tev_stages[2 * c + 1].kalpha_sel = bits(w, 19, 5);
}

// Built at compile time. The ranges include both ends and must start at the ids that the handlers
// subtract to get an index. Registers left out are stored without further effect.
constexpr std::array<BpEntry, 256> make_bp_table() {
  std::array<BpEntry, 256> t{};
  auto set = [&t](unsigned first, unsigned last, Handler h, uint8_t dirty, bool no_dedupe = false) {
    for (unsigned r = first; r <= last; ++r) t[r] = {h, dirty, no_dedupe};
  };
  set(0x00, 0x00, gen_mode, kDirtyPipeline);
  set(0x06, 0x0E, ind_mtx, kDirtyUniforms);
  set(0x10, 0x1F, tev_ind, kDirtyPipeline);
  set(0x20, 0x21, scissor, 0);
  set(0x22, 0x22, line_point_size, kDirtyUniforms);
  set(0x25, 0x26, ind_scale, kDirtyPipeline);
  set(0x27, 0x27, ind_order, kDirtyPipeline);
  set(0x28, 0x2F, tev_order, kDirtyPipeline);
  set(0x30, 0x3F, tex_coord_size, kDirtyUniforms);
  set(0x40, 0x40, z_mode, kDirtyPipeline);
  set(0x41, 0x41, blend_mode, kDirtyPipeline);
  set(0x42, 0x42, const_alpha, kDirtyPipeline);
  set(0x43, 0x43, pe_control, kDirtyPipeline);
  set(0x4F, 0x4F, clear_ar, 0);
  set(0x50, 0x50, clear_gb, 0);
  set(0x51, 0x51, clear_z, 0);
  set(0x52, 0x52, copy_execute, 0, true);
  set(0x65, 0x65, tlut_load, kDirtyTextures, true);
  set(0x80, 0x83, tex_mode0, kDirtyTextures);
  set(0xA0, 0xA3, tex_mode0, kDirtyTextures);
  set(0x84, 0x87, tex_mode1, kDirtyTextures);
  set(0xA4, 0xA7, tex_mode1, kDirtyTextures);
  set(0x88, 0x8B, tex_image0, kDirtyTextures);
  set(0xA8, 0xAB, tex_image0, kDirtyTextures);
  set(0x94, 0x97, tex_image3, kDirtyTextures);
  set(0xB4, 0xB7, tex_image3, kDirtyTextures);
  for (unsigned s = 0; s < 16; ++s) {
    t[0xC0 + 2 * s] = {tev_color_env, kDirtyPipeline, false};
    t[0xC1 + 2 * s] = {tev_alpha_env, kDirtyPipeline, false};
  }
  set(0xE0, 0xE7, tev_reg, kDirtyUniforms);
  set(0xE8, 0xE8, fog_range, kDirtyUniforms);
  set(0xE9, 0xED, fog_range_adj, kDirtyUniforms);
  set(0xEE, 0xEE, fog_a, kDirtyUniforms);
  set(0xEF, 0xEF, fog_b_mag, kDirtyUniforms);
  set(0xF0, 0xF0, fog_b_shift, kDirtyUniforms);
  set(0xF1, 0xF1, fog_c, kDirtyPipeline | kDirtyUniforms);
  set(0xF2, 0xF2, fog_color, kDirtyUniforms);
  set(0xF3, 0xF3, alpha_compare, kDirtyPipeline);
  set(0xF6, 0xFD, tev_ksel, kDirtyPipeline);
  return t;
}

constexpr std::array<BpEntry, 256> kBpTable = make_bp_table();

}  // namespace

void bp_write(uint32_t word) {
  VxState& s = state();
  const uint32_t reg = word >> 24;
  if (reg == BP_REG_MASK_ID) {
    s.bp_regs[BP_REG_MASK_ID] = word & kBpMaskAll;
    return;
  }
  // A mask applies to exactly one following write, duplicate or not.
  const uint32_t mask = s.bp_regs[BP_REG_MASK_ID];
  s.bp_regs[BP_REG_MASK_ID] = kBpMaskAll;
  const uint32_t stored = s.bp_regs[reg];
  // Set mask bits take the new payload, cleared ones keep the stored one: 0x123456 over 0x00FF00
  // with mask 0x0000FF gives 0x00FF56. The register number goes back on top, so value and stored
  // compare in the same form.
  const uint32_t value = (((word & mask) | (stored & ~mask)) & kBpMaskAll) | reg << 24;
  const BpEntry& entry = kBpTable[reg];
  // A first write passes even when it equals the initial contents, since bp_written is still
  // clear. A dropped duplicate raises no dirty flag, which would keep decode_draw from merging the
  // next draw.
  if (s.bp_written.test(reg) && value == stored && !entry.no_dedupe) return;
  s.bp_written.set(reg);
  s.bp_regs[reg] = value;
  s.dirty |= entry.dirty;
  if (entry.handler != nullptr) entry.handler(reg, value);
}

}  // namespace vesper::vx::cmd
