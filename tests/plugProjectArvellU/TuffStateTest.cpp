// The tuff's state machine: the answers of every state, the transit
// rules, and the look-at turn toward a whistling captain.
#include <gtest/gtest.h>

#include <string>

#include "Game/TuffAI.h"
#include "Game/TuffState.h"
#include "TSM/Tuff.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"

namespace {

using namespace Game;

class TuffStateTest : public tuff_test::TuffWorldTest {};

// Every id with its name and the answers that differ from the base: I
// ignores interactions, W can be whistled, A ai active (with doped,
// disbanded and work), H can be held, D dead, P can NOT be pressed.
struct Row {
  int id;
  // Null marks an id that has no state; for such a row only the absence is checked.
  const char* name;
  // A letter stands for yes and its absence for no, except P, which is turned round: a state with
  // P can not be pressed.
  const char* answers;
  // Ids the state accepts ("*" all, "" none) and allows.
  const char* accepts;
  // The two lists fail differently. A target that is not accepted is dropped without a word, while
  // one that is accepted but not allowed raises a panic.
  const char* allows;
};

// PANIC shows how the lists combine. Id 8 is not accepted, so the request is dropped. Id 0 is
// accepted but not allowed, so asking for it is an error. Id 21 is allowed but not accepted, so it
// is never reached by a normal transit.
const Row kRows[] = {
    {0, "WALK", "WAH", "*", "*"},       {1, "DEMOWAIT", "I", "*", "*"},
    {2, "LOOKAT", "", "*", "*"},        {3, "GOHANG", "WH", "*", "*"},
    {4, "HANGED", "H", "*", "*"},       {5, "WATERHANGED", "H", "*", "*"},
    {6, "FLYING", "", "*", "*"},        {7, "KOKEDAMAGE", "", "*", "*"},
    {8, "BLOW", "P", "*", "*"},         {9, "FLICK", "", "*", "*"},
    {10, "DROWN", "", "5 19 20", "*"},  {11, "SWALLOWED", "D", "*", "*"},
    {12, "NUKARE", "", "0", "*"},       {13, "ABSORB", "", "*", "*"},
    {14, "GROWUP", "", "*", "*"},       {15, "TANE", "", "*", "*"},
    {16, "DOPE", "", "*", "*"},         {17, "AUTONUKI", "", "*", "*"},
    {18, "HIPDROP", "", "*", "*"},      {19, "EMOTION", "W", "*", "*"},
    {20, "PRESSED", "DP", "25", "25"},
    {21, "PANIC", "", "0 1 2 3 4 5 6 7 9 10 11 12 13 14 15 16 17 18 19 20 22 24 25 26 27 28 29 30 31 32", "4 6 10 11 20 21 22 24 26"},
    {22, "DENKI_DYING", "DP", "25", "25"}, {23, "FALLMECK", "P", "*", "*"},
    {24, "DYING", "DP", "25", "*"},     {25, "DEAD", "DP", "*", ""},
    {26, "SUIKOMI", "P", "*", "*"},     {27, "HOLEIN", "I", "", "*"},
    {28, "FOUNTAINON", "I", "", "*"},   {29, nullptr, "", "*", "*"},
    {30, "KOKE", "", "*", "*"},         {31, "ESCAPE", "", "*", "*"},
    {32, "CARROT", "", "*", "*"},
};

bool has(const char* answers, char c) { return std::string(answers).find(c) != std::string::npos; }

// The list and the id are both wrapped in spaces, so that 5 is not found inside 25. An empty list
// matches no id.
bool listed(const char* ids, int id) {
  if (std::string(ids) == "*") return true;
  std::string list = std::string(" ") + ids + " ";
  return list.find(" " + std::to_string(id) + " ") != std::string::npos;
}

TEST_F(TuffStateTest, EveryStateAnswersItsQuestions) {
  // The answers depend on the state alone, so a bare machine without a tuff is enough.
  TuffFSM fsm;
  fsm.init(nullptr);
  // The table has 33 rows, and all but id 29 are registered.
  EXPECT_EQ(fsm.mCount, 32);
  for (const Row& row : kRows) {
    auto* state = static_cast<TuffState*>(fsm.getState(row.id));
    if (row.name == nullptr) {
      EXPECT_EQ(state, nullptr) << "id 29 is never registered";
      EXPECT_EQ(fsm.getStateIndex(row.id), -1);
      continue;
    }
    // Stops the test here, because everything below goes through the pointer.
    ASSERT_NE(state, nullptr) << row.id;
    char name[32];
    state->getName(name);
    EXPECT_STREQ(name, row.name);
    EXPECT_EQ(state->ignoresInteractions(), has(row.answers, 'I')) << row.name;
    EXPECT_EQ(state->canBeWhistled(), has(row.answers, 'W')) << row.name;
    // One letter covers four answers that must agree, and WALK is the only state that has it.
    const bool ai = has(row.answers, 'A');
    EXPECT_EQ(state->aiActive(), ai) << row.name;
    EXPECT_EQ(state->canBeDoped(), ai) << row.name;
    EXPECT_EQ(state->canBeDisbanded(), ai) << row.name;
    EXPECT_EQ(state->canStartWork(), ai) << row.name;
    EXPECT_EQ(state->canBeHeld(), has(row.answers, 'H')) << row.name;
    EXPECT_EQ(state->isDead(), has(row.answers, 'D')) << row.name;
    EXPECT_EQ(state->canBePressed(), !has(row.answers, 'P')) << row.name;
    // Every id is tried as a target, including 29, so a state's answer must not depend on the
    // target being registered.
    for (int target = 0; target < TUFF_StateCount; ++target) {
      EXPECT_EQ(state->acceptsTransit(target), listed(row.accepts, target)) << row.name << " -> " << target;
      EXPECT_EQ(state->allowsTransit(target), listed(row.allows, target)) << row.name << " -> " << target;
    }
  }
}

TEST_F(TuffStateTest, HeldAndFlyingStatesIgnoreWalkersAndSwallowedIgnoresAll) {
  Tuff* tuff = born();
  Tuff* other = born();
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  // Neither a tuff nor a captain, to tell the states that ignore only walkers from SWALLOWED,
  // which ignores everything.
  world_test::TestCreature plain;
  TuffFSM& fsm = *tuff->mFsm;
  for (int id : {TUFF_Hanged, TUFF_WaterHanged, TUFF_Flying, TUFF_Swallowed, TUFF_Walk}) {
    // The states are asked directly without being entered; the tuff itself stays in WALK
    // throughout.
    auto* state = static_cast<TuffState*>(fsm.getState(id));
    const bool walkers = id != TUFF_Walk;
    EXPECT_EQ(state->ignoresContactWith(tuff, other), walkers) << id;
    EXPECT_EQ(state->ignoresContactWith(tuff, navi), walkers) << id;
    EXPECT_EQ(state->ignoresContactWith(tuff, &plain), id == TUFF_Swallowed) << id;
  }
}

TEST_F(TuffStateTest, TransitRulesRefuseSilentlyForbidFatallyAndRecordTheEnteringId) {
  Tuff* tuff = born();
  TuffFSM& fsm = *tuff->mFsm;
  ASSERT_EQ(tuff->getStateID(), TUFF_Walk);
  // Being born into WALK leaves no previous state, which -1 stands for.
  EXPECT_EQ(fsm.mPreviousID, -1);

  fsm.transit(tuff, TUFF_Nukare, nullptr);
  ASSERT_EQ(tuff->getStateID(), TUFF_Nukare);
  EXPECT_EQ(fsm.mPreviousID, TUFF_Walk);
  {
    // Captured in a block of its own, so that only this request's messages are looked at.
    common_test::PanicCapture panics;
    fsm.transit(tuff, TUFF_Blow, nullptr);  // NUKARE accepts only WALK
    EXPECT_EQ(panics.only(), "");
  }
  EXPECT_EQ(tuff->getStateID(), TUFF_Nukare);
  // The dropped request must not be recorded: the id is still that of the last state really
  // entered, not BLOW.
  EXPECT_EQ(fsm.mEnteringID, TUFF_Nukare);

  // NUKARE accepts only WALK, so reaching PRESSED shows that a forced transit does not consult
  // that list.
  fsm.forceTransit(tuff, TUFF_Pressed, nullptr);
  ASSERT_EQ(tuff->getStateID(), TUFF_Pressed);
  {
    common_test::PanicCapture panics;
    fsm.transit(tuff, TUFF_Walk, nullptr);  // refused: accepts only DEAD
    // PRESSED does not allow DENKI_DYING, yet the forced request raises no panic. Whether or not
    // it is carried out, DEAD is accepted and allowed from both states, so the next line works
    // either way.
    fsm.forceTransit(tuff, TUFF_DenkiDying, nullptr);
    fsm.transit(tuff, TUFF_Dead, nullptr);
    EXPECT_EQ(panics.only(), "");
  }
  EXPECT_EQ(tuff->getStateID(), TUFF_Dead);
  EXPECT_FALSE(tuff->isAlive()) << "DEAD counts as dead";

  // DEAD allows nothing: a request is a programming error.
  common_test::PanicCapture panics;
  fsm.transit(tuff, TUFF_Walk, nullptr);
  // The message gives both ids and then both names, from the current state to the one asked for,
  // and has to match exactly. The tuff stays DEAD after it.
  EXPECT_EQ(panics.only(), "*Transit(25)(0)\n(DEAD)=>(WALK)\n---------- だめだよ～\n");
  EXPECT_EQ(tuff->getStateID(), TUFF_Dead);
}

TEST_F(TuffStateTest, AnyRequestInCarrotRunsItsCleanupAndEntersNothing) {
  // Each of the six combinations gets a creature of its own, because the request ends the one it
  // is made on. The table lets CARROT accept and allow everything, so it is not those lists that
  // stop the change. The empty child list shows that nothing is left over for the next round.
  for (const bool forced : {false, true}) {
    for (int id : {TUFF_Walk, TUFF_Dead, TUFF_Carrot}) {
      Tuff* tuff = born(Tuff::kCarrot, TUFF_Carrot);
      ASSERT_EQ(tuff->getStateID(), TUFF_Carrot);
      if (forced) {
        tuff->mFsm->forceTransit(tuff, id, nullptr);
      } else {
        tuff->mFsm->transit(tuff, id, nullptr);
      }
      EXPECT_EQ(tuff->getStateID(), TUFF_Carrot) << id;
      EXPECT_FALSE(tuff->Creature::isAlive()) << "the carrot creature ends " << id;
      EXPECT_EQ(tuffs_->getChildCount(), 0) << id;
    }
  }
}

TEST_F(TuffStateTest, LookAtWaitsTurnsAndJoinsTheCaptainOrWalksWithoutOne) {
  for (const bool withCaptain : {true, false}) {
    Tuff* tuff = born(Tuff::kRed);
    Navi* navi = captain(0, Vector3f(50.0f, 0.0f, 0.0f));
    // The captain exists in both rounds; only the tuff's link to him differs.
    tuff->mNavi = withCaptain ? navi : nullptr;
    // Started moving, so that the zero checked after one update shows the state stopped it.
    tuff->mTargetVelocity = Vector3f(30.0f, 0.0f, 0.0f);
    // The same seed is set twice: once to work out the wait from the first draw, and again so that
    // the state makes that same draw.
    qstl::rng::srand(77);
    const float wait = static_cast<float>(qstl::rng::rand()) / 32768.0f * 0.3f;
    qstl::rng::srand(77);
    tuff->mFsm->transit(tuff, TUFF_LookAt, nullptr);
    auto* lookAt = static_cast<TuffLookAtState*>(tuff->mCurrentState);
    EXPECT_FLOAT_EQ(lookAt->mWaitTimer, wait);
    EXPECT_EQ(tuff->mSoundObject->last(), 10241);

    tuff->update();
    EXPECT_EQ(tuff->mTargetVelocity.x, 0.0f) << "the turn holds the tuff still";
    // A second whistle leaves the wait where it is.
    const float left = lookAt->mWaitTimer;
    // The whistle is also given in the round without a captain, and that tuff still ends up
    // walking free, so it must not pick up a captain from it.
    lookAt->onWhistle(tuff, navi);
    EXPECT_EQ(lookAt->mWaitTimer, left);
    EXPECT_EQ(lookAt->mPhase, 0);

    // The wait is below 0.3 seconds, under 18 ticks at 60 a second, so 30 updates are ample.
    int ticks = 0;
    while (lookAt->mPhase == 0 && ticks++ < 30) tuff->update();
    ASSERT_EQ(lookAt->mPhase, 1);
    EXPECT_TRUE(tuff->isMotion(32));
    for (int i = 0; i < 30 && tuff->getStateID() == TUFF_LookAt; ++i) {
      tuff->doAnimation();
      tuff->update();
    }
    EXPECT_EQ(tuff->getStateID(), TUFF_Walk);
    EXPECT_EQ(tuff->getCurrActionID(), withCaptain ? 0 : 1) << "formation only with a captain";
    if (withCaptain) {
      // The cast is right only for action 0, the formation, so it is made only in the round where
      // that action is expected.
      auto* formation = static_cast<TuffAI::ActFormation*>(tuff->getCurrAction());
      EXPECT_EQ(formation->mNavi, navi);
      EXPECT_EQ(formation->mSlotRequired, 0);
      EXPECT_EQ(formation->mResumeDelay, 1);
    }
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
}

}  // namespace
