// The update manager: slot counts, balanced joins in order, re-joins, the
// wrap, the slot limit, a bad slot and the clients' updatable ticks.
#include "Game/UpdateMgr.h"

#include <gtest/gtest.h>

#include <vector>

#include "plugProjectArvellU/WorldFixture.h"

namespace {

using world_test::WorldTest;

TEST_F(WorldTest, FewerThanTwoSlotsMakeOneAndEveryClientUpdatesEveryTick) {
  for (const int asked : {0, 1, -4}) {
    Game::UpdateMgr mgr;
    mgr.create(asked);
    EXPECT_EQ(mgr.mSlotCount, 1) << asked;
    Game::UpdateContext a, b;
    a.init(&mgr);
    b.init(&mgr);
    for (int tick = 0; tick < 3; ++tick) {
      // The current slot goes from 0 to 1 and wraps back to 0, the one slot both clients hold, so
      // the return value stays 1 and both work every tick.
      EXPECT_EQ(mgr.update(), 1) << asked;
      EXPECT_TRUE(a.updatable() && b.updatable()) << asked;
    }
    EXPECT_EQ(mgr.mClientsPerSlot[0], 2);
  }
}

TEST_F(WorldTest, JoinsFillTheLeastFilledSlotFirstAndEachClientWorksOnItsThirdTick) {
  Game::UpdateMgr mgr;
  mgr.create(3);
  Game::UpdateContext clients[5];
  // The flags are set before init because joining adds them to the slot's flagged count; clients 1
  // and 3 land in slots 1 and 0, which gives {1, 1, 0}.
  clients[1].mCountedFlag = 1;
  clients[3].mCountedFlag = 1;
  std::vector<int> slots;
  for (Game::UpdateContext& c : clients) {
    c.init(&mgr);
    slots.push_back(c.mSlot);
  }
  // Ties go to the lowest index: counts {1, 1, 1} send the fourth client to slot 0, then {2, 1, 1}
  // sends the fifth to slot 1.
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_EQ(mgr.mClientCount, 5);
  EXPECT_EQ((std::vector<int>(mgr.mClientsPerSlot, mgr.mClientsPerSlot + 3)), (std::vector<int>{2, 2, 1}));
  EXPECT_EQ((std::vector<int>(mgr.mFlaggedPerSlot, mgr.mFlaggedPerSlot + 3)), (std::vector<int>{1, 1, 0}));

  // update returns the incremented value before the wrap.
  std::vector<int> returned, current;
  for (int tick = 0; tick < 4; ++tick) {
    returned.push_back(mgr.update());
    current.push_back(mgr.mCurrentSlot);
    EXPECT_EQ(clients[2].updatable(), mgr.mCurrentSlot == 2);
    EXPECT_EQ(clients[3].updatable(), mgr.mCurrentSlot == 0);
  }
  EXPECT_EQ(returned, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(current, (std::vector<int>{1, 2, 0, 1}));

  // A re-join leaves first, so it is counted once.
  clients[0].init(&mgr);
  // Leaving drops the counts to {1, 2, 1}, and slot 0 wins the tie with slot 2, so the client gets
  // its old slot back.
  clients[0].init(&mgr);
  EXPECT_EQ(mgr.mClientCount, 5);
  EXPECT_EQ(clients[0].mSlot, 0);
  EXPECT_EQ((std::vector<int>(mgr.mClientsPerSlot, mgr.mClientsPerSlot + 3)), (std::vector<int>{2, 2, 1}));

  // Leaving takes the counts back; the counted flag goes with it.
  clients[1].exit();
  EXPECT_EQ(clients[1].mSlot, -1);
  EXPECT_EQ(clients[1].mMgr, nullptr);
  // Since exit clears the flag, a client that should count as flagged must set it again before its
  // next init.
  EXPECT_EQ(clients[1].mCountedFlag, 0);
  EXPECT_FALSE(clients[1].updatable());
  EXPECT_EQ(mgr.mClientCount, 4);
  EXPECT_EQ(mgr.mFlaggedPerSlot[1], 0);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(WorldTest, AnAlwaysUpdatingClientNeverJoinsAndFullSlotsOrABadSlotKeepTheCounts) {
  Game::UpdateMgr mgr;
  mgr.create(2);
  Game::UpdateContext always;
  always.mAlwaysUpdate = true;
  always.mCountedFlag = 1;
  always.init(&mgr);
  EXPECT_EQ(always.mSlot, -1);
  EXPECT_EQ(mgr.mClientCount, 0);
  EXPECT_TRUE(always.updatable());
  always.exit();
  EXPECT_EQ(always.mCountedFlag, 1) << "an always-updating client keeps its flag";

  // The counts are written directly to stand at and just above the limit; a slot exactly at the
  // limit already refuses a join.
  mgr.mClientsPerSlot[0] = Game::UpdateMgr::kSlotLimit;
  mgr.mClientsPerSlot[1] = Game::UpdateMgr::kSlotLimit + 1;
  Game::UpdateContext late;
  late.init(&mgr);
  EXPECT_EQ(late.mSlot, -1) << "no slot below the limit";
  // Slot -1 alone does not decide updatable: the always-updating client has it too and still works
  // every tick.
  EXPECT_FALSE(late.updatable());

  Game::UpdateContext stray;
  // With two slots the valid indices are 0 and 1, so 2 is the first one past the end; removeClient
  // reports it and leaves the client's slot and the counts alone.
  stray.mSlot = 2;
  mgr.removeClient(stray);
  EXPECT_EQ(panics_.only(), "mail to [0-2] 2\n");
  EXPECT_EQ(stray.mSlot, 2);
  EXPECT_EQ(mgr.mClientsPerSlot[1], Game::UpdateMgr::kSlotLimit + 1);
}

}  // namespace
