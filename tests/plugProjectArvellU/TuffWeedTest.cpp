// Weeding and crop work: the patch's worker places (no limit, a full
// patch), the members taken nearest first with the pull or the strike, a
// refused hit tried again while the hit window stays open, a patch pulled
// to its end; the climb along a plant's stem, the top work and the jump
// off, the start on the top after a throw, a segment without length and
// the slide off the lowest segment.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/CollPart.h"
#include "Game/GameStat.h"
#include "Game/ItemWeed.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/SysMath.h"

namespace {

using namespace Game;

// Sends an action one animation key by hand, so a test opens the hit window or ends a motion
// without playing it. The cast crosses from Action to MotionListener and yields null for an action
// that doesn't listen, so pass only actions that do.
void key(TuffAI::Action* action, int type) {
  SysShape::KeyEvent event;
  event.mType = type;
  dynamic_cast<SysShape::MotionListener*>(action)->onKeyEvent(event);
}

// A flock item that refuses the first hits it is sent.
struct StubbornPatch : public world_test::TestCreature {
  StubbornPatch() : mFlock(3) {
    mObjectTypeID = 1042;
    setAlive(true);
    for (int i = 0; i < 3; ++i) mFlock.birthFlock();
  }
  BaseFlockMgr* getFlockMgr() override { return &mFlock; }
  bool stimulate(Interaction&) override {
    // Refused hits count too. With mRefusals at 2 the first and second calls return false and the
    // third returns true, as does every later one.
    ++mHits;
    return mHits > mRefusals;
  }
  ItemWeed::WeedMgr mFlock;
  int mHits = 0;
  int mRefusals = 2;
};

class TuffWeedTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }

  // The item is allocated here and handed over as a raw pointer; the calling test deletes it.
  ItemWeed::Item* patch(int count, int kind) {
    auto* item = new ItemWeed::Item();
    ItemWeed::InitArg arg(count, kind);
    item->init(&arg);
    item->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
    return item;
  }
  // The tuff just outside the approach distance, facing the member.
  static void standBy(Tuff* tuff, const Vector3f& member, float distance) {
    // With a member at z 20 and a distance of 4 the tuff stands at z 13, 7 short of it; with 10 it
    // stands at z 7.
    tuff->mPosition = member + Vector3f(0.0f, 0.0f, -(distance + 3.0f));
    tuff->mFaceDir = 0.0f;
  }
  // Starts the job through the brain rather than on the action itself, so a later start(1) also
  // runs the job's clean-up. The argument is a local and dies on return, and the cast holds only
  // while action 9 is the current one.
  TuffAI::ActWeed* weeding(Tuff* tuff, Creature* weed) {
    TuffAI::ActWeedArg arg(weed);
    tuff->mBrain->start(9, &arg);
    return static_cast<TuffAI::ActWeed*>(tuff->getCurrAction());
  }
};

TEST_F(TuffWeedTest, WorkerPlacesAreUnlimitedAtMinusOneAndAFullPatchFailsTheNewWorkerAtOnce) {
  ItemWeed::Item* item = patch(6, 1);
  // Seven workers then fit on a patch of six members, so at -1 neither a limit nor the number of
  // members caps them.
  item->mFlockMgr->mWorkerLimit = -1;
  for (int i = 0; i < 7; ++i) {
    Tuff* tuff = born(Tuff::kRed);
    EXPECT_EQ(weeding(tuff, item)->mWorker, 1) << i;
  }
  EXPECT_EQ(item->mFlockMgr->mWorkers, 7);
  ItemWeed::Item* full = patch(6, 1);
  // The count is set by hand instead of starting five tuffs. The limit is left as the manager set
  // it, and the checks here expect it to be 5.
  full->mFlockMgr->mWorkers = 5;
  Tuff* late = born(Tuff::kRed);
  TuffAI::ActWeed* weed = weeding(late, full);
  EXPECT_EQ(weed->mWorker, 0);
  EXPECT_EQ(weed->exec(), TuffAI::Action::kFailed);
  EXPECT_EQ(full->mFlockMgr->mWorkers, 5) << "no place was taken";
  Tuff* worker = born(Tuff::kRed);
  // One place below full: the next worker takes it and brings the count back to 5.
  full->mFlockMgr->mWorkers = 4;
  weeding(worker, full);
  EXPECT_EQ(full->mFlockMgr->mWorkers, 5);
  worker->mBrain->start(1, nullptr);
  EXPECT_EQ(full->mFlockMgr->mWorkers, 4) << "the place is given back";
  late->mBrain->start(1, nullptr);
  delete item;
  delete full;
}

