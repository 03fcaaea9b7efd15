// The unit list, map units loaded from synthetic archives and the units a
// floor uses.
#include "Game/MapUnits.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Cave/CaveInfo.h"
#include "Game/RoomMapMgr.h"
#include "Game/SeaMgr.h"
#include "plugProjectArvellU/CaveFixtures.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/Stream.h"

namespace {

using world_test::WorldTest;

// The text is taken by value so that the stream has a writable buffer that lasts through the read.
// The entries come back as an array that the caller frees with delete[]; count receives the number
// of entries read in full.
Game::MapUnitInterface* readList(std::string text, int& count) {
  RamStream stream(text.data(), static_cast<int>(text.size()));
  stream.setTextMode();
  return Game::readUnitList(stream, count);
}

TEST_F(WorldTest, UnitListEntriesWithAndWithoutExtraBytesAndTheirDoors) {
  int count = 0;
  Game::MapUnitInterface* units = readList(cave_test::standardUnitList(), count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(panics_.only(), "");
  Game::MapUnitInterface& square = units[0];
  EXPECT_STREQ(square.mUnitName, "square");
  // This compares addresses, not letters: the map unit borrows the entry's name, so the name is
  // good only while the entry array lives.
  EXPECT_EQ(square.mMapUnit->mName, square.mUnitName);
  int dx = 0, dz = 0;
  square.getSize(dx, dz);
  EXPECT_EQ(dx, 2);
  EXPECT_EQ(dz, 2);
  EXPECT_EQ(square.mKind, 1);
  EXPECT_EQ(square.mExtra[0], 7);
  EXPECT_EQ(square.mExtra[1], 9);
  ASSERT_EQ(square.mDoorCount, 2);
  Game::Door* door = square.getDoor(1);
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->mIndex, 1);
  EXPECT_EQ(door->mDirection, 2);
  EXPECT_EQ(door->mWayPointIndex, 1);
  ASSERT_EQ(door->mLinkCount, 1);
  EXPECT_FLOAT_EQ(door->getLink(0)->mDistance, 75.25f);
  EXPECT_EQ(door->getLink(0)->mDoorID, 0);
  EXPECT_TRUE(door->getLink(0)->mIsEnemy);
  EXPECT_FALSE(square.getDoor(0)->getLink(0)->mIsEnemy);

  Game::MapUnitInterface& cap = units[1];
  EXPECT_STREQ(cap.mUnitName, "cap_conc");
  EXPECT_EQ(cap.mKind, 0);
  EXPECT_EQ(cap.mExtra[0] + cap.mExtra[1], 0) << "format 0: the next token is the door count";
  EXPECT_EQ(cap.mDoorCount, 1);
  // The unit has one door, index 0, so an index at or past the count gives null.
  EXPECT_EQ(cap.getDoor(1), nullptr);
  delete[] units;
}

// The read column is the number of entries completed before the error. A cut second entry still
// leaves 1, while a bad door in the first leaves 0. In the first case the text has 15 characters
// and "500 " takes 4, which gives the 11 bytes of the message.
TEST_F(WorldTest, AUnitListNamingMoreThanItHoldsEndsInAnError) {
  struct Case {
    const char* name;
    const char* text;
    int read;
    const char* message;
  };
  const Case cases[] = {
      {"entries", "500 0 a 1 1 1 0", 0, "unit list of 500 entries does not fit the 11 bytes left\n"},
      {"doors", "1 0 a 1 1 1 90 0", 0, "unit a names 90 doors, more than its text holds\n"},
      {"links", "1 0 a 1 1 1 1 0 0 0 0 70 1 2 0", 0, "unit a door 0 names 70 links, more than its text holds\n"},
      {"direction", "2 0 a 1 1 1 1 0 4 0 0 0 0 b 1 1 1 0", 0, "unit a door 0 faces 4 (0 to 3)\n"},
      {"second entry cut", "2 0 a 1 1 1 0 0 b 1", 1, "Reached EOF\n"},
  };
  for (const Case& c : cases) {
    common_test::PanicCapture::messages().clear();
    // Starting from -1 shows that the reader sets the count itself, also when it gives up at once.
    int count = -1;
    Game::MapUnitInterface* units = readList(c.text, count);
    EXPECT_EQ(count, c.read) << c.name;
    EXPECT_EQ(common_test::PanicCapture::only(), c.message) << c.name;
    delete[] units;
  }
}

class MapUnitLoadTest : public WorldTest {
 protected:
  // The unit's name points into files.name, so the caller keeps files alive as long as the unit,
  // and deletes the unit.
  Game::MapUnit* load(const cave_test::UnitFiles& files) {
    test_support::DiscFiles disc = test_support::water_files();
    cave_test::addUnit(disc, files);
    kit().insertDisc(disc);
    auto* unit = new Game::MapUnit();
    unit->mName = files.name.c_str();
    unit->load(("user/Jossi/mapunits/arc/" + files.name).c_str());
    return unit;
  }
};

TEST_F(MapUnitLoadTest, TextureAnimationsStopAtTheFirstGapAndEveryTextFileIsRead) {
  cave_test::UnitFiles files = cave_test::squareUnit();
  // Animation files are numbered from 1 and the search ends at the first missing number: 1 is
  // loaded, 2 is missing, and 3 is not reached.
  files.btks = {1, 3};
  files.mapcode = true;
  files.waterbox = test_support::waterbox_text({{{0, 0, 0}, {100, 20, 50}}});
  Game::MapUnit* unit = load(files);
  EXPECT_EQ(panics_.only(), "");
  ASSERT_NE(unit->mModelData, nullptr);
  EXPECT_EQ(unit->mTexAnimCount, 1) << "1 and 3 without 2";
  EXPECT_EQ(unit->mHasCollision, 1);
  EXPECT_EQ(unit->mBoundBox.mMin, Vector3f(0.0f, 5.0f, 0.0f));
  EXPECT_EQ(unit->mBoundBox.mMax.x, 340.0f);
  ASSERT_NE(unit->getDivider(), nullptr);
  Sys::TriangleTable& triangles = *unit->getDivider()->mTriangleTable;
  ASSERT_EQ(triangles.mCount, 4);
  EXPECT_EQ(triangles.mObjects[0].mCode.mContents, 0x10);
  EXPECT_EQ(triangles.mObjects[3].mCode.mContents, 0x13);
  ASSERT_EQ(unit->mRoute.getCount(), 4);
  EXPECT_EQ(unit->mRoute.getWayPoint(3)->mNumLinks, 3);
  EXPECT_EQ(unit->mRoute.getWayPoint(2)->mPosition, Vector3f(10.0f, 0.0f, 0.0f));
  ASSERT_NE(unit->mSeaMgr, nullptr);
  EXPECT_EQ(unit->mSeaMgr->getChildCount(), 1);
  delete unit;
}

// Missing collision, route and water files are no error. The box starts with its minimum at 32768
// and its maximum at -32768, so the first point merged into such a box would become both corners.
TEST_F(MapUnitLoadTest, AUnitWithoutGridBinHasNoCollisionAndAnInvertedBox) {
  cave_test::UnitFiles files = cave_test::capUnit();
  files.triangles.clear();
  files.route.clear();
  Game::MapUnit* unit = load(files);
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(unit->mHasCollision, 0);
  EXPECT_EQ(unit->getDivider(), nullptr);
  EXPECT_EQ(unit->mBoundBox.mMin, Vector3f(32768.0f, 32768.0f, 32768.0f));
  EXPECT_EQ(unit->mBoundBox.mMax, Vector3f(-32768.0f, -32768.0f, -32768.0f));
  EXPECT_EQ(unit->mRoute.getCount(), 0);
  EXPECT_EQ(unit->mSeaMgr, nullptr);
  delete unit;
}

TEST_F(MapUnitLoadTest, AUnitWithoutItsModelIsFatal) {
  // (The model is also looked up in the other mounted archives, so this
  // unit is the only one.)
  cave_test::UnitFiles noModel = cave_test::capUnit();
  noModel.model = false;
  // The captured assert returns to its caller, so load still hands back a unit that has to be
  // deleted.
  delete load(noModel);
  EXPECT_EQ(panics_.only(), "T2Assert") << "view.bmd is required";
}

// "Rock" matches entries 0 and 2, and "rock" is a different name. Asking for "Rock" must therefore
// give entry 2, the 2 by 2 one, and asking twice must leave a single unit in the manager.
TEST_F(WorldTest, UnitNamesAreExactAndTheLastEntryOfANameWins) {
  int count = 0;
  Game::MapUnitInterface* units =
      readList("3 0 Rock 1 1 1 0 0 rock 1 1 1 0 0 Rock 2 2 1 0\n", count);
  ASSERT_EQ(count, 3);
  Game::Cave::CaveInfo info;
  Game::RoomMapMgr map(&info);
  map.mUnits = units;
  map.mUnitCount = count;
  map.useUnit("Rock");
  map.useUnit("Rock");
  ASSERT_EQ(map.mUnitMgr->getChildCount(), 1) << "a used name is not added again";
  EXPECT_EQ(map.mUnitMgr->getUnit(0), units[2].mMapUnit) << "the last entry of the name";
  EXPECT_EQ(map.mUnitMgr->findUnit("ROCK"), nullptr);
  EXPECT_EQ(map.mUnitMgr->findUnit("Rock"), units[2].mMapUnit);
  // Drops earlier messages, so the check below sees just the one for the unknown name.
  common_test::PanicCapture::messages().clear();
  map.useUnit("ROCK");
  EXPECT_EQ(panics_.only(), "no such unit ROCK\n");
}

}  // namespace
