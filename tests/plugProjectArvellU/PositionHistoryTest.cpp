// The position history ring: which points it keeps, indexing from the
// newest, the wrap, and the nearest search with its frame filter and limit.
#include "Game/PositionHistory.h"

#include <gtest/gtest.h>

#include "Game/GameSystem.h"
#include "plugProjectArvellU/WorldFixture.h"

namespace {

using world_test::WorldTest;

TEST_F(WorldTest, ACapacity4HistoryKeepsTheFirstTwoAndFarPointsAndDropsNearOnes) {
  Game::GameSystem* gs = makeGameSystem();
  Game::PositionHistory history;
  history.alloc(4);
  // 0, 5, 30 units along x, then 10 beyond the third (offered at frames 1..4).
  const float xs[] = {0.0f, 5.0f, 30.0f, 40.0f};
  for (float x : xs) {
    ++gs->mFrameCounter;
    history.add(Vector3f(x, 2.0f, -3.0f));
  }
  EXPECT_EQ(history.getCount(), 3);
  EXPECT_FLOAT_EQ(history.mLastOffered.x, 40.0f) << "every offer is remembered";
  ASSERT_NE(history.get(0), nullptr);
  EXPECT_FLOAT_EQ(history.get(0)->mPosition.x, 30.0f);
  EXPECT_EQ(history.get(0)->mFrame, 3);
  EXPECT_FLOAT_EQ(history.get(1)->mPosition.x, 5.0f);
  EXPECT_FLOAT_EQ(history.get(2)->mPosition.x, 0.0f);
  EXPECT_EQ(history.get(2)->mFrame, 1);
  EXPECT_EQ(history.get(3), nullptr);
  EXPECT_EQ(history.get(-1), nullptr);
  EXPECT_EQ(history.mLastFrame, 3);
  // The same point again is never kept; exactly 20 away is.
  history.add(Vector3f(30.0f, 2.0f, -3.0f));
  EXPECT_EQ(history.getCount(), 3);
  history.add(Vector3f(50.0f, 2.0f, -3.0f));
  EXPECT_EQ(history.getCount(), 4);
  // A full ring overwrites its oldest point.
  history.add(Vector3f(100.0f, 2.0f, -3.0f));
  EXPECT_EQ(history.getCount(), 4);
  EXPECT_FLOAT_EQ(history.get(0)->mPosition.x, 100.0f);
  EXPECT_FLOAT_EQ(history.get(3)->mPosition.x, 5.0f);
}

TEST_F(WorldTest, FindNearestSkipsTheNewestFiltersByFrameKeepsTheOlderOnTiesAndHasALimit) {
  Game::GameSystem* gs = makeGameSystem();
  Game::PositionHistory history;
  history.alloc(5);
  EXPECT_EQ(history.findNearest(Vector3f(0, 0, 0), -1), nullptr);
  gs->mFrameCounter = 10;
  history.add(Vector3f(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(history.findNearest(Vector3f(0, 0, 0), -1), nullptr) << "fewer than two";
  gs->mFrameCounter = 20;
  history.add(Vector3f(100.0f, 0.0f, 0.0f));
  // With two entries only the older one counts, even next to the newest.
  EXPECT_EQ(history.findNearest(Vector3f(100, 0, 0), -1), history.get(1));
  EXPECT_EQ(history.findNearest(Vector3f(100, 0, 0), 10), nullptr) << "frame 10 is not after 10";
  EXPECT_EQ(history.findNearest(Vector3f(100, 0, 0), 9), history.get(1));
  gs->mFrameCounter = 30;
  history.add(Vector3f(200.0f, 0.0f, 0.0f));
  // 50 lies as near to 0 as to 100: the older (0) stays.
  EXPECT_EQ(history.findNearest(Vector3f(50, 0, 0), -1), history.get(2));
  EXPECT_EQ(history.findNearest(Vector3f(50, 0, 0), 15), history.get(1));
  // Beyond sqrt(1,280,000) (about 1131.4) from every candidate: none.
  EXPECT_EQ(history.findNearest(Vector3f(0, 0, 1132.0f), -1), nullptr);
  EXPECT_EQ(history.findNearest(Vector3f(0, 0, 1131.0f), -1), history.get(2));
}

TEST_F(WorldTest, AHistoryWithoutEntriesTakesOffersButStoresNothing) {
  makeGameSystem();
  Game::PositionHistory history;
  history.alloc(0);
  history.add(Vector3f(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(history.getCount(), 0);
  EXPECT_EQ(history.get(0), nullptr);
  EXPECT_EQ(history.findNearest(Vector3f(1, 2, 3), -1), nullptr);
  EXPECT_FLOAT_EQ(history.mLastOffered.z, 3.0f);
}

}  // namespace
