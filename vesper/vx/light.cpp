// Light objects: attenuation math and the load into light memory.
#include "vesper/vx/light.h"

#include <bit>
#include <cmath>

#include "vx/fifo/fifo.h"
#include "vx/xf_block.h"

namespace vesper::vx {
namespace {

// Light memory address of slot 0. Each slot takes kLightWords words, so slot 3 starts at 0x600 + 3
// * 16 = 0x630.
constexpr uint16_t kXfLight0 = 0x600;
// Must equal what load_light_obj_imm writes after its header: 3 zero words, 1 colour word and 12
// floats.
constexpr uint32_t kLightWords = 16;
// Far enough that the light acts as one at infinity.
constexpr float kSpecularDistance = -1048576.0f;

}  // namespace

void init_light_attn(VXLightObj* light, float a0, float a1, float a2, float k0, float k1,
                     float k2) {
  init_light_attn_a(light, a0, a1, a2);
  init_light_attn_k(light, k0, k1, k2);
}

void init_light_attn_a(VXLightObj* light, float a0, float a1, float a2) {
  light->a0 = a0;
  light->a1 = a1;
  light->a2 = a2;
}

void init_light_attn_k(VXLightObj* light, float k0, float k1, float k2) {
  light->k0 = k0;
  light->k1 = k1;
  light->k2 = k2;
}

// Sets only the a coefficients; the k coefficients of init_light_dist_attn stay, so the two can be
// called in either order. The unused-curve result is a0 = 1, a1 = a2 = 0, which is 1 at every
// angle.
void init_light_spot(VXLightObj* light, float cutoff_degrees, uint32_t spot_fn) {
  // Off also for a cut-off that is not a number (it is not above 0).
  if (cutoff_degrees > 90.0f || !(cutoff_degrees > 0.0f)) spot_fn = VX_SP_OFF;
  // The curves work on cosines, not angles: a cut-off of 60 degrees gives cr = 0.5 and d = 0.25.
  // The examples below use these values.
  const float cr = cosf(cutoff_degrees * 3.1415927f / 180.0f);
  const float d = (1.0f - cr) * (1.0f - cr);
  float a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
  // Each curve a0 + a1*c + a2*c^2 of the angle's cosine c is 0 at the
  // cut-off (c = cr) and 1 straight ahead (c = 1); the rings are 0 at both.
  switch (spot_fn) {
    // 1000 * (c - cr), a near step at the edge of the cone: 0 at c = 0.5 and already 1 at c =
    // 0.501.
    case VX_SP_FLAT:
      a0 = -1000.0f * cr;
      a1 = 1000.0f;
      break;
    // (c - cr) / (1 - cr), linear in the cosine: c = 0.75 gives 0.5.
    case VX_SP_COS:
      a0 = -cr / (1.0f - cr);
      a1 = 1.0f / (1.0f - cr);
      break;
    // c * (c - cr) / (1 - cr), the linear curve times c, so it falls off faster: c = 0.75 gives
    // 0.375.
    case VX_SP_COS2:
      a0 = 0.0f;
      a1 = -cr / (1.0f - cr);
      a2 = 1.0f / (1.0f - cr);
      break;
    // Same as 1 - ((1 - c) / (1 - cr))^2, which stays bright longer and drops near the edge: c =
    // 0.75 gives 0.75.
    case VX_SP_SHARP:
      a0 = cr * (cr - 2.0f) / d;
      a1 = 2.0f / d;
      a2 = -1.0f / d;
      break;
    // Same as 4 * (c - cr) * (1 - c) / d. The peak of 1 lies halfway between the two zeros, here
    // at c = 0.75.
    case VX_SP_RING1:
      a0 = -4.0f * cr / d;
      a1 = 4.0f * (cr + 1.0f) / d;
      a2 = -4.0f / d;
      break;
    case VX_SP_RING2:
      a0 = 1.0f - (2.0f * cr * cr) / d;
      a1 = 4.0f * cr / d;
      a2 = -2.0f / d;
      break;
    default:
      break;
  }
  init_light_attn_a(light, a0, a1, a2);
}

// Picks k so that k0 + k1*d + k2*d^2 is 1/b at distance r. With b = 0.5 and r = 10, gentle gives
// k1 = 0.1, medium k1 = 0.05 and k2 = 0.005, steep k2 = 0.01, and each sums to 2 at d = 10. The a
// coefficients are left alone.
void init_light_dist_attn(VXLightObj* light, float ref_distance, float ref_brightness,
                          uint32_t dist_fn) {
  const float b = ref_brightness;
  const float r = ref_distance;
  if (b < 0.0f || b >= 1.0f || r < 0.0f) dist_fn = VX_DA_OFF;
  float k1 = 0.0f, k2 = 0.0f;
  switch (dist_fn) {
    case VX_DA_GENTLE: k1 = (1.0f - b) / (r * b); break;
    case VX_DA_MEDIUM:
      k1 = 0.5f * (1.0f - b) / (b * r);
      k2 = 0.5f * (1.0f - b) / (b * r * r);
      break;
    case VX_DA_STEEP: k2 = (1.0f - b) / (b * r * r); break;
    default: break;
  }
  init_light_attn_k(light, 1.0f, k1, k2);
}

void init_light_pos(VXLightObj* light, float x, float y, float z) {
  light->px = x;
  light->py = y;
  light->pz = z;
}

// The direction is kept negated; get_light_dir turns the sign back, so callers see what they
// passed in.
void init_light_dir(VXLightObj* light, float nx, float ny, float nz) {
  light->dx = -nx;
  light->dy = -ny;
  light->dz = -nz;
}

void init_specular_dir(VXLightObj* light, float nx, float ny, float nz) {
  init_light_pos(light, nx * kSpecularDistance, ny * kSpecularDistance, nz * kSpecularDistance);
  const float hz = 1.0f - nz;
  const float s = hz * hz + (nx * nx + ny * ny);
  // n = (0, 0, 1) cancels the view axis and leaves a vector of length zero; a scale of 0 then
  // stores a zero direction instead of dividing by zero.
  const float scale = s == 0.0f ? 0.0f : 1.0f / sqrtf(s);
  light->dx = -nx * scale;
  light->dy = -ny * scale;
  light->dz = hz * scale;
}

// The caller's half vector is stored as given, neither negated nor normalised.
void init_specular_dir_ha(VXLightObj* light, float nx, float ny, float nz, float hx, float hy,
                          float hz) {
  init_light_pos(light, nx * kSpecularDistance, ny * kSpecularDistance, nz * kSpecularDistance);
  light->dx = hx;
  light->dy = hy;
  light->dz = hz;
}

void init_light_color(VXLightObj* light, VXColor color) { light->color = color; }

void get_light_attn_a(const VXLightObj* light, float* a0, float* a1, float* a2) {
  *a0 = light->a0;
  *a1 = light->a1;
  *a2 = light->a2;
}

void get_light_attn_k(const VXLightObj* light, float* k0, float* k1, float* k2) {
  *k0 = light->k0;
  *k1 = light->k1;
  *k2 = light->k2;
}

void get_light_pos(const VXLightObj* light, float* x, float* y, float* z) {
  *x = light->px;
  *y = light->py;
  *z = light->pz;
}

void get_light_dir(const VXLightObj* light, float* nx, float* ny, float* nz) {
  *nx = -light->dx;
  *ny = -light->dy;
  *nz = -light->dz;
}

void get_light_color(const VXLightObj* light, VXColor* color) { *color = light->color; }

// light_id is a bit mask, not an index: 0x04 has bit width 3, so it goes to slot 2 at address
// 0x620. With several bits set, the highest one picks the slot.
void load_light_obj_imm(const VXLightObj* light, uint32_t light_id) {
  // trunc(log2(id)) is the highest set bit; the bit count keeps id 0 (a
  // caller error) at slot 0 instead of converting -infinity.
  const uint32_t slot = light_id == 0 ? 0 : static_cast<uint32_t>(std::bit_width(light_id)) - 1;
  write_xf_header(static_cast<uint16_t>(kXfLight0 + kLightWords * slot), kLightWords);
  // The slot opens with three zero words, which puts the colour in the fourth.
  for (int i = 0; i < 3; ++i) fifo::write_u32(0);
  const VXColor& c = light->color;
  // Red goes in the top byte and alpha in the lowest: {64, 128, 255, 255} becomes 0x4080FFFF.
  fifo::write_u32(static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 |
                  static_cast<uint32_t>(c.b) << 8 | c.a);
  // The array order is the order in light memory, so it must not be changed. The direction goes
  // out in its stored form, without the sign change of get_light_dir.
  const float values[12] = {light->a0, light->a1, light->a2, light->k0, light->k1, light->k2,
                            light->px, light->py, light->pz, light->dx, light->dy, light->dz};
  for (float v : values) fifo::write_u32(float_bits(v));
}

}  // namespace vesper::vx
