// The captain's grab, throw and punch with real followers: the best
// follower, the call, the D-pad's colour and stage swaps, the throw level,
// the release through the launch, and the punch's spheres, damage, flag
// and combo.
#include <gtest/gtest.h>

#include <vector>

#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/NaviState.h"
#include "Game/PlayData.h"
#include "Game/TuffAI.h"
#include "TSM/Navi.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"

namespace {

using namespace Game;

// Drives one captain, standing at the origin and facing +z, through the grab, throw and punch
// states. A test writes the button words into the shared pad, calls transit or update, and reads
// the result from the fields of the captain's current state. Followers come from follower(), which
// starts them in this captain's formation. The play data is a global made after the base set-up
// and deleted before the base teardown.
class NaviThrowTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  void SetUp() override {
    TuffWorldTest::SetUp();
    playData = new PlayData();
    navi_ = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
    navi_->init(nullptr);
    navi_->mController = pad_;
    navi_->mFaceDir = 0.0f;
  }
  void TearDown() override {
    delete playData;
    playData = nullptr;
    TuffWorldTest::TearDown();
  }
  // The stage, the place and the captain are set before the brain starts action 0, the formation,
  // so the action begins with a complete follower.
  Tuff* follower(int colour, int stage, const Vector3f& at) {
    Tuff* tuff = born(colour);
    tuff->changeHappa(stage);
    tuff->setPosition(at, false);
    tuff->mNavi = navi_;
    TuffAI::ActFormationInitArg arg(navi_, 0, 0);
    tuff->mBrain->start(0, &arg);
    return tuff;
  }
  // The trigger word is not derived from the held word, so B pressed while A stays down is pad(A,
  // B). Both words stay as written until the next call.
  void pad(std::uint32_t held, std::uint32_t pressed = 0) {
    pad_->mButton.mButton = held;
    pad_->mButton.mTrigger = pressed;
    pad_->mButton.mRelease = 0;
  }
  // The cast is unchecked: call it only while the captain is in NSID_ThrowWait.
  NaviThrowWaitState* wait() { return static_cast<NaviThrowWaitState*>(navi_->mCurrentState); }
  Navi* navi_ = nullptr;
};

// The one in front is nearer in plain distance, 8 against 12, so a pick by distance alone would
// fail here.
TEST_F(NaviThrowTest, TheBestFollowerCountsTenMoreInFrontAndIsHeldWithinTheGrabReach) {
  Tuff* behind = follower(Tuff::kRed, 0, Vector3f(0.0f, 0.0f, -12.0f));
  Tuff* front = follower(Tuff::kBlue, 0, Vector3f(0.0f, 0.0f, 8.0f));
  Tuff* high = follower(Tuff::kBlue, 0, Vector3f(0.0f, 16.0f, -1.0f));
  pad(Navi::kButtonA);
  navi_->transit(NSID_ThrowWait, nullptr);
  EXPECT_EQ(wait()->mHeld, behind) << "12 behind beats 8 + 10 in front";
  EXPECT_EQ(behind->getStateID(), TUFF_Hanged);
  EXPECT_EQ(front->getStateID(), TUFF_Walk);
  EXPECT_EQ(high->getStateID(), TUFF_Walk) << "more than 15 above";
  EXPECT_TRUE(navi_->isMotion(34));
}

TEST_F(NaviThrowTest, AFartherFollowerIsCalledTakenWithinThirtyTwoAndAHalfAndBCancels) {
  Tuff* far = follower(Tuff::kRed, 0, Vector3f(0.0f, 0.0f, -40.0f));
  pad(Navi::kButtonA);
  navi_->transit(NSID_ThrowWait, nullptr);
  EXPECT_EQ(wait()->mCalled, far);
  EXPECT_EQ(far->getStateID(), TUFF_GoHang);
  navi_->update();
  EXPECT_EQ(wait()->mHeld, nullptr);
  // Moved by hand to just inside the reach of 32.5; at 40 the update before this left the hands
  // empty.
  far->setPosition(Vector3f(0.0f, 0.0f, -32.0f), false);
  navi_->update();
  EXPECT_EQ(wait()->mHeld, far);
  EXPECT_EQ(far->getStateID(), TUFF_Hanged);

  navi_->transit(NSID_Walk, nullptr);
  far->mFsm->transit(far, TUFF_Walk, nullptr);
  // Back at 40, beyond the reach, so that the second grab starts with a call again and B has a
  // call to cancel.
  far->setPosition(Vector3f(0.0f, 0.0f, -40.0f), false);
  navi_->transit(NSID_ThrowWait, nullptr);
  pad(Navi::kButtonA, Navi::kButtonB);
  navi_->update();
  EXPECT_EQ(navi_->getStateID(), NSID_Walk) << "B cancels the call";

  // Nobody near: a punch.
  far->setPosition(Vector3f(0.0f, 0.0f, -100.0f), false);
  pad(Navi::kButtonA);
  navi_->transit(NSID_ThrowWait, nullptr);
  navi_->update();
  EXPECT_EQ(navi_->getStateID(), NSID_Punch);
}

