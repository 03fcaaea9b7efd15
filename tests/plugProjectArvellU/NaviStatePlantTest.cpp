// The captain's spray and honey states.
#include "Game/NaviStatePlant.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/CPlate.h"
#include "Game/CameraMgr.h"
#include "Game/CollPart.h"
#include "Game/ItemHoney.h"
#include "Game/Navi.h"
#include "Game/Onyon.h"
#include "Game/PlayData.h"
#include "Game/TuffAINest.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/game/navi_rules.h"
#include "sysVTU/Viewport.h"

namespace {

using namespace Game;

// Puts a real captain through spraying, drinking honey and visiting a nest, then reads the results
// from the state objects, the spray counts and the cameras. Each test places a captain, enters a
// state with transit() and an argument object, and then drives it by hand with exec() or
// onKeyEvent(), since no game loop runs here. The state objects belong to the captain's machine,
// so getState() gives access to their fields. The fixture points the global playData at a fresh
// PlayData after the base set-up and deletes it before the base teardown. Objects made as locals
// in a test are detached from the captain or the globals before the test ends.
class NaviStatePlantTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    playData_ = new PlayData();
    playData = playData_;
  }
  void TearDown() override {
    delete playData_;
    TuffWorldTest::TearDown();
  }
  PlayData* playData_ = nullptr;
};

TEST_F(NaviStatePlantTest, TheFollowerSprayNeedsFollowersAndTheEnemySprayWorksAlone) {
  Navi* navi = captain(0, Vector3f(10.0f, 0.0f, 20.0f));
  navi->mPrimaryAnimator.mMgr = navi->mSecondaryAnimator.mMgr = FakeTuff::sAnimMgr;
  // The cursor lies 100 straight ahead in z. A spray point 70 toward it would therefore be (10, 0,
  // 90).
  navi->mCursorPosition = Vector3f(10.0f, 0.0f, 120.0f);
  playData_->setDope(0, 2);
  playData_->setDope(1, 2);
  struct Case {
    int kind;
    bool sprays;
  };
  for (const Case c : {Case{0, false}, Case{1, true}}) {
    const int before = playData_->getDope(c.kind);
    // The flag picks the spray: true for the enemy spray (kind 1), false for the follower spray
    // (kind 0).
    NaviFlagArg arg(c.kind == 1);
    navi->transit(NSID_Dope, &arg);
    ASSERT_EQ(navi->getStateID(), NSID_Dope) << c.kind;
    auto* dope = static_cast<NaviDopeState*>(navi->mFsm->getState(NSID_Dope));
    EXPECT_EQ(dope->mSprayed, c.sprays ? 1 : 0) << c.kind;
    EXPECT_EQ(playData_->getDope(c.kind), before - (c.sprays ? 1 : 0)) << c.kind;
    if (c.sprays) {
      EXPECT_TRUE(navi->isMotion(19));
      EXPECT_NEAR(length(dope->mSprayPoint - navi->getPosition()), 70.0f, 1e-3f) << "70 toward the cursor";
    }
    // The fields are read before this tick, because a spray that did not happen leaves the state
    // on its first exec.
    dope->exec(navi);
    if (!c.sprays) {
      EXPECT_EQ(navi->getStateID(), NSID_Walk) << "nothing sprayed: Walk at once";
    }
    // Returning to Walk makes the next case enter the spray state afresh, whichever way this one
    // ended.
    navi->transit(NSID_Walk, nullptr);
  }
  // Followers get the follower spray from the captain's own place.
  Tuff* tuff = born(Tuff::kRed);
  // The follower stands 30 to the side in x while the cursor lies in z. The direction (30, 0, 0)
  // normalises to x = 1, which aiming at the cursor could not give.
  tuff->setPosition(Vector3f(40.0f, 0.0f, 20.0f), false);
  // The slot and the used count are filled by hand, so both have to be set here and both cleared
  // at the end.
  navi->mPlate->mSlots[0].mTuff = tuff;
  navi->mPlate->mUsedCount = 1;
  NaviFlagArg followerSpray(false);
  navi->transit(NSID_Dope, &followerSpray);
  auto* dope = static_cast<NaviDopeState*>(navi->mFsm->getState(NSID_Dope));
  EXPECT_EQ(dope->mSprayed, 1);
  EXPECT_EQ(dope->mSprayPoint, navi->getPosition());
  EXPECT_NEAR(dope->mDirection.x, 1.0f, 1e-5f) << "toward the followers";
  // The first case sprayed nothing and left this count at 2, so one follower spray brings it to 1.
  EXPECT_EQ(playData_->getDope(0), 1);
  navi->mPlate->mSlots[0].mTuff = nullptr;
  navi->mPlate->mUsedCount = 0;
}

