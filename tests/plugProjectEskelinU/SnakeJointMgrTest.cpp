// The snakes' neck bend on six neck matrices of a probe enemy: a neck
// rising 20 a joint as it runs 30 forward, the kit's current joint matrix
// standing for the matrix the head's children are computed from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Game/LegSystem.h"
#include "Game/SnakeJointMgr.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "plugProjectGorvathU/EnemyFixture.h"
#include "sysVTU/System.h"

namespace {

using enemy_test::EnemyTest;

class SnakeJointMgrTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    // A blend counts its frames at 30 a second, so one update at 1/60 s uses up half a frame.
    sys->mDeltaTime = 1.0f / 60.0f;
    makeProbes(1);
    snake_ = bear();
    mgr_ = new Game::SnakeJointMgr(snake_);
    for (int i = 0; i < Game::SnakeJointMgr::kJoints; ++i) {
      neck_[i] = Matrix34{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
      // The joints run from y 50, z 0 to y 150, z 150, and each segment is sqrt(20 * 20 + 30 * 30)
      // = sqrt(1300), about 36.06 long.
      neck_[i].setColumn(3, Vector3f(0.0f, 50.0f + 20.0f * static_cast<float>(i), 30.0f * static_cast<float>(i)));
      // The manager holds pointers into neck_, so a test reads the bend's result straight from the
      // fixture's own matrices.
      mgr_->mBodyMatrix[i] = &neck_[i];
    }
    for (auto& row : q3dCalcState.mMtx) {
      for (float& v : row) v = 7.0f;
    }
  }
  void TearDown() override {
    delete mgr_;
    // The active manager is static state that outlasts a test; left set, it could lead a later
    // callback to the deleted one.
    Game::SnakeJointMgr::clearActive();
    EnemyTest::TearDown();
  }
  Game::EnemyBase* snake_ = nullptr;
  Game::SnakeJointMgr* mgr_ = nullptr;
  Matrix34 neck_[Game::SnakeJointMgr::kJoints];
};

TEST_F(SnakeJointMgrTest, WithTheBendOffTheCallbackTouchesNoMatrix) {
  Matrix34 before[Game::SnakeJointMgr::kJoints];
  std::memcpy(before, neck_, sizeof neck_);
  mgr_->update();
  EXPECT_EQ(Game::SnakeJointMgr::active(), mgr_);
  // The callback is handed no manager and has to find one through active().
  EXPECT_EQ(Game::SnakeJointMgr::bodyJointCallback(nullptr, 0), 0);
  EXPECT_EQ(std::memcmp(before, neck_, sizeof neck_), 0);
  EXPECT_EQ(q3dCalcState.mMtx[1][3], 7.0f) << "the kit's matrix untouched";
}

TEST_F(SnakeJointMgrTest, AFullOffsetLowersEachNeckJointByItsShareAndTheHeadGoesToTheKit) {
  mgr_->startBend(-30.0f, 0.0f);
  mgr_->update();
  ASSERT_FLOAT_EQ(mgr_->mBendRatio, 1.0f) << "a blend of no frames stands at its end";
  EXPECT_EQ(Game::SnakeJointMgr::bodyJointCallback(nullptr, 1), 0);
  EXPECT_FLOAT_EQ(neck_[5].mMatrix[1][3], 150.0f) << "timing 1 does not bend";
  EXPECT_EQ(Game::SnakeJointMgr::bodyJointCallback(nullptr, 0), 0);
  // Joint i takes i/5 of the offset: joint 2 moves by 30 * 2/5 = 12, the base not at all and the
  // head by the full 30.
  const float lowered[6] = {0.0f, 6.0f, 12.0f, 18.0f, 24.0f, 30.0f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(neck_[i].mMatrix[1][3], 50.0f + 20.0f * static_cast<float>(i) - lowered[i]) << "bodyjnt" << i + 3;
  }
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(q3dCalcState.mMtx[r][c], neck_[5].mMatrix[r][c]);
  }
  // Joint 0 now aims at the lowered joint 1, stretched by new over old.
  const Vector3f d = neck_[1].getColumn(3) - neck_[0].getColumn(3);
  // Lowering joint 1 by 6 cuts the rise from 20 to 14, so the stretch is sqrt(14 * 14 + 30 * 30) /
  // sqrt(1300) = 33.11 / 36.06, about 0.918.
  const float stretch = Game::legLength(d.dot(d)) / Game::legLength(20.0f * 20.0f + 30.0f * 30.0f);
  const Vector3f x = neck_[0].getColumn(0);
  EXPECT_NEAR(Game::legLength(x.dot(x)), stretch, 1e-5f);
  EXPECT_NEAR(x.cross(d).dot(x.cross(d)), 0.0f, 1e-6f) << "along the segment";
}

