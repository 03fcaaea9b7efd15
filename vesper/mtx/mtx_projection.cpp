// Projection matrices (4 x 4) and texture-projection matrices (3 x 4).
#include "vesper/mtx/mtx.h"

#include <cstring>

#include "musl_math.h"

namespace vesper::mtx {
namespace {

// Cotangent of half the vertical field of view, given in degrees.
float half_fov_cot(float fovy_degrees) {
  // The angle is halved, then turned into radians: 90 degrees gives the tangent of 45 degrees, so
  // the result is about 1.
  return 1.0f / musl_tanf((fovy_degrees * 0.5f) * 0.017453292f);
}

}  // namespace

// Depth runs from -1 at the near plane to 0 at the far plane. With n = 1 and f = 3 the third row
// is -0.5, -1.5: z = -1 gives -1 / 1 = -1, and z = -3 gives 0 / 3 = 0. Opposite planes must
// differ, or the reciprocals divide by 0.
void frustum(Mtx44 m, float t, float b, float l, float r, float n, float f) {
  std::memset(m, 0, sizeof(Mtx44));
  const float two_n = n + n;
  const float w = 1.0f / (r - l);
  const float h = 1.0f / (t - b);
  const float d = 1.0f / (f - n);
  m[0][0] = two_n * w;
  m[0][2] = (l + r) * w;
  m[1][1] = two_n * h;
  m[1][2] = (t + b) * h;
  m[2][2] = (-n) * d;
  m[2][3] = (f * (-n)) * d;
  // Makes w equal to -z, so points in front of the camera, at negative z, get a positive divisor.
  m[3][2] = -1.0f;
}

void perspective(Mtx44 m, float fovy_degrees, float aspect, float n, float f) {
  std::memset(m, 0, sizeof(Mtx44));
  const float cot = half_fov_cot(fovy_degrees);
  const float d = 1.0f / (f - n);
  // With 90 degrees and an aspect of 2, x is scaled by 0.5 and y by 1.
  m[0][0] = cot / aspect;
  m[1][1] = cot;
  m[2][2] = (-n) * d;
  m[2][3] = (f * (-n)) * d;
  m[3][2] = -1.0f;
}

// The same -1 to 0 depth range as frustum(), but w stays 1, so distance does not shrink anything.
void ortho(Mtx44 m, float t, float b, float l, float r, float n, float f) {
  std::memset(m, 0, sizeof(Mtx44));
  const float w = 1.0f / (r - l);
  const float h = 1.0f / (t - b);
  const float d = 1.0f / (f - n);
  m[0][0] = 2.0f * w;
  m[0][3] = -(l + r) * w;
  m[1][1] = 2.0f * h;
  m[1][3] = -(t + b) * h;
  m[2][2] = -d;
  m[2][3] = d * (-f);
  m[3][3] = 1.0f;
}

void light_frustum(Mtx m, float t, float b, float l, float r, float n, float scale_s,
                   float scale_t, float trans_s, float trans_t) {
  std::memset(m, 0, sizeof(Mtx));
  const float two_n = n + n;
  const float w = 1.0f / (r - l);
  const float h = 1.0f / (t - b);
  m[0][0] = (two_n * w) * scale_s;
  // The offset is subtracted because the later division by -z flips its sign, so it ends up added
  // to the coordinate.
  m[0][2] = ((l + r) * w) * scale_s - trans_s;
  m[1][1] = (two_n * h) * scale_t;
  m[1][2] = ((t + b) * h) * scale_t - trans_t;
  m[2][2] = -1.0f;
}

void light_perspective(Mtx m, float fovy_degrees, float aspect, float scale_s, float scale_t,
                       float trans_s, float trans_t) {
  std::memset(m, 0, sizeof(Mtx));
  const float cot = half_fov_cot(fovy_degrees);
  m[0][0] = (cot / aspect) * scale_s;
  m[0][2] = -trans_s;
  m[1][1] = cot * scale_t;
  m[1][2] = -trans_t;
  m[2][2] = -1.0f;
}

void light_ortho(Mtx m, float t, float b, float l, float r, float scale_s, float scale_t,
                 float trans_s, float trans_t) {
  std::memset(m, 0, sizeof(Mtx));
  const float w = 1.0f / (r - l);
  const float h = 1.0f / (t - b);
  m[0][0] = (w + w) * scale_s;
  // Here the divisor is the constant 1, so the offset is added directly. With l = 0, r = 4 and 0.5
  // for both scale and offset, x = 0 gives 0 and x = 4 gives 1.
  m[0][3] = trans_s - ((l + r) * w) * scale_s;
  m[1][1] = (h + h) * scale_t;
  m[1][3] = trans_t - ((t + b) * h) * scale_t;
  m[2][3] = 1.0f;
}

}  // namespace vesper::mtx
