// The radar points: attaching and detaching with the treasure count, the
// full pool, jamming, the nearest-treasure query and the pause map's walk.
#include "Game/Radar.h"

#include <gtest/gtest.h>

#include <string>
#include <deque>
#include <vector>

#include "Game/BaseItem.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/PanicCapture.h"

namespace {

// A shown object: a position and a bounding radius.
class Spot : public Game::BaseItem {
 public:
  // Height is fixed at 7 while the queries below ask from height 0, so an exact expected distance
  // of 50 holds only if y is ignored; with it the result would be about 50.5.
  Spot(float x, float z, float radius = 0.0f) {
    mPosition = Vector3f(x, 7.0f, z);
    mBoundingRadius = radius;
  }
};

// Every test starts with a fresh radar manager in the global pointer, because the static attach,
// detach and count calls take no manager argument.
class RadarTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::Radar::mgr = new Game::Radar::Mgr();
  }
  void TearDown() override {
    delete Game::Radar::mgr;
    // Clearing the pointer keeps later code from reaching a deleted manager. A test may also
    // delete the manager itself and set null, since deleting null here does nothing.
    Game::Radar::mgr = nullptr;
    WorldTest::TearDown();
  }
  // Counts by walking the used list, so it needs a live manager; the test without a radar must not
  // call it.
  static int usedCount() {
    int n = 0;
    for (Game::Radar::Point* p = Game::Radar::mgr->getUsedPoints(); p != nullptr;
         p = static_cast<Game::Radar::Point*>(p->getNext())) {
      ++n;
    }
    return n;
  }
  common_test::PanicCapture panics_;
};

TEST_F(RadarTest, AttachingTwiceKeepsOnePointOfTheSecondKindAndCountsTheTreasureOnce) {
  using Game::Radar::Mgr;
  Spot a(10.0f, 20.0f);
  Mgr::attach(&a, Game::Radar::kTreasure, 0);
  Mgr::attach(&a, Game::Radar::kTreasure, 0);
  EXPECT_EQ(usedCount(), 1);
  EXPECT_EQ(Mgr::getTreasureCount(), 1);
  // Attaching an object that already has a point rewrites that point's kind and parameter, and the
  // treasure count falls from 1 to 0 with the change of kind.
  Mgr::attach(&a, 11, 42);
  ASSERT_EQ(usedCount(), 1);
  EXPECT_EQ(Game::Radar::mgr->getUsedPoints()->mKind, 11);
  EXPECT_EQ(Game::Radar::mgr->getUsedPoints()->mParameter, 42);
  EXPECT_EQ(Mgr::getTreasureCount(), 0) << "no longer a treasure kind";
  float z = 0.0f;
  float x = 0.0f;
  Game::Radar::mgr->getUsedPoints()->getPosition(z, x);
  EXPECT_FLOAT_EQ(z, 20.0f) << "z first";
  EXPECT_FLOAT_EQ(x, 10.0f);
  EXPECT_TRUE(Mgr::detach(&a));
  EXPECT_FALSE(Mgr::detach(&a)) << "no point left";
  EXPECT_EQ(usedCount(), 0);
}

TEST_F(RadarTest, AFullPoolAddsNothingButStillCountsTreasures) {
  using Game::Radar::Mgr;
  // A deque grows without relocating its elements, so a Spot need not be movable and its address
  // stays valid for the radar.
  std::deque<Spot> spots;
  // One spot more than the pool holds: the last one is kept back to be offered once no free point
  // is left.
  for (int i = 0; i <= Mgr::kPoolSize; ++i) spots.emplace_back(static_cast<float>(i), 0.0f);
  for (int i = 0; i < Mgr::kPoolSize; ++i) Mgr::attach(&spots[i], 3, 0);
  EXPECT_EQ(Game::Radar::mgr->getFreePoints(), nullptr);
  Mgr::attach(&spots[Mgr::kPoolSize], Game::Radar::kItem, 0);
  EXPECT_EQ(usedCount(), Mgr::kPoolSize);
  EXPECT_EQ(Mgr::getTreasureCount(), 1) << "counted without a point";
  EXPECT_TRUE(Mgr::detach(&spots[0]));
  Mgr::attach(&spots[Mgr::kPoolSize], Game::Radar::kItem, 0);
  EXPECT_EQ(usedCount(), Mgr::kPoolSize) << "the freed point is reused at once";
  Game::Radar::mgr->clear();
  EXPECT_EQ(usedCount(), 0);
  EXPECT_EQ(Mgr::getTreasureCount(), 0);
}

