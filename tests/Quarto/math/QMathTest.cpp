// The kit's math tables: pinned contents, index rules and the helpers.
#include "Quarto/math/QMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/fnv1a.h"

namespace {

std::uint32_t bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

TEST(QMath, TablesArePinnedBitForBit) {
  // A change of the math library or of the fill rule changes this hash,
  // and with it every machine's simulation.
  std::uint64_t hash = test_support::kFnv1a64Basis;
  hash = test_support::fnv1a64(hash, QMath::sinCosTable, sizeof QMath::sinCosTable);
  hash = test_support::fnv1a64(hash, QMath::atanTable, sizeof QMath::atanTable);
  hash = test_support::fnv1a64(hash, QMath::asinTable, sizeof QMath::asinTable);
  EXPECT_EQ(bits(QMath::atanTable[1024]), 0x3F490FDBu);
  EXPECT_EQ(QMath::atanTable[0], 0.0f);
  EXPECT_EQ(QMath::sinCosTable[0][1], 1.0f);
  EXPECT_EQ(QMath::sinCosTable[512][0], 1.0f);
  EXPECT_EQ(hash, 16177920344006115325ull);
}

TEST(QMath, EulerAnglesSelectHalfAngleEntries) {
  EXPECT_EQ(QMath::halfAngleIndex(-1), 0);
  EXPECT_EQ(QMath::halfAngleIndex(-64), 2047);
  EXPECT_EQ(QMath::halfAngleIndex(0x4000), 256);
  float q[4];
  QMath::eulerToQuat(0, 0, 0, q);
  EXPECT_EQ(q[0], 0.0f);
  EXPECT_EQ(q[1], 0.0f);
  EXPECT_EQ(q[2], 0.0f);
  EXPECT_EQ(q[3], 1.0f);
  // Half a turn about x: the half angle is a quarter turn back.
  QMath::eulerToQuat(-32768, 0, 0, q);
  EXPECT_FLOAT_EQ(q[0], -1.0f);
  float a[4] = {0, 0, 0, 1}, b[4] = {1, 0, 0, 0}, m[4];
  QMath::quatLerp(a, b, 0.25f, m);
  EXPECT_EQ(m[0], 0.25f);
  EXPECT_EQ(m[3], 0.75f);
}

TEST(QMath, TableArcFunctionsFoldTheirRanges) {
  EXPECT_EQ(QMath::atanByTable(1.0f), QMath::atanTable[1024]);
  EXPECT_EQ(QMath::atanByTable(2.0f), 1.5707963705062866f - QMath::atanTable[512]);
  EXPECT_EQ(QMath::atanByTable(-0.5f), -QMath::atanTable[512]);
  EXPECT_EQ(QMath::asinByTable(1.0f), 1.5707963705062866f);
  EXPECT_EQ(QMath::asinByTable(-0.5f), -QMath::asinTable[511]);
  EXPECT_EQ(QMath::acosByTable(-2.0f), 3.1415927410125732f);
  // Not a number (an angle from a damaged file) reads the first entry, as
  // the console's wrapped index does, never memory before the table.
  EXPECT_EQ(bits(QMath::atanByTable(NAN)), bits(1.5707963705062866f - QMath::atanTable[0]));
  EXPECT_EQ(bits(QMath::asinByTable(NAN)), bits(QMath::asinTable[0]));
  EXPECT_EQ(bits(QMath::acosByTable(NAN)), bits(1.5707963705062866f - QMath::asinTable[0]));
  // Infinite ratios fold to the ends.
  EXPECT_EQ(QMath::atanByTable(INFINITY), 1.5707963705062866f - QMath::atanTable[0]);
  EXPECT_EQ(QMath::atanByTable(-INFINITY), QMath::atanTable[0] - 1.5707963705062866f);
}

TEST(QMath, FastRandomAndMatrixColumns) {
  QMath::FastRandom random(0);
  EXPECT_EQ(random.next(), 1'013'904'223u);
  QMath::FastRandom other(0);
  // (1013904223 >> 9) | 0x3F800000, minus 1.
  const std::uint32_t expected = (1'013'904'223u >> 9) | 0x3F80'0000u;
  float one;
  std::memcpy(&one, &expected, 4);
  EXPECT_EQ(other.nextFloat(), one - 1.0f);
  const float m[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  float out[3][4];
  QMath::scaleMatrixColumns(m, out, 2, 3, 4);
  EXPECT_EQ(out[1][0], 10.0f);
  EXPECT_EQ(out[1][2], 28.0f);
  EXPECT_EQ(out[2][3], 12.0f);
}

}  // namespace
