// The enemy's motions, key events and sound object, and the machinery
// families reuse: the animators, the walking smoke and the effect nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/SeaMgr.h"
#include "Game/WalkSmokeEffect.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "TSM/EnemyBase.h"
#include "plugProjectArvellU/ItemModels.h"
#include "plugProjectArvellU/WideView.h"
#include "plugProjectGorvathU/EnemyServiceFixture.h"
#include "sysCommonU/StreamFixtures.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace {

using enemy_test::EnemyServiceTest;
using enemy_test::FlatMap;

// Only the length matters to these tests, so the transform is left unwritten.
struct TestAnm : Q3DAnmTransform {
  explicit TestAnm(int frames) { mFrameMax = static_cast<std::int16_t>(frames); }
  void getTransform(std::uint16_t, Q3DTransformInfo*) const override {}
};

// "walk" has the family keys 7 at 5 and 8 at 10; "loop" loops 2 to 6;
// "still" has no keys.
struct Anims {
  // After its name and file each animation lists pairs of frame and key type, closed by -1. So "5
  // 7 10 8" is key 7 at frame 5 and key 8 at frame 10.
  Anims() : reader("3\nwalk walk.bck 5 7 10 8 -1\nloop loop.bck 2 0 6 1 -1\nstill still.bck -1\n") {
    mgr.read(reader.stream());
    int i = 0;
    for (SysShape::AnimInfo* info = mgr.getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
      // The infos come in the order of the text, which gives walk and loop 20 frames each and
      // still 10. The text must not name more animations than anms has elements.
      info->mAnm = &anms[i++];
    }
  }
  common_test::TextReader reader;
  SysShape::AnimMgr mgr;
  // The manager keeps plain pointers to these, so they have to live as long as it does.
  TestAnm anms[3] = {TestAnm(20), TestAnm(20), TestAnm(10)};
};

// The enemies only borrow the animators and the animation table, which are members here. That is
// why TearDown has to part them before the enemies go.
class EnemyMotionTest : public EnemyServiceTest {
 protected:
  void SetUp() override {
    EnemyServiceTest::SetUp();
    // One animation frame a step at 30 frames a second.
    sys->mDeltaTime = 1.0f / 30.0f;
  }
  void TearDown() override {
    // Without this the enemies would enter the base teardown still pointing at animators they do
    // not own.
    for (Game::EnemyBase* e : animated_) e->mAnimator = nullptr;
    // The blend calculator lives on the kit's heap, which goes next.
    blendHolder_.reset();
    EnemyServiceTest::TearDown();
  }
  Game::EnemyBase* withAnimator(Game::EnemyAnimatorBase* animator) {
    // The probes are made on the first call and shared by later ones, so a test can have up to
    // three enemies, counting those it bears itself.
    if (general()->getEnemyMgr(1) == nullptr) makeProbes(3);
    Game::EnemyBase* enemy = bear();
    enemy->mAnimator = animator;
    // The animator has to be set first, because it is the one that receives the animation table. A
    // test that swaps the animator has to call this again.
    enemy->setAnimMgr(&anims_.mgr);
    animated_.push_back(enemy);
    return enemy;
  }
  // The frames (1-based) in which the record was pending, over n steps.
  static std::vector<std::string> pendingOver(Game::EnemyBase* enemy, int n) {
    std::vector<std::string> seen;
    for (int i = 1; i <= n; ++i) {
      // One record holds the last key passed and is read after each step. A key therefore shows in
      // a single step, and a second key in the same step replaces the first.
      enemy->doAnimationCalc();
      if (enemy->mKeyEvent->mPending) {
        seen.push_back(std::to_string(i) + ":" + std::to_string(enemy->mKeyEvent->mType));
      }
    }
    return seen;
  }

  Anims anims_;
  Game::EnemyAnimator single_;
  // Held in an optional so that TearDown can destroy it while the heap still exists; a plain
  // member would outlive the base teardown. After the reset blend_ refers to nothing.
  std::optional<Game::EnemyBlendAnimatorBase> blendHolder_{std::in_place};
  Game::EnemyBlendAnimatorBase& blend_ = *blendHolder_;
  std::vector<Game::EnemyBase*> animated_;
};

