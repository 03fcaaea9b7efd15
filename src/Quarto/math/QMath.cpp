// The kit's math tables and helpers.
#include "Quarto/math/QMath.h"

#include <cstring>

#include "musl_math.h"

namespace QMath {

// Fills sine, cosine, arctangent and arcsine tables once during static initialisation and answers
// angle questions from them by index. The remaining helpers turn Euler angles into quaternions,
// blend quaternions, scale matrices and make random floats. The lookups do not interpolate, so
// their precision is that of the table step.
float sinCosTable[kSinCosCount][2];
// Entry i holds the arctangent of i / 1024, and the last entry stands for a ratio of 1. asinTable
// has the same layout.
float atanTable[kAtanCount];
float asinTable[kAtanCount];

namespace {

constexpr float kHalfPi = 1.5707963705062866f;

// Fills the tables before any user runs.
struct TableBuilder {
  TableBuilder() { buildTables(); }
};
const TableBuilder gTableBuilder;

}  // namespace

void buildTables() {
  // 2 pi rounded to float, then the arithmetic in double.
  const double twoPi = static_cast<double>(6.2831854820251465f);
  for (int i = 0; i < kSinCosCount; ++i) {
    const double a = i * twoPi / kSinCosCount;
    sinCosTable[i][0] = static_cast<float>(musl_sin(a));
    sinCosTable[i][1] = static_cast<float>(musl_cos(a));
  }
  for (int i = 0; i < kAtanCount - 1; ++i) {
    atanTable[i] = static_cast<float>(musl_atan(i / 1024.0));
    asinTable[i] = static_cast<float>(musl_asin(i / 1024.0));
  }
  atanTable[0] = 0.0f;
  asinTable[0] = 0.0f;
  // The arctangent of 1, stored as float bits so that it does not depend on the rounding of the
  // library call.
  const std::uint32_t quarterPi = 0x3F490FDB;
  std::memcpy(&atanTable[kAtanCount - 1], &quarterPi, 4);
  asinTable[kAtanCount - 1] = static_cast<float>(musl_asin(1.0));
}

// A full turn is 65536 units, and the shift by 6 halves the angle as well as scaling it to 2048
// steps. So 0x4000, a quarter turn, gives 256, an eighth of the table. Adding 1 to negative angles
// makes the halving round towards zero: -1 gives 0, not 2047.
int halfAngleIndex(std::int16_t angle) {
  const int v = angle < 0 ? angle + 1 : angle;
  return (v >> 6) & 0x7FF;
}

// Writes x, y, z, w for a rotation about x first, then y, then z. Three zero angles give 0, 0, 0,
// 1.
void eulerToQuat(std::int16_t x, std::int16_t y, std::int16_t z, float out[4]) {
  const float sx = sinCosTable[halfAngleIndex(x)][0];
  const float cx = sinCosTable[halfAngleIndex(x)][1];
  const float sy = sinCosTable[halfAngleIndex(y)][0];
  const float cy = sinCosTable[halfAngleIndex(y)][1];
  const float sz = sinCosTable[halfAngleIndex(z)][0];
  const float cz = sinCosTable[halfAngleIndex(z)][1];
  out[0] = sx * (cz * cy) - cx * (sz * sy);
  out[1] = sz * (sx * cy) + cz * (cx * sy);
  out[2] = sz * (cx * cy) - cz * (sx * sy);
  out[3] = sx * (sz * sy) + cx * (cz * cy);
}

// Blends each component on its own and does not bring the result back to unit length. out may be a
// or b.
void quatLerp(const float a[4], const float b[4], float t, float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = a[i] - (a[i] - b[i]) * t;
}

// Scaling the columns applies the scale before the matrix's own rotation; the translation column
// is copied unchanged.
void scaleMatrixColumns(const float matrix[3][4], float out[3][4], float sx, float sy, float sz) {
  for (int r = 0; r < 3; ++r) {
    out[r][0] = matrix[r][0] * sx;
    out[r][1] = matrix[r][1] * sy;
    out[r][2] = matrix[r][2] * sz;
    out[r][3] = matrix[r][3];
  }
}

// A value that is not a number gives a table index the console computes
// as the smallest int, whose byte offset wraps round to the first entry:
// the arc functions read entry 0 for it (not memory before the table).

float atanByTable(float ratio) {
  if (ratio != ratio) return kHalfPi - atanTable[0];
  if (ratio < 0.0f) {
    if (ratio >= -1.0f) return -atanTable[static_cast<int>(-1024.0f * ratio + 0.5f)];
    // Beyond 1 in size the reciprocal is looked up and taken from half pi. A ratio of 2 reads
    // entry 512, about 0.4636, and gives about 1.1071; negative ratios mirror this.
    return atanTable[static_cast<int>(-1024.0f / ratio + 0.5f)] - kHalfPi;
  }
  if (ratio <= 1.0f) return atanTable[static_cast<int>(1024.0f * ratio + 0.5f)];
  return kHalfPi - atanTable[static_cast<int>(1024.0f / ratio + 0.5f)];
}

float asinByTable(float x) {
  if (x >= 1.0f) return kHalfPi;
  if (x <= -1.0f) return -kHalfPi;
  if (x != x) return asinTable[0];
  // The range tests above keep the index at 1023 or less. The cast truncates: 0.5 gives 511.75 and
  // reads entry 511.
  const float entry = asinTable[static_cast<int>(1023.5f * (x < 0.0f ? -x : x))];
  return x < 0.0f ? -entry : entry;
}

float acosByTable(float x) {
  if (x >= 1.0f) return 0.0f;
  if (x <= -1.0f) return 3.1415927410125732f;
  if (x != x) return kHalfPi - asinTable[0];
  const float entry = asinTable[static_cast<int>(1023.5f * (x < 0.0f ? -x : x))];
  // The arccosine is half pi minus the arcsine, and the arcsine is odd, so a negative x adds the
  // entry.
  return x < 0.0f ? kHalfPi + entry : kHalfPi - entry;
}

float FastRandom::nextFloat() {
  // Puts 23 random bits under the exponent of 1.0, giving a float from 1 up to but not including
  // 2. The word 0x80000000 becomes 1.5, so the result is 0.5.
  const std::uint32_t bits = (next() >> 9) | 0x3F80'0000u;
  float f;
  std::memcpy(&f, &bits, 4);
  return f - 1.0f;
}

}  // namespace QMath
