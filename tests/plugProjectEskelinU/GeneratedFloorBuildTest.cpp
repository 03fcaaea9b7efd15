// The room map builds a floor the random builder laid out: one room per
// placed unit, at its centre and turn, with its door links, and the
// builder's start positions.
#include <gtest/gtest.h>

#include "Game/Cave/RandMapMgr.h"
#include "Game/Cave/RandMapUnits.h"
#include "plugProjectArvellU/CaveFloorFixture.h"

namespace {

using cave_test::CaveFloorTest;

TEST_F(CaveFloorTest, TheRoomMapBuildsEveryPlacedUnitOfTheRandomBuilder) {
  test_support::DiscFiles disc = test_support::water_files();
  cave_test::UnitFiles square = cave_test::squareUnit();
  square.layout = "2\r\n7 20 0 -30 90 0 1 1\r\n0 100 0 100 0.5 30 1 2\r\n";
  cave_test::addUnit(disc, square);
  cave_test::addUnit(disc, cave_test::capUnit());
  disc.push_back({"/user/Jossi/mapunits/units/units.txt", test_support::bytes_of(cave_test::standardUnitList())});
  kit().insertDisc(disc);
  floor->mParms.mRoomNum.mValue = 1;
  delete generator;
  generator = nullptr;
  auto* random = new Game::Cave::GeneratedRandMapMgr(0);
  Game::Cave::randMapMgr = random;
  build();
  ASSERT_EQ(panics_.only(), "");
  // The square and a cap on each of its two doors.
  ASSERT_EQ(random->getPlacedCount(), 3);
  EXPECT_EQ(map->mRooms.getChildCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Game::MapRoom* room = map->findRoom(i);
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->mLinks, nullptr);
    Game::Cave::MapNode* node = random->getPlaced(i);
    ASSERT_EQ(room->mLinks->getChildCount(), node->doorCount());
    auto* link = static_cast<Game::RoomLink*>(room->mLinks->getChild());
    EXPECT_EQ(link->mOtherRoomIndex, random->mMapUnit->placedIndex(node->linkedNode(0)));
    EXPECT_EQ(room->mLayout->getCount(Game::Cave::kPod), node == random->mFixObjUnit->fixedNode(0) ? 1 : 0);
  }
  Vector3f start(0.0f, 0.0f, 0.0f);
  random->getStartPosition(start, false);
  Vector3f placed(0.0f, 0.0f, 0.0f);
  map->getStartPosition(placed, 0);
  EXPECT_EQ(placed, start);
  EXPECT_EQ(start.y, 50.0f);
  delete random;
}

}  // namespace