// The captain walks on under the stick while he sprays: the spray plays
// on his arms, the walking motion on his legs.
TEST_F(NaviStatePlantTest, TheCaptainWalksOnWhileHeSprays) {
  Navi* navi = captain(0, Vector3f(10.0f, 0.0f, 20.0f));
  navi->mPrimaryAnimator.mMgr = navi->mSecondaryAnimator.mMgr = FakeTuff::sAnimMgr;
  navi->mCursorPosition = Vector3f(10.0f, 0.0f, 120.0f);
  playData_->setDope(1, 2);
  NaviFlagArg arg(true);
  navi->transit(NSID_Dope, &arg);
  ASSERT_EQ(navi->getStateID(), NSID_Dope);
  ASSERT_TRUE(navi->isMotion(19));
  ASSERT_NE(navi->mSecondaryAnimator.mCurrentAnim, nullptr);
  EXPECT_EQ(navi->mSecondaryAnimator.mCurrentAnim->mId, FakeTuff::kMotionDash) << "the legs run their own motion";
  ASSERT_NE(navi->mController, nullptr);
  navi->mController->mMainStick.mX = 0.0f;
  navi->mController->mMainStick.mY = 1.0f;
  // Cleared first, so that the speed measured below can only come from this one exec with the
  // stick fully pushed.
  navi->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  navi->mCurrentState->exec(navi);
  EXPECT_EQ(navi->getStateID(), NSID_Dope);
  EXPECT_GT(length(navi->mTargetVelocity), 100.0f) << "the stick still walks him";
  navi->mController->mMainStick.mY = 0.0f;
  navi->transit(NSID_Walk, nullptr);
}

TEST_F(NaviStatePlantTest, DrinkingHoneyGivesTheSprayOfTheDropsKindOnce) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  navi->mPrimaryAnimator.mMgr = navi->mSecondaryAnimator.mMgr = FakeTuff::sAnimMgr;
  struct Case {
    int honeyKind;
    int sprayKind;
  };
  // Honey kinds count from 1 and spray kinds from 0: kind 1 fills spray 0 and kind 2 fills spray
  // 1.
  for (const Case c : {Case{1, 0}, Case{2, 1}}) {
    ItemHoney::Item honey;
    ItemHoney::InitArg colour(c.honeyKind);
    honey.init(&colour);
    honey.mFsm->transit(&honey, ItemHoney::kWait, nullptr);
    honey.setPosition(Vector3f(0.0f, 0.0f, 30.0f), false);
    const int before = playData_->getDope(c.sprayKind);
    NaviCreatureArg arg(&honey);
    navi->transit(NSID_Absorb, &arg);
    ASSERT_EQ(navi->getStateID(), NSID_Absorb);
    auto* absorb = static_cast<NaviAbsorbState*>(navi->mFsm->getState(NSID_Absorb));
    SysShape::KeyEvent event;
    event.mType = 0;
    absorb->onKeyEvent(navi, event);
    // A velocity that isn't zero, so the check after exec proves that the state itself stops him.
    navi->mVelocity = Vector3f(40.0f, 0.0f, -30.0f);
    absorb->exec(navi);
    EXPECT_EQ(navi->mVelocity, Vector3f(0.0f, 0.0f, 0.0f)) << "he stands still while he drinks";
    absorb->exec(navi);
    EXPECT_EQ(absorb->mAbsorbed, 1);
    EXPECT_TRUE(honey.isShrinking());
    // The loop key goes on drinking while the drop shrinks.
    event.mType = 1;
    absorb->onKeyEvent(navi, event);
    EXPECT_EQ(absorb->mSubState, 1);
    // The spray is counted against the value from before the drink. Two ticks, the loop key and
    // the end key together must add exactly one.
    event.mType = SysShape::KeyEvent::kAnimationEnd;
    absorb->onKeyEvent(navi, event);
    EXPECT_EQ(playData_->getDope(c.sprayKind), before + 1) << c.honeyKind;
    EXPECT_EQ(navi->getStateID(), NSID_Walk);
  }
}

