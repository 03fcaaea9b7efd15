// Range maps and the sound interface's random generators.
#include "Quarto/QAI/QAIMath.h"

#include <cstring>

#include "musl_math.h"

namespace QAInter {
namespace {

std::uint32_t gHelperState = 0;
std::uint32_t gSharedState = 0;

// The float with 1.0's exponent and the state's top 23 bits, minus 1.
float unitFromState(std::uint32_t state) {
  // The shift leaves 23 mantissa bits, so the float lies in [1, 2) and the result in [0, 1): state
  // 0x80000000 gives 0x3FC00000, which is 1.5, and so 0.5.
  const std::uint32_t bits = 0x3F800000u | (state >> 9);
  float f;
  std::memcpy(&f, &bits, 4);
  return f - 1.0f;
}

float limit(float y, float a, float b) {
  const float lo = a < b ? a : b;
  const float hi = a < b ? b : a;
  return y < lo ? lo : (y > hi ? hi : y);
}

float expOf(float x) { return static_cast<float>(musl_pow(2.718281828459045, x)); }

}  // namespace

float mapRange(float x, float inMin, float inMax, float outMin, float outMax, bool noClamp) {
  const float y = (outMax - outMin) / (inMax - inMin) * (x - inMin) + outMin;
  return noClamp ? y : limit(y, outMin, outMax);
}

// Modes 0 and 1 bend the line through an exponential. k sets the bend and must not be 0, as exp(k)
// would then equal 1 and leave no range to divide by. Halfway with k = 1 and outputs 0 to 1, mode
// 0 gives about 0.62 and mode 1 about 0.38.
float mapRangeCurve(float x, float inMin, float inMax, float k, float outMin, float outMax,
                    int mode) {
  float y;
  if (mode == 0) {
    const float u = expOf(mapRange(x, inMin, inMax, k, 0.0f, true));
    y = mapRange(u, expOf(k), 1.0f, outMin, outMax, true);
  } else if (mode == 1) {
    const float u = expOf(mapRange(x, inMin, inMax, 0.0f, k, true));
    y = mapRange(u, 1.0f, expOf(k), outMin, outMax, true);
  } else {
    y = limit(mapRange(x, inMin, inMax, outMin, outMax, true), outMin, outMax);
  }
  if (y > outMax) return outMax;
  if (y < outMin) return outMin;
  return y;
}

float random01() {
  gHelperState = gHelperState * 1664525u + 1013904223u;
  return unitFromState(gHelperState);
}

// A first draw below bias goes to the positive side. With bias 0.75 that is about three calls in
// four, scaled by 1.5; the rest are scaled by -0.5.
float randomDeviation(float amplitude, float shape, float bias) {
  const float r1 = random01();
  const float r2 = random01();
  const float side = r1 < bias ? 2.0f * bias : -2.0f * (1.0f - bias);
  return amplitude * musl_powf(r2, shape) * side;
}

// Has its own state, so draws here do not shift the random01 sequence.
float sharedRandom01() {
  gSharedState = gSharedState * 1664525u + 1013904223u;
  return unitFromState(gSharedState);
}

std::uint32_t sharedRandomState() { return gSharedState; }

void resetRandom() {
  gHelperState = 0;
  gSharedState = 0;
}

}  // namespace QAInter