TEST_F(TuffWeedTest, MembersAreTakenNearestFirstWithThePullForWeedsAndTheStrikeForPebbles) {
  struct Case {
    int kind;
    float distance;
    int motion;
    std::uint8_t pull;
  };
  // Kind 1 is pulled from a distance of 4 with motion 42; kind 0 is struck from 10 with motion 2
  // and the pull flag off.
  for (const Case& c : {Case{1, 4.0f, 42, 1}, Case{0, 10.0f, 2, 0}}) {
    ItemWeed::Item* item = patch(3, c.kind);
    ItemWeed::WeedMgr* flock = item->mFlockMgr;
    // From the origin these lie 40, 20 and about 60.2 away, so index 1 must be chosen first. The
    // nearest is neither first nor last in the list, so a pick by order alone would fail.
    const Vector3f spots[3] = {{40, 0, 0}, {0, 0, 20}, {-60, 0, 5}};
    // Assigning through the Vector3f base writes just the member's position and leaves the rest of
    // its state as birth set it.
    for (int i = 0; i < 3; ++i) static_cast<Vector3f&>(*flock->getMember(i)) = spots[i];
    Tuff* tuff = born(Tuff::kYellow);
    tuff->mPosition = Vector3f(0.0f, 0.0f, 0.0f);
    TuffAI::ActWeed* weed = weeding(tuff, item);
    EXPECT_EQ(weed->mIndex, 1);
    EXPECT_FLOAT_EQ(weed->mApproach->mDistance, c.distance) << c.kind;
    char info[64];
    weed->getInfo(info);
    EXPECT_STREQ(info, "Weed AJ");
    standBy(tuff, spots[1], c.distance);
    // A single exec from the spot standBy chose ends the approach and begins the strike, so the
    // phase is checked right after it.
    EXPECT_EQ(weed->exec(), TuffAI::Action::kRunning);
    ASSERT_EQ(weed->mPhase, TuffAI::ActWeed::kStrike) << c.kind;
    weed->getInfo(info);
    EXPECT_STREQ(info, "Weed SA");
    EXPECT_EQ(weed->mFlockAttack->mPull, c.pull);
    EXPECT_TRUE(tuff->isMotion(c.motion)) << c.kind;
    // The blow: the window opens, the member goes.
    key(weed->mFlockAttack, 2);
    EXPECT_EQ(weed->exec(), TuffAI::Action::kRunning);
    EXPECT_FALSE(flock->isActive(1));
    // The member is already gone, but the strike phase lasts until the motion ends; only the exec
    // after this key goes back to the approach and picks again.
    key(weed->mFlockAttack, SysShape::KeyEvent::kAnimationEnd);
    EXPECT_EQ(weed->exec(), TuffAI::Action::kRunning);
    EXPECT_EQ(weed->mPhase, TuffAI::ActWeed::kApproach);
    // The tuff now stands at z 13 or z 7, so member 0 is about 42 or 41 away and member 2 about
    // 60.
    EXPECT_EQ(weed->mIndex, 0) << "then the next nearest from where it stands";
    // Leaving the job gives the worker place back to the flock manager, so it is done while the
    // item still exists.
    tuff->mBrain->start(1, nullptr);
    delete item;
  }
}

