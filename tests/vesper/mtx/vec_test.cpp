// The vector library: the reciprocal-square-root estimate against known
// values and its error bound, the estimate-based operations bit for bit,
// products, distances and aliasing.
#include "vesper/mtx/vec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

uint32_t bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

TEST(RsqrtEstimate, MatchesTheProcessorForKnownInputs) {
  EXPECT_EQ(vesper::vec::rsqrt_estimate(1.0), 0.99981689453125);
  EXPECT_EQ(vesper::vec::rsqrt_estimate(4.0), 0.499908447265625);
  EXPECT_TRUE(std::isnan(vesper::vec::rsqrt_estimate(-1.0)));
  EXPECT_TRUE(std::isnan(vesper::vec::rsqrt_estimate(NAN)));
  EXPECT_EQ(vesper::vec::rsqrt_estimate(INFINITY), 0.0);
  EXPECT_EQ(vesper::vec::rsqrt_estimate(0.0), INFINITY);
}

// A wrong table entry or a slip in the bit fields shows up as a large
// error somewhere in one binade pair, or as a broken scaling by 4.
TEST(RsqrtEstimate, StaysWithinTheTableErrorAndScalesByPowersOfFour) {
  for (int i = 0; i < 4096; ++i) {
    const double q = 1.0 + i / 1024.0;  // [1, 5): covers both exponent parities
    const double e = vesper::vec::rsqrt_estimate(q);
    EXPECT_LT(std::fabs(e * std::sqrt(q) - 1.0), 1.0 / 2048.0) << q;
    EXPECT_EQ(vesper::vec::rsqrt_estimate(q * 4.0), e * 0.5) << q;
    EXPECT_EQ(vesper::vec::rsqrt_estimate(q / 1024.0), e * 32.0) << q;
  }
}

struct NormalizeCase {
  Vec in;
  uint32_t estimate[3];  // normalize_estimate
  uint32_t exact[3];     // normalize
};

class NormalizeTest : public testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeTest, GivesTheConsoleBits) {
  const NormalizeCase& c = GetParam();
  Vec e, x;
  vesper::vec::normalize_estimate(&c.in, &e);
  vesper::vec::normalize(&c.in, &x);
  EXPECT_EQ(bits(e.x), c.estimate[0]);
  EXPECT_EQ(bits(e.y), c.estimate[1]);
  EXPECT_EQ(bits(e.z), c.estimate[2]);
  EXPECT_EQ(bits(x.x), c.exact[0]);
  EXPECT_EQ(bits(x.y), c.exact[1]);
  EXPECT_EQ(bits(x.z), c.exact[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, NormalizeTest,
    testing::Values(
        // The estimate falls one unit short of 1 where the exact form hits it.
        NormalizeCase{{1, 0, 0}, {0x3F7FFFFF, 0, 0}, {0x3F800000, 0, 0}},
        // Here both agree.
        NormalizeCase{{1, 2, 3},
                      {0x3E88D677, 0x3F08D677, 0x3F4D41B2},
                      {0x3E88D677, 0x3F08D677, 0x3F4D41B2}}));

TEST(NormalizeEstimate, ZeroVectorGivesNaNButMagnitudeEstimateGivesZero) {
  const Vec zero{0, 0, 0};
  Vec out;
  vesper::vec::normalize_estimate(&zero, &out);
  EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y) && std::isnan(out.z));
  EXPECT_EQ(vesper::vec::mag_estimate(&zero), 0.0f);
  EXPECT_EQ(vesper::vec::distance_estimate(&zero, &zero), 0.0f);
}

TEST(Distance, EstimateIsCloseToTheExactDistance) {
  const Vec a{1, 2, 3}, b{1, 5, 3};
  EXPECT_EQ(vesper::vec::distance(&a, &b), 3.0f);
  EXPECT_EQ(vesper::vec::square_distance(&a, &b), 9.0f);
  EXPECT_EQ(vesper::vec::square_distance_fast(&a, &b), 9.0f);
  EXPECT_NEAR(vesper::vec::distance_estimate(&a, &b), 3.0f, 3e-6f);
  const Vec v{3, 0, 4};
  EXPECT_EQ(vesper::vec::mag(&v), 5.0f);
  EXPECT_NEAR(vesper::vec::mag_estimate(&v), 5.0f, 5e-6f);
}

