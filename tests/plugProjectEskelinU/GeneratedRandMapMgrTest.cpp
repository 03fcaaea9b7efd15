// The floor builder's answers to the room map and the game, the units the
// captain reveals, and the radar image's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaveGenFixture.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/Cave/RandMapMgr.h"
#include "Quarto/QUtility/QUTTexture.h"

namespace cave_gen_test {
namespace {

using namespace Game::Cave;
using cave_units::UnitDef;

// A 3x1 room "R3" with a start spot, caps and a corridor to hang on it.
std::vector<UnitDef> builderUnits() {
  return {
      {"R3", 3, 1, 1, {{0, 0, {}}, {1, 0, {}}, {2, 2, {}}},
       {{7, 30.0f, 4.0f, -20.0f, 90.0f, 0, 1, 1}, {0, -50.0f, 0, 0, 0, 20.0f, 1, 2}, {1, 60.0f, 0, 10.0f, 0, 0, 1, 1}}},
      {"K", 1, 1, 0, {{0, 0, {}}}, {}},
      {"W", 1, 1, 2, {{0, 0, {}}, {2, 0, {}}}, {}},
  };
}

class GeneratedRandMapMgrTest : public CaveGenTest {
 protected:
  void SetUp() override {
    CaveGenTest::SetUp();
    seed(31);
    const std::vector<UnitDef> defs = builderUnits();
    units_ = cave_units::build(defs);
    mgr = new (QKRHeap::getCurrentHeap(), 4) GeneratedRandMapMgr(0);
    mgr->setup(units_, static_cast<int>(defs.size()), nullptr, false, nullptr);
    // R3 at (0, 1); a cap above its door 0, a cap right of door 1, a
    // corridor below door 2 with a cap under it.
    room = put("R3", 0, 0, 1);
    capTop = put("K", 2, 0, 0);
    capRight = put("K", 3, 3, 1);
    way = put("W", 0, 2, 2);
    capLow = put("K", 0, 2, 3);
    room->linkDoors(0, capTop, 0);
    room->linkDoors(1, capRight, 0);
    room->linkDoors(2, way, 0);
    way->linkDoors(1, capLow, 0);
  }
  void TearDown() override {
    mgr->~GeneratedRandMapMgr();
    CaveGenTest::TearDown();
  }
  MapNode* put(const char* name, int rotation, int x, int z) {
    return mgr->mMapUnit->place(unit(*mgr->mContext, name, rotation), x, z, false);
  }
  static Vector3f cellPoint(float x, float z) { return Vector3f(x * 170.0f, 0.0f, z * 170.0f); }

