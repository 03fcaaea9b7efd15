// The primitive actions with target stand-ins: the approach's height
// check, band, back-off and turn; the stick attack's windows, refusals and
// hit sounds; climbing a tube; gathering; following a vector field.
#include <gtest/gtest.h>

#include <set>

#include "Game/CollPart.h"
#include "Game/ParticleMgr.h"
#include "Game/Interaction.h"
#include "Game/TuffAI.h"
#include "TSM/Tuff.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectBostrinU/EffectFixture.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/SysMath.h"

namespace {

using namespace Game;

// A target that takes or refuses hits, with an optional hit-sound record
// and a vector field.
struct Struck : public world_test::TestCreature {
  // The target starts alive because the stick attack finishes as soon as its target is dead.
  Struck() { setAlive(true); }
  bool stimulate(Interaction&) override {
    // The hit is counted before the answer is given, so refused hits count as well.
    ++mHits;
    return mAccepts;
  }
  HitSoundRecord* getHitSoundRecord() override { return mHasRecord ? &mRecord : nullptr; }
  // The direction is written even when the answer is false, so a caller has to go by the return
  // value.
  bool getVectorField(const Sys::Sphere&, Vector3f& direction) override {
    direction = mField;
    return mHasField;
  }
  bool mAccepts = true;
  int mHits = 0;
  bool mHasRecord = false;
  HitSoundRecord mRecord;
  bool mHasField = false;
  Vector3f mField{1.0f, 0.0f, 0.0f};
};

// Only the type is set, which is what these tests use to tell one event from another.
SysShape::KeyEvent key(int type) {
  SysShape::KeyEvent event;
  event.mType = type;
  return event;
}

// The generator state whose next value is v.
std::uint32_t stateBeforeDraw(std::uint32_t v) {
  // This tries states from 1 upwards against one step of the generator: multiply, add, then keep
  // bits 16 to 30. State 1, for example, gives 16838. The loop ends only on a match, so v must lie
  // in 0 to 32767.
  for (std::uint32_t s = 1;; ++s) {
    if ((((s * 1103515245u + 12345u) >> 16) & 0x7FFF) == v) return s;
  }
}

class TuffPrimitivesTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
};

TEST_F(TuffPrimitivesTest, TheApproachChecksHeightBacksOffInsideAndTurnsByAFifthInTheBand) {
  Tuff* tuff = born();
  // One action object serves all the cases, since init gives it a new goal.
  TuffAI::ActApproachPos approach(tuff);
  struct Case {
    Vector3f at;
    float face;
    bool heightCheck;
    int result;
    const char* what;
  };
  // The distance asked for is 10. A target 12 away is in the band, one at 5 is too close and one
  // at 40 too far. The first two rows differ only in the height check, so that alone turns arrival
  // into failure.
  const Case cases[] = {
      {Vector3f(0.0f, 21.0f, 12.0f), 0.0f, true, TuffAI::Action::kFailed, "21 up fails even in the band"},
      {Vector3f(0.0f, 21.0f, 12.0f), 0.0f, false, TuffAI::Action::kFinished, "without the check it arrives"},
      {Vector3f(0.0f, 0.0f, 12.0f), 1.0f, false, TuffAI::Action::kRunning, "turning in the band"},
      {Vector3f(0.0f, 0.0f, 5.0f), 0.0f, false, TuffAI::Action::kRunning, "backing off inside"},
      {Vector3f(0.0f, 0.0f, 40.0f), 0.0f, false, TuffAI::Action::kRunning, "walking in from afar"},
  };
  for (const Case& c : cases) {
    // The previous case may have moved or turned the tuff, so place and facing are set anew before
    // init.
    tuff->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
    tuff->mFaceDir = c.face;
    // After the point come the distance, the time limit, whether that limit applies, and whether
    // height is checked.
    TuffAI::ApproachPosActionArg arg(c.at, 10.0f, 0.0f, false, c.heightCheck);
    approach.init(&arg);
    EXPECT_EQ(approach.exec(), c.result) << c.what;
  }
  // The turning case turns by a fifth of the angle; the inside case backs
  // away at half speed, no further than the distance.
  tuff->mFaceDir = 1.0f;
  TuffAI::ApproachPosActionArg turn(Vector3f(0.0f, 0.0f, 12.0f), 10.0f, 0.0f, false, false);
  approach.init(&turn);
  approach.exec();
  // The target lies straight along z, at angle 0, so the facing goes from 1.0 to 1.0 - 1.0 / 5 =
  // 0.8 in one tick.
  EXPECT_NEAR(tuff->mFaceDir, 0.8f, 1e-5f);
  TuffAI::ApproachPosActionArg inside(Vector3f(0.0f, 0.0f, 5.0f), 10.0f, 0.0f, false, false);
  approach.init(&inside);
  approach.exec();
  EXPECT_LT(tuff->mTargetVelocity.z, 0.0f);
  // The tuff is 5 away and should be 10 away, so 5 is left to cover, and half speed is capped by
  // that.
  EXPECT_NEAR(-tuff->mTargetVelocity.z, tuff->getSpeedWithin(0.5f, 5.0f), 1e-3f);
  // It backs off while still facing the target, so its facing must not follow its movement.
  EXPECT_FALSE(tuff->isAutoFacing());
  // A time limit ends it.
  TuffAI::ApproachPosActionArg timed(Vector3f(0.0f, 0.0f, 400.0f), 10.0f, 0.05f, true, false);
  approach.init(&timed);
  int ticks = 0;
  while (approach.exec() == TuffAI::Action::kRunning && ticks < 100) ++ticks;
  EXPECT_NEAR(static_cast<float>(ticks), 0.05f / sys->mDeltaTime, 1.01f);
}