// (1 + 2^-13)^2 rounds to 1 + 2^-12 in single precision; a fused
// multiply-add would keep the 2^-26 and the dot product would not be 0.
TEST(Dot, IsNotContractedIntoAFusedMultiplyAdd) {
  const float p = 1.0f + 0x1p-13f;
  const Vec a{p, 1.0f, 0.0f}, b{p, -(1.0f + 0x1p-12f), 0.0f};
  EXPECT_EQ(vesper::vec::dot(&a, &b), 0.0f);
}

// square_mag_fused fuses z*z with x*x on purpose: (1 + 2^-12)^2 is
// 1 + 2^-11 + 2^-24, a tie that rounds down alone but up once the tiny x*x
// joins it inside the fused operation.
TEST(SquareMag, FusedFormKeepsTheExactSquareOfZ) {
  const Vec v{0x1p-20f, 0.0f, 1.0f + 0x1p-12f};
  EXPECT_EQ(vesper::vec::square_mag_fused(&v), 1.0f + 0x1p-11f + 0x1p-23f);
  EXPECT_EQ(vesper::vec::square_mag(&v), 1.0f + 0x1p-11f);
}

TEST(Cross, AliasedOutputGivesTheSameResult) {
  const Vec a{1, 2, 3}, b{-4, 5, 0.5f};
  Vec separate;
  vesper::vec::cross(&a, &b, &separate);
  Vec aliased = a;
  vesper::vec::cross(&aliased, &b, &aliased);
  EXPECT_EQ(aliased.x, separate.x);
  EXPECT_EQ(aliased.y, separate.y);
  EXPECT_EQ(aliased.z, separate.z);
  EXPECT_EQ(separate.x, 2 * 0.5f - 3 * 5);
  EXPECT_EQ(separate.y, 3 * -4 - 1 * 0.5f);
  EXPECT_EQ(separate.z, 1 * 5 - 2 * -4);
}

TEST(HalfAngle, OppositeVectorsGiveZeroAndOthersAUnitBisector) {
  const Vec a{0, 0, 1}, b{0, 0, -1};
  Vec out;
  vesper::vec::half_angle(&a, &b, &out);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_EQ(out.z, 0.0f);
  const Vec c{2, 0, 0}, d{0, 3, 0};
  vesper::vec::half_angle(&c, &d, &out);
  EXPECT_NEAR(out.x, -0.70710678f, 1e-6f);
  EXPECT_NEAR(out.y, -0.70710678f, 1e-6f);
  EXPECT_EQ(out.z, 0.0f);
}

TEST(Reflect, MirrorsTheReversedIncidentAboutTheNormal) {
  const Vec incident{1, -1, 0}, normal{0, 2, 0};
  Vec out;
  vesper::vec::reflect(&incident, &normal, &out);
  // -incident is (-1, 1, 0)/sqrt 2; its mirror about +y is (1, 1, 0)/sqrt 2.
  EXPECT_NEAR(out.x, 0.70710678f, 1e-6f);
  EXPECT_NEAR(out.y, 0.70710678f, 1e-6f);
  EXPECT_EQ(out.z, 0.0f);
}

TEST(VecArithmetic, WorksInPlace) {
  Vec v{1, 2, 3};
  const Vec w{0.5f, 0.25f, -1};
  vesper::vec::add(&v, &w, &v);
  vesper::vec::sub(&v, &w, &v);
  vesper::vec::scale(&v, &v, 2.0f);
  EXPECT_EQ(v.x, 2.0f);
  EXPECT_EQ(v.y, 4.0f);
  EXPECT_EQ(v.z, 6.0f);
}

}  // namespace
