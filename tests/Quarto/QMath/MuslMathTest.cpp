// Pins musl's math routines: a hash over their results for a fixed set of
// inputs. A change of the routines (a new musl, a wrong symbol, a platform
// routine slipping in) changes the hash and breaks lockstep play.
#include <gtest/gtest.h>

#include "support/fnv1a.h"

#include <cstdint>
#include <cmath>

#include "musl_math.h"

namespace {

using test_support::fnv1a64;

// Inputs spread over several decades, both signs, and the range-reduction
// edges around multiples of pi/2 where implementations differ most.
double input(int i) {
  const double base = (i % 2 ? -1.0 : 1.0) * (i * 0.0137 + (i % 7) * 1.5707963267948966);
  return i % 11 == 0 ? base * 1000.0 : base;
}

TEST(MuslMath, DoubleResultsMatchThePinnedHash) {
  uint64_t hash = test_support::kFnv1a64Basis;
  for (int i = 0; i < 4096; ++i) {
    const double x = input(i);
    const double unit = x - 2.0 * static_cast<double>(static_cast<int64_t>(x / 2.0));  // (-2, 2)
    const double results[] = {
        musl_sin(x), musl_cos(x), musl_tan(x), musl_atan(x), musl_atan2(x, unit + 0.5),
        musl_asin(unit / 2.0), musl_acos(unit / 2.0), musl_pow(musl_fabs(x) + 0.5, unit),
        musl_sqrt(musl_fabs(x)), musl_log10(musl_fabs(x))};
    hash = fnv1a64(hash, results, sizeof results);
  }
  EXPECT_EQ(hash, 7171135504974984488ULL);
}

TEST(MuslMath, FloatResultsMatchThePinnedHash) {
  uint64_t hash = test_support::kFnv1a64Basis;
  for (int i = 0; i < 4096; ++i) {
    const float x = static_cast<float>(input(i));
    const float unit = x - 2.0f * static_cast<float>(static_cast<int32_t>(x / 2.0f));
    const float results[] = {
        musl_sinf(x), musl_cosf(x), musl_tanf(x), musl_atanf(x), musl_atan2f(x, unit + 0.5f),
        musl_asinf(unit / 2.0f), musl_acosf(unit / 2.0f), musl_powf(musl_fabsf(x) + 0.5f, unit),
        musl_sqrtf(musl_fabsf(x)), musl_expf(x), musl_hypotf(x, unit + 0.5f)};
    hash = fnv1a64(hash, results, sizeof results);
  }
  EXPECT_EQ(hash, 14508671075699899232ULL);
}

TEST(MuslMath, KnownValuesAreExact) {
  EXPECT_EQ(musl_sin(0.0), 0.0);
  EXPECT_EQ(musl_cos(0.0), 1.0);
  EXPECT_EQ(musl_pow(2.0, 10.0), 1024.0);
  EXPECT_EQ(musl_sqrtf(16.0f), 4.0f);
  EXPECT_EQ(musl_log10(1000.0), 3.0);
  EXPECT_EQ(musl_expf(0.0f), 1.0f);
  EXPECT_EQ(musl_hypotf(-3.0f, 4.0f), 5.0f);
  EXPECT_TRUE(std::signbit(musl_atan2(-0.0, 1.0)));
}

}  // namespace