TEST_F(TuffPrimitivesTest, TheStickAttackHitsOncePerWindowAndARefusalSoundsAndSpendsIt) {
  Tuff* tuff = born();
  Struck target;
  TuffAI::ActStickAttack attack(tuff);
  TuffAI::StickAttackActionArg arg(12.0f, &target, -1, 0);
  // Starting the motion and its sound is part of init; the hit itself waits for the window.
  attack.init(&arg);
  EXPECT_TRUE(tuff->isMotion(27));
  EXPECT_EQ(tuff->mSoundObject->countOf(10246), 1);
  EXPECT_EQ(attack.exec(), TuffAI::Action::kRunning);
  EXPECT_EQ(target.mHits, 0) << "outside the window";
  // Event 2 opens the hit window and event 3 closes it. The second exec below lies in the same
  // window and must not hit again.
  attack.onKeyEvent(key(2));
  attack.exec();
  attack.exec();
  EXPECT_EQ(target.mHits, 1) << "one hit a window";
  EXPECT_TRUE(attack.mHitAccepted);
  attack.onKeyEvent(key(3));
  target.mAccepts = false;
  // A new window allows a new try. The refusal uses it up just as a hit would, so the second exec
  // neither strikes nor sounds again.
  attack.onKeyEvent(key(2));
  attack.exec();
  attack.exec();
  EXPECT_EQ(target.mHits, 2);
  EXPECT_FALSE(attack.mHitAccepted);
  EXPECT_EQ(tuff->mSoundObject->countOf(10247), 1) << "the refusal's sound, once";
  // The last hit was refused, so the end of the motion makes the action fail.
  attack.onKeyEvent(key(SysShape::KeyEvent::kAnimationEnd));
  EXPECT_EQ(attack.exec(), TuffAI::Action::kFailed);
  target.setAlive(false);
  // The same action has just failed, yet it finishes now: a dead target is looked at before the
  // refused hit.
  EXPECT_EQ(attack.exec(), TuffAI::Action::kFinished);
}

TEST_F(TuffPrimitivesTest, HitSoundsFollowTheKindTheDampingGateAndTheTargetType) {
  struct Case {
    std::uint8_t kind;
    int type;
    bool record;
    int damping;
    int sound;
    int plays;
  };
  // Kinds 0, 6 and 7 sound without a record. Kinds 1 to 4 need one and count the play in it, so
  // kind 1 without a record is silent. Kind 5 chooses by the target's type and has nothing for
  // 1024. At 100 damping kind 4 neither sounds nor counts.
  const Case cases[] = {
      {0, 2, false, 0, 10248, 0},     {7, 2, false, 0, 10248, 0},    {6, 2, false, 0, 10319, 0},
      {1, 1024, true, 0, 10277, 1},   {2, 1024, true, 0, 10276, 1},  {3, 1024, true, 0, 10317, 1},
      {4, 1024, true, 0, 10279, 1},   {4, 1024, true, 100, -1, 0},   {1, 1024, false, 0, -1, 0},
      {5, 1036, false, 0, 10275, 0},  {5, 1040, false, 0, 10278, 0}, {5, 1042, false, 0, 14338, 0},
      {5, 1024, false, 0, -1, 0},
  };
  for (const Case& c : cases) {
    Tuff* tuff = born();
    Struck target;
    target.mObjectTypeID = static_cast<std::int16_t>(c.type);
    target.mHasRecord = c.record;
    target.mRecord.mDamping = c.damping;
    TuffAI::ActStickAttack attack(tuff);
    TuffAI::StickAttackActionArg arg(1.0f, &target, -1, c.kind);
    attack.init(&arg);
    // init has already played the attack's own sound, so the log is cleared to leave only the hit
    // sound to count.
    tuff->mSoundObject->clearLog();
    // A draw of 1/32768 passes any gate below 100 % damping; 100 % never
    // plays.
    qstl::rng::set_sim_state(stateBeforeDraw(1));
    attack.onKeyEvent(key(100));
    const int expectedCount = c.sound < 0 ? 0 : 1;
    if (c.sound >= 0) {
      EXPECT_EQ(tuff->mSoundObject->countOf(c.sound), expectedCount) << int(c.kind) << " " << c.type;
    } else {
      EXPECT_EQ(tuff->mSoundObject->mStarted, 0) << int(c.kind) << " " << c.type;
    }
    EXPECT_EQ(target.mRecord.mPlayCount, c.plays) << int(c.kind);
  }
}

