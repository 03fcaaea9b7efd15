// File: vesper/include/vesper/vx/indirect.h
//
// Indirect texturing: the indirect stages' order, scales and matrices, the
// per-TEV-stage indirect settings and their presets (warps, bumps, tiles).
// Words go into the command stream or the display list being recorded;
// the stage count is only stored and flushed with gen_mode.
//
// The thread that issues graphics calls; no lock. Arguments are not
// checked beyond keeping the shadow in range.
#pragma once

#include <cstdint>

namespace vesper::vx {

// 0-4.
void set_num_ind_stages(uint32_t count);
// Indirect stage 0-3; a stage above 3 changes nothing but still writes.
void set_ind_tex_order(uint32_t ind_stage, uint32_t coord, uint32_t map);
void set_ind_tex_coord_scale(uint32_t ind_stage, uint32_t scale_s, uint32_t scale_t);
// Matrix 1-3: two rows of three, in units of 1/1024 after scaling by
// 2^scale_exp.
void set_ind_tex_mtx(uint32_t mtx_id, const float m[2][3], int8_t scale_exp);
void set_tev_indirect(uint32_t stage, uint32_t ind_stage, uint32_t format, uint32_t bias,
                      uint32_t mtx, uint32_t wrap_s, uint32_t wrap_t, bool add_prev,
                      bool utc_lod, uint32_t alpha);

void set_tev_direct(uint32_t stage);
void set_tev_ind_warp(uint32_t stage, uint32_t ind_stage, bool signed_offsets, bool replace,
                      uint32_t mtx);
void set_tev_ind_repeat(uint32_t stage);
void set_tev_ind_bump_xyz(uint32_t stage, uint32_t ind_stage, uint32_t mtx);
// Uses stages stage, stage + 1 and stage + 2.
void set_tev_ind_bump_st(uint32_t stage, uint32_t ind_stage, uint32_t mtx);
void set_tev_ind_tile(uint32_t stage, uint32_t ind_stage, uint16_t tile_size_s,
                      uint16_t tile_size_t, uint16_t tile_spacing_s, uint16_t tile_spacing_t,
                      uint32_t format, uint32_t mtx, uint32_t bias, uint32_t alpha);

}  // namespace vesper::vx
