// File: vesper/vx/pixel.h
//
// Pixel-engine and rasteriser settings of the VX interface: fog, blending
// and logic operations, colour, alpha and dither updates, the depth test,
// the pixel format, destination alpha, field masks and field mode,
// scissor, culling and co-planar mode, with the scissor and cull queries.
// Each setter changes its shadow word and writes it at once into the
// command stream (or the display list being recorded); culling only marks
// the rasteriser word for the next flush. No argument is checked, except
// the pixel format. Game thread only; no lock.
#pragma once

#include <cstdint>

#include "vesper/vx/copy.h"  // VXColor

enum VXFogType : uint32_t {
  VX_FOG_NONE = 0,
  VX_FOG_PERSP_LIN = 2,
  VX_FOG_PERSP_EXP = 4,
  VX_FOG_PERSP_EXP2 = 5,
  VX_FOG_PERSP_REVEXP = 6,
  VX_FOG_PERSP_REVEXP2 = 7,
  VX_FOG_ORTHO_LIN = 10,  // bit 3: orthographic
  VX_FOG_ORTHO_EXP = 12,
  VX_FOG_ORTHO_EXP2 = 13,
  VX_FOG_ORTHO_REVEXP = 14,
  VX_FOG_ORTHO_REVEXP2 = 15,
};

enum VXBlendMode : uint32_t {
  VX_BM_NONE = 0,
  VX_BM_BLEND = 1,
  VX_BM_LOGIC = 2,
  VX_BM_SUBTRACT = 3,
};

enum VXCullMode : uint32_t {
  VX_CULL_NONE = 0,
  VX_CULL_FRONT = 1,
  VX_CULL_BACK = 2,
  VX_CULL_ALL = 3,
};

enum VXPixelFmt : uint32_t {
  VX_PF_RGB8_Z24 = 0,
  VX_PF_RGBA6_Z24 = 1,
  VX_PF_RGB565_Z16 = 2,
  VX_PF_Z24 = 3,
  VX_PF_Y8 = 4,
  VX_PF_U8 = 5,
  VX_PF_V8 = 6,
  VX_PF_YUV420 = 7,
};

// Formats 0-7; any other format logs "VXSetPixelFmt: unsupported pixel
// format {}" as fatal and aborts. Writes the pixel-engine word only when
// it changes; the three YUV formats also write destination alpha.
void VXSetPixelFmt(uint32_t pixel_format, uint32_t z_format);

namespace vesper::vx {

// Bit 3 of the type selects orthographic fog, bits 0-2 the function.
void set_fog(uint32_t type, float start_z, float end_z, float near_z, float far_z, VXColor color);
void set_fog_color(VXColor color);

void set_blend_mode(uint32_t type, uint32_t src_factor, uint32_t dst_factor, uint32_t logic_op);
void set_color_update(bool enable);
void set_alpha_update(bool enable);
void set_dither(bool enable);
void set_z_mode(bool enable, uint32_t func, bool update);
// True: the depth test runs before texturing.
void set_z_comp_loc(bool before_tex);
void set_dst_alpha(bool enable, uint8_t alpha);
void set_field_mask(bool odd, bool even);
void set_field_mode(uint8_t field_mode, bool half_aspect);

// Coordinates must keep left + 342 and top + 342 within 11 bits.
void set_scissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
void get_scissor(uint32_t* left, uint32_t* top, uint32_t* width, uint32_t* height);
void set_cull_mode(uint32_t mode);
void get_cull_mode(uint32_t* mode);
void set_co_planar(bool enable);

}  // namespace vesper::vx