TEST_F(TuffPrimitivesTest, EachStrikeKindShowsItsSparksAtTheLeafTip) {
  // These are the resources named by the cases below. An id used there has to be listed here as
  // well, or the particle manager has nothing to make the spark from.
  const std::vector<std::uint16_t> ids = {328, 329, 118, 119, 122, 123, 431, 16};
  std::vector<efx_test::Res> resources;
  for (std::uint16_t id : ids) resources.push_back({id});
  ParticleMgr* particles = efx_test::startParticles(kit(), resources);
  ASSERT_NE(particles->mEmitterManager, nullptr);
  const struct {
    std::uint8_t kind;
    bool doped;
    std::vector<std::uint16_t> sparks;
  } cases[] = {
      {0, false, {328}}, {0, true, {329}}, {1, false, {118, 119}}, {2, false, {122, 123}}, {3, false, {431}},
      {4, false, {16}},  {5, false, {}},   {6, false, {}},         {7, false, {}},
  };
  for (const auto& c : cases) {
    // Sparks left from the case before would otherwise be found by the walk below and counted for
    // this one.
    particles->mEmitterManager->deleteAllEmitters();
    Tuff* tuff = born();
    if (c.doped) {
      ASSERT_TRUE(tuff->startDope(0));
    }
    // The leaf tip is set by hand to a place with three different values, so a spark at the origin
    // or with swapped axes would show.
    tuff->mLeafTip = Vector3f(12.0f, 34.0f, -56.0f);
    Struck target;
    target.mObjectTypeID = 1024;
    TuffAI::ActStickAttack attack(tuff);
    TuffAI::StickAttackActionArg arg(1.0f, &target, -1, c.kind);
    attack.init(&arg);
    attack.onKeyEvent(key(100));
    // A set of resources is compared, so two emitters of the same resource count as one and their
    // order does not matter.
    std::set<const QPAResource*> made;
    // The walk goes through every group, so the test does not depend on which one a spark is put
    // in.
    for (std::uint8_t g = 0; g < ParticleMgr::kGroupCount; ++g) {
      for (QSUPtrLink* link = particles->mEmitterManager->mGroups[g].getFirst(); link != nullptr;
           link = link->getNext()) {
        const auto* emitter = static_cast<const QPAEmitter*>(link->getObject());
        made.insert(emitter->mResource);
        EXPECT_EQ(emitter->mGlobalTranslate[0], 12.0f) << int(c.kind);
        EXPECT_EQ(emitter->mGlobalTranslate[1], 34.0f) << int(c.kind);
        EXPECT_EQ(emitter->mGlobalTranslate[2], -56.0f) << int(c.kind);
      }
    }
    std::set<const QPAResource*> want;
    for (std::uint16_t id : c.sparks) want.insert(particles->mResourceManager->getResource(id));
    EXPECT_EQ(made, want) << "kind " << int(c.kind) << (c.doped ? " doped" : "");
  }
  // The emitters go before the instance that holds their manager, and the instance goes so that
  // the next test does not find it.
  particles->mEmitterManager->deleteAllEmitters();
  ParticleMgr::deleteInstance();
}