TEST_F(NaviThrowTest, TheDPadSwapsColourModuloSevenAndStageUpAndDown) {
  // Red stands nearest and is grabbed first. Of the three blues the leaf is nearest, and a swap
  // onto blue is expected to bring the leaf.
  Tuff* red = follower(Tuff::kRed, 0, Vector3f(0.0f, 0.0f, -5.0f));
  Tuff* yellow = follower(Tuff::kYellow, 0, Vector3f(0.0f, 0.0f, -20.0f));
  Tuff* blue = follower(Tuff::kBlue, 0, Vector3f(0.0f, 0.0f, -25.0f));
  Tuff* bud = follower(Tuff::kBlue, 1, Vector3f(0.0f, 0.0f, -30.0f));
  Tuff* flower = follower(Tuff::kBlue, 2, Vector3f(0.0f, 0.0f, -35.0f));
  pad(Navi::kButtonA);
  navi_->transit(NSID_ThrowWait, nullptr);
  ASSERT_EQ(wait()->mHeld, red);
  struct Step {
    std::uint32_t button;
    Tuff* held;
  };
  // Right from yellow and left from red both arrive at blue: the colours present form a ring, and
  // those without a follower are passed over. The stage steps begin with the blue leaf in hand, go
  // up to bud and flower, and come back down.
  const Step steps[] = {
      {Navi::kDpadRight, yellow}, {Navi::kDpadRight, blue},  {Navi::kDpadLeft, yellow}, {Navi::kDpadLeft, red},
      {Navi::kDpadLeft, blue},    {Navi::kDpadUp, bud},      {Navi::kDpadUp, flower},   {Navi::kDpadDown, bud},
      {Navi::kDpadDown, blue},
  };
  for (const Step& s : steps) {
    // Both are read before the update, which replaces the held follower. The old one must be
    // walking again afterwards, and the relay count must have grown by exactly one.
    Tuff* was = wait()->mHeld;
    const int relays = wait()->mRelays;
    pad(Navi::kButtonA, s.button);
    navi_->update();
    EXPECT_EQ(wait()->mHeld, s.held) << s.button;
    EXPECT_EQ(s.held->getStateID(), TUFF_Hanged);
    EXPECT_EQ(was->getStateID(), TUFF_Walk);
    EXPECT_EQ(wait()->mRelays, relays + 1) << "re-laid by colour";
  }
  EXPECT_EQ(navi_->mPlate->mSlots[0].mTuff->mColourKind, Tuff::kBlue) << "the held colour leads";
}

