// The state-machine template over a toy owner: registration limits, start
// and transit order, the previous id, and ids without a state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/StateMachine.h"
#include "sysCommonU/PanicCapture.h"
#include "sysVTU/SystemFixture.h"

namespace {

// Runs the state-machine template over a minimal owner whose states do nothing but write their
// calls into a log, so that the order of init, exec and cleanup can be compared as a list of
// strings. The tests register states by id, drive the machine through start, exec and transit, and
// then look at the log, at the owner's current state and at the machine's previous id.
struct Owner;

struct LogState : public Game::FSMState<Owner> {
  // The log belongs to the test and is only pointed to, so it must outlive the calls made on the
  // state.
  LogState(int id, std::vector<std::string>* log) : FSMState<Owner>(id, "log"), mLog(log) {}
  void init(Owner*, Game::StateArg*) override { mLog->push_back("init " + std::to_string(mId)); }
  void cleanup(Owner*) override { mLog->push_back("cleanup " + std::to_string(mId)); }
  void exec(Owner*) override { mLog->push_back("exec " + std::to_string(mId)); }
  std::vector<std::string>* mLog;
};

// The machine keeps no current state of its own; it reads and sets the owner's through these two
// methods, so one machine can serve several owners.
struct Owner {
  Game::FSMState<Owner>* getCurrState() { return mState; }
  void setCurrState(Game::FSMState<Owner>* state) { mState = state; }
  Game::FSMState<Owner>* mState = nullptr;
};

class StateMachineTest : public system_test::SystemTest {};

TEST_F(StateMachineTest, RegistrationKeepsIdsInsideTheTableAndTheCapacity) {
  std::vector<std::string> log;
  Game::StateMachine<Owner> machine;
  // The 3 sets two limits at once: how many states fit, and which ids are accepted, 0 to 2.
  machine.create(3);
  machine.registerState(new LogState(2, &log));
  machine.registerState(new LogState(3, &log));   // outside 0..2: ignored
  machine.registerState(new LogState(-1, &log));  // ignored
  machine.registerState(new LogState(0, &log));
  machine.registerState(new LogState(1, &log));
  machine.registerState(new LogState(1, &log));  // the table is full
  EXPECT_EQ(machine.mCount, 3);
  // Indices follow the order of registration and not the id: 2 came first and has index 0. The
  // refused states used up no index.
  const int indexToId[] = {2, 0, 1};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(machine.mIndexToId[i], indexToId[i]) << i;
  EXPECT_EQ(machine.getStateIndex(2), 0);
  EXPECT_EQ(machine.getStateIndex(0), 1);
  // Registration gives the state a link back to its machine, which a state needs to start a
  // transit itself.
  EXPECT_EQ(machine.getState(1)->mMachine, &machine);
}

TEST_F(StateMachineTest, StartSkipsCleanupAndATransitCleansUpBeforeTheInit) {
  std::vector<std::string> log;
  Game::StateMachine<Owner> machine;
  machine.create(4);
  for (int id : {0, 1, 3}) machine.registerState(new LogState(id, &log));
  Owner owner;
  // If start cleaned up the state it finds, the log would begin with "cleanup 1".
  owner.mState = machine.getState(1);  // left over from an earlier life
  machine.start(&owner, 0, nullptr);
  EXPECT_EQ(machine.mPreviousID, -1) << "start records no previous state";
  machine.exec(&owner);
  machine.transit(&owner, 3, nullptr);
  EXPECT_EQ(machine.mPreviousID, 0);
  // Goes through the state's own transit, which must reach the same machine. The previous id then
  // equals the current one, 3.
  machine.getState(3)->transit(&owner, 3, nullptr);  // to itself: cleanup and init again
  EXPECT_EQ(machine.mPreviousID, 3);
  const std::vector<std::string> expected = {"init 0", "exec 0", "cleanup 0", "init 3", "cleanup 3", "init 3"};
  EXPECT_EQ(log, expected);
}

// Unregistered ids map to -1: a transit to one stops the game and leaves
// the current state as it was.
TEST_F(StateMachineTest, ATransitToAnIdWithoutAStateIsFatalAndChangesNothing) {
  std::vector<std::string> log;
  Game::StateMachine<Owner> machine;
  machine.create(4);
  machine.registerState(new LogState(0, &log));
  Owner owner;
  machine.start(&owner, 0, nullptr);
  // Ids 1 and 3 lie inside the table but have no state; 4 is the first past its end, and -1 and
  // 100 are far outside. All take the same path.
  for (int id : {1, 3, 4, -1, 100}) {
    // Made anew for each id, so that each must cause exactly one message of its own.
    common_test::PanicCapture panics;
    machine.transit(&owner, id, nullptr);
    EXPECT_EQ(panics.only(), "T2Assert") << id;
    EXPECT_EQ(owner.mState, machine.getState(0)) << id;
  }
  // Neither a cleanup of state 0 nor another init ran, so the id is checked before the old state
  // is left.
  EXPECT_EQ(log, std::vector<std::string>{"init 0"});
  Owner fresh;
  {
    common_test::PanicCapture panics;
    machine.start(&fresh, 2, nullptr);
    EXPECT_EQ(panics.only(), "T2Assert");
  }
  EXPECT_EQ(fresh.mState, nullptr);
}

}  // namespace