TEST_F(SnakeJointMgrTest, HalfWayThroughTheBlendEachJointMovesByHalfItsShare) {
  mgr_->startBend(30.0f, 10.0f);
  for (int i = 0; i < 10; ++i) mgr_->update();
  ASSERT_FLOAT_EQ(mgr_->mBendRatio, 0.5f) << "10 of 20 updates of a 10-frame blend";
  mgr_->bend();
  // Share and ratio multiply: joint 5 rises by 30 * 0.5 * 5/5 = 15, joint 1 by 30 * 0.5 * 1/5 = 3.
  const float raised[6] = {0.0f, 3.0f, 6.0f, 9.0f, 12.0f, 15.0f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(neck_[i].mMatrix[1][3], 50.0f + 20.0f * static_cast<float>(i) + raised[i]) << "bodyjnt" << i + 3;
  }
}

TEST_F(SnakeJointMgrTest, AtRatioZeroOnlyTheAxesAreRebuiltWithNoStretch) {
  mgr_->startBend(40.0f, 10.0f);
  // No update has run since startBend(), so the ratio is still 0 and the offset of 40 adds
  // nothing.
  mgr_->bend();
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(neck_[i].mMatrix[1][3], 50.0f + 20.0f * static_cast<float>(i));
  // Only the first five joints have a next joint to aim at, so the last is left out.
  for (int i = 0; i < 5; ++i) {
    const Vector3f x = neck_[i].getColumn(0);
    EXPECT_NEAR(Game::legLength(x.dot(x)), 1.0f, 1e-6f) << i;
    EXPECT_NEAR(x.z, 30.0f / Game::legLength(1300.0f), 1e-6f) << i;
  }
}

TEST_F(SnakeJointMgrTest, AFifteenFrameBlendAtSixtyASecondEndsAfterThirtyUpdates) {
  const struct {
    bool returning;
    float end;
  } cases[] = {{false, 1.0f}, {true, 0.0f}};
  // The order matters: the bend has to reach 1 first, as the return blends from there down to 0.
  for (const auto& c : cases) {
    if (c.returning) {
      mgr_->startReturn(15.0f);
    } else {
      mgr_->startBend(25.0f, 15.0f);
    }
    for (int i = 0; i < 29; ++i) mgr_->update();
    EXPECT_GT(mgr_->mBendFramesLeft, 0.0f) << c.returning;
    mgr_->update();
    EXPECT_FLOAT_EQ(mgr_->mBendFramesLeft, 0.0f) << c.returning;
    EXPECT_FLOAT_EQ(mgr_->mBendRatio, c.end) << c.returning;
    mgr_->update();
    EXPECT_FLOAT_EQ(mgr_->mBendRatio, c.end) << "and stays";
  }
  mgr_->startReturn(0.0f);
  mgr_->update();
  EXPECT_FLOAT_EQ(mgr_->mBendRatio, 0.0f) << "a return of no frames stands at 0";
}

TEST_F(SnakeJointMgrTest, ASegmentOfNoAuthoredLengthKeepsAStretchOfOne) {
  // Joint 3 now sits on joint 2, so the segment's old length is 0. The bend lowers them by 18 and
  // 12, which gives a new length of 6, and 6 / 0 would put infinity into the axes.
  neck_[3].setColumn(3, neck_[2].getColumn(3));
  mgr_->startBend(-30.0f, 0.0f);
  mgr_->update();
  mgr_->bend();
  for (int i = 0; i < 6; ++i) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_TRUE(std::isfinite(neck_[i].mMatrix[0][c]) && std::isfinite(neck_[i].mMatrix[1][c]) &&
                  std::isfinite(neck_[i].mMatrix[2][c]))
          << i << " " << c;
    }
  }
  const Vector3f x = neck_[2].getColumn(0);
  EXPECT_NEAR(Game::legLength(x.dot(x)), 1.0f, 1e-5f);
}

}  // namespace