TEST_F(TuffPrimitivesTest, GatheringEndsAtSixTenthsOfTheDistanceOrAfterFiveSeconds) {
  Tuff* tuff = born();
  TuffAI::ActGather gather(tuff);
  // 0.6 x 20 is 12, so a tuff 11 away is already close enough on the first tick.
  TuffAI::GatherActionArg near(Vector3f(0.0f, 0.0f, 11.0f), 20.0f);
  gather.init(&near);
  EXPECT_EQ(gather.exec(), TuffAI::Action::kFinished) << "11 is below 0.6 x 20";
  TuffAI::GatherActionArg far(Vector3f(0.0f, 0.0f, 500.0f), 20.0f);
  gather.init(&far);
  int ticks = 0;
  while (gather.exec() == TuffAI::Action::kRunning && ticks < 1000) ++ticks;
  EXPECT_NEAR(static_cast<float>(ticks), 5.0f / sys->mDeltaTime, 1.01f) << "out of reach: five seconds";
  // Running out of time must also stop the tuff; a speed left over would carry it on after the
  // action ended.
  EXPECT_EQ(length(tuff->mTargetVelocity), 0.0f);
}

TEST_F(TuffPrimitivesTest, TheVectorFieldIsFollowedAtFullSpeedUntilItGivesNone) {
  Tuff* tuff = born();
  Struck field;
  field.mHasField = true;
  TuffAI::ActFollowVectorField follow(tuff);
  TuffAI::FollowVectorFieldActionArg arg(&field);
  follow.init(&arg);
  EXPECT_EQ(follow.exec(), TuffAI::Action::kRunning);
  // The field points along x with length 1, so the whole full speed is expected in that one
  // component.
  EXPECT_NEAR(tuff->mTargetVelocity.x, tuff->getSpeed(1.0f), 1e-3f);
  field.mHasField = false;
  EXPECT_EQ(follow.exec(), TuffAI::Action::kFailed);
}

TEST_F(TuffPrimitivesTest, ClimbingSlidesAlongATubeEitherWayAndOnlyATubeWillDo) {
  Struck stem;
  auto* base = new CollPart(nullptr);
  auto* top = new CollPart(nullptr);
  base->add(top);
  // Only the base is made a tube. Its axis runs to the centre of its child, and the child keeps
  // its default kind, which the last part of the test uses as the sphere.
  base->mKind = CollPart::kTube;
  base->mCentre = Vector3f(0.0f, 0.0f, 0.0f);
  // With the axis from 0 to 100 in y, a fraction along the tube is a height in hundredths: 0.4 is
  // y = 40.
  top->mCentre = Vector3f(0.0f, 100.0f, 0.0f);
  base->mRadius = top->mRadius = 5.0f;
  const float dt = sys->mDeltaTime;
  struct Case {
    bool towardStart;
    float from;
  };
  // Both climbs have 0.6 of the tube ahead of them, one to the far end and one back to the start,
  // so both should last about a second.
  for (const Case& c : {Case{false, 0.4f}, Case{true, 0.6f}}) {
    Tuff* tuff = born();
    tuff->setPosition(Vector3f(0.0f, 100.0f * c.from, 0.0f), false);
    ASSERT_TRUE(tuff->startStick(&stem, base));
    // While stuck to a tube, y of the offset is the fraction along it, not a distance.
    EXPECT_NEAR(tuff->mStickOffset.y, c.from, 1e-4f);
    TuffAI::ActClimb climb(tuff);
    TuffAI::ClimbActionArg arg(base, 60.0f, c.towardStart);
    climb.init(&arg);
    EXPECT_TRUE(tuff->isMotion(20));
    int ticks = 0;
    while (climb.exec() == TuffAI::Action::kRunning && ticks < 1000) ++ticks;
    // 60 a second along a tube of 100: 0.6 of it a second.
    const float expected = (c.towardStart ? c.from : 1.0f - c.from) / (0.6f * dt);
    EXPECT_NEAR(static_cast<float>(ticks), expected, 1.5f) << c.towardStart;
    EXPECT_NEAR(tuff->getPosition().y, c.towardStart ? 0.0f : 100.0f, 2.0f) << "placed by the stick";
    // The tuff is taken off the stem before the next one is stuck to the same part.
    tuff->endStick();
  }
  common_test::PanicCapture panics;
  Tuff* tuff = born();
  TuffAI::ActClimb climb(tuff);
  TuffAI::ClimbActionArg sphere(top, 60.0f, false);
  climb.init(&sphere);
  EXPECT_EQ(panics.only(), "T2Assert") << "a sphere is no tube";
  delete base;
}

}  // namespace
