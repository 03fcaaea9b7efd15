// File: vesper/vx/transform.h
//
// The transform and lighting settings of the VX interface: colour-channel
// count and control, projection, matrix loads into the transform unit's
// matrix memory, the current matrix, the viewport and clipping, and the
// point projection helper. Every setter writes at once into the command
// stream (or the display list being recorded); the channel count,
// projection, viewport and current matrix also stay in the register
// shadow, where the queries read them back. No argument is checked.
// Game thread only; no lock.
#pragma once

#include <cstdint>

enum VXDiffuseFn : uint32_t {
  VX_DF_NONE = 0,
  VX_DF_SIGN = 1,
  VX_DF_CLAMP = 2,
};

enum VXAttnFn : uint32_t {
  VX_AF_SPEC = 0,
  VX_AF_SPOT = 1,
  VX_AF_NONE = 2,
};

enum VXProjectionType : uint32_t {
  VX_PERSPECTIVE = 0,
  VX_ORTHOGRAPHIC = 1,
};

enum VXTexMtxType : uint32_t {
  VX_MTX3x4 = 0,
  VX_MTX2x4 = 1,
};

namespace vesper::vx {

// Sets the channel count in the rasteriser's word (flushed later) and the
// transform unit's register (at once).
void set_num_chans(uint32_t count);
// Channels 0-3 write their own control register; 4 writes colour 0 and
// alpha 0, 5 colour 1 and alpha 1. The diffuse function is dropped for
// specular attenuation.
void set_chan_ctrl(int32_t channel, bool enable, uint32_t amb_src, uint32_t mat_src,
                   uint32_t light_mask, uint32_t diff_fn, uint32_t attn_fn);

// Row-major 4 x 4 matrix; type 0 perspective, 1 orthographic.
void set_projection(const float m[4][4], uint32_t type);
// Type flag (0.0 perspective, anything else orthographic), proj0-proj5.
void set_projectionv(const float values[7]);
// The type as 0.0 or 1.0, then proj0-proj5.
void get_projectionv(float values[7]);

void load_pos_mtx_imm(const float m[3][4], uint32_t id);
// Loads the position matrix from entry index of the position-matrix array.
void load_pos_mtx_indx(uint16_t index, uint32_t id);
// The upper-left 3 x 3 of m.
void load_nrm_mtx_imm(const float m[3][4], uint32_t id);
// Ids below 64 are texture matrices, 64 and above post-transform
// matrices; type VX_MTX2x4 loads the first two rows only.
void load_tex_mtx_imm(const float m[][4], uint32_t id, uint32_t type);
void set_current_mtx(uint32_t id);

// set_viewport_jitter with field 1.
void set_viewport(float left, float top, float width, float height, float near_z, float far_z);
// Field 0 moves the viewport up by half a line.
void set_viewport_jitter(float left, float top, float width, float height, float near_z,
                         float far_z, uint32_t field);
// Left, top, width, height, near, far as stored by the last viewport call.
void get_viewportv(float values[6]);
void set_clip_mode(uint32_t mode);

// Window coordinates of (x, y, z) under model-view m, the seven values of
// get_projectionv and the six of get_viewportv. Writes nothing.
void project(float x, float y, float z, const float m[3][4], const float projection[7],
             const float viewport[6], float* sx, float* sy, float* sz);

}  // namespace vesper::vx