  GeneratedRandMapMgr* mgr = nullptr;
  MapNode* room = nullptr;
  MapNode* capTop = nullptr;
  MapNode* capRight = nullptr;
  MapNode* way = nullptr;
  MapNode* capLow = nullptr;
};

TEST_F(GeneratedRandMapMgrTest, QueriesAnswerByPlacedIndexAndNothingOutsideIt) {
  ASSERT_EQ(mgr->getPlacedCount(), 5);
  float x = -1.0f, z = -1.0f;
  int rotation = -1;
  EXPECT_EQ(std::string(mgr->getPlacedUnitPose(0, x, z, rotation)), "R3");
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(z, 1.5f);
  EXPECT_EQ(rotation, 0);
  EXPECT_EQ(std::string(mgr->getPlacedUnitName(3)), "W");
  for (const int index : {-1, 5}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(mgr->getPlacedUnitName(index), nullptr);
    EXPECT_EQ(mgr->getPlacedUnitPose(index, x, z, rotation), nullptr);
    EXPECT_EQ(mgr->makeRoomLinks(index), nullptr);
    EXPECT_EQ(mgr->makeObjectLayout(index), nullptr);
    mgr->setUnitTexture(index, nullptr);
  }
  EXPECT_EQ(x, 1.5f);

  // The room's links in door order: door, the door it meets, that unit.
  Game::RoomLink* links = mgr->makeRoomLinks(0);
  ASSERT_EQ(links->getChildCount(), 3);
  const int want[3][3] = {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}};
  int i = 0;
  for (CNode* n = links->getChild(); n != nullptr; n = n->getNext(), ++i) {
    auto* link = static_cast<Game::RoomLink*>(n);
    EXPECT_EQ(link->mDoorID, want[i][0]);
    EXPECT_EQ(link->mOtherDoorID, want[i][1]);
    EXPECT_EQ(link->mOtherRoomIndex, want[i][2]);
  }
  Game::RoomLink* corridor = mgr->makeRoomLinks(3);
  EXPECT_EQ(static_cast<Game::RoomLink*>(corridor->getChild()->getNext())->mOtherRoomIndex, 4);
}

TEST_F(GeneratedRandMapMgrTest, StartPositionsAndLayoutsCarryTheFixedObjects) {
  RandFixObjUnit& fix = *mgr->mFixObjUnit;
  Vector3f out(5.0f, 6.0f, 7.0f);
  mgr->getStartPosition(out, false);
  EXPECT_EQ(out, Vector3f(5.0f, 56.0f, 7.0f));
  script({0});
  fix.placeStart();
  BaseGen* start = fix.fixedSpawn(RandFixObjUnit::kStart);
  ASSERT_NE(start, nullptr);
  mgr->getStartPosition(out, true);
  // Centre (1.5, 1.5) cells plus the spot's (30, 4, -20).
  EXPECT_EQ(out, Vector3f(285.0f, 54.0f, 235.0f));
  fix.mFixedNodes[RandFixObjUnit::kHole] = capLow;

  Game::Cave::ObjectLayout* layout = mgr->makeObjectLayout(0);
  EXPECT_EQ(layout->getCount(kPod), 1);
  EXPECT_EQ(layout->getCount(kHole), 0);
  ObjectLayoutNode* pod = layout->getNode(kPod, 0);
  float x = 0.0f, z = 0.0f;
  pod->getBirthPosition(x, z);
  EXPECT_EQ(x, 285.0f);
  EXPECT_EQ(z, 235.0f);
  EXPECT_EQ(pod->getDirection(), room->spawnAngle(start));
  EXPECT_EQ(pod->getObjectType(), 4);
  Game::Cave::ObjectLayout* low = mgr->makeObjectLayout(4);
  EXPECT_EQ(low->getCount(kHole), 1);
  EXPECT_EQ(low->getCount(kPod), 0);

  // Versus: the floor says it was laid out for versus play; the nests, A
  // unless the second is asked for.
  seed(32);
  GeneratedRandMapMgr versus(1);
  versus.setup(units_, 3, nullptr, false, nullptr);
  EXPECT_EQ(versus.mVersusFloor, 1);
  EXPECT_EQ(mgr->mVersusFloor, 0);
  MapNode* a = versus.mMapUnit->place(unit(*versus.mContext, "R3", 0), 0, 0, false);
  MapNode* b = versus.mMapUnit->place(unit(*versus.mContext, "R3", 2), 0, 3, false);
  versus.mFixObjUnit->mFixedNodes[RandFixObjUnit::kNestA] = a;
  versus.mFixObjUnit->mFixedNodes[RandFixObjUnit::kNestB] = b;
  Vector3f first(0.0f, 0.0f, 0.0f), second(0.0f, 0.0f, 0.0f);
  versus.getStartPosition(first, false);
  versus.getStartPosition(second, true);
  EXPECT_EQ(first, Vector3f(255.0f, 50.0f, 85.0f));
  EXPECT_EQ(second, Vector3f(255.0f, 50.0f, 595.0f));
}

TEST_F(GeneratedRandMapMgrTest, VisitingRevealsAUnitStrictlyInsideWithItsCaps) {
  Game::RoomLink* linksBefore = mgr->makeRoomLinks(3);
  // On the room's border: nothing moves.
  mgr->markVisited(cellPoint(0.0f, 1.5f));
  mgr->markVisited(cellPoint(1.5f, 1.0f));
  mgr->markVisited(cellPoint(3.0f, 1.5f));
  mgr->markVisited(cellPoint(1.5f, 2.0f));
  EXPECT_EQ(mgr->mContext->mVisited.getChildCount(), 0);
  mgr->markVisited(cellPoint(0.01f, 1.5f));
  // The room and its two caps; the corridor and the cap behind it stay.
  std::vector<MapNode*> visited;
  for (MapNode* n = mgr->mContext->mVisited.first(); n != nullptr; n = n->next()) visited.push_back(n);
  EXPECT_EQ(visited, (std::vector<MapNode*>{room, capTop, capRight}));
  ASSERT_EQ(mgr->getPlacedCount(), 2);
  EXPECT_EQ(mgr->getPlaced(0), way);
  EXPECT_EQ(mgr->getPlaced(1), capLow);
  // The links made before the visit keep the old numbering.
  EXPECT_EQ(static_cast<Game::RoomLink*>(linksBefore->getChild()->getNext())->mOtherRoomIndex, 4);
  // Inside an already visited unit: nothing more; visited never shrinks.
  mgr->markVisited(cellPoint(1.5f, 1.5f));
  EXPECT_EQ(mgr->mContext->mVisited.getChildCount(), 3);
  // A corridor brings its cap along too.
  mgr->markVisited(cellPoint(2.5f, 2.5f));
  EXPECT_EQ(mgr->mContext->mVisited.getChildCount(), 5);
  EXPECT_EQ(mgr->getPlacedCount(), 0);
  float u = 0.0f, v = 0.0f;
  mgr->worldToRadar(Vector3f(170.0f, 9.0f, 340.0f), u, v);
  EXPECT_EQ(u, 170.0f * 0.047058824f);
  EXPECT_EQ(v, 340.0f * 0.047058824f);
}

TEST_F(GeneratedRandMapMgrTest, RandomEnemySpotsAreWeightedByDistanceOverPlacedAndVisitedUnits) {
  // Spots of types 0 and 1: the room's two, 50 and about 60.8 from the
  // probe at the room's centre.
  Vector3f at(255.0f, 0.0f, 255.0f);
  float angle = -1.0f;
  // Half the total (55.4) is passed only at the second spot.
  script({frac(0.5f)});
  mgr->getRandomEnemySpot(at, angle);
  BaseGen* single = static_cast<BaseGen*>(room->spawns()->getChild()->getNext()->getNext());
  EXPECT_EQ(at, room->spawnPosition(single));
  EXPECT_EQ(angle, room->spawnAngle(single));
  // Visited units still count.
  mgr->markVisited(Vector3f(255.0f, 0.0f, 255.0f));
  at = Vector3f(255.0f, 0.0f, 255.0f);
  script({0});
  mgr->getRandomEnemySpot(at, angle);
  EXPECT_EQ(at, room->spawnPosition(static_cast<BaseGen*>(room->spawns()->getChild()->getNext())));
  // No spot anywhere: nothing moves and nothing is drawn.
  GeneratedRandMapMgr bare(0);
  seed(5);
  bare.setup(units_ + 1, 1, nullptr, false, nullptr);
  script({});
  Vector3f still(1.0f, 2.0f, 3.0f);
  bare.getRandomEnemySpot(still, angle);
  EXPECT_EQ(still, Vector3f(1.0f, 2.0f, 3.0f));
}

TEST_F(GeneratedRandMapMgrTest, RadarImageCoversThePlacedExtentAtEightPixelsACell) {
  put("W", 0, 19, 11);
  mgr->makeRadarTexture();
  QUTTexture* radar = mgr->getRadarTexture();
  ASSERT_NE(radar, nullptr);
  EXPECT_EQ(radar->getWidth(), 160);
  EXPECT_EQ(radar->getHeight(), 96);
  EXPECT_EQ(radar->getHeader()[0], 0);
  EXPECT_EQ(radar->getHeader()[1], 2);

  GeneratedRandMapMgr empty(0);
  empty.setup(units_, 0, nullptr, false, nullptr);
  empty.makeRadarTexture();
  ASSERT_NE(empty.getRadarTexture(), nullptr);
  EXPECT_EQ(empty.getRadarTexture()->getWidth(), 8);
  EXPECT_EQ(empty.getRadarTexture()->getHeight(), 8);
}

}  // namespace
}  // namespace cave_gen_test
