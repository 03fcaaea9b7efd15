// Indirect texturing: indirect stages, matrices and the per-stage
// indirect settings with their presets.
#include "vesper/vx/indirect.h"

#include "vesper/vx/shadow.h"
#include "vx/bit_field.h"
#include "vx/command_write.h"

namespace vesper::vx {
namespace {

// Indirect-stage settings the presets use.
constexpr uint32_t kIndFormat8 = 0;   // 8-bit offsets
constexpr uint32_t kIndBiasStu = 7;   // bias S, T and U
constexpr uint32_t kIndWrapZero = 6;  // wrap to zero

// Matrix entries in units of 1/1024, as an 11-bit two's-complement field.
// Values the field cannot hold (including NaN) keep their low bits when
// finite and become 0 otherwise, so no conversion overflows.
uint32_t ind_mtx_entry(float v) {
  const float scaled = v * 1024.0f;
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0x7FF;
}

// A tile size that is a power of two from 16 to 256 wraps at it.
uint32_t tile_wrap(uint16_t size) {
  switch (size) {
    case 16: return 5;
    case 32: return 4;
    case 64: return 3;
    case 128: return 2;
    case 256: return 1;
    default: return kIndWrapZero;
  }
}

}  // namespace

void set_num_ind_stages(uint32_t count) {
  ShadowState& s = shadow();
  s.gen_mode = set_field(s.gen_mode, 16, 3, count);
  s.dirty |= kDirtyIndMask | kDirtyGenMode;
}

void set_ind_tex_order(uint32_t ind_stage, uint32_t coord, uint32_t map) {
  ShadowState& s = shadow();
  if (ind_stage <= 3) {
    s.ind_order = set_field(s.ind_order, 6 * ind_stage, 3, map);
    s.ind_order = set_field(s.ind_order, 6 * ind_stage + 3, 3, coord);
  }
  write_bp_word(s.ind_order);
  s.dirty |= kDirtyTexCoordScale | kDirtyIndMask;
}

void set_ind_tex_coord_scale(uint32_t ind_stage, uint32_t scale_s, uint32_t scale_t) {
  ShadowState& s = shadow();
  const uint32_t pair = (scale_s & 15) | (scale_t & 15) << 4;
  switch (ind_stage) {
    case 0:
    case 1:
      s.ind_scale0 = set_field(s.ind_scale0, 8 * ind_stage, 8, pair);
      write_bp_word(s.ind_scale0);
      break;
    case 2:
    case 3:
      s.ind_scale1 = set_field(s.ind_scale1, 8 * (ind_stage - 2), 8, pair);
      write_bp_word(s.ind_scale1);
      break;
    default:
      write_bp_word(s.ind_scale1);
      break;
  }
}

void set_ind_tex_mtx(uint32_t mtx_id, const float m[2][3], int8_t scale_exp) {
  // The exponent travels biased by 17, two bits in each column's word.
  const uint32_t e = static_cast<uint32_t>(scale_exp + 17);
  for (uint32_t k = 0; k < 3; ++k) {
    const auto reg = static_cast<uint8_t>(3 * (mtx_id + 1) + k);
    write_bp(reg, ind_mtx_entry(m[0][k]) | ind_mtx_entry(m[1][k]) << 11 |
                      ((e >> (2 * k)) & 3) << 22);
  }
}

void set_tev_indirect(uint32_t stage, uint32_t ind_stage, uint32_t format, uint32_t bias,
                      uint32_t mtx, uint32_t wrap_s, uint32_t wrap_t, bool add_prev,
                      bool utc_lod, uint32_t alpha) {
  const uint32_t value = (ind_stage & 3) | (format & 3) << 2 | (bias & 7) << 4 |
                         (alpha & 3) << 7 | (mtx & 15) << 9 | (wrap_s & 7) << 13 |
                         (wrap_t & 7) << 16 | (utc_lod ? 1u : 0u) << 19 |
                         (add_prev ? 1u : 0u) << 20;
  write_bp(static_cast<uint8_t>(BP_REG_TEV_IND_ID + (stage & 15)), value);
}

void set_tev_direct(uint32_t stage) {
  set_tev_indirect(stage, 0, kIndFormat8, 0, 0, 0, 0, false, false, 0);
}

void set_tev_ind_warp(uint32_t stage, uint32_t ind_stage, bool signed_offsets, bool replace,
                      uint32_t mtx) {
  const uint32_t wrap = replace ? kIndWrapZero : 0;
  set_tev_indirect(stage, ind_stage, kIndFormat8, signed_offsets ? kIndBiasStu : 0, mtx, wrap,
                   wrap, false, false, 0);
}

void set_tev_ind_repeat(uint32_t stage) {
  set_tev_indirect(stage, 0, kIndFormat8, 0, 0, kIndWrapZero, kIndWrapZero, true, false, 0);
}

void set_tev_ind_bump_xyz(uint32_t stage, uint32_t ind_stage, uint32_t mtx) {
  set_tev_indirect(stage, ind_stage, kIndFormat8, kIndBiasStu, mtx, 0, 0, false, false, 0);
}

void set_tev_ind_bump_st(uint32_t stage, uint32_t ind_stage, uint32_t mtx) {
  // The S and T dynamic matrices of the static matrix id.
  const bool valid = mtx >= 1 && mtx <= 3;
  const uint32_t s_mtx = valid ? mtx + 4 : 0;
  const uint32_t t_mtx = valid ? mtx + 8 : 0;
  set_tev_indirect(stage, ind_stage, kIndFormat8, kIndBiasStu, s_mtx, kIndWrapZero, kIndWrapZero,
                   false, false, 0);
  set_tev_indirect(stage + 1, ind_stage, kIndFormat8, kIndBiasStu, t_mtx, kIndWrapZero,
                   kIndWrapZero, true, false, 0);
  set_tev_indirect(stage + 2, ind_stage, kIndFormat8, 0, 0, 0, 0, true, false, 0);
}

void set_tev_ind_tile(uint32_t stage, uint32_t ind_stage, uint16_t tile_size_s,
                      uint16_t tile_size_t, uint16_t tile_spacing_s, uint16_t tile_spacing_t,
                      uint32_t format, uint32_t mtx, uint32_t bias, uint32_t alpha) {
  const float m[2][3] = {{tile_spacing_s / 1024.0f, 0, 0}, {0, tile_spacing_t / 1024.0f, 0}};
  set_ind_tex_mtx(mtx, m, 10);
  set_tev_indirect(stage, ind_stage, format, bias, mtx, tile_wrap(tile_size_s),
                   tile_wrap(tile_size_t), false, true, alpha);
}

}  // namespace vesper::vx