TEST_F(RadarTest, TheNearestTreasureQueryInItsCases) {
  Game::Radar::Mgr& radar = *Game::Radar::mgr;
  const Vector3f P(0.0f, 0.0f, 0.0f);
  // Start values that no query here would produce, so an output that was left alone can be told
  // from one that was written.
  Vector3f at(-1.0f, -1.0f, -1.0f);
  float distance = -7.0f;
  // Nothing attached: 0 and the outputs untouched.
  EXPECT_EQ(radar.calcNearestTreasure(P, 1000.0f, at, distance), Game::Radar::kNoTreasure);
  Spot nest(1.0f, 0.0f);
  Game::Radar::Mgr::attach(&nest, Game::Radar::kBlueNest, 0);
  EXPECT_EQ(radar.calcNearestTreasure(P, 1000.0f, at, distance), Game::Radar::kNoTreasure) << "not a treasure";

  // Two treasures at the same distance (height not counted): the later one.
  Spot first(30.0f, 40.0f);
  // Ties with the first: 30 and 40 along the axes give sqrt(900 + 1600) = 50, and so does -50 on x
  // alone.
  Spot later(-50.0f, 0.0f);
  Game::Radar::Mgr::attach(&first, Game::Radar::kTreasure, 0);
  Game::Radar::Mgr::attach(&later, Game::Radar::kEnemyTreasure, 0);
  // A reach of 40 falls short of both, which is a different answer from having no treasure at all.
  // The next query shows that a reach equal to the distance is enough.
  EXPECT_EQ(radar.calcNearestTreasure(P, 40.0f, at, distance), Game::Radar::kNoneInReach);
  EXPECT_EQ(at, Vector3f(-1.0f, -1.0f, -1.0f));
  EXPECT_FLOAT_EQ(distance, -7.0f);
  EXPECT_EQ(radar.calcNearestTreasure(P, 50.0f, at, distance), Game::Radar::kFound);
  EXPECT_EQ(at, later.mPosition);
  EXPECT_FLOAT_EQ(distance, 50.0f);

  // A bounding sphere reaching P: a negative distance, still reported.
  Spot big(3.0f, 4.0f, 8.0f);
  // The centre is sqrt(9 + 16) = 5 away and the radius is 8, so the reported distance is 5 - 8 =
  // -3, which beats the two at 50.
  Game::Radar::Mgr::attach(&big, Game::Radar::kItem, 0);
  EXPECT_EQ(radar.calcNearestTreasure(P, 50.0f, at, distance), Game::Radar::kFound);
  EXPECT_EQ(at, big.mPosition);
  EXPECT_FLOAT_EQ(distance, -3.0f);

  // Jammed with two fake readings: 4, 4, then 3; outputs unchanged.
  radar.raiseJam();
  // Each fake reading is used up by one query, so two of them cover the first two answers and the
  // third shows the plain jam.
  radar.addFakeReading();
  radar.addFakeReading();
  at = Vector3f(9.0f, 9.0f, 9.0f);
  const int expected[] = {Game::Radar::kFakeReading, Game::Radar::kFakeReading, Game::Radar::kJammed};
  for (int want : expected) EXPECT_EQ(radar.calcNearestTreasure(P, 50.0f, at, distance), want);
  EXPECT_EQ(at, Vector3f(9.0f, 9.0f, 9.0f));
  radar.lowerJam();
  // Raised once but lowered twice: the extra call must leave the count at 0, or the next raise
  // would not jam.
  radar.lowerJam();
  EXPECT_EQ(radar.mJamCount, 0) << "never below 0";
  EXPECT_EQ(radar.calcNearestTreasure(P, 50.0f, at, distance), Game::Radar::kFound);
}

TEST_F(RadarTest, WithoutARadarTheQueriesAnswerNothing) {
  delete Game::Radar::mgr;
  Game::Radar::mgr = nullptr;
  Spot a(0.0f, 0.0f);
  Game::Radar::Mgr::attach(&a, Game::Radar::kTreasure, 0);
  EXPECT_EQ(Game::Radar::Mgr::getTreasureCount(), 0);
  EXPECT_FALSE(Game::Radar::Mgr::detach(&a));
  // With no manager the walk returns before it needs the callback, so null is accepted for that
  // too.
  EXPECT_EQ(Game::Radar::walkMapPoints(nullptr, nullptr, nullptr), 0);
}

TEST_F(RadarTest, ThePauseMapWalksThePointsAndStopsAtAnUnknownKind) {
  Game::Radar::mgr->addDebugPoints();
  std::vector<std::string> seen;
  // The lambda captures nothing; the vector to fill arrives through the context pointer.
  // Coordinates come z first and are cut to whole numbers for the text.
  auto record = [](void* context, int kind, float z, float x) {
    static_cast<std::vector<std::string>*>(context)->push_back(std::to_string(kind) + " " +
                                                               std::to_string(static_cast<int>(z)) + " " +
                                                               std::to_string(static_cast<int>(x)));
  };
  EXPECT_EQ(Game::Radar::walkMapPoints(Game::Radar::mgr, record, &seen), 5);
  const std::vector<std::string> want = {"15 1984 -577", "1 2155 -377", "1 1823 -306", "1 1976 64", "3 2101 -337"};
  EXPECT_EQ(seen, want);
  Spot odd(0.0f, 0.0f);
  Game::Radar::Mgr::attach(&odd, 22, 0);
  seen.clear();
  // Six points are attached now, but the one of kind 22 is not counted and raises the panic
  // message instead.
  EXPECT_EQ(Game::Radar::walkMapPoints(Game::Radar::mgr, record, &seen), 5);
  EXPECT_EQ(panics_.only(), "Radar type ERR!! (22)\n");
}

}  // namespace
