// Float to int32 truncation: exact inside the range, the caller's limits
// where the cast is undefined, for float and double input.
#include "Quarto/math/QMathTrunc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Quarto/QPA/QPAMath.h"

namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;

// The inputs, in the order of every row's expected results below.
constexpr float kInputs[] = {kNan,          kInf,           -kInf,         2147483648.0f, 2147483520.0f,
                             -2147483648.0f, -2147483904.0f, 1.9f,          -1.9f,         -0.5f};

struct Row {
  const char* name;
  QMath::TruncLimits limits;
  std::int32_t expected[10];
};

TEST(QMathTrunc, EveryLimitSetGivesItsValuesOutsideAndExactValuesInside) {
  const QMath::TruncLimits kEarly{7, 9, 2147483520.0};  // distinct values: each shows where it comes from
  const Row rows[] = {
      {"saturate", QMath::kTruncSaturate,
       {kMin, kMax, kMin, kMax, 2147483520, kMin, kMin, 1, -1, 0}},
      {"saturate, NaN 0", QMath::kTruncSaturateNanZero,
       {0, kMax, kMin, kMax, 2147483520, kMin, kMin, 1, -1, 0}},
      {"outside to min", QMath::kTruncOutsideToMin,
       {kMin, kMin, kMin, kMin, 2147483520, kMin, kMin, 1, -1, 0}},
      {"early top", kEarly, {7, 9, kMin, 9, 9, kMin, kMin, 1, -1, 0}},
  };
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < std::size(kInputs); ++i) {
      SCOPED_TRACE(testing::Message() << row.name << ", input " << i);
      EXPECT_EQ(QMath::truncInt32(kInputs[i], row.limits), row.expected[i]);
      // Every float is a double: the same results from double input.
      EXPECT_EQ(QMath::truncInt32(static_cast<double>(kInputs[i]), row.limits), row.expected[i]);
    }
  }
  // Doubles between the largest float below 2^31 and 2^31 still convert.
  EXPECT_EQ(QMath::truncInt32(2147483647.5, QMath::kTruncSaturate), kMax);
  EXPECT_EQ(QMath::truncInt32(2147483600.0, QMath::kTruncSaturate), 2147483600);
  static_assert(QMath::truncInt32(-3.5f, QMath::kTruncSaturate) == -3);
}

TEST(QMathTrunc, ParticleTruncationSaturatesFromTheLargestFloatBelowTwoToThe31) {
  const std::int32_t expected[] = {0, kMax, kMin, kMax, kMax, kMin, kMin, 1, -1, 0};
  for (std::size_t i = 0; i < std::size(kInputs); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(QPAMath::truncInt(kInputs[i]), expected[i]);
  }
  EXPECT_EQ(QPAMath::truncS16(65537.0f), 1);
  EXPECT_EQ(QPAMath::truncU8(-1.0f), 255);
}

}  // namespace
