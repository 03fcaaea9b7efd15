// Dot and cross products, half-angle and reflection vectors, and distances.
#include "vesper/mtx/vec.h"

#include "musl_math.h"

namespace vesper::vec {

// Works on caller-owned vectors through pointers and keeps no state between calls. The half-angle
// and reflection functions negate copies of their inputs, bring them to unit length with
// normalize_estimate and combine them with dot, while the distance functions all start from
// square_distance.
float dot(const Vec* a, const Vec* b) {
  return (a->x * b->x + a->y * b->y) + a->z * b->z;
}

void cross(const Vec* a, const Vec* b, Vec* out) {
  // Built in a local first, so out may be the same vector as a or b.
  const Vec result{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z,
                   a->x * b->y - a->y * b->x};
  *out = result;
}

void half_angle(const Vec* a, const Vec* b, Vec* out) {
  Vec na{-a->x, -a->y, -a->z};
  Vec nb{-b->x, -b->y, -b->z};
  normalize_estimate(&na, &na);
  normalize_estimate(&nb, &nb);
  Vec sum;
  add(&na, &nb, &sum);
  // Exactly opposite inputs cancel to a zero sum, which has no direction to normalize and is
  // written out as it is.
  if (dot(&sum, &sum) > 0.0f) {
    normalize_estimate(&sum, out);
  } else {
    *out = sum;
  }
}

void reflect(const Vec* incident, const Vec* normal, Vec* out) {
  Vec i{-incident->x, -incident->y, -incident->z};
  normalize_estimate(&i, &i);
  Vec n;
  normalize_estimate(normal, &n);
  const float c = dot(&i, &n);
  const Vec r{c * (n.x + n.x) - i.x, c * (n.y + n.y) - i.y, c * (n.z + n.z) - i.z};
  normalize_estimate(&r, out);
}

float square_distance(const Vec* a, const Vec* b) {
  const float dx = a->x - b->x;
  const float dy = a->y - b->y;
  const float dz = a->z - b->z;
  return (dx * dx + dy * dy) + dz * dz;
}

float square_distance_fast(const Vec* a, const Vec* b) {
  return square_distance(a, b);
}

float distance(const Vec* a, const Vec* b) {
  return musl_sqrtf(square_distance(a, b));
}

float distance_estimate(const Vec* a, const Vec* b) {
  const float s = square_distance(a, b);
  // The root is s times its reciprocal root, 4 * 0.5 = 2 for s = 4. Zero returns early because its
  // reciprocal root is infinite.
  if (s == 0.0f) {
    return 0.0f;
  }
  return s * rsqrt_refined(s);
}

}  // namespace vesper::vec
