// Envelope oscillators.
#include <gtest/gtest.h>

#include "Quarto/QAS/QASChannel.h"

namespace {

// The result keeps the caller's table pointers, so the arrays must outlive it. The counts bound
// the walk; without a release table, release() takes the direct fade.
QASOscData makeData(const QASOscPoint* attack, std::uint16_t attackCount,
                    const QASOscPoint* release = nullptr, std::uint16_t releaseCount = 0) {
  QASOscData d{0, 1.0f, attack, release, 1.0f, 0.0f};
  d.mAttackCount = attackCount;
  d.mReleaseCount = releaseCount;
  return d;
}

TEST(QASOscillator, ZeroTimePointThenHoldGivesItsValueAtOnce) {
  const QASOscPoint table[] = {{0, 0, 32767}, {14, 0, 0}};
  const QASOscData d = makeData(table, 2);
  QASOscillator o;
  o.start(&d);
  EXPECT_FLOAT_EQ(o.getValue(), 32767.0f / 32768.0f);
  EXPECT_EQ(o.mState, QASOscillator::kHold);
  // Type 14 ends the walk in kHold, so further updates must leave the value exactly as it was.
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(o.update(), 32767.0f / 32768.0f);
}

TEST(QASOscillator, TenUnitsLastAboutSixPointSevenSubFrames) {
  const QASOscPoint table[] = {{0, 0, 32767}, {0, 10, 0}, {15, 0, 0}};
  const QASOscData d = makeData(table, 3);
  QASOscillator o;
  o.start(&d);
  int steps = 0;
  float last = 1.0f;
  while (o.mState != QASOscillator::kOff && steps < 100) {
    const float v = o.update();
    // The step that turns the state to kOff is left out, because its value is no longer part of
    // the ramp.
    if (o.mState != QASOscillator::kOff) {
      EXPECT_LE(v, last);
      last = v;
    }
    ++steps;
  }
  EXPECT_EQ(steps, 7);  // 6.67 sub-frames, stopped on the seventh
}

TEST(QASOscillator, JumpLoopsTheSegmentsForEver) {
  // In a type 13 point the third field is the index to go on from. Here it is 1, so points 1 and 2
  // repeat, each lasting 3 units, about 2 sub-frames.
  const QASOscPoint table[] = {{0, 0, 0}, {0, 3, 32767}, {0, 3, 0}, {13, 0, 1}};
  const QASOscData d = makeData(table, 4);
  QASOscillator o;
  o.start(&d);
  float high = 0.0f;
  for (int i = 0; i < 1000; ++i) {
    high = std::max(high, o.update());
    ASSERT_EQ(o.mState, QASOscillator::kAttack);
  }
  // The bound is below 1 because an update need not land exactly on the peak.
  EXPECT_GT(high, 0.9f);
}

TEST(QASOscillator, ZeroTimeJumpToItselfStopsInsteadOfSpinning) {
  // No point on this path takes any time, so start() itself has to break the cycle or it would
  // never return.
  const QASOscPoint table[] = {{0, 0, 100}, {13, 0, 0}};
  const QASOscData d = makeData(table, 2);
  QASOscillator o;
  o.start(&d);
  EXPECT_EQ(o.mState, QASOscillator::kOff);
}

TEST(QASOscillator, WalkPastTheReadablePointsStops) {
  const QASOscPoint table[] = {{0, 0, 100}};
  // The table has no end command; only the count of 1 stops the walk.
  const QASOscData d = makeData(table, 1);
  QASOscillator o;
  o.start(&d);
  EXPECT_EQ(o.mState, QASOscillator::kOff);
}

TEST(QASOscillator, DefaultReleaseFadesLinearlyOverSixteenUnits) {
  const QASOscPoint table[] = {{0, 0, 32767}, {14, 0, 0}};
  const QASOscData d = makeData(table, 2);
  QASOscillator o;
  o.start(&d);
  o.release();
  EXPECT_EQ(o.mState, QASOscillator::kDirectRelease);
  EXPECT_EQ(o.mReleaseTime, 16);
  // One unit lasts 0.66726 sub-frames, so 16 units give 10.68, which the eleventh update passes.
  EXPECT_NEAR(o.mDuration, 16 * 0.66726f, 1e-4f);
  int steps = 0;
  float last = 1.0f;
  while (o.mState != QASOscillator::kOff && steps < 100) {
    const float v = o.update();
    if (o.mState != QASOscillator::kOff) {
      EXPECT_LT(v, last);
      last = v;
    }
    ++steps;
  }
  EXPECT_EQ(steps, 11);  // 10.7 sub-frames
}

TEST(QASOscillator, CurvedReleaseFollowsTheSquareTable) {
  const QASOscPoint table[] = {{0, 0, 32767}, {14, 0, 0}};
  const QASOscData d = makeData(table, 2);
  QASOscillator o;
  o.start(&d);
  // The top two bits select the curve and the low 14 hold the time. This must be set before
  // release() reads it.
  o.mReleaseTime = (2u << 14) | 24;  // curve 2, 24 units = 16 sub-frames
  o.release();
  const float start = o.mValue;
  for (int i = 0; i < 8; ++i) o.update();
  // Half way: (1 - 8/16)^2 of the start value.
  EXPECT_NEAR(o.getValue(), start * 0.25f, 0.02f);
}

TEST(QASOscillator, ReleaseTableRunsFromTheCurrentValue) {
  const QASOscPoint attack[] = {{0, 0, 16384}, {14, 0, 0}};
  // The first point has a time, so the fall starts at the held 16384 / 32768 = 0.5 and not at a
  // value from the table.
  const QASOscPoint release[] = {{0, 60, 0}, {15, 0, 0}};
  const QASOscData d = makeData(attack, 2, release, 2);
  QASOscillator o;
  o.start(&d);
  o.release();
  EXPECT_EQ(o.mState, QASOscillator::kRelease);
  EXPECT_FLOAT_EQ(o.update(), 0.5f);
  int steps = 1;
  while (o.mState != QASOscillator::kOff && steps < 100) {
    o.update();
    ++steps;
  }
  // 60 units = 40.04 sub-frames of fall after the first release step,
  // then the stop point.
  EXPECT_EQ(steps, 42);
}

TEST(QASOscillator, ScaleZeroGivesTheOffset) {
  const QASOscPoint table[] = {{0, 0, 32767}, {0, 5, 0}, {14, 0, 0}};
  QASOscData d = makeData(table, 3);
  d.mScale = 0.0f;
  d.mOffset = 0.75f;
  QASOscillator o;
  o.start(&d);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(o.update(), 0.75f);
}

TEST(QASOscillator, BigEndianTablesAreReadAsSuch) {
  // (0, 0, 0x4000), (14, 0, 0) stored big-endian.
  const QASOscPoint table[] = {{0, 0, 0x0040}, {0x0E00, 0, 0}};
  QASOscData d = makeData(table, 2);
  // On a little-endian host 0x0040 lies in memory as 40 00, which reads big-endian as 0x4000 =
  // 16384, half of full scale.
  d.mAttackBigEndian = true;
  QASOscillator o;
  o.start(&d);
  EXPECT_FLOAT_EQ(o.getValue(), 0.5f);
  EXPECT_EQ(o.mState, QASOscillator::kHold);
}

TEST(QASOscillator, CurveTablesHaveTheirEndPoints) {
  EXPECT_FLOAT_EQ(QASOsc::curveValue(1, 0), 1.0f);
  EXPECT_FLOAT_EQ(QASOsc::curveValue(1, 15), 0.25f);
  // Curve 2 is a square over 16 steps: (15/16)^2 = 0.878906.
  EXPECT_FLOAT_EQ(QASOsc::curveValue(2, 1), 0.878906f);
  EXPECT_FLOAT_EQ(QASOsc::curveValue(3, 16), 0.0f);
}

}  // namespace
