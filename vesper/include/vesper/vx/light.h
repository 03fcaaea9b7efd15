// File: vesper/vx/light.h
//
// Light objects of the VX interface: the caller's record of one light's
// colour, attenuation factors, position and direction, the helpers that
// compute the factors, and the load that writes a light into the
// transform unit's light memory. Only the load writes to the command
// stream. Game thread only; no lock.
#pragma once

#include <cstdint>

#include "vesper/vx/copy.h"  // VXColor

struct VXLightObj {
  VXColor color;
  float a0, a1, a2;  // angle attenuation
  float k0, k1, k2;  // distance attenuation
  float px, py, pz;
  float dx, dy, dz;  // stored negated
};

enum VXSpotFn : uint32_t {
  VX_SP_OFF = 0,
  VX_SP_FLAT = 1,
  VX_SP_COS = 2,
  VX_SP_COS2 = 3,
  VX_SP_SHARP = 4,
  VX_SP_RING1 = 5,
  VX_SP_RING2 = 6,
};

enum VXDistAttnFn : uint32_t {
  VX_DA_OFF = 0,
  VX_DA_GENTLE = 1,
  VX_DA_MEDIUM = 2,
  VX_DA_STEEP = 3,
};

namespace vesper::vx {

void init_light_attn(VXLightObj* light, float a0, float a1, float a2, float k0, float k1, float k2);
void init_light_attn_a(VXLightObj* light, float a0, float a1, float a2);
void init_light_attn_k(VXLightObj* light, float k0, float k1, float k2);
// Cut-offs not above 0 or above 90 degrees, and unknown functions, switch
// the angle attenuation off (a0 = 1, a1 = a2 = 0).
void init_light_spot(VXLightObj* light, float cutoff_degrees, uint32_t spot_fn);
// A brightness below 0 or at least 1, or a negative distance, switches
// the distance attenuation off (k = 1, 0, 0).
void init_light_dist_attn(VXLightObj* light, float ref_distance, float ref_brightness,
                          uint32_t dist_fn);
void init_light_pos(VXLightObj* light, float x, float y, float z);
void init_light_dir(VXLightObj* light, float nx, float ny, float nz);
// A light at infinity along -n with the half-angle direction between n
// and the view axis.
void init_specular_dir(VXLightObj* light, float nx, float ny, float nz);
void init_specular_dir_ha(VXLightObj* light, float nx, float ny, float nz, float hx, float hy,
                          float hz);
void init_light_color(VXLightObj* light, VXColor color);

void get_light_attn_a(const VXLightObj* light, float* a0, float* a1, float* a2);
void get_light_attn_k(const VXLightObj* light, float* k0, float* k1, float* k2);
void get_light_pos(const VXLightObj* light, float* x, float* y, float* z);
// The direction as given to init_light_dir.
void get_light_dir(const VXLightObj* light, float* nx, float* ny, float* nz);
void get_light_color(const VXLightObj* light, VXColor* color);

// Writes the light into slot n of light memory, for the one-bit id 1 << n.
// Ids with several bits use their highest bit; id 0 uses slot 0.
void load_light_obj_imm(const VXLightObj* light, uint32_t light_id);

}  // namespace vesper::vx