// While a captain drinks, his own camera (that of captain 2 too, in a
// four-captain game) ignores his pad and takes its nearest view (field of
// view 10 against the middle level's 23); the drink's end gives both back.
// The other captains' cameras keep theirs.
TEST_F(NaviStatePlantTest, DrinkingTakesOnlyTheDrinkersCameraOffItsPadAndIntoItsNearestView) {
  qstl::navi::GameQuery query;
  query.navi_manager_count = [] { return 4; };
  qstl::navi::set_game_query(query);
  // The query is global, so a destructor puts the default back even when an ASSERT leaves the test
  // early.
  struct QueryReset {
    ~QueryReset() { qstl::navi::set_game_query(qstl::navi::GameQuery{}); }
  } reset;
  // Three end marks with no values between them, so the fields of view expected below do not come
  // from this file.
  const std::string parms = "{_eof}\r\n{_eof}\r\n{_eof}\r\n";
  kit().insertDisc({{"/user/Eskelin/Camera/groundCameraParms.txt", std::vector<std::uint8_t>(parms.begin(), parms.end())}});
  naviMgr = new NaviMgr(4);
  std::unique_ptr<PlayCamera> cameras[4];
  std::unique_ptr<Viewport> viewports[4];
  CameraMgr mgr;
  mgr.init();
  ASSERT_EQ(mgr.getCameraCount(), 4);
  for (int i = 0; i < 4; ++i) {
    Navi* navi = captain(i, Vector3f(100.0f * static_cast<float>(i), 0.0f, 0.0f));
    navi->mPrimaryAnimator.mMgr = navi->mSecondaryAnimator.mMgr = FakeTuff::sAnimMgr;
    // Each camera is bound to its own captain, and the viewport of the same index carries it into
    // the manager. The four are connected before initCameras() runs.
    cameras[i] = std::make_unique<PlayCamera>(navi);
    viewports[i] = std::make_unique<Viewport>();
    viewports[i]->setCamera(cameras[i].get());
    mgr.setViewport(viewports[i].get(), i);
  }
  mgr.initCameras(CameraMgr::kModeFirst);
  // The global points at a local manager, so it is set back to null before that manager goes out
  // of scope.
  cameraMgr = &mgr;
  for (const int drinker : {0, 2}) {
    SCOPED_TRACE(drinker);
    Navi* navi = naviMgr->getAt(drinker);
    ItemHoney::Item honey;
    ItemHoney::InitArg colour(1);
    honey.init(&colour);
    honey.mFsm->transit(&honey, ItemHoney::kWait, nullptr);
    honey.setPosition(navi->getPosition() + Vector3f(0.0f, 0.0f, 30.0f), false);
    NaviCreatureArg arg(&honey);
    navi->transit(NSID_Absorb, &arg);
    ASSERT_EQ(navi->getStateID(), NSID_Absorb);
    // No tick runs between the transition and these checks: entering the state is what switches
    // the camera.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(cameras[i]->mControllerEnabled, i == drinker ? 0 : 1) << "camera " << i;
      EXPECT_FLOAT_EQ(cameras[i]->mTargetFov, i == drinker ? 10.0f : 23.0f) << "camera " << i;
    }
    // No end key is sent. Leaving the state by a plain transition is enough to give the pad and
    // the view back.
    navi->transit(NSID_Walk, nullptr);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(cameras[i]->mControllerEnabled, 1) << "camera " << i;
      EXPECT_FLOAT_EQ(cameras[i]->mTargetFov, 23.0f) << "camera " << i;
    }
  }
  cameraMgr = nullptr;
}

// The nest's answer: a move in sends the first followers of the colour in
// plate order (others and other colours stay), a move out has the nest call
// them out; the record counts the captain's followers of the colour and in
// all.
TEST_F(NaviStatePlantTest, AMoveInSendsTheFirstFollowersOfTheColourAndAMoveOutCallsOut) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  ItemOnyon::mgr = new ItemOnyon::Mgr();
  Onyon* red = ItemOnyon::mgr->birth(Onyon::kOnyon, Tuff::kRed);
  // The legs and feet the climbers walk to.
  CollPart legs[3];
  CollPart feet[3];
  for (int i = 0; i < 3; ++i) {
    red->mLegs[i] = &legs[i];
    red->mFeet[i] = &feet[i];
  }
  // Red sits at places 0, 2 and 3. Sending two reds takes 0 and 2, passes over the blue at 1 and
  // leaves the red at 3.
  const int colours[5] = {Tuff::kRed, Tuff::kBlue, Tuff::kRed, Tuff::kRed, Tuff::kBlue};
  Tuff* plate[5] = {};
  for (int i = 0; i < 5; ++i) {
    plate[i] = born(colours[i]);
    plate[i]->setPosition(Vector3f(10.0f * static_cast<float>(i), 0.0f, 30.0f), false);
    navi->mPlate->mSlots[i].mTuff = plate[i];
  }
  navi->mPlate->mUsedCount = 5;
  cw::Screen::DispMemberContena record;
  NaviContainerState::fillRecord(record, navi, Tuff::kRed);
  EXPECT_EQ(record.mPartyCount, 3);
  EXPECT_EQ(record.mPartyTotal, 5);
  auto* state = static_cast<NaviContainerState*>(navi->mFsm->getState(NSID_Container));
  // The state is used without being entered, so its nest is set by hand before move() needs it.
  state->mNest = red;
  state->move(navi, Tuff::kRed, 2);
  for (int i = 0; i < 5; ++i) {
    const bool sent = i == 0 || i == 2;
    EXPECT_EQ(plate[i]->mBrain->mCurrent == 2, sent) << i;
    if (sent) {
      EXPECT_EQ(static_cast<TuffAI::ActEnter*>(plate[i]->mBrain->getCurrentAction())->mNest, red) << i;
    }
  }
  // The sign gives the direction: a negative count is a move out, and -3 becomes a call for three.
  state->move(navi, Tuff::kRed, -3);
  EXPECT_EQ(red->mCallOutCount, 3);
  EXPECT_EQ(red->mCallingOut, 1);
  for (int i = 0; i < 5; ++i) navi->mPlate->mSlots[i].mTuff = nullptr;
  navi->mPlate->mUsedCount = 0;
  // The parts are locals that the nest does not own, so they are detached before the manager is
  // deleted.
  for (int i = 0; i < 3; ++i) red->mLegs[i] = red->mFeet[i] = nullptr;
  delete ItemOnyon::mgr;
  ItemOnyon::mgr = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
