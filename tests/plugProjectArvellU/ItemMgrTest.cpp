// The item-family managers of a map: which of the sixteen exist above
// ground, underground and on a versus stage, in their order, and the day
// end's removal of the plant, rock and honey families.
#include "Game/ItemMgr.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/BaseItem.h"
#include "Game/ItemHoney.h"
#include "Game/ItemRock.h"
#include "Game/ItemTreasure.h"
#include "Game/GameSystem.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/world_writers.h"

namespace {

class ItemMgrTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The nests' manager loads its files at once.
    kit().insertDisc(test_support::nest_files({"onyon", "pod", "ufo"}));
  }
  void TearDown() override {
    Game::ItemMgr::clearManagerPointers();
    WorldTest::TearDown();
  }

  // The sixteen family pointers in building order.
  static std::vector<GenericObjectMgr*> families() {
    using namespace Game;
    return {ItemBarrel::mgr,    ItemUjamushi::mgr, ItemWeed::mgr,        ItemDownFloor::mgr,
            ItemTreasure::mgr,  ItemTuffhead::mgr, ItemPlant::mgr,       ItemRock::mgr,
            ItemHoney::mgr,     ItemOnyon::mgr,    ItemHole::mgr,        ItemCave::mgr,
            ItemBigFountain::mgr, ItemBridge::mgr, itemGateMgr,          ItemDengekiGate::mgr};
  }
  static std::vector<GenericObjectMgr*> listed(Game::ItemMgr& items) {
    std::vector<GenericObjectMgr*> out;
    items.forEach([&](GenericObjectMgr& mgr) { out.push_back(&mgr); });
    return out;
  }
};

TEST_F(ItemMgrTest, TheMapKindSelectsTheFamiliesInTheirFixedOrder) {
  // Rows: 1 "always", 2 underground only, 3 above ground only.
  const int rows[Game::ItemMgr::kFamilyCount] = {1, 1, 3, 1, 1, 1, 3, 3, 1, 1, 2, 3, 2, 3, 1, 3};
  for (int flags : {Game::ItemMgr::kUnderground, Game::ItemMgr::kAboveGround, 3}) {
    Game::ItemMgr items;
    Game::ItemMgr::createManagers(&items, flags);
    const std::vector<GenericObjectMgr*> built = families();
    std::vector<GenericObjectMgr*> expected;
    for (int i = 0; i < Game::ItemMgr::kFamilyCount; ++i) {
      const bool applies = rows[i] == 1 || (rows[i] == 2 && (flags & 1) != 0) || (rows[i] == 3 && (flags & 2) != 0);
      EXPECT_EQ(built[i] != nullptr, applies) << Game::ItemMgr::kFamilyLabels[i] << " flags " << flags;
      if (applies) expected.push_back(built[i]);
    }
    EXPECT_EQ(listed(items), expected) << "registered in building order, flags " << flags;
    if (flags == 3) {
      EXPECT_EQ(expected.size(), 16u) << "a versus stage builds every family";
    }
    for (GenericObjectMgr* mgr : built) delete mgr;
    Game::ItemMgr::clearManagerPointers();
    for (GenericObjectMgr* mgr : families()) EXPECT_EQ(mgr, nullptr);
  }
  EXPECT_STREQ(Game::ItemMgr::kFamilyLabels[9], "-Onyon-");
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ItemMgrTest, TheDayEndRemovesThePlantRockAndHoneyFamiliesFromBothLists) {
  makeGameSystem();
  Game::ItemMgr items;
  // Underground: none of the three above-ground ones but honey.
  Game::ItemMgr::createManagers(&items, Game::ItemMgr::kUnderground);
  Game::gameSystem->addObjectMgr(&items);
  Game::gameSystem->addObjectMgr(Game::ItemHoney::mgr);
  const std::size_t before = listed(items).size();
  Game::ItemHoney::Mgr* honey = Game::ItemHoney::mgr;
  Game::ItemMgr::killGroundResultManagers(&items);
  EXPECT_EQ(Game::ItemHoney::mgr, nullptr);
  EXPECT_EQ(listed(items).size(), before - 1);
  EXPECT_EQ(items.findNode(honey), nullptr);
  EXPECT_EQ(Game::gameSystem->findNode(honey), nullptr);
  // With none of the three present nothing changes.
  Game::ItemMgr::killGroundResultManagers(&items);
  EXPECT_EQ(listed(items).size(), before - 1);
  Game::gameSystem->removeObjectMgr(&items);
  for (GenericObjectMgr* mgr : families()) delete mgr;
  EXPECT_EQ(panics_.only(), "");
}

// Whatever lists hold it, a day-end family ends: its items are killed and
// no list keeps it.
TEST_F(ItemMgrTest, TheDayEndKillsTheFamilyWithoutAGameSystemOrOutsideTheItemList) {
  struct Case {
    bool gameSystem;
    bool listed;
  };
  // The game system, once made, stays for the cases after it.
  for (const Case c : {Case{false, true}, Case{false, false}, Case{true, false}}) {
    if (c.gameSystem) makeGameSystem();
    Game::ItemMgr items;
    Game::ItemRock::mgr = new Game::ItemRock::Mgr();
    ASSERT_NE(Game::ItemRock::mgr, nullptr);
    Game::ItemRock::Mgr* rocks = Game::ItemRock::mgr;
    Game::ItemRock::Item* rock = rocks->birth();
    ASSERT_NE(rock, nullptr);
    rock->init(nullptr);
    ASSERT_TRUE(rock->isAlive());
    if (c.listed) items.addMgr(rocks);
    if (c.gameSystem) Game::gameSystem->addObjectMgr(rocks);
    Game::ItemMgr::killGroundResultManagers(&items);
    EXPECT_EQ(Game::ItemRock::mgr, nullptr);
    EXPECT_FALSE(rock->isAlive()) << "game system " << c.gameSystem << ", listed " << c.listed;
    EXPECT_EQ(items.findNode(rocks), nullptr) << "game system " << c.gameSystem << ", listed " << c.listed;
    if (c.gameSystem) {
      EXPECT_EQ(Game::gameSystem->findNode(rocks), nullptr);
    }
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