// The first stage press after a grab steps from "any stage": up asks for a
// leaf, down for a bud, whatever the held one carries.
TEST_F(NaviThrowTest, TheFirstStagePressStepsFromAnyStage) {
  // With -1 as the wanted stage, one up is 0 and one down is -2, which is 1 modulo 3. Stepping
  // from the held stage would give 2 in both rows (1 + 1, and 0 - 1 modulo 3), so the rows tell
  // the two rules apart.
  const struct {
    int heldStage;
    std::uint32_t button;
    int takenStage;
  } rows[] = {{1, Navi::kDpadUp, 0}, {0, Navi::kDpadDown, 1}};
  for (const auto& row : rows) {
    Tuff* stages[3] = {};
    float gap = -10.0f;
    // The stage to be held comes first and so stands nearest, at 10 behind. In the first row the
    // wanted leaf ends up at 30, behind the flower at 20, so taking the next nearest would fail.
    for (int stage : {row.heldStage, (row.heldStage + 1) % 3, (row.heldStage + 2) % 3}) {
      stages[stage] = follower(Tuff::kBlue, stage, Vector3f(0.0f, 0.0f, gap));
      gap -= 10.0f;
    }
    pad(Navi::kButtonA);
    navi_->transit(NSID_ThrowWait, nullptr);
    ASSERT_EQ(wait()->mHeld, stages[row.heldStage]);
    ASSERT_EQ(wait()->mWantedStage, -1);
    pad(Navi::kButtonA, row.button);
    navi_->update();
    EXPECT_EQ(wait()->mHeld, stages[row.takenStage]) << row.heldStage << " " << row.button;
    EXPECT_EQ(wait()->mWantedStage, row.takenStage);
    // The captain leaves the grab before the followers are killed, and they are killed so that the
    // next row finds just its own three.
    navi_->transit(NSID_Walk, nullptr);
    for (Tuff* tuff : stages) {
      TuffKillArg quiet(1);
      tuff->kill(&quiet);
    }
  }
}

TEST_F(NaviThrowTest, OneColourSwapsNothingAndTheDefaultLevelsThrowTheSame) {
  Tuff* held = follower(Tuff::kRed, 0, Vector3f(0.0f, 0.0f, -5.0f));
  follower(Tuff::kRed, 0, Vector3f(0.0f, 0.0f, -20.0f));
  pad(Navi::kButtonA);
  navi_->transit(NSID_ThrowWait, nullptr);
  pad(Navi::kButtonA, Navi::kDpadRight);
  navi_->update();
  EXPECT_EQ(wait()->mHeld, held);
  SysShape::KeyEvent level;
  level.mType = 1;
  // The key is sent after the checks, so pass k has seen k keys: the level reads 0, 1, 2, 3 and,
  // after the fourth key, still 3.
  for (int k = 0; k <= 4; ++k) {
    // Drops the D-pad press but keeps A down, since letting go of A would throw.
    pad(Navi::kButtonA);
    navi_->update();
    EXPECT_EQ(wait()->mLevel, k < 3 ? k : 3);
    EXPECT_FLOAT_EQ(navi_->mThrowDistance, 140.0f) << k;
    EXPECT_FLOAT_EQ(navi_->mThrowHeight, 75.0f) << k;
    wait()->onKeyEvent(level);
  }
}

TEST_F(NaviThrowTest, LettingGoOfAThrowsAtTheReleaseKeyThroughTheLaunch) {
  Tuff* held = follower(Tuff::kRed, 0, Vector3f(0.0f, 0.0f, -5.0f));
  pad(Navi::kButtonA);
  navi_->transit(NSID_ThrowWait, nullptr);
  pad(0);
  navi_->update();
  ASSERT_EQ(navi_->getStateID(), NSID_Throw);
  auto* thrower = static_cast<NaviThrowState*>(navi_->mCurrentState);
  EXPECT_EQ(thrower->mTuff, held);
  // The cursor must be placed before the release key, because the launch takes its direction from
  // it.
  navi_->mWhistle->mPosition = Vector3f(0.0f, 0.0f, 100.0f);
  SysShape::KeyEvent release;
  release.mType = 2;
  thrower->onKeyEvent(release);
  EXPECT_EQ(held->getStateID(), TUFF_Flying);
  EXPECT_GT(held->mVelocity.y, 0.0f);
  EXPECT_GT(held->mVelocity.z, 0.0f) << "toward the cursor";
  EXPECT_EQ(thrower->mReleased, 1);
  pad(0, Navi::kButtonB);
  navi_->update();
  EXPECT_EQ(navi_->getStateID(), NSID_Gather) << "B after the release";
}

// A creature with one collision sphere that keeps the attacks it takes.
struct Punched : public world_test::TestCreature {
  Punched() {
    mObjectTypeID = 2;
    setAlive(true);
    mCollTree = new CollTree();
    mCollTree->mPart = new CollPart(nullptr);
    mCollTree->mPart->mRadius = 5.0f;
  }
  ~Punched() override { delete mCollTree; }
  // Accepts any interaction but records attacks alone, so an empty list means that no damage was
  // dealt.
  bool stimulate(Interaction& interaction) override {
    if (auto* attack = dynamic_cast<InteractAttack*>(&interaction)) damages.push_back(attack->mDamage);
    return true;
  }
  // Moves the sphere along with the creature, as nothing in this struct carries the one to the
  // other.
  void at(const Vector3f& p) {
    mPos = p;
    mCollTree->mPart->mCentre = p;
  }
  std::vector<float> damages;
};

