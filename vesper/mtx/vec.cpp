// Vector arithmetic, lengths and normalisation, in the console library's
// exact operation order.
#include "vesper/mtx/vec.h"

#include <cmath>

#include "musl_math.h"

namespace vesper::vec {

void add(const Vec* a, const Vec* b, Vec* out) {
  *out = Vec{a->x + b->x, a->y + b->y, a->z + b->z};
}

void sub(const Vec* a, const Vec* b, Vec* out) {
  *out = Vec{a->x - b->x, a->y - b->y, a->z - b->z};
}

void scale(const Vec* src, Vec* out, float s) {
  *out = Vec{src->x * s, src->y * s, src->z * s};
}

float square_mag(const Vec* v) {
  return (v->x * v->x + v->y * v->y) + v->z * v->z;
}

float square_mag_fused(const Vec* v) {
  return std::fmaf(v->z, v->z, v->x * v->x) + v->y * v->y;
}

float mag(const Vec* v) {
  return musl_sqrtf(square_mag(v));
}

float mag_estimate(const Vec* v) {
  const float q = square_mag_fused(v);
  if (q == 0.0f) {
    return 0.0f;
  }
  return q * rsqrt_refined(q);
}

void normalize(const Vec* v, Vec* out) {
  const float inv = 1.0f / musl_sqrtf((v->x * v->x + v->y * v->y) + v->z * v->z);
  *out = Vec{v->x * inv, v->y * inv, v->z * inv};
}

void normalize_estimate(const Vec* v, Vec* out) {
  // The console sums x, z, then y here, unlike square_mag.
  const float q = (v->x * v->x + v->z * v->z) + v->y * v->y;
  const float r = rsqrt_refined(q);
  *out = Vec{v->x * r, v->y * r, r * v->z};
}

}  // namespace vesper::vec
