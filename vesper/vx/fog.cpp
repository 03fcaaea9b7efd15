// Fog parameters and colour.
#include "vesper/vx/pixel.h"

#include <cmath>
#include <cstring>

#include "vx/command_write.h"

namespace vesper::vx {
namespace {

constexpr uint32_t kFogOrtho = 1u << 3;

uint32_t fog_float_bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

uint32_t fog_color_word(VXColor c) {
  return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

// trunc(b * 8388638) in 24 bits; values no integer holds give 0.
uint32_t fog_mantissa(float b) {
  const float scaled = b * 8388638.0f;
  if (!(std::fabs(scaled) < 9.0e18f)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(scaled)) & 0xFFFFFF;
}

}  // namespace

void set_fog(uint32_t type, float start_z, float end_z, float near_z, float far_z, VXColor color) {
  const bool ortho = (type & kFogOrtho) != 0;
  const bool degenerate = far_z == near_z || end_z == start_z;
  float a = 0.0f, b = 0.0f, c = 0.0f;
  uint32_t b_mantissa = 0, b_exponent = 0;
  if (ortho) {
    if (!degenerate) {
      const float r = 1.0f / (end_z - start_z);
      a = (far_z - near_z) * r;
      c = (start_z - near_z) * r;
    }
  } else {
    int32_t m = 0;
    if (degenerate) {
      b = 0.5f;
    } else {
      b = far_z / (far_z - near_z);
      a = (near_z * far_z) / ((end_z - start_z) * (far_z - near_z));
      c = start_z / (end_z - start_z);
      // Normalises B into [0.5, 1] with a power-of-two exponent; the loops
      // end for every input (NaN fails both tests).
      while (b > 1.0f) {
        b *= 0.5f;
        ++m;
      }
      while (b > 0.0f && b < 0.5f) {
        b *= 2.0f;
        --m;
      }
    }
    const int32_t exponent = m + 1;
    // A / 2^exponent; ldexp also serves the exponents below 1 that a
    // near plane behind the eye gives, where a shift would be undefined.
    a = std::ldexp(a, -exponent);
    b_mantissa = fog_mantissa(b);
    b_exponent = static_cast<uint32_t>(exponent);
  }
  write_bp(BP_REG_FOG_A_ID, fog_float_bits(a) >> 12);
  write_bp(BP_REG_FOG_B_MAG_ID, b_mantissa);
  write_bp(BP_REG_FOG_B_SHIFT_ID, b_exponent & 0xFFFFFF);
  write_bp(BP_REG_FOG_C_ID, fog_float_bits(c) >> 12 | (ortho ? 1u << 20 : 0u) | (type & 7) << 21);
  set_fog_color(color);
}

void set_fog_color(VXColor color) { write_bp(BP_REG_FOG_COLOR_ID, fog_color_word(color)); }

}  // namespace vesper::vx
