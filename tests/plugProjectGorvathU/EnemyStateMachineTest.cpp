// The family state-machine framework over a probe enemy.
#include <gtest/gtest.h>

#include <string>

#include "Game/EnemyStateMachine.h"
#include "plugProjectGorvathU/EnemyFixture.h"

namespace {

using enemy_test::EnemyTest;

// Registers states that log their init and cleanup with a machine, then starts and transits a
// probe enemy through them. All the states append to this one string, so the order of calls can be
// compared as text. A machine is given its capacity by create before any state is registered, and
// the current state is kept on the enemy, not in the machine.
std::string gCalls;

struct Logged : public Game::EnemyFSMState {
  Logged(int id, const char* name) : Game::EnemyFSMState(id, name) {}
  void init(Game::EnemyBase*, void*) override { gCalls += std::string(mName) + ".init "; }
  void cleanup(Game::EnemyBase*) override { gCalls += std::string(mName) + ".cleanup "; }
};

class EnemyStateMachineTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    gCalls.clear();
    // The probe builds a machine of its own but leaves its current state null, so machine_ begins
    // with an enemy in no state.
    enemy_ = new Probe::Obj();
  }
  void TearDown() override {
    delete enemy_;
    EnemyTest::TearDown();
  }
  Probe::Obj* enemy_ = nullptr;
  Game::EnemyStateMachine machine_;
  Logged move_{0, "move"}, land_{1, "land"}, freeze_{2, "freeze"}, far_{5, "far"};
};

TEST_F(EnemyStateMachineTest, RegistrationPastTheCapacityOrOfAnIdOutsideItCountsNothing) {
  machine_.create(2);
  machine_.registerState(&move_);
  machine_.registerState(&land_);
  // The machine is already full, so the state is turned away before its machine pointer is set.
  machine_.registerState(&freeze_);
  EXPECT_EQ(machine_.mCount, 2);
  EXPECT_EQ(machine_.stateOfId(0), &move_);
  EXPECT_EQ(machine_.stateOfId(1), &land_);
  EXPECT_EQ(freeze_.mMachine, nullptr) << "the third changes nothing";

  Game::EnemyStateMachine four;
  four.create(4);
  // There is room here, but the id does not fit. The state gets a place without being counted, so
  // the next index stays 0 and the following registration lands on the same place.
  four.registerState(&far_);
  EXPECT_EQ(four.mCount, 0) << "id 5 in a machine of 4";
  EXPECT_EQ(four.mStates[0], &far_) << "placed at the next index";
  EXPECT_EQ(four.stateOfId(5), nullptr);
  four.registerState(&freeze_);
  EXPECT_EQ(four.mStates[0], &freeze_) << "the next registration overwrites the place";
  EXPECT_EQ(four.mCount, 1);
  // The ids just outside the machine: its size, and below 0.
  Logged edge(4, "edge"), below(-1, "below");
  for (Logged* state : {&edge, &below}) {
    four.registerState(state);
    EXPECT_EQ(four.mCount, 1) << state->mName;
    EXPECT_EQ(state->mMachine, nullptr) << state->mName;
  }
  EXPECT_EQ(four.stateOfId(4), nullptr);
}

TEST_F(EnemyStateMachineTest, StartRunsNoCleanupTransitDoesAndTheIdsFollow) {
  machine_.create(3);
  machine_.registerState(&move_);
  machine_.registerState(&land_);
  machine_.registerState(&freeze_);
  EXPECT_EQ(machine_.getCurrID(enemy_), -1);
  EXPECT_STREQ(machine_.getCurrName(enemy_), "no name");
  EXPECT_EQ(machine_.mPrevStateId, -1);

  machine_.start(enemy_, 0, nullptr);
  machine_.transit(enemy_, 1, nullptr);
  EXPECT_EQ(machine_.mPrevStateId, 0);
  EXPECT_EQ(machine_.getCurrID(enemy_), 1);
  EXPECT_STREQ(machine_.getCurrName(enemy_), "land");
  EXPECT_EQ(enemy_->mCurrentState, &land_) << "the enemy holds its current state";
  // Land is current at this point, yet no land.cleanup appears in the log: start replaces a state
  // without ending it.
  machine_.start(enemy_, 2, nullptr);
  EXPECT_EQ(gCalls, "move.init move.cleanup land.init freeze.init ");
}

TEST_F(EnemyStateMachineTest, ATransitToAnUnregisteredIdStopsBeforeAnyCleanup) {
  machine_.create(4);
  machine_.registerState(&move_);
  machine_.registerState(&land_);
  machine_.start(enemy_, 1, nullptr);
  gCalls.clear();
  // Ids 2 and 3 lie inside the capacity but were never registered; 4, -1 and 1000000 lie outside
  // it.
  for (int id : {2, 3, 4, -1, 1000000}) {
    machine_.transit(enemy_, id, nullptr);
    EXPECT_EQ(panics_.only(), "T2Assert") << id;
    // Cleared in each pass, so that every id has to raise its own single assertion.
    panics_.messages().clear();
    EXPECT_EQ(enemy_->mCurrentState, &land_) << id;
  }
  EXPECT_EQ(gCalls, "") << "the old state keeps running";
  // Start does not record a previous state and the refused transits do not either, so the value is
  // still -1.
  EXPECT_EQ(machine_.mPrevStateId, -1);
}

}  // namespace
