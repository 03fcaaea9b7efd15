// Parameter moves and the sound math helpers.
#include "Quarto/QAI/QAIMove.h"

#include <gtest/gtest.h>

#include "Quarto/QAI/QAIMath.h"

namespace {

TEST(QAIMoveTest, MoveReachesItsTargetOnTheLastStep) {
  QAIMove m;
  m.reset(1.0f);
  EXPECT_EQ(m.set(0.5f, 3), QAIMove::kMoving);
  EXPECT_FLOAT_EQ(m.stepAmount, 0.125f);
  const float expected[] = {0.875f, 0.75f, 0.625f, 0.5f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.step(), i < 3 ? 1 : 0) << i;
    EXPECT_EQ(m.current, expected[i]) << i;
  }
  EXPECT_EQ(m.step(), 0);
  EXPECT_EQ(m.current, 0.5f);
}

TEST(QAIMoveTest, SetResults) {
  QAIMove m;
  m.reset(0.25f);
  EXPECT_EQ(m.set(0.25f, 5), QAIMove::kUnchanged);  // resting at the value
  EXPECT_EQ(m.set(1.0f, 0), QAIMove::kJumped);
  EXPECT_EQ(m.current, 1.0f);
  EXPECT_EQ(m.set(0.0f, 9), QAIMove::kMoving);
  EXPECT_EQ(m.set(0.0f, 2), QAIMove::kUnchanged);  // already moving there
  EXPECT_EQ(m.stepsLeft, 10);
  m.step();
  // A jump in the middle of a move ends it: the value stays where it was
  // put instead of drifting back along the old move.
  EXPECT_EQ(m.set(0.75f, 0), QAIMove::kJumped);
  EXPECT_EQ(m.step(), 0);
  EXPECT_EQ(m.current, 0.75f);
}

TEST(QAIMathTest, MapRange) {
  EXPECT_FLOAT_EQ(QAInter::mapRange(5, 0, 10, 100, 0, false), 50.0f);
  EXPECT_FLOAT_EQ(QAInter::mapRange(20, 0, 10, 100, 0, false), 0.0f);
  EXPECT_FLOAT_EQ(QAInter::mapRange(20, 0, 10, 100, 0, true), -100.0f);
  EXPECT_FLOAT_EQ(QAInter::mapRange(-5, 0, 10, 0, 100, false), 0.0f);
  for (int mode : {0, 1, 2}) {
    EXPECT_NEAR(QAInter::mapRangeCurve(0, 0, 10, 2.0f, 10, 20, mode), 10.0f, 1e-4) << mode;
    EXPECT_NEAR(QAInter::mapRangeCurve(10, 0, 10, 2.0f, 10, 20, mode), 20.0f, 1e-4) << mode;
    EXPECT_FLOAT_EQ(QAInter::mapRangeCurve(30, 0, 10, 2.0f, 10, 20, mode), 20.0f) << mode;
  }
  // Mode 0 rises steeply first, mode 1 late.
  EXPECT_GT(QAInter::mapRangeCurve(2, 0, 10, 2.0f, 0, 1, 0), 0.2f);
  EXPECT_LT(QAInter::mapRangeCurve(2, 0, 10, 2.0f, 0, 1, 1), 0.2f);
}

TEST(QAIMathTest, GeneratorsStartAtZeroAndAreIndependent) {
  QAInter::resetRandom();
  const std::uint32_t first = 1013904223u;  // 0 × 1664525 + 1013904223
  const float expected = static_cast<float>(first >> 9) / 8388608.0f;
  EXPECT_FLOAT_EQ(QAInter::random01(), expected);
  EXPECT_FLOAT_EQ(QAInter::sharedRandom01(), expected);
  EXPECT_EQ(QAInter::sharedRandomState(), first);
  // randomDeviation: bias 1 always takes the positive side, bias 0 the
  // negative; shape 0 gives the full amplitude.
  for (int i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(QAInter::randomDeviation(3.0f, 0.0f, 1.0f), 6.0f);
    EXPECT_FLOAT_EQ(QAInter::randomDeviation(3.0f, 0.0f, 0.0f), -6.0f);
  }
  QAInter::resetRandom();
}

}  // namespace
