// The captain's state machine as the game runs it: the return state, the
// Walk inputs (the captain switch with Y, the versus card), the AI
// captain's idling and Follow's range.
#include <gtest/gtest.h>

#include "plugProjectArvellU/NaviFixture.h"
#include "plugProjectArvellU/TuffFixtures.h"
#include "efx/efxTuffSets.h"
#include "sysVTU/ShapeModel.h"
#include "qstl/os/rng.h"
#include "sysVTU/System.h"

namespace {

using navi_test::NaviWorldTest;

// Checks how the captains' states hand over to one another and how player and AI captains differ
// in Walk and Follow. The world comes from NaviWorldTest; the tests set pads, modes, flags and
// positions, run one captain's machine for a tick or more, and compare the state and its fields.
// Who holds a controller matters throughout, because a captain without one is run by the AI. The
// tick is fixed at 1/30 second during a test and put back afterwards, so that timers give exact
// values.
class NaviStateTest : public NaviWorldTest {
 protected:
  void SetUp() override {
    NaviWorldTest::SetUp();
    savedDelta_ = sys->mDeltaTime;
    sys->mDeltaTime = 1.0f / 30.0f;
  }
  void TearDown() override {
    sys->mDeltaTime = savedDelta_;
    NaviWorldTest::TearDown();
  }
  // Runs the machine until the state changes (at most 100 ticks).
  int runUntilLeft(Game::Navi* navi) {
    // The starting state is remembered and compared by id. If the limit runs out, the returned id
    // is still the starting one, and the caller's check fails.
    const int state = navi->getStateID();
    for (int i = 0; i < 100 && navi->getStateID() == state; ++i) navi->mFsm->exec(navi);
    return navi->getStateID();
  }
  float savedDelta_ = 0.0f;
};

TEST_F(NaviStateTest, TheReturnStateFollowsOnlyWalkAndFollow) {
  both();
  const struct {
    int navi;
    // The first state is the one to come back to. The second lies between and must not replace it,
    // and the third is Damaged, which uses it.
    int path[3];
  } table[] = {{0, {Game::NSID_Walk, Game::NSID_ThrowWait, Game::NSID_Damaged}},
               {1, {Game::NSID_Follow, Game::NSID_Punch, Game::NSID_Damaged}}};
  for (const auto& row : table) {
    Game::Navi* captain = navi(row.navi);
    for (int id : row.path) captain->transit(id, nullptr);
    EXPECT_EQ(captain->mFsm->mReturnStateID, row.path[0]);
    EXPECT_EQ(runUntilLeft(captain), row.path[0]) << "Damaged goes back";
  }
}

TEST_F(NaviStateTest, TheCaptainSwitchIsRefusedWhileTheOtherPlucksOrPunchesAndInTwoPlayerModes) {
  both();
  Game::playData->setDemoFlag(37);
  // The second captain answers a whistle once he has joined.
  Game::playData->setDemoFlag(39);
  const struct {
    std::uint32_t mode;
    int otherState;
    bool switches;
    // Defaults to true, so a row names it only when the other captain is down.
    bool otherAlive = true;
  } table[] = {
      {Game::kModeStory, Game::NSID_Walk, true},      {Game::kModeStory, Game::NSID_Follow, true},
      {Game::kModeStory, Game::NSID_Punch, false},    {Game::kModeStory, Game::NSID_Nuku, false},
      {Game::kModeStory, Game::NSID_NukuAdjust, false}, {Game::kModeVersus, Game::NSID_Walk, false},
      {Game::kModeChallenge2P, Game::NSID_Walk, false}, {Game::kModeChallenge1P, Game::NSID_Walk, true},
      {Game::kModeStory, Game::NSID_Walk, false, false},  // the second captain is down
      {Game::kModeStory, Game::NSID_Follow, true},         // and up again
  };
  for (const auto& row : table) {
    Game::gameSystem->mMode = row.mode;
    // A successful switch moves the pad to the other captain, so the controllers and both states
    // are set afresh for each row.
    navi(0)->mController = pads_[0];
    navi(1)->mController = nullptr;
    navi(0)->transit(Game::NSID_Walk, nullptr);
    navi(1)->transit(row.otherState, nullptr);
    navi(1)->setAlive(row.otherAlive);
    press(0, 0, Game::Navi::kButtonY);
    // Only the first captain's machine runs, so what changes on the second one is done by the
    // first captain's tick.
    navi(0)->mFsm->exec(navi(0));
    EXPECT_EQ(navi(1)->mController != nullptr, row.switches) << row.mode << " " << row.otherState << " " << row.otherAlive;
    EXPECT_EQ(navi(0)->mController == nullptr, row.switches) << row.mode << " " << row.otherState << " " << row.otherAlive;
    if (row.switches) {
      EXPECT_EQ(navi(1)->getStateID(), Game::NSID_Change);
      // A following captain whistles at the one it followed.
      EXPECT_EQ(navi(0)->getStateID(), row.otherState == Game::NSID_Follow ? Game::NSID_Follow : Game::NSID_Walk);
    }
  }
  // Without demo flag 37 there is no second captain to switch to.
  Game::gameSystem->mMode = Game::kModeStory;
  Game::playData->mDemoFlags.resetFlag(37);
  navi(0)->mController = pads_[0];
  navi(1)->mController = nullptr;
  navi(1)->transit(Game::NSID_Walk, nullptr);
  // Y is not pressed anew: the trigger is left as the last row set it, and that row did switch.
  // The cleared flag is what makes the difference.
  navi(0)->mFsm->exec(navi(0));
  EXPECT_EQ(navi(1)->mController, nullptr);
}

// Y plays the versus card (D-pad up stays the spray), for the card's owner.
TEST_F(NaviStateTest, YPlaysTheVersusCardAndDpadUpSprays) {
  // Static variables can be used in the handler without a capture. They outlive the test, so they
  // are reset before use.
  static int cards = 0;
  static int owner = -1;
  cards = 0;
  Game::NaviRequests::get().vsCard = [](Game::GameMessageVsUseCard& message) {
    ++cards;
    owner = message.mOwner;
  };
  both(true);
  Game::gameSystem->mMode = Game::kModeVersus;
  press(1, 0, Game::Navi::kButtonY);
  tick(1);
  EXPECT_EQ(cards, 1);
  EXPECT_EQ(owner, 1);
  press(1, 0, Game::Navi::kDpadUp);
  tick(1);
  // The card count has to stay at 1, which shows that D-pad up leads to the spray and not to the
  // card.
  EXPECT_EQ(cards, 1);
  EXPECT_EQ(navi(1)->getStateID(), Game::NSID_Dope);
  // A state that refuses the card.
  navi(1)->transit(Game::NSID_Damaged, nullptr);
  press(1, 0, Game::Navi::kButtonY);
  tick(1);
  EXPECT_EQ(cards, 1);
}

TEST_F(NaviStateTest, AnAICaptainIdlesAtOnceAndAPlayerCaptainAfterNineSeconds) {
  both();
  auto* aiWalk = static_cast<Game::NaviWalkState*>(navi(1)->mFsm->getNaviState(Game::NSID_Walk));
  navi(1)->mFsm->exec(navi(1));
  EXPECT_EQ(aiWalk->mIdleState, Game::NaviWalkState::kIdleWaiting);
  // A single tick both starts the wait of 2 seconds and takes the first 1/30 off it, leaving about
  // 1.967.
  EXPECT_FLOAT_EQ(aiWalk->mIdleTimer, 2.0f - sys->mDeltaTime);

  auto* walk = static_cast<Game::NaviWalkState*>(navi(0)->mFsm->getNaviState(Game::NSID_Walk));
  press(0, 0);
  // The tick adds 1/30 before the comparison: 8.9 becomes 8.93 and stays under 9, while 9.0
  // becomes 9.03 and starts the idling.
  navi(0)->mIdleTime = 8.9f;
  navi(0)->mFsm->exec(navi(0));
  EXPECT_EQ(walk->mIdleState, Game::NaviWalkState::kIdleNone) << "idle time 8.93";
  navi(0)->mIdleTime = 9.0f;
  navi(0)->mFsm->exec(navi(0));
  EXPECT_NE(walk->mIdleState, Game::NaviWalkState::kIdleNone) << "idle time 9.03";
  // A button brings it back.
  press(0, Game::Navi::kButtonB);
  navi(0)->mFsm->exec(navi(0));
  EXPECT_EQ(walk->mIdleState, Game::NaviWalkState::kIdleNone);
}

// The fourth idle motion belongs to who steers the captain: 50 for an AI
// captain, 13 for the one the player steers, whichever captain it is.
TEST_F(NaviStateTest, TheFourthIdleMotionFollowsWhoSteersTheCaptain) {
  both();
  // A draw at or above 0.75 picks the fourth motion.
  std::uint32_t seed = 1;
  // Looks for a seed whose first draw is at least 0.75 * 32768 = 24576, about one in four, instead
  // of relying on a fixed one.
  for (; seed < 1000; ++seed) {
    qstl::rng::set_sim_state(seed);
    if (static_cast<float>(qstl::rng::rand()) / 32768.0f >= 0.75f) break;
  }
  const struct {
    int captain;
    bool steered;
    int motion;
  } rows[] = {{0, false, 50}, {0, true, 13}, {1, false, 50}, {1, true, 13}};
  for (const auto& row : rows) {
    Game::Navi* captain = navi(row.captain);
    captain->mController = row.steered ? pads_[row.captain] : nullptr;
    auto* walk = static_cast<Game::NaviWalkState*>(captain->mFsm->getNaviState(Game::NSID_Walk));
    // The search has used up the draw, so the seed is set again for startIdle() to get the same
    // first number, in each row alike.
    qstl::rng::set_sim_state(seed);
    walk->startIdle(captain);
    EXPECT_EQ(walk->mIdleMotion, row.motion) << row.captain << " " << row.steered;
    EXPECT_EQ(walk->mIdleState, Game::NaviWalkState::kIdleMotion);
  }
}

// The whistle's glow and sparks follow the captain's leaf joint, not his
// feet.
TEST_F(NaviStateTest, TheWhistleEffectsFollowTheLeaf) {
  both(true);
  Game::Navi* captain = navi(0);
  Q3DModelData* body = tuff_test::loadTuffModel();
  ASSERT_NE(body, nullptr);
  SysShape::Model model(body, 0x20000, 2);
  SysShape::Model* saved = captain->mModel;
  captain->mModel = &model;
  captain->mLeafJoint = model.getJoint("happajnt3");
  ASSERT_NE(captain->mLeafJoint, nullptr);
  const Matrix34* leaf = captain->mLeafJoint->getWorldMatrix();
  ASSERT_NE(leaf, nullptr);
  // If both were the same matrix, the checks below could not tell the leaf from the feet.
  ASSERT_NE(leaf, &captain->mBaseTrMatrix);
  Game::NaviFlagArg loud(false, false);
  // Entering the whistle state starts the effects. They take a pointer to the joint's matrix, so
  // they move with the leaf without being told its place again.
  captain->transit(Game::NSID_Gather, &loud);
  EXPECT_EQ(captain->mEffects->mLightAct.mItems[0].mMtx, leaf);
  EXPECT_EQ(captain->mEffects->mFueact.mCircle.mMtx, leaf);
  // He leaves the whistle state before the joint and the local model are taken away, as the
  // effects were given a matrix inside that model.
  captain->transit(Game::NSID_Walk, nullptr);
  captain->mLeafJoint = nullptr;
  captain->mModel = saved;
}

TEST_F(NaviStateTest, FollowWalksToTheLeaderAndGivesUpBeyond430) {
  both();
  Game::Navi* follower = navi(1);
  const struct {
    // The distances lie just on either side of the limits at 30, 60 and 430: standing, walking
    // slowly, walking at full speed and giving up.
    float distance;
    int state;
    float speed;
  } table[] = {{20.0f, Game::NSID_Follow, 0.0f},   {29.0f, Game::NSID_Follow, 0.0f},
               {31.0f, Game::NSID_Follow, 80.0f},   {59.0f, Game::NSID_Follow, 80.0f},
               {61.0f, Game::NSID_Follow, 160.0f},  {100.0f, Game::NSID_Follow, 160.0f},
               {429.0f, Game::NSID_Follow, 160.0f}, {431.0f, Game::NSID_Walk, 0.0f}};
  for (const auto& row : table) {
    follower->setPosition(Vector3f(row.distance, 0.0f, 0.0f), false);
    follower->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Game::NaviFlagArg arg(false);
    follower->transit(Game::NSID_Follow, &arg);
    follower->mFsm->exec(follower);
    EXPECT_EQ(follower->getStateID(), row.state) << row.distance;
    EXPECT_NEAR(length(follower->mTargetVelocity), row.speed, 1e-3f) << row.distance;
    if (row.speed > 0.0f) {
      EXPECT_LT(follower->mTargetVelocity.x, 0.0f) << "toward the leader";
    }
  }
  // Within 60 the speed is averaged with the leader's.
  navi(0)->mTargetVelocity = Vector3f(0.0f, 0.0f, 100.0f);
  navi(0)->mVelocity = Vector3f(0.0f, 0.0f, 100.0f);
  follower->setPosition(Vector3f(50.0f, 0.0f, 0.0f), false);
  Game::NaviFlagArg arg(false);
  follower->transit(Game::NSID_Follow, &arg);
  follower->mFsm->exec(follower);
  EXPECT_NEAR(follower->mTargetVelocity.x, -80.0f, 1e-3f);
  EXPECT_NEAR(follower->mTargetVelocity.z, 50.0f, 1e-3f);
  // A captain with a controller walks.
  follower->mController = pads_[1];
  follower->mFsm->exec(follower);
  EXPECT_EQ(follower->getStateID(), Game::NSID_Walk);
}

TEST_F(NaviStateTest, TheCaptainRegisterWritesOutOfRangeIdsWithoutCountingThem) {
  Game::NaviFSM machine;
  // Three slots make ids 0 to 2 valid, so 30 is out of range.
  machine.create(3);
  auto* first = new Game::NaviWalkState();
  auto* stray = new Game::NaviState(30, "STRAY");
  auto* second = new Game::NaviFollowState();
  machine.registerNaviState(first);
  machine.registerNaviState(stray);
  EXPECT_EQ(machine.mCount, 1);
  EXPECT_EQ(machine.mStates[1], stray) << "written to the next slot";
  // The id is refused on lookup too, giving null, even though the pointer sits in a slot.
  EXPECT_EQ(machine.getState(30), nullptr);
  // The stray did not raise the count, so this state goes into slot 1 and takes its place.
  machine.registerNaviState(second);
  EXPECT_EQ(machine.mCount, 2);
  EXPECT_EQ(machine.getState(Game::NSID_Follow), second);
}

}  // namespace