TEST_F(TuffWeedTest, ARefusedHitIsTriedAgainWhileTheWindowStaysOpenAndANewSwingMayHitAgain) {
  StubbornPatch item;
  Tuff* tuff = born(Tuff::kRed);
  // The attack runs alone here, outside the brain, so its hits and results can be counted without
  // the approach around it.
  TuffAI::ActFlockAttack attack(tuff);
  TuffAI::FlockAttackActionArg arg(7.0f, &item, 1, 0);
  attack.init(&arg);
  EXPECT_EQ(attack.exec(), TuffAI::Action::kRunning);
  EXPECT_EQ(item.mHits, 0) << "no window yet";
  SysShape::KeyEvent open;
  open.mType = 2;
  attack.onKeyEvent(open);
  // Execs one and two are refused, the third lands, and the fourth sends nothing because this
  // window has had its hit.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(attack.exec(), TuffAI::Action::kRunning);
  EXPECT_EQ(item.mHits, 3) << "two refusals, then the hit, then none in the same window";
  SysShape::KeyEvent close;
  close.mType = 3;
  // Closing and reopening the window is what allows another hit; the motion need not end in
  // between.
  attack.onKeyEvent(close);
  attack.onKeyEvent(open);
  attack.exec();
  EXPECT_EQ(item.mHits, 4) << "the next swing hits again";
  SysShape::KeyEvent end;
  end.mType = SysShape::KeyEvent::kAnimationEnd;
  attack.onKeyEvent(end);
  EXPECT_EQ(attack.exec(), TuffAI::Action::kFailed) << "the stub reported nothing pulled";
  common_test::PanicCapture panics;
  // A plain ActionArg is not the type this action needs. The capture records the panic, so init
  // returns and the message can be read.
  TuffAI::ActionArg wrong;
  attack.init(&wrong);
  EXPECT_EQ(common_test::PanicCapture::only(), "T2Assert");
}

TEST_F(TuffWeedTest, APatchPulledToItsLastMemberEndsTheJobAndMissingArgumentsStopTheGame) {
  ItemWeed::Item* item = patch(2, 1);
  Tuff* tuff = born(Tuff::kBlue);
  tuff->mPosition = Vector3f(0.0f, 0.0f, 0.0f);
  TuffAI::ActWeed* weed = weeding(tuff, item);
  int result = TuffAI::Action::kRunning;
  // Each pass takes at most one member, so two members need at least two passes. The bound turns a
  // job that never ends into a failed check instead of a hang.
  for (int guard = 0; guard < 20 && result == TuffAI::Action::kRunning; ++guard) {
    // An index of -1 means no member is chosen, and getMember must not be asked for it.
    if (weed->mPhase == TuffAI::ActWeed::kApproach && weed->mIndex != -1) {
      standBy(tuff, *item->mFlockMgr->getMember(weed->mIndex), 4.0f);
    }
    result = weed->exec();
    if (weed->mPhase == TuffAI::ActWeed::kStrike) {
      key(weed->mFlockAttack, 2);
      weed->exec();
      key(weed->mFlockAttack, SysShape::KeyEvent::kAnimationEnd);
      item->doAnimation();
      result = weed->exec();
    }
  }
  EXPECT_EQ(result, TuffAI::Action::kFinished);
  EXPECT_FALSE(item->isAlive());
  common_test::PanicCapture panics;
  Tuff* other = born(Tuff::kBlue);
  // Init is called directly, without the brain. A null argument raises two messages, of which only
  // the second is compared.
  other->mBrain->mActions[9]->init(nullptr);
  EXPECT_EQ(common_test::PanicCapture::messages().size(), 2u);
  EXPECT_EQ(common_test::PanicCapture::messages()[1], "no actweedarg");
  // The list is emptied between cases so that each check sees just the message of its own call.
  common_test::PanicCapture::messages().clear();
  world_test::TestCreature bare;
  TuffAI::ActWeedArg noFlock(&bare);
  other->mBrain->mActions[9]->init(&noFlock);
  EXPECT_EQ(common_test::PanicCapture::only(), "no flockmgr");
  common_test::PanicCapture::messages().clear();
  TuffAI::ActWeedArg noTarget(nullptr);
  other->mBrain->mActions[9]->init(&noTarget);
  EXPECT_EQ(common_test::PanicCapture::only(), "ActWeed:no target");
  delete item;
}

