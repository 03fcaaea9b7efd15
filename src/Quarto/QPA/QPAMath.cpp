// The particle system's vector and matrix helpers.
#include "Quarto/QPA/QPAMath.h"

#include <cstring>

#include "Quarto/math/QMath.h"
#include "Quarto/math/QMathTrunc.h"
#include "musl_math.h"

namespace QPAMath {

// Supplies the vector, angle and matrix arithmetic of the particle system. Vector helpers compute
// into temporaries or by element, so callers can pass the same array as input and output. Matrices
// are three rows of four, with the translation in the last column, and the rotation builders set
// that column to zero. Angles are 16-bit and looked up in a table, and float conversions go
// through truncInt and then keep the low bits. rsqrt needs a positive argument, which its callers
// check first.
float rsqrt(float s) {
  float r = static_cast<float>(1.0 / musl_sqrt(static_cast<double>(s)));
  return (3.0f - r * r * s) * r * 0.5f;
}

float squared(const float v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

bool normalise(float v[3]) {
  const float s = squared(v);
  // Compares the squared length. The negated form also rejects NaN, and v is left untouched on
  // failure.
  if (!(s > kEpsilon)) return false;
  const float r = rsqrt(s);
  v[0] *= r;
  v[1] *= r;
  v[2] *= r;
  return true;
}

void cross(const float a[3], const float b[3], float out[3]) {
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Applies only the 3x3 part, as suits directions; mulFull adds the translation for points.
void mulSR(const Mtx m, const float v[3], float out[3]) {
  const float x = m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2];
  const float y = m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2];
  const float z = m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

void mulFull(const Mtx m, const float v[3], float out[3]) {
  mulSR(m, v, out);
  out[0] += m[0][3];
  out[1] += m[1][3];
  out[2] += m[2][3];
}

float unit(std::uint32_t x) {
  // Puts the top 23 bits into the mantissa of a float between 1 and 2, so the result lies in [0,
  // 1). For 0x80000000 the float is 1.5 and the result 0.5.
  const std::uint32_t bits = (x >> 9) | 0x3F800000u;
  float f;
  std::memcpy(&f, &bits, 4);
  return f - 1.0f;
}

// Wraps at 65536 and drops the low five bits, so angles within the same 32 units share one of 2048
// entries.
float sin16(std::uint32_t angle) { return QMath::sinCosTable[(angle & 0xFFFF) >> 5][0]; }
float cos16(std::uint32_t angle) { return QMath::sinCosTable[(angle & 0xFFFF) >> 5][1]; }

// Saturating from the largest float below 2^31 on; NaN gives 0.
std::int32_t truncInt(float v) {
  constexpr QMath::TruncLimits kLimits{0, INT32_MAX, 2147483520.0};
  return QMath::truncInt32(v, kLimits);
}

std::int16_t truncS16(float v) {
  // Wraps instead of saturating: 40000 becomes -25536.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(truncInt(v))));
}

// Keeps the low byte, so 300 becomes 44.
std::uint8_t truncU8(float v) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(truncInt(v))); }

}  // namespace QPAMath

using QPAMath::cos16;
using QPAMath::sin16;

// Rotates about x first, then y, then z.
void QPAGetXYZRotateMtx(std::int16_t x, std::int16_t y, std::int16_t z, Mtx out) {
  const float sx = sin16(static_cast<std::uint16_t>(x)), cx = cos16(static_cast<std::uint16_t>(x));
  const float sy = sin16(static_cast<std::uint16_t>(y)), cy = cos16(static_cast<std::uint16_t>(y));
  const float sz = sin16(static_cast<std::uint16_t>(z)), cz = cos16(static_cast<std::uint16_t>(z));
  out[0][0] = cy * cz;
  out[0][1] = sx * sy * cz - cx * sz;
  out[0][2] = cx * sy * cz + sx * sz;
  out[1][0] = cy * sz;
  out[1][1] = sx * sy * sz + cx * cz;
  out[1][2] = cx * sy * sz - sx * cz;
  out[2][0] = -sy;
  out[2][1] = sx * cy;
  out[2][2] = cx * cy;
  out[0][3] = out[1][3] = out[2][3] = 0.0f;
}

// Rotates by a about y, then by b about z; the same as QPAGetXYZRotateMtx with x = 0, y = a and z
// = b.
void QPAGetYZRotateMtx(std::int16_t a, std::int16_t b, Mtx out) {
  const float sa = sin16(static_cast<std::uint16_t>(a)), ca = cos16(static_cast<std::uint16_t>(a));
  const float sb = sin16(static_cast<std::uint16_t>(b)), cb = cos16(static_cast<std::uint16_t>(b));
  out[0][0] = ca * cb;
  out[0][1] = -sb;
  out[0][2] = sa * cb;
  out[1][0] = ca * sb;
  out[1][1] = cb;
  out[1][2] = sa * sb;
  out[2][0] = -sa;
  out[2][1] = 0.0f;
  out[2][2] = ca;
  out[0][3] = out[1][3] = out[2][3] = 0.0f;
}

namespace {

// s is a squared length; zero is caught because rsqrt cannot take it.
float lengthOf(float s) { return s > 0.0f ? s * QPAMath::rsqrt(s) : 0.0f; }

}  // namespace

// Builds the rotation that tilts the z axis onto d, which must have unit length: d[2] serves as
// the cosine and l as the sine. The third column is d itself, so (1,0,0) yields a matrix that
// takes (0,0,1) to (1,0,0).
void QPAGetDirMtx(const float d[3], Mtx out) {
  const float l = lengthOf(d[0] * d[0] + d[1] * d[1]);
  float u = 0.0f, w = 0.0f;
  // Near the z axis there is no usable tilt axis, so u and w stay zero instead of being divided by
  // almost nothing.
  if (l > QPAMath::kEpsilon) {
    u = d[1] / l;
    w = -d[0] / l;
  }
  const float c = d[2];
  out[0][0] = (1.0f - u * u) * c + u * u;
  out[0][1] = u * w * (1.0f - c);
  out[0][2] = -l * w;
  out[1][0] = u * w * (1.0f - c);
  out[1][1] = (1.0f - w * w) * c + w * w;
  out[1][2] = l * u;
  out[2][0] = l * w;
  out[2][1] = -l * u;
  out[2][2] = c;
  out[0][3] = out[1][3] = out[2][3] = 0.0f;
}

// Splits m into column lengths, normalised columns and translation; scale and translation may be
// null. rotation must not be the same matrix as m, because it is overwritten before m is read.
void QPADecomposeMtx(const Mtx m, Mtx rotation, float scale[3], float translation[3]) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) rotation[r][c] = (r == c) ? 1.0f : 0.0f;
  }
  for (int c = 0; c < 3; ++c) {
    const float l = lengthOf(m[0][c] * m[0][c] + m[1][c] * m[1][c] + m[2][c] * m[2][c]);
    if (scale != nullptr) scale[c] = l;
    // A column of zero length keeps its identity column. Lengths are never negative, so a
    // mirroring in m stays in rotation.
    if (l != 0.0f) {
      for (int r = 0; r < 3; ++r) rotation[r][c] = m[r][c] / l;
    }
  }
  if (translation != nullptr) {
    for (int r = 0; r < 3; ++r) translation[r] = m[r][3];
  }
}

void QPAGetRotation(const Mtx m, Mtx rotation, float translation[3]) {
  QPADecomposeMtx(m, rotation, nullptr, translation);
}

void QPAGetRotationMtx(const Mtx m, Mtx rotation) { QPADecomposeMtx(m, rotation, nullptr, nullptr); }