TEST_F(EnemyMotionTest, AKeyIsPendingOnlyInTheFrameItPassesAndTwoInOneFrameLeaveTheLater) {
  Game::EnemyBase* enemy = withAnimator(&single_);
  enemy->startMotion(0, nullptr);
  EXPECT_EQ(enemy->getMotionKind(), 1);
  EXPECT_EQ(enemy->getCurrAnimIndex(), 0);
  EXPECT_EQ(enemy->getMotionInfoValue(), 5.0f) << "the first key's frame";
  EXPECT_EQ(enemy->getMotionLastFrame(), 20.0f);
  // A key is reported by the step that starts on its frame: step 6 goes from frame 5 to 6 and
  // reports key 7, and step 11 reports key 8 at frame 10.
  EXPECT_EQ(pendingOver(enemy, 12), (std::vector<std::string>{"6:7", "11:8"}));

  enemy->startMotion(0, nullptr);
  // At 330 frames a second a step of 1/30 second covers 11 frames, which passes the keys at 5 and
  // 10 together.
  enemy->setMotionFrameRate(30.0f * 11.0f);
  EXPECT_EQ(pendingOver(enemy, 1), (std::vector<std::string>{"1:8"})) << "both passed, the later kept";
  EXPECT_EQ(enemy->mKeyEvent->mFrame, 10);
  enemy->resetMotionFrameRate();
  EXPECT_EQ(single_.mFrameRate, 30.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyMotionTest, FinishStopsAtTheEndOnceAndTheNextStartLoopsAgainAndStopHoldsTheFrame) {
  Game::EnemyBase* enemy = withAnimator(&single_);
  enemy->startMotion(1, nullptr);
  enemy->finishMotion();
  EXPECT_TRUE(enemy->isFinishMotion());
  for (int i = 0; i < 12; ++i) enemy->doAnimationCalc();
  // Frames 2 to 6 are the loop, so a count of 12 after 12 steps is possible only if the loop end
  // no longer sends the motion back.
  EXPECT_EQ(enemy->getMotionFrameInt(), 12.0f) << "past the loop end";
  enemy->startMotion(1, nullptr);
  EXPECT_FALSE(enemy->isFinishMotion());
  for (int i = 0; i < 12; ++i) enemy->doAnimationCalc();
  // The same 12 steps now stay within the loop. Starting the motion is what takes back the finish
  // request.
  EXPECT_LE(enemy->getMotionFrameInt(), 7.0f) << "looping again";

  enemy->stopMotion();
  EXPECT_TRUE(enemy->isMotionStopped());
  const float held = enemy->getMotionFrameInt();
  enemy->doAnimationCalc();
  EXPECT_EQ(enemy->getMotionFrameInt(), held);
  enemy->resumeMotion();
  enemy->doAnimationCalc();
  EXPECT_EQ(enemy->getMotionFrameInt(), held + 1.0f);

  // The table holds animations 0 to 2. The report is recorded instead of ending the program, so
  // the test can read it.
  enemy->startMotion(7, nullptr);
  EXPECT_EQ(panics_.only(), "go to hell !\n") << "an unknown animation is the animator's fatal report";
}

TEST_F(EnemyMotionTest, TheMotionKindChoosesTheMotionSoundAndTheBlendOnlyOnABlendAnimator) {
  // Only the addresses of these two count: the sound object must hand back the very pointer stored
  // with the animation.
  int loopData = 0;
  int plainData = 0;
  anims_.mgr.getAnimInfo(1)->mSoundData = &loopData;
  anims_.mgr.getAnimInfo(0)->mSoundData = &plainData;
  Game::EnemyBase* enemy = withAnimator(&single_);
  TSM::EnemyBase* sound = enemy->getJAIObject();
  ASSERT_NE(sound, nullptr);
  // The loop range comes from the keys: 2 and 6 for the looping animation, and 0 and 0 where there
  // are no loop keys, whether or not there is sound data.
  const struct {
    int anim;
    void* data;
    int loopStart, loopEnd;
  } cases[] = {{1, &loopData, 2, 6}, {0, &plainData, 0, 0}, {2, nullptr, 0, 0}};
  for (const auto& c : cases) {
    enemy->startMotion(c.anim, nullptr);
    EXPECT_EQ(sound->mAnimData, c.data) << c.anim;
    EXPECT_EQ(sound->mLoopStart, c.loopStart) << c.anim;
    EXPECT_EQ(sound->mLoopEnd, c.loopEnd) << c.anim;
  }
  // A single animator ignores the blend; the motion kind still says 4 and
  // the sound binding stays.
  enemy->startMotion(1, nullptr);
  EXPECT_EQ(single_.getTypeTag(), 0x62617365u);
  enemy->startBlendMotion(0, 1, nullptr, 10.0f, nullptr);
  // Four bits of the flag word, from bit 24 up, hold the motion kind.
  EXPECT_EQ((enemy->mFlagsA >> 24) & 0xF, 4u);
  EXPECT_EQ(sound->mAnimData, &loopData) << "the keep marker";
  enemy->endBlendMotion();

  Game::EnemyBase* blended = withAnimator(&blend_);
  EXPECT_EQ(blend_.getTypeTag(), 0x626C6E64u);
  SysShape::BlendLinearFun linear;
  blended->startBlendMotion(0, 1, &linear, 10.0f, nullptr);
  EXPECT_EQ(blend_.mBlend.mBlending, 1);
  // The second index goes to animator B, the one being blended in.
  EXPECT_EQ(blend_.mBlend.mAnimatorB.mCurrentAnim, anims_.mgr.getAnimInfo(1));
  blended->endBlendMotion();
  EXPECT_EQ(blend_.mBlend.mBlending, 0);

  // A stopped blend animator passes three zeros.
  blended->startBlendMotion(0, 1, &linear, 10.0f, nullptr);
  blended->stopMotion();
  // Both forms of animate are called with nonzero steps, so the zeros checked below show that the
  // stop holds for each of them.
  blend_.animate(&linear, 1.0f, 1.0f, 1.0f);
  blend_.animate(1.0f);
  EXPECT_EQ(blend_.mBlend.mAnimatorA.mFrame, 0.0f);
  EXPECT_EQ(blend_.mBlend.mAnimatorB.mFrame, 0.0f);
  EXPECT_EQ(blend_.mBlend.mBlendTime, 0.0f);
  blended->resumeMotion();
  // The first number moves the blend time and the last one animator B: from 0 they arrive at 2 and
  // 3.
  blend_.animate(&linear, 2.0f, 1.0f, 3.0f);
  EXPECT_EQ(blend_.mBlend.mAnimatorB.mFrame, 3.0f);
  EXPECT_EQ(blend_.mBlend.mBlendTime, 2.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyMotionTest, TheAnimationPosesTheRootJointOnlyWhileTheEnemyIsAnimatedInFull) {
  // Each animation with a pose calculator of its own (on the kit heap,
  // which goes with the fixture), and a model whose root has a child joint.
  Q3DMtxCalc* calcs[3];
  for (int id = 0; id < 3; ++id) {
    // A separate calculator for each animation lets the pointer on the root joint tell which pose
    // is in use.
    calcs[id] = Q3DMtxCalcAnimation<>::create(0, &anims_.anms[id]);
    anims_.mgr.getAnimInfo(id)->mCalc = calcs[id];
  }
  Q3DModelData* data = item_test::stubModel({"root", "body"});
  ASSERT_NE(data, nullptr);
  auto* model = new SysShape::Model(data, 0, 0);
  ASSERT_EQ(model->mJointCount, 2);
  Q3DJoint* root = model->mJoints[0].mKitJoint;
  Q3DJoint* body = model->mJoints[1].mKitJoint;

  Game::EnemyBase* enemy = withAnimator(&single_);
  enemy->mModel = model;
  // Going from 1 to 0 shows that a new motion replaces the old pose, and it leaves animation 0
  // running for the checks after the loop.
  for (int id : {1, 0}) {
    enemy->startMotion(id, nullptr);
    enemy->doAnimationCalc();
    EXPECT_EQ(root->mMtxCalc, calcs[id]) << id;
  }
  EXPECT_EQ(body->mMtxCalc, nullptr) << "only the root is given the pose";
  enemy->doAnimationCulled();
  EXPECT_EQ(root->mMtxCalc, nullptr);
  // The motion is not started again: a full step alone puts the pose back on the joint.
  enemy->doAnimationCalc();
  EXPECT_EQ(root->mMtxCalc, calcs[0]) << "back on the next full step";

  // A culled enemy out of every view drops the pose in the shared step.
  enemy->mFlagsA |= Game::EnemyFlagA::kCulling;
  enemy->mFlagsB &= ~Game::EnemyFlagB::kDropFalling;
  enemy->sharedAnimation();
  // Were the enemy still updatable, the check after this would say nothing about the culled case.
  ASSERT_FALSE(enemy->isUpdatable());
  EXPECT_EQ(root->mMtxCalc, nullptr);

  // A blend animator gives its first animator's pose outside a blend.
  enemy->mAnimator = &blend_;
  // The blend animator has not been given the table yet, so motion 2 could not be found without
  // this.
  enemy->setAnimMgr(&anims_.mgr);
  enemy->startMotion(2, nullptr);
  enemy->mFlagsA &= ~Game::EnemyFlagA::kCulling;
  enemy->doAnimationCalc();
  EXPECT_EQ(root->mMtxCalc, calcs[2]);

  // The test owns the model, so the enemy must drop its pointer before the model is deleted.
  enemy->mModel = nullptr;
  delete model;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyMotionTest, TheSlowDownShrinksTheRateByATenthEachCallAndStopsBelowATenth) {
  Game::EnemyBase* enemy = withAnimator(&single_);
  enemy->startMotion(1, nullptr);
  // Both flags are set at once: slowing down wins, and the end of it clears the other flag.
  single_.mFlags |= Game::EnemyAnimatorBase::kSlowingDown | Game::EnemyAnimatorBase::kSpeedingUp;
  float expected = 1.0f;
  // 0.9^21 is about 0.109, still above a tenth, and 0.9^22 is about 0.098. So 21 calls keep the
  // animator running and the next one stops it.
  for (int n = 1; n <= 21; ++n) {
    // A step of 0 shows that the multiplier changes with each call and not with the time that
    // passes.
    single_.animate(0.0f);
    expected *= 0.9f;
    ASSERT_FLOAT_EQ(single_.mRateMultiplier, expected) << n;
    ASSERT_FALSE(single_.isStopped()) << n;
  }
  single_.animate(0.0f);
  EXPECT_EQ(single_.mRateMultiplier, 0.0f) << "0.9^22 is below 0.1";
  EXPECT_TRUE(single_.isStopped());
  EXPECT_EQ(single_.mFlags, Game::EnemyAnimatorBase::kStopped | Game::EnemyAnimatorBase::kSlowingDown);
  // Speeding up climbs by a tenth a call to 1.0.
  single_.mFlags = Game::EnemyAnimatorBase::kSpeedingUp;
  // 0.95 times 1.1 would be 1.045, which is cut to 1.0, while 0.5 grows to 0.55 and stays under
  // the cap.
  single_.mRateMultiplier = 0.95f;
  single_.animate(0.0f);
  EXPECT_EQ(single_.mRateMultiplier, 1.0f);
  single_.mRateMultiplier = 0.5f;
  single_.animate(0.0f);
  EXPECT_FLOAT_EQ(single_.mRateMultiplier, 0.55f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyMotionTest, TheSoundObjectFollowsTheCategoryAndEveryCallerCopesWithoutOne) {
  // Types 33 and 35 get the special sound although their categories 1 and 7 give other kinds for
  // types 1 and 30: the type is looked at before the category settles it.
  const struct {
    int category, type;
    bool vodizo;
    int kindCode, slots;
  } cases[] = {
      {0, 12, false, 3, 2}, {1, 1, false, 2, 3},  {2, 2, false, 8, 4},  {4, 3, false, 9, 2},
      {7, 30, false, 6, 4}, {8, 73, false, 7, 4}, {1, 33, true, 8, 4}, {7, 35, true, 8, 4},
  };
  Game::EnemyBase* owner = withAnimator(&single_);
  for (const auto& c : cases) {
    TSM::EnemyBase* sound = TSM::createEnemySound(owner, c.category, c.type);
    ASSERT_NE(sound, nullptr) << c.type;
    EXPECT_EQ(dynamic_cast<TSM::Enemy_SpecialVodizo*>(sound) != nullptr, c.vodizo) << c.type;
    EXPECT_EQ(sound->getKindCode(), c.kindCode) << c.type;
    EXPECT_EQ(sound->getHolder()->mSlotCount, c.slots) << c.type;
    // The caller owns what createEnemySound returns; it is not attached to the enemy passed in.
    delete sound;
  }
  // Categories 5 and 9 have no sound and say nothing, unlike 3 and 6 below, which also return null
  // but report it.
  EXPECT_EQ(TSM::createEnemySound(nullptr, 5, 1), nullptr);
  EXPECT_EQ(TSM::createEnemySound(nullptr, 9, 1), nullptr);
  EXPECT_EQ(panics_.only(), "");
  for (int abolished : {3, 6}) {
    EXPECT_EQ(TSM::createEnemySound(nullptr, abolished, 1), nullptr);
    EXPECT_EQ(panics_.only(), "abolished type\n") << abolished;
    // Cleared in each pass, so that the second category has to make its own report.
    panics_.messages().clear();
  }

  // An enemy of category 5 has none: motions, drops, landings, poison and
  // death all go on without it.
  flatMap();
  Game::EnemyBase* enemy = withAnimator(&single_);
  // Taken away by hand to stand for such an enemy; every call after this has to cope with the
  // null.
  enemy->mSoundObj = nullptr;
  EXPECT_EQ(enemy->getJAIObject(), nullptr);
  enemy->startMotion(1, nullptr);
  enemy->setDropCode(0x400);
  enemy->throwupItem();
  EXPECT_NE(enemy->mHeldItem, nullptr);
  enemy->createDownEffect(enemy->mPosition, 0.5f);
  enemy->eatWhiteTuffCallback(nullptr, 1.0f);
  enemy->setBattleSoundLinked();
  enemy->deathProcedure();
  enemy->kill(nullptr);
  EXPECT_TRUE(enemy->isCarried());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyMotionTest, AFootPuffsOncePerLandingOutsideWaterAndASecondAllocIsFatal) {
  flatMap();
  Game::EnemyBase* enemy = withAnimator(&single_);
  Game::WalkSmokeEffect::Mgr smoke;
  smoke.alloc(1);
  Matrix34 foot = {{{1, 0, 0, 0}, {0, 1, 0, FlatMap::kFloor + 4.0f}, {0, 0, 1, 0}}};
  // The effect keeps the address of the matrix, so later writes to foot are what update() sees.
  // The sole lies 4 below the joint, which puts it on the floor at the start and makes the record
  // begin grounded, without a puff.
  smoke.setup(0, &foot, 4.0f);
  EXPECT_EQ(smoke.mRecords[0].mGrounded, 1);
  Game::AABBWaterBox water;
  auto place = [&](float sole) {
    foot.mMatrix[1][3] = sole + 4.0f;
    smoke.update(enemy);
  };
  // The floor is at 20 here. A lifted foot lands only below it and a grounded one lifts only above
  // it, so at exactly 20 either state is kept. A puff needs the change from lifted to grounded, so
  // leaving the water while resting gives none.
  const struct {
    const char* what;
    float sole;
    bool inWater;
    int grounded, puffs;
  } steps[] = {
      {"lifted", 30.0f, false, 0, 0},
      {"down in water: grounded, no puff", 15.0f, true, 1, 0},
      {"resting below the floor", 12.0f, false, 1, 0},
      {"lifted again", 25.0f, false, 0, 0},
      {"down to the floor: still lifted", 20.0f, false, 0, 0},
      {"down outside water: one puff", 10.0f, false, 1, 1},
      {"still down", 8.0f, false, 1, 1},
      {"at the floor", 20.0f, false, 1, 1},
  };
  for (const auto& s : steps) {
    enemy->mWaterBox = s.inWater ? &water : nullptr;
    place(s.sole);
    EXPECT_EQ(smoke.mRecords[0].mGrounded, s.grounded) << s.what;
    EXPECT_EQ(smoke.mPuffs, s.puffs) << s.what;
    // The last position follows every step, also those that change neither the ground state nor
    // the puffs.
    EXPECT_EQ(smoke.mRecords[0].mLastPosition.y, s.sole) << s.what;
  }
  enemy->mWaterBox = nullptr;
  EXPECT_EQ(panics_.only(), "");
  smoke.alloc(2);
  EXPECT_EQ(panics_.only(), "second alloc");
  // The refused call leaves the first allocation as it was, with one record and not two.
  EXPECT_EQ(smoke.mCount, 1);
}

TEST_F(EnemyMotionTest, EffectNodesFadeWhenTheEnemyStopsBeingUpdatableAndStartWhenItReturns) {
  // Counting the calls is enough, since the test asks when nodes are told to start or fade, not
  // what they show.
  struct Node : Game::EnemyEffectNodeBase {
    void create(Game::EnemyBase*) override { ++mCreates; }
    void fade(Game::EnemyBase*) override { ++mFades; }
    void forceKill(Game::EnemyBase*) override {}
    int mCreates = 0;
    int mFades = 0;
  } node;
  Probe::config().mNoCulling = true;
  Game::EnemyBase* enemy = withAnimator(&single_);
  enemy->mEffectNodes.add(&node);
  enemy->sharedAnimation();
  EXPECT_EQ(node.mCreates + node.mFades, 0) << "no change, no call";
  // Seen by a camera before the step, out of view after it (no viewports):
  // a culled enemy stops being updatable within the step.
  enemy->mFlagsA |= Game::EnemyFlagA::kCulling;
  // These bits mark the enemy as seen before the step. The step works them out again, finds no
  // viewport, and that change is what fades the nodes.
  enemy->mLod = 0x04;
  enemy->mLayoutLod = 0x04;
  enemy->sharedAnimation();
  EXPECT_EQ(node.mFades, 1);
  enemy->sharedAnimation();
  EXPECT_EQ(node.mFades, 1) << "once";
  // Called directly, this starts the nodes although the enemy is still out of view.
  enemy->resumeEffects();
  EXPECT_EQ(node.mCreates, 1) << "started again when effects resume";
  {
    // Out of view before the step, seen by the camera within it: the
    // nodes start.
    enemy->mLod = 0x00;
    enemy->mLayoutLod = 0x00;
    ASSERT_FALSE(enemy->isUpdatable());
    // The view is a local of this block, so its camera is gone again for the checks that follow.
    wide_view::WideView view;
    Sys::Sphere sphere;
    enemy->getLODSphere(sphere);
    view.look(sphere, wide_view::kAhead, 300.0f);
    enemy->sharedAnimation();
    ASSERT_TRUE(enemy->isUpdatable());
    // One of the two comes from resumeEffects() above and the other from this step; no fade was
    // added.
    EXPECT_EQ(node.mCreates, 2) << "seen again within the step";
    EXPECT_EQ(node.mFades, 1);
  }
  // An enemy still waiting to drop neither suspends nor resumes its nodes.
  Node waitingNode;
  Game::EnemyBase* waiting = bear(1);
  ASSERT_NE(waiting, nullptr);
  ASSERT_TRUE(waiting->isBeforeAppear());
  waiting->mEffectNodes.add(&waitingNode);
  waiting->suspendEffects();
  waiting->resumeEffects();
  EXPECT_EQ(waitingNode.mCreates + waitingNode.mFades, 0) << "before it appears";
  // The node is a local while the enemy lives on until the teardown, so it has to be unlinked
  // here.
  waitingNode.remove();
  // The ripple is made only in water.
  Game::EnemyEffectNodeHamon* ripple = enemy->mRippleNode;
  // With no water box set, create() does nothing and the node stays inactive.
  ripple->create(enemy);
  EXPECT_FALSE(ripple->isActive());
  Game::AABBWaterBox water;
  water.create(Vector3f(-100.0f, 0.0f, -100.0f), Vector3f(100.0f, 50.0f, 100.0f));
  enemy->mWaterBox = &water;
  ripple->create(enemy);
  EXPECT_TRUE(ripple->isActive());
  // The effect holds a pointer into the water box and not a copy of the height, so the box has to
  // outlive the active ripple.
  EXPECT_EQ(ripple->mEffect.mSurfaceHeight, water.getSeaHeightPtr());
  ripple->fade(enemy);
  EXPECT_FALSE(ripple->isActive());
  EXPECT_STREQ(ripple->getName(), "波紋");
  enemy->mWaterBox = nullptr;
  node.remove();
  EXPECT_EQ(panics_.only(), "");
}

// Two states that log their changes, for the end-of-motion change.
struct EndState : public Game::EnemyFSMState {
  // Both states write to one string, so the order of calls between them can be checked as well.
  EndState(int id, const char* name, std::string* calls) : Game::EnemyFSMState(id, name), mCalls(calls) {}
  void init(Game::EnemyBase*, void*) override { *mCalls += std::string(mName) + ".init "; }
  void cleanup(Game::EnemyBase*) override { *mCalls += std::string(mName) + ".cleanup "; }
  std::string* mCalls;
};

TEST_F(EnemyMotionTest, AMotionEndWithoutANextStateReplaysTheMotionInTheSameStateAndOneWithOneTransits) {
  Game::EnemyBase* enemy = withAnimator(&single_);
  std::string calls;
  EndState wait(0, "wait", &calls), walk(1, "walk", &calls);
  Game::EnemyStateMachine machine;
  // Room for the states is made before they are registered.
  machine.create(2);
  machine.registerState(&wait);
  machine.registerState(&walk);
  machine.start(enemy, 0, nullptr);
  enemy->startMotion(0, nullptr);
  enemy->finishMotion();
  // One step more than the 20 frames of the walk: the end is still the last entry, so it was
  // reported once and not again in step 21.
  std::vector<std::string> seen = pendingOver(enemy, 21);
  ASSERT_FALSE(seen.empty());
  ASSERT_EQ(seen.back(), "20:1000") << "the walk's end";

  kit().captureReports();
  wait.transitAtMotionEnd(enemy, -1);
  EXPECT_EQ(enemy->mCurrentState, &wait) << "no cleanup, no init: the state stays";
  EXPECT_EQ(calls, "wait.init ");
  EXPECT_EQ(enemy->getCurrAnimIndex(), 0);
  EXPECT_EQ(enemy->getMotionFrameInt(), 0.0f) << "from its first frame";
  EXPECT_FALSE(enemy->isFinishMotion()) << "and looping again";
  // The same list as for a freshly started walk, so the replay also resets the key search.
  EXPECT_EQ(pendingOver(enemy, 12), (std::vector<std::string>{"6:7", "11:8"})) << "its keys come again";
  EXPECT_EQ(kit().reports(), "Kovodizo: state wait ended its motion with no next state; the motion plays again\n");

  wait.transitAtMotionEnd(enemy, 1);
  EXPECT_EQ(enemy->mCurrentState, &walk);
  EXPECT_EQ(calls, "wait.init wait.cleanup walk.init ");
  // The state number 0 has to count as a real target: a test for nonzero would replay the motion
  // here instead of changing the state.
  walk.transitAtMotionEnd(enemy, 0);
  EXPECT_EQ(enemy->mCurrentState, &wait) << "0 is a next state";
  EXPECT_EQ(calls, "wait.init wait.cleanup walk.init walk.cleanup wait.init ");
  EXPECT_EQ(panics_.only(), "") << "never the transit's fatal report for -1";
}

}  // namespace
