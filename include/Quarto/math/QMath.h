// File: Quarto/math/QMath.h
//
// The kit's lookup tables (sine and cosine, arctangent, arcsine), filled
// once with the program's portable math library so they are identical on
// every machine, the table-based Euler-to-quaternion conversion and the
// small helpers of the joint-matrix code, and the fast random generator.
// The tables are read-only after buildTables; any thread.
#pragma once

#include <cstdint>

namespace QMath {

inline constexpr int kSinCosCount = 2048;
inline constexpr int kAtanCount = 1025;

extern float sinCosTable[kSinCosCount][2];
extern float atanTable[kAtanCount];
extern float asinTable[kAtanCount];

// Fills the three tables; idempotent. Runs during static initialisation.
void buildTables();

// The table entry an angle's half selects (16-bit angles, 65,536 a turn).
int halfAngleIndex(std::int16_t angle);
void eulerToQuat(std::int16_t x, std::int16_t y, std::int16_t z, float out[4]);
void quatLerp(const float a[4], const float b[4], float t, float out[4]);
void scaleMatrixColumns(const float matrix[3][4], float out[3][4], float sx, float sy, float sz);

// Table arctangent of a ratio and arcsine / arccosine of a value.
float atanByTable(float ratio);
float asinByTable(float x);
float acosByTable(float x);

class FastRandom {
 public:
  explicit FastRandom(std::uint32_t seed) : mState(seed) {}
  std::uint32_t next() {
    mState = mState * 1'664'525u + 1'013'904'223u;
    return mState;
  }
  // [0, 1) from the next state's top 23 bits.
  float nextFloat();
  std::uint32_t getState() const { return mState; }

 private:
  std::uint32_t mState;
};

}  // namespace QMath