TEST_F(NaviThrowTest, PunchesReachFifteenOrTwentyFiveDealSevenAndAHalfOrEighteenThreeQuartersAfterFlagThirtyFive) {
  const float rect[4] = {-500.0f, -500.0f, 500.0f, 500.0f};
  auto* cells = new CellPyramid();
  cells->create(rect, 100.0f);
  cellMgr = cells;
  Punched target;
  target.mRadius = 5.0f;
  // Beyond the first punch's sphere (centre 15 ahead, 20 up, radius 20)
  // but inside the third's (25 ahead, 35 up, radius 35).
  target.at(Vector3f(0.0f, 20.0f, 42.0f));
  // Enters the target into the cells at its first place; the later moves do not register it again.
  target.updateCell();
  SysShape::KeyEvent hit;
  hit.mType = 2;
  hit.mAnimId = 64;
  SysShape::KeyEvent end;
  end.mType = SysShape::KeyEvent::kAnimationEnd;

  navi_->transit(NSID_Punch, nullptr);
  auto* punch = static_cast<NaviPunchState*>(navi_->mCurrentState);
  navi_->onKeyEvent(hit);
  EXPECT_FLOAT_EQ(punch->mLastSphere.mRadius, 20.0f);
  EXPECT_FLOAT_EQ(punch->mLastSphere.mPosition.z, 15.0f);
  // The sphere's centre is (0, 20, 15), so the target at z 42 is 27 away, more than the radii's 20
  // + 5. At z 30 below it is 15 away and within reach.
  EXPECT_TRUE(target.damages.empty());

  // Within reach, but before flag 35 no damage.
  target.at(Vector3f(0.0f, 20.0f, 30.0f));
  navi_->onKeyEvent(hit);
  EXPECT_TRUE(target.damages.empty());
  // Nothing but the flag differs from the hit before, which reached the target without damage.
  playData->setDemoFlag(35);
  navi_->onKeyEvent(hit);
  EXPECT_EQ(target.damages, std::vector<float>{7.5f});
  EXPECT_EQ(punch->mHit, 1);

  // Without the upgrade a requested combo ends the punch.
  pad(Navi::kButtonA, Navi::kButtonA);
  navi_->update();
  EXPECT_EQ(punch->mComboRequest, 1);
  navi_->onKeyEvent(end);
  EXPECT_EQ(punch->mEndCountdown, 4);
  EXPECT_EQ(punch->mComboCount, 0);

  // With equipment 0 the combo runs to the third punch.
  playData->setNaviItem(0, 0);
  // Starts a fresh punch, since the last one is already counting down to its end; the state
  // pointer is fetched again with it.
  navi_->transit(NSID_Punch, nullptr);
  punch = static_cast<NaviPunchState*>(navi_->mCurrentState);
  for (int combo = 1; combo <= 2; ++combo) {
    punch->mComboRequest = 1;
    navi_->onKeyEvent(end);
    EXPECT_EQ(punch->mComboCount, combo);
    EXPECT_TRUE(navi_->isMotion(combo == 1 ? 65 : 66));
  }
  target.at(Vector3f(0.0f, 20.0f, 42.0f));
  // Emptied so that the list holds the third punch's damage alone. From its centre (0, 35, 25) the
  // target is about 22.7 away, within 35 + 5, at the very place the first punch missed.
  target.damages.clear();
  hit.mAnimId = 66;
  navi_->onKeyEvent(hit);
  EXPECT_FLOAT_EQ(punch->mLastSphere.mRadius, 35.0f);
  EXPECT_EQ(target.damages, std::vector<float>{18.75f}) << "the third punch reaches further and harder";

  // The target outlives the pyramid, so it is taken out of the cells before they are deleted.
  cells->removeLegs(target);
  delete cells;
  cellMgr = nullptr;
}

}  // namespace