// ---- Crop ----

// A plant: a root segment below the ground, a stem of two tube segments
// from (0,0,0) up to (0,52,0), and a top sphere of radius 12 there.
struct Plant : public world_test::TestCreature {
  Plant() {
    mObjectTypeID = 1032;
    mPos = Vector3f(0.0f, 0.0f, 0.0f);
    setAlive(true);
    mCollTree = new CollTree();
    auto* root = new CollPart();
    root->mPartId.setID('r', 'o', 'o', 't');
    root->mKind = CollPart::kTubeChain;
    auto* low = new CollPart();
    low->mPartId.setID('s', 't', 'm', '1');
    auto* high = new CollPart();
    high->mPartId.setID('s', 't', 'm', '2');
    auto* top = new CollPart();
    top->mPartId.setID('t', 'o', 'p', 's');
    root->add(low);
    low->add(high);
    high->add(top);
    // A segment runs from its own centre to its child's: the root from -10 to 0, the low one from
    // 0 to 40, the high one from 40 to 52.
    place(root, Vector3f(0, -10, 0), 4.0f, CollPart::kTubeChain);
    place(low, Vector3f(0, 0, 0), 4.0f, CollPart::kTubeChain);
    place(high, Vector3f(0, 40, 0), 4.0f, CollPart::kTubeChain);
    place(top, Vector3f(0, 52, 0), 12.0f, CollPart::kSphere);
    mCollTree->mPart = root;
  }
  ~Plant() override {
    delete mCollTree;
    // Cleared so that the base destructor, which runs next, doesn't find a deleted tree.
    mCollTree = nullptr;
  }
  static void place(CollPart* part, const Vector3f& at, float radius, std::uint8_t kind) {
    part->mCentre = at;
    part->mRadius = part->mBaseRadius = radius;
    part->mKind = kind;
  }
  bool acceptsWork() override { return mAccepts; }
  // Tests set this to false to make the plant refuse further work, which ends the job on the top.
  bool mAccepts = true;
};

class TuffCropTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  TuffAI::ActCrop* cropping(Tuff* tuff, Plant& plant) {
    TuffAI::ActCropArg arg(&plant);
    tuff->mBrain->start(8, &arg);
    return static_cast<TuffAI::ActCrop*>(tuff->getCurrAction());
  }
};

TEST_F(TuffCropTest, TheTuffClimbsTheStemSegmentBySegmentThenWorksOnTheTopUntilThePlantStops) {
  Plant plant;
  Tuff* tuff = born(Tuff::kRed);
  tuff->mPosition = Vector3f(0.0f, 0.0f, -60.0f);
  tuff->mFaceDir = 0.0f;
  const int bucket = GameStat::captainBucket(-1);
  TuffAI::ActCrop* crop = cropping(tuff, plant);
  EXPECT_EQ(GameStat::workTuffs[bucket].get(Tuff::kRed), 1);
  EXPECT_EQ(crop->mPhase, TuffAI::ActCrop::kGoto);
  EXPECT_EQ(crop->exec(), TuffAI::Action::kRunning) << "still 60 away";
  // Distance 15 is near enough to grab the stem: the next exec goes from walking to climbing at
  // once.
  tuff->mPosition = Vector3f(0.0f, 0.0f, -15.0f);
  EXPECT_EQ(crop->exec(), TuffAI::Action::kRunning);
  ASSERT_EQ(crop->mPhase, TuffAI::ActCrop::kClimb);
  EXPECT_EQ(crop->mPart, plant.mCollTree->mPart->getChild()) << "the root's first child";
  EXPECT_EQ(tuff->mStickPart, crop->mPart);
  EXPECT_TRUE(tuff->isMotion(20));
  // The low segment is 40 long, from y 0 to y 40, and the climb keeps the inverse of that length.
  EXPECT_FLOAT_EQ(crop->mInvLength, 1.0f / 40.0f);
  int ticks = 0;
  while (crop->mPhase == TuffAI::ActCrop::kClimb && ticks < 400) {
    ASSERT_EQ(crop->exec(), TuffAI::Action::kRunning);
    ++ticks;
  }
  ASSERT_EQ(crop->mPhase, TuffAI::ActCrop::kTop);
  EXPECT_EQ(tuff->mStickPart->mPartId.mId, makeFourCharId("tops"));
  EXPECT_TRUE(tuff->isMotion(27)) << "the stick attack's own motion";
  EXPECT_EQ(crop->mStickAttack->mEffectKind, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(crop->exec(), TuffAI::Action::kRunning);
  EXPECT_TRUE(tuff->isStickTo());
  plant.mAccepts = false;
  EXPECT_EQ(crop->exec(), TuffAI::Action::kFailed);
  EXPECT_FALSE(tuff->isStickTo());
  EXPECT_FLOAT_EQ(tuff->mVelocity.y, 200.0f);
  // Only the length of the sideways velocity is checked, so the jump may go off in any horizontal
  // direction.
  EXPECT_NEAR(std::sqrt(tuff->mVelocity.x * tuff->mVelocity.x + tuff->mVelocity.z * tuff->mVelocity.z), 40.0f, 1e-3f);
  tuff->mBrain->start(1, nullptr);
  EXPECT_EQ(GameStat::workTuffs[bucket].get(Tuff::kRed), 0);
}

TEST_F(TuffCropTest, ATuffThrownOntoTheTopStartsThereAndASlideOffTheBottomFails) {
  Plant plant;
  Tuff* tuff = born(Tuff::kRed);
  // The top sphere's highest point: centre 52 plus radius 12.
  tuff->mPosition = Vector3f(0.0f, 64.0f, 0.0f);
  CollPart* top = plant.mCollTree->getCollPart(makeFourCharId("tops"));
  // The tuff must already be stuck to the top when the job starts, since that is what lets it skip
  // the walk and the climb.
  ASSERT_TRUE(tuff->startStick(&plant, top));
  TuffAI::ActCrop* crop = cropping(tuff, plant);
  EXPECT_EQ(crop->mPhase, TuffAI::ActCrop::kTop) << "no climb";
  EXPECT_EQ(tuff->mStickPart, top);
  // A climber below the lowest segment's start.
  Tuff* climber = born(Tuff::kRed);
  climber->mPosition = Vector3f(0.0f, 0.0f, -10.0f);
  TuffAI::ActCrop* low = cropping(climber, plant);
  low->exec();
  ASSERT_EQ(low->mPhase, TuffAI::ActCrop::kClimb);
  climber->mStickOffset.y = -0.2f;
  // The root is the previous segment: a tube, so the climb goes on there.
  EXPECT_EQ(low->exec(), TuffAI::Action::kRunning);
  EXPECT_EQ(low->mPart, plant.mCollTree->mPart);
  // The climber is on the root now, which has no segment before it, so sliding below its start
  // ends the job.
  climber->mStickOffset.y = -0.5f;
  EXPECT_EQ(low->exec(), TuffAI::Action::kFailed) << "nothing below the root";
  // The plant is a local whose destructor deletes the collision tree, so both tuffs let go before
  // it goes out of scope.
  tuff->endStick();
  climber->endStick();
}

TEST_F(TuffCropTest, AStemSegmentWithoutLengthFailsTheClimbInsteadOfStoppingTheGame) {
  Plant plant;
  CollPart* low = plant.mCollTree->mPart->getChild();
  // Puts the high segment's start on the low one's, so the low segment has length 0 and no inverse
  // length can be formed for it.
  low->getChild()->mCentre = low->mCentre;
  Tuff* tuff = born(Tuff::kRed);
  tuff->mPosition = Vector3f(0.0f, 0.0f, -10.0f);
  common_test::PanicCapture panics;
  TuffAI::ActCrop* crop = cropping(tuff, plant);
  EXPECT_EQ(crop->exec(), TuffAI::Action::kFailed);
  EXPECT_TRUE(common_test::PanicCapture::messages().empty());
}

}  // namespace
