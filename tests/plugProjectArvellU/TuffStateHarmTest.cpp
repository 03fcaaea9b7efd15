// The tuff's harm states as the game runs them: the five panics with their
// timers, run turns and gas hops, a whistle ending them, the first-panic
// scenes; drowning, struggling and swimming to the whistler; crushed,
// electrocuted, spat out, sucked in and digested or let go; and which
// deaths count.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Game/BirthMgr.h"
#include "Game/CollPart.h"
#include "Game/CutSceneRequest.h"
#include "Game/Interaction.h"
#include "Game/Onyon.h"
#include "Game/PlayData.h"
#include "Game/SeaMgr.h"
#include "Game/TimeMgr.h"
#include "Game/TuffAI.h"
#include "TSM/Tuff.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace {

using namespace Game;

// The drawn turns are in degrees while mFaceDir and mRunAngle hold radians, so each expected angle
// is multiplied by this: 15 degrees become about 0.262.
constexpr float kDegree = 3.1415927f / 180.0f;

// Advances the caller's copy of the generator and returns the draw in [0, 1) that this step gives.
// Bits 16 to 30 of the new state are divided by 32768, so the result stops just short of 1. A test
// seeds the game's generator and this copy alike and then draws in the same order as the state
// under test; a swapped or extra draw shifts all later values.
float drawAt(std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return static_cast<float>((state >> 16) & 0x7FFF) / 32768.0f;
}

// A flat surface at height 50, so the tuff that the drowning test places at height 45 is 5 below
// it.
struct Water : public WaterBox {
  float getSeaLevel() override { return 50.0f; }
};

// Adds to the world fixture what harm needs: a live enemy to blame, play data for the demo flags,
// day 1 and an empty list of scene requests. Some tests run whole ticks through tick and runWhile.
// The others step mFsm->exec directly, so that nothing but the state machine moves between two
// checks.
class TuffStateHarmTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    // playData_ owns the object and the global playData points to the same one, so flags set by
    // the game code and flags read by a test meet in one place. TearDown deletes it through
    // playData_.
    playData_ = new PlayData();
    playData = playData_;
    gameSystem->setFlag(GameSystem::kPlayActive);
    gameSystem->mTimeMgr->mDayCount = 1;
    cutSceneRequests().clear();
    enemy_ = std::make_unique<Probe::Obj>();
    enemy_->setAlive(true);
    enemy_->mLife = 10.0f;
  }
  void TearDown() override {
    enemy_.reset();
    delete playData_;
    cutSceneRequests().clear();
    TuffWorldTest::TearDown();
  }
  // One whole tick, animation before update. The panic test needs both because it follows a tuff
  // through to the state that comes after the panic.
  void tick(Tuff* tuff) {
    tuff->doAnimation();
    tuff->update();
  }
  // Ticks while the tuff stays in the state and alive (at most n); the
  // ticks taken.
  int runWhile(Tuff* tuff, int state, int n = 2000) {
    int i = 0;
    // The qualified call asks Creature's own isAlive, whatever Tuff declares under that name. It
    // stands before the state check, so a dead tuff's state is not read. A tuff that never leaves
    // the state gives back n, which keeps a broken timer from hanging the test.
    while (i < n && tuff->Creature::isAlive() && tuff->getStateID() == state) {
      tick(tuff);
      ++i;
    }
    return i;
  }
  // Enters the panic by a direct transition and not through an interaction, so whatever stimulate
  // would refuse plays no part here and one colour can be given all five kinds.
  Tuff* panicking(int colour, int kind) {
    Tuff* tuff = born(colour);
    PanicStateArg arg(kind);
    tuff->mFsm->transit(tuff, TUFF_Panic, &arg);
    return tuff;
  }
  // The cast is unchecked: call this only while the tuff is in TUFF_Panic, or the fields read
  // belong to another state's object.
  TuffPanicState& panicOf(Tuff* tuff) { return *static_cast<TuffPanicState*>(tuff->mCurrentState); }

  PlayData* playData_ = nullptr;
  std::unique_ptr<Probe::Obj> enemy_;
};

TEST_F(TuffStateHarmTest, EachPanicRunsItsTimerAndEndsAsItsKindDoes) {
  const float p055 = Tuff::getTuffParms()->mTuffParms.mp055();
  const struct {
    int kind;
    std::uint32_t effect;
    int endState;  // the state after the death timer
    int cause;     // the death counted, -1 none
  } kinds[] = {
      {PanicStateArg::kFire, TuffEffectSet::kFire, TUFF_Dying, 2},
      {PanicStateArg::kWater, TuffEffectSet::kWet, TUFF_Dying, 3},
      {PanicStateArg::kGas, TuffEffectSet::kGas, TUFF_Dying, 6},
      {PanicStateArg::kStartled, 0, TUFF_Walk, -1},
      {PanicStateArg::kStartledDying, 0, TUFF_Dying, -1},
  };
  for (const auto& k : kinds) {
    // Each row counts its deaths from zero; otherwise the fire row's death would still be there
    // when the water row is checked.
    DeathMgr::clear();
    const std::uint32_t seed = 1000u + static_cast<std::uint32_t>(k.kind);
    qstl::rng::set_sim_state(seed);
    std::uint32_t state = seed;
    // The init's first draw stretches the death time by up to a tenth: a draw of 0.5 gives 1.05
    // times p055.
    const float death = p055 * (1.0f + drawAt(state) * 0.1f);
    // The second draw is made for the two startled kinds alone, which the comparison takes to be
    // numbered above the other three. Fire, water and gas start with a fixed 0.1 and must leave
    // the generator one step on, not two.
    const float voice = k.kind >= PanicStateArg::kStartled ? drawAt(state) * 0.3f : 0.1f;
    Tuff* tuff = panicking(Tuff::kBlack, k.kind);
    TuffPanicState& panic = panicOf(tuff);
    EXPECT_FLOAT_EQ(panic.mDeathTimer, death) << k.kind;
    EXPECT_FLOAT_EQ(panic.mVoiceTimer, voice) << k.kind;
    // Equal states mean that exactly the predicted number of draws was made. The tuff is born
    // after the seeding too, so a draw made at its birth would also show up here.
    EXPECT_EQ(qstl::rng::get_sim_state(), state) << "the init's draws, " << k.kind;
    if (k.effect != 0) {
      EXPECT_TRUE(tuff->mEffectSet->isFlag(k.effect)) << k.kind;
    }
    const int ticks = runWhile(tuff, TUFF_Panic);
    EXPECT_EQ(tuff->getStateID(), k.endState) << k.kind;
    // The startled kinds first stand, cry and look for the voice timer.
    EXPECT_GE(ticks, static_cast<int>(death * 60.0f)) << k.kind;
    const int counted = k.cause < 0 ? 0 : 1;
    // All three causes are read for each row, so a death filed under the wrong cause fails just
    // like a missing one. The startled kind that dies must leave all three at zero.
    for (int cause : {2, 3, 6}) EXPECT_EQ(DeathMgr::getDay(cause), cause == k.cause ? counted : 0) << k.kind;
    if (k.kind == PanicStateArg::kGas) {
      // A fatal check, because the cast below is valid only for a tuff that is in the dying state.
      ASSERT_EQ(tuff->getStateID(), TUFF_Dying);
      EXPECT_EQ(static_cast<TuffDyingState*>(tuff->mCurrentState)->mAnimation, 62);
    }
    if (k.effect != 0 && k.endState == TUFF_Dying) {
      EXPECT_TRUE(tuff->mEffectSet->isFlag(k.effect)) << "the effect stays on into DYING";
    }
  }
}

TEST_F(TuffStateHarmTest, RunsTurnAndGasHopsGoLeftForOddIndicesAndRightForEven) {
  Tuff* even = nullptr;
  Tuff* odd = nullptr;
  // Tuffs are born until both an odd and an even index have turned up, so the test doesn't depend
  // on which index the manager hands out first. A second tuff of the same parity simply takes the
  // pointer over.
  while (even == nullptr || odd == nullptr) {
    Tuff* tuff = born(Tuff::kBlue);
    ((tuff->mMgrIndex & 1) != 0 ? odd : even) = tuff;
  }
  for (Tuff* tuff : {even, odd}) {
    const float sign = tuff == odd ? -1.0f : 1.0f;
    // Gas: the first tick hops (angle, speed, lift) in the bounce's new way.
    tuff->mFaceDir = 0.5f;
    PanicStateArg gas(PanicStateArg::kGas);
    tuff->mFsm->transit(tuff, TUFF_Panic, &gas);
    const std::uint32_t seed = 99;
    // Seeded after the transition, because the panic's init draws as well. From here the hop takes
    // three draws in order: angle, speed, lift.
    qstl::rng::set_sim_state(seed);
    std::uint32_t state = seed;
    // The hop turns by 10 to 25 degrees. A draw of 0.5 gives 17.5 degrees, about 0.305, so from
    // 0.5 an even tuff faces 0.805 and an odd one 0.195.
    const float angle = 0.5f + sign * (drawAt(state) * 15.0f + 10.0f) * kDegree;
    const float speed = drawAt(state) * 20.0f + 120.0f;
    const float lift = drawAt(state) * 80.0f + 100.0f;
    tuff->mFsm->exec(tuff);
    EXPECT_NEAR(tuff->mFaceDir, angle, 1e-5f) << tuff->mMgrIndex;
    EXPECT_NEAR(tuff->mVelocity.y, lift, 1e-4f);
    // The speed is the horizontal length alone; the lift is drawn separately and checked on y.
    EXPECT_NEAR(std::hypot(tuff->mVelocity.x, tuff->mVelocity.z), speed, 1e-3f);
    EXPECT_EQ(tuff->mSoundObject->countOf(10320), 1);
    tuff->mFsm->exec(tuff);
    EXPECT_EQ(tuff->mSoundObject->countOf(10320), 1) << "no new hop before the next landing";
    // Fire: the voice timer's end turns the run by 30 to 45 degrees.
    PanicStateArg fire(PanicStateArg::kFire);
    // A tuff in a panic refuses another panic and would stay in the gas one, so it is forced out
    // to walking before the fire panic can begin.
    tuff->mFsm->forceTransit(tuff, TUFF_Walk, nullptr);
    tuff->mFsm->transit(tuff, TUFF_Panic, &fire);
    TuffPanicState& panic = panicOf(tuff);
    // Read after the init and before the tick, since the turn is added to whatever angle the run
    // has by then.
    const float before = panic.mRunAngle;
    // An expired timer makes the very next tick take the turn, and the generator is seeded again
    // so that just that tick's draws count.
    panic.mVoiceTimer = 0.0f;
    qstl::rng::set_sim_state(seed);
    state = seed;
    // The new voice time is drawn before the turn. It lies between 0.2 and 0.4 seconds.
    const float nextVoice = drawAt(state) * 0.2f + 0.2f;
    const float turn = sign * (drawAt(state) * 15.0f + 30.0f) * kDegree;
    tuff->mFsm->exec(tuff);
    EXPECT_NEAR(panic.mVoiceTimer, nextVoice, 1e-6f);
    // The sum can pass the end of the angle range, so the expected value is wrapped before it is
    // compared.
    EXPECT_NEAR(panic.mRunAngle, wrapAngle(before + turn), 1e-5f);
    EXPECT_FLOAT_EQ(panic.mSpeedFactor, 0.99f);
  }
}

TEST_F(TuffStateHarmTest, AWhistleEndsFireWaterAndGasAtOnceAndGasLeavesNinetyTicksOfImmunity) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  for (int kind : {PanicStateArg::kFire, PanicStateArg::kWater, PanicStateArg::kGas}) {
    Tuff* tuff = panicking(Tuff::kBlack, kind);
    InteractFue whistle(navi, false, true);
    // The return value and the effect differ: the whistle is answered with false and yet ends the
    // panic, so the state is checked separately below.
    EXPECT_FALSE(tuff->stimulate(whistle)) << "a panic is not callable";
    EXPECT_EQ(tuff->getStateID(), TUFF_Walk) << kind;
    EXPECT_FALSE(tuff->mEffectSet->isFlag(TuffEffectSet::kFire | TuffEffectSet::kWet | TuffEffectSet::kGas));
    EXPECT_EQ(tuff->isPanicImmune(), kind == PanicStateArg::kGas);
    if (kind != PanicStateArg::kGas) continue;
    // Still immune, the tuff must refuse gas. The same interaction is offered again after the 90
    // updates and must then be taken, which shows that the time ran out and not that gas is
    // refused for good.
    InteractGas gas(enemy_.get());
    EXPECT_FALSE(tuff->stimulate(gas));
    // The immunity is counted down in update, so these ticks go through it and not through the
    // state machine alone.
    for (int i = 0; i < 90; ++i) tuff->update();
    EXPECT_FALSE(tuff->isPanicImmune());
    EXPECT_TRUE(tuff->stimulate(gas)) << "immune for 90 ticks";
  }
}

TEST_F(TuffStateHarmTest, TheFirstPanicOfEachKindShowsItsSceneOnceTwoSecondsInInTheStory) {
  const struct {
    int kind, flag;
  } kinds[] = {{PanicStateArg::kFire, 47}, {PanicStateArg::kWater, 51}, {PanicStateArg::kGas, 52}};
  for (const auto& k : kinds) {
    cutSceneRequests().clear();
    Tuff* tuff = panicking(Tuff::kBlack, k.kind);
    // The death timer is raised to 100 seconds so that the tuff is still panicking when the scene
    // comes due, whatever p055 holds.
    panicOf(tuff).mDeathTimer = 100.0f;
    int ticks = 0;
    // Stops at the first request or after 300 ticks. Two seconds at 60 ticks a second are 120, and
    // the check allows one more or less for rounding in the summed time.
    while (cutSceneRequests().empty() && ticks < 300) {
      tuff->mFsm->exec(tuff);
      ++ticks;
    }
    EXPECT_NEAR(ticks, 120, 1) << k.kind;
    ASSERT_EQ(cutSceneRequests().size(), 1u);
    EXPECT_EQ(cutSceneRequests()[0], "x16_hiba");
    EXPECT_TRUE(playData->isDemoFlag(k.flag));
    Tuff* second = panicking(Tuff::kBlack, k.kind);
    panicOf(second).mDeathTimer = 100.0f;
    // 200 ticks run well past the 120 at which the first tuff's scene came, so a second scene
    // would have been requested by now.
    for (int i = 0; i < 200; ++i) second->mFsm->exec(second);
    EXPECT_EQ(cutSceneRequests().size(), 1u) << "once per kind";
  }
  gameSystem->mMode = kModeVersus;
  cutSceneRequests().clear();
  // The loop above set fire's flag. Left set, it would hold the scene back by itself, and the
  // empty list would prove nothing about the mode.
  playData->mDemoFlags.resetFlag(47);
  Tuff* versus = panicking(Tuff::kBlack, PanicStateArg::kFire);
  panicOf(versus).mDeathTimer = 100.0f;
  for (int i = 0; i < 200; ++i) versus->mFsm->exec(versus);
  EXPECT_TRUE(cutSceneRequests().empty()) << "story only";
}

TEST_F(TuffStateHarmTest, ADrowningTuffStrugglesSwimsToItsWhistlerAndHopsOutWithEmotionFive) {
  Water water;
  Navi* navi = captain(0, Vector3f(0.0f, 45.0f, 100.0f));
  Tuff* tuff = born(Tuff::kRed);
  tuff->setPosition(Vector3f(0.0f, 45.0f, 0.0f), false);
  // The water box is a local of this test and is attached by hand. The pointer is taken off again
  // further down, when the tuff leaves the water.
  tuff->mWaterBox = &water;
  tuff->mFsm->transit(tuff, TUFF_Drown, nullptr);
  auto& drown = *static_cast<TuffDrownState*>(tuff->mCurrentState);
  EXPECT_GE(drown.mStruggles, 6);
  EXPECT_LE(drown.mStruggles, 7);
  // Struggling at the surface; left alone it holds still there.
  drown.mPhase = 1;
  // The phase was set by hand, so the motion played during the struggle is started by hand as
  // well.
  tuff->startMotion(38, 38, tuff, nullptr);
  tuff->mFsm->exec(tuff);
  EXPECT_FLOAT_EQ(tuff->mVelocity.x, 0.0f);
  EXPECT_FLOAT_EQ(tuff->mVelocity.z, 0.0f);
  EXPECT_FLOAT_EQ(tuff->getPosition().y, 45.0f) << "held 5 below the surface";
  // Whistled, it swims toward the captain, easing up to getSpeed(0.5).
  InteractFue whistle(navi, false, true);
  // A drowning tuff stays in its state when whistled; the state just remembers the captain as
  // mWhistler and steers toward him from the next tick.
  tuff->stimulate(whistle);
  ASSERT_EQ(tuff->getStateID(), TUFF_Drown);
  EXPECT_EQ(drown.mWhistler, navi);
  for (int i = 0; i < 600; ++i) tuff->mFsm->exec(tuff);
  // The speed grows by 30 a second, which is 0.5 a tick, so after 600 ticks it may differ from its
  // goal by one such step. The captain stands straight along z, hence no speed along x.
  EXPECT_NEAR(tuff->mVelocity.z, tuff->getSpeed(0.5f), 30.0f / 60.0f) << "within one step of its speed";
  EXPECT_NEAR(tuff->mVelocity.x, 0.0f, 1e-4f);
  // Each key 1 of the struggle costs one; the last sends it under.
  const int struggles = drown.mStruggles;
  SysShape::KeyEvent key;
  key.mType = 1;
  for (int i = 0; i < struggles; ++i) {
    EXPECT_EQ(drown.mPhase, 1);
    tuff->onKeyEvent(key);
  }
  EXPECT_EQ(drown.mPhase, 2);
  // Out of the water it hops toward the whistler, 30 across and 40 on,
  // and cheers: facing the table's arctangent 0.6435011, whose sine and
  // cosine the table gives as 0.5981607 and 0.8013762.
  drown.mPhase = 1;
  tuff->setPosition(Vector3f(0.0f, 45.0f, 0.0f), false);
  navi->setPosition(Vector3f(30.0f, 45.0f, 40.0f), false);
  // The callback comes first and the box goes after it; the hop itself happens on the next tick of
  // the state.
  tuff->outWaterCallback();
  tuff->mWaterBox = nullptr;
  tuff->mFsm->exec(tuff);
  EXPECT_EQ(tuff->getStateID(), TUFF_Emotion);
  EXPECT_FLOAT_EQ(tuff->mFaceDir, 0.6435011f);
  // The hop is 100 along the facing and 160 up. The expected parts are 100 times the table's sine
  // and cosine, as the exact 60 and 80 would not match within float precision.
  EXPECT_FLOAT_EQ(tuff->mVelocity.x, 59.816074f);
  EXPECT_FLOAT_EQ(tuff->mVelocity.y, 160.0f);
  EXPECT_FLOAT_EQ(tuff->mVelocity.z, 80.137619f);
  EXPECT_EQ(static_cast<TuffEmotionState*>(tuff->mCurrentState)->mKind, 5);
}

TEST_F(TuffStateHarmTest, CrushedAndElectrocutedTuffsDieOnTheirTimersAndCountTheirCause) {
  const float s = Tuff::getTuffParms()->mTuffParms.mp038();
  const struct {
    int state;
    float seconds;
    int cause;
  } cases[] = {{TUFF_Pressed, 1.5f, 0}, {TUFF_DenkiDying, 0.3f, 4}};
  for (const auto& c : cases) {
    DeathMgr::clear();
    Tuff* tuff = born(Tuff::kBlue);
    tuff->mFsm->transit(tuff, c.state, nullptr);
    if (c.state == TUFF_Pressed) {
      // Crushing sets x and y to the parameter and flattens z to 0.01.
      EXPECT_FLOAT_EQ(tuff->mScale.x, s);
      EXPECT_FLOAT_EQ(tuff->mScale.y, s);
      EXPECT_FLOAT_EQ(tuff->mScale.z, 0.01f);
    }
    int ticks = 0;
    while (tuff->Creature::isAlive() && ticks < 1000) {
      tuff->mFsm->exec(tuff);
      ++ticks;
    }
    // 1.5 seconds are 90 ticks and 0.3 seconds are 18. Adding 0.5 before the cast rounds to the
    // nearest tick, where a plain cast could drop one.
    EXPECT_NEAR(ticks, static_cast<int>(c.seconds * 60.0f + 0.5f), 1) << c.state;
    EXPECT_EQ(DeathMgr::getDay(c.cause), 1) << c.state;
  }
  // A tuff following an enemy dies uncounted.
  DeathMgr::clear();
  Tuff* follower = born(Tuff::kBlue);
  // Set before the transition, so the flag holds from the state's entry to the death. The 30 ticks
  // that follow exceed the 18 the timer needs.
  follower->mMoveFlags |= FakeTuff::kFollowsEnemy;
  follower->mFsm->transit(follower, TUFF_DenkiDying, nullptr);
  for (int i = 0; i < 30; ++i) follower->mFsm->exec(follower);
  EXPECT_FALSE(follower->Creature::isAlive());
  EXPECT_EQ(DeathMgr::getDay(4), 0);
}

TEST_F(TuffStateHarmTest, ASuckedInTuffFliesSlidesIsDigestedAndShrinksOrIsBlownOutWhenLetGo) {
  const float p016 = Tuff::getTuffParms()->mTuffParms.mP016();
  CollPart inside;
  inside.mCentre = Vector3f(0.0f, 40.0f, 200.0f);
  inside.mRadius = 10.0f;
  // The first pass leaves the tuff inside until it is digested; the second takes the confinement
  // away once it is inside.
  for (bool letGo : {false, true}) {
    Tuff* tuff = born(Tuff::kBlue);
    SuikomiStateArg arg(enemy_.get(), nullptr, &inside);
    tuff->mFsm->transit(tuff, TUFF_Suikomi, &arg);
    auto& suck = *static_cast<TuffSuikomiState*>(tuff->mCurrentState);
    tuff->mFsm->exec(tuff);
    EXPECT_NEAR(length(tuff->mVelocity), 600.0f, 1e-2f) << "flying in";
    EXPECT_GT(tuff->mVelocity.z, 0.0f);
    // This point is about 10.2 from the part's centre, roughly one tick of flight at 600 a second,
    // so the next tick swallows the tuff. With no tube given, phase 1 is passed over.
    tuff->setPosition(Vector3f(0.0f, 30.0f, 198.0f), false);
    tuff->mFsm->exec(tuff);
    ASSERT_EQ(suck.mPhase, 2) << "inside, without a part to slide along";
    EXPECT_EQ(tuff->mConfinementPart, &inside);
    EXPECT_FLOAT_EQ(suck.mTimer, p016);
    if (letGo) {
      // Clearing the part while the state still holds the tuff is how it learns that it was let
      // go. It reacts on its next tick with a blow straight down at 900, credited to the enemy.
      tuff->clearConfinementPart();
      tuff->mFsm->exec(tuff);
      ASSERT_EQ(tuff->getStateID(), TUFF_Blow);
      auto& blow = *static_cast<TuffBlowState*>(tuff->mCurrentState);
      EXPECT_FLOAT_EQ(blow.mArg.mVerticalSpeed, -900.0f);
      EXPECT_EQ(blow.mArg.mFlags, 10) << "gets up with emotion 5";
      EXPECT_EQ(blow.mArg.mAttacker, enemy_.get());
      continue;
    }
    int ticks = 0;
    while (suck.mPhase == 2 && ticks < 5000) {
      tuff->mFsm->exec(tuff);
      ++ticks;
    }
    EXPECT_NEAR(ticks, static_cast<int>(p016 * 60.0f), 2);
    EXPECT_EQ(suck.mPhase, 3);
    tuff->mFsm->exec(tuff);
    // One tick into the last phase, the scale is the time left over the half second: 2 x (0.5 -
    // 1/60), about 0.967.
    EXPECT_NEAR(tuff->mScale.x, 2.0f * (0.5f - 1.0f / 60.0f), 1e-3f) << "shrinking over half a second";
    // The counter goes on from the digestion above, so 6000 bounds both loops together.
    while (tuff->Creature::isAlive() && ticks < 6000) {
      tuff->mFsm->exec(tuff);
      ++ticks;
    }
    EXPECT_FALSE(tuff->Creature::isAlive()) << "digested";
  }
  // The enemy dying first lets the tuff walk away at its size.
  Tuff* freed = born(Tuff::kWhite);
  SuikomiStateArg arg(enemy_.get(), nullptr, &inside);
  freed->mFsm->transit(freed, TUFF_Suikomi, &arg);
  // The enemy dies while the tuff is still flying in, so the release is tested before it is
  // swallowed. 0.8 is the white tuff's size.
  enemy_->setAlive(false);
  freed->mFsm->exec(freed);
  EXPECT_EQ(freed->getStateID(), TUFF_Walk);
  EXPECT_FLOAT_EQ(freed->mScale.x, 0.8f);
  // Digesting needs an enemy.
  common_test::PanicCapture panics;
  world_test::TestCreature plain;
  plain.setAlive(true);
  Tuff* odd = born(Tuff::kRed);
  SuikomiStateArg wrong(&plain, nullptr, &inside);
  odd->mFsm->transit(odd, TUFF_Suikomi, &wrong);
  // Entering with a creature that is no enemy raises nothing; the check sits in the digestion. The
  // phase is set by hand to reach it without the flight.
  static_cast<TuffSuikomiState*>(odd->mCurrentState)->mPhase = 2;
  odd->mFsm->exec(odd);
  EXPECT_EQ(panics.only(), "not teki (tufflet)!");
}

// Inside an enemy turned to stone the tuff is not digested; a stunned
// enemy (its fit bit) goes on digesting it.
TEST_F(TuffStateHarmTest, ADigestionWaitsWhileTheEnemyIsStoneAndRunsWhileItIsStunned) {
  CollPart inside;
  inside.mCentre = Vector3f(0.0f, 40.0f, 200.0f);
  inside.mRadius = 10.0f;
  struct Case {
    std::uint32_t flagsA;
    std::uint32_t flagsB;
    bool digests;
  };
  const Case cases[] = {{EnemyFlagA::kPetrified, 0, false}, {0, EnemyFlagB::kFit, true}};
  for (const Case& c : cases) {
    Tuff* tuff = born(Tuff::kBlue);
    SuikomiStateArg arg(enemy_.get(), nullptr, &inside);
    tuff->mFsm->transit(tuff, TUFF_Suikomi, &arg);
    auto& suck = *static_cast<TuffSuikomiState*>(tuff->mCurrentState);
    tuff->mFsm->exec(tuff);
    tuff->setPosition(Vector3f(0.0f, 30.0f, 198.0f), false);
    tuff->mFsm->exec(tuff);
    ASSERT_EQ(suck.mPhase, 2);
    const float timer = suck.mTimer;
    // Both rows use the same enemy, so its flags are put back after the 30 ticks; the stone bit
    // would otherwise stop the digestion in the second row too.
    const std::uint32_t flagsA = enemy_->mFlagsA;
    const std::uint32_t flagsB = enemy_->mFlagsB;
    enemy_->mFlagsA |= c.flagsA;
    enemy_->mFlagsB |= c.flagsB;
    for (int i = 0; i < 30; ++i) tuff->mFsm->exec(tuff);
    enemy_->mFlagsA = flagsA;
    enemy_->mFlagsB = flagsB;
    if (c.digests) {
      // 30 ticks are half a second, which is what a running digestion takes off the timer.
      EXPECT_NEAR(suck.mTimer, timer - 0.5f, 1e-3f) << "stunned";
    } else {
      EXPECT_FLOAT_EQ(suck.mTimer, timer) << "stone";
    }
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
}

// An enemy that keeps sucking (a floating bag sucks every Tufflet below it,
// those it holds too) digests what it holds: a Tufflet on its way in or
// inside refuses that enemy's suck-in, and its digestion runs on; another
// enemy's suck-in still takes it.
TEST_F(TuffStateHarmTest, ATuffInsideAnEnemyRefusesItsSuckInAndIsDigestedOnTime) {
  CollPart inside;
  inside.mCentre = Vector3f(0.0f, 40.0f, 200.0f);
  inside.mRadius = 10.0f;
  Tuff* tuff = born(Tuff::kBlue);
  InteractSuikomi_Test suck(enemy_.get(), nullptr, &inside);
  ASSERT_TRUE(tuff->stimulate(suck));
  // This reference is still used after another enemy has taken the tuff, so the test relies on the
  // state object staying the same one across that re-entry.
  auto& state = *static_cast<TuffSuikomiState*>(tuff->mCurrentState);
  tuff->mFsm->exec(tuff);
  EXPECT_FALSE(tuff->stimulate(suck)) << "on its way in";
  tuff->setPosition(Vector3f(0.0f, 30.0f, 198.0f), false);
  tuff->mFsm->exec(tuff);
  ASSERT_EQ(state.mPhase, 2);
  for (int i = 0; i < 60; ++i) tuff->mFsm->exec(tuff);
  const float timer = state.mTimer;
  // Accepting the suck-in again would start the state over and refill the timer; an enemy that
  // sucks without pause would then never finish digesting.
  EXPECT_FALSE(tuff->stimulate(suck)) << "inside";
  EXPECT_EQ(state.mPhase, 2);
  EXPECT_FLOAT_EQ(state.mTimer, timer) << "its digestion runs on";
  EXPECT_EQ(tuff->mConfinementPart, &inside);

  Probe::Obj other;
  other.setAlive(true);
  other.mLife = 10.0f;
  InteractSuikomi_Test another(&other, nullptr, &inside);
  // Another enemy's suck-in restarts the whole course: the state names the new enemy and goes back
  // to phase 0, the flight in.
  EXPECT_TRUE(tuff->stimulate(another));
  EXPECT_EQ(state.mEnemy, &other);
  EXPECT_EQ(state.mPhase, 0);
}

// Sucked in by a tube: the tuff flies to the tube's start, sticks to it,
// slides along its axis at 350 and is swallowed at its end.
TEST_F(TuffStateHarmTest, ASuckedInTuffSlidesAlongATubeAtThreeHundredFifty) {
  CollPart inside;
  inside.mCentre = Vector3f(0.0f, 40.0f, 400.0f);
  inside.mRadius = 10.0f;
  CollPart tube;
  tube.mKind = CollPart::kTube;
  tube.mCentre = Vector3f(0.0f, 30.0f, 100.0f);
  tube.mRadius = 12.0f;
  CollPart end;
  end.mCentre = Vector3f(0.0f, 30.0f, 300.0f);
  end.mRadius = 8.0f;
  // The child part marks the tube's far end, so the axis runs from z 100 to z 300 at height 30.
  tube.add(&end);
  Tuff* tuff = born(Tuff::kYellow);
  SuikomiStateArg arg(enemy_.get(), &tube, &inside);
  tuff->mFsm->transit(tuff, TUFF_Suikomi, &arg);
  auto& suck = *static_cast<TuffSuikomiState*>(tuff->mCurrentState);
  // 5 units short of the tube's start, near enough to stick on the next tick.
  tuff->setPosition(Vector3f(0.0f, 30.0f, 95.0f), false);
  tuff->mFsm->exec(tuff);
  ASSERT_EQ(suck.mPhase, 1) << "stuck to the tube's start";
  int ticks = 0;
  while (suck.mPhase == 1 && ticks < 200) {
    tuff->mFsm->exec(tuff);
    // The tick that swallows the tuff also changes its velocity, so the sliding speed is checked
    // only if the phase is still 1 after the step.
    if (suck.mPhase == 1) {
      EXPECT_FLOAT_EQ(tuff->mVelocity.z, 350.0f) << "tick " << ticks;
      EXPECT_FLOAT_EQ(tuff->mVelocity.x, 0.0f);
      EXPECT_FLOAT_EQ(tuff->mVelocity.y, 0.0f);
    }
    ++ticks;
  }
  EXPECT_EQ(suck.mPhase, 2) << "swallowed at the far end";
  // 200 units at 350 a second.
  EXPECT_NEAR(ticks, static_cast<int>(200.0f / 350.0f * 60.0f), 3);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TuffStateHarmTest, ASwallowedTuffSpatOutWalksAndPanicRefusesBlowsPanicsAndDrops) {
  Tuff* tuff = born(Tuff::kRed);
  SwallowedStateArg arg(63);
  tuff->mFsm->transit(tuff, TUFF_Swallowed, &arg);
  tuff->mFsm->exec(tuff);
  EXPECT_EQ(tuff->getStateID(), TUFF_Walk) << "not in a mouth: spat out";
  EXPECT_EQ(tuff->mSoundObject->countOf(10274), 1);
  EXPECT_EQ(tuff->getCurrActionID(), 1) << "free after the mouth";

  // The new variable's name is already in scope in its own initializer and hides the helper;
  // this-> is needed to reach the function.
  Tuff* panicking = this->panicking(Tuff::kBlue, PanicStateArg::kFire);
  TuffBlowInitArg blow(Vector3f(0, 100, 0), 0.0f, 0, 0, nullptr);
  panicking->mFsm->transit(panicking, TUFF_Blow, &blow);
  panicking->mFsm->transit(panicking, TUFF_FallMeck, nullptr);
  PanicStateArg again(PanicStateArg::kWater);
  panicking->mFsm->transit(panicking, TUFF_Panic, &again);
  EXPECT_EQ(panicking->getStateID(), TUFF_Panic);
  // The state number alone would not tell a refused panic from a restarted one; the kind still
  // being fire does.
  EXPECT_EQ(panicOf(panicking).mKind, PanicStateArg::kFire);
}

TEST_F(TuffStateHarmTest, ABattleDeathInVersusGivesItsColoursNestASeedAndIsARealDeath) {
  ItemOnyon::Mgr nests;
  // The global manager points to a local object, so it must be cleared before the test returns.
  ItemOnyon::mgr = &nests;
  const struct {
    GameMode mode;
    int killKind;
    int colour;
    int seeds;  // one more seed pending at the nest of the tuff's colour
  } cases[] = {{kModeVersus, 1, Tuff::kRed, 1},
               {kModeVersus, 0, Tuff::kRed, 0},
               {kModeStory, 1, Tuff::kRed, 0},
               {kModeVersus, 1, Tuff::kBlue, 1}};
  gameSystem->mMode = kModeVersus;
  Onyon* blue = nests.birth(0, Tuff::kBlue);
  Onyon* red = nests.birth(0, Tuff::kRed);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kill kind " << c.killKind << " colour " << c.colour);
    gameSystem->mMode = c.mode;
    // The nests live through all the rows and their pending seeds add up, so each row compares
    // with the counts it started from.
    const int redBefore = red->mSeedsPending;
    const int blueBefore = blue->mSeedsPending;
    Tuff* tuff = born(c.colour);
    DyingStateArg arg(-1, c.killKind);
    tuff->mFsm->transit(tuff, TUFF_Dying, &arg);
    // Cleared after entering the dying state, so the single death sound counted below comes from
    // the end of the animation.
    tuff->mSoundObject->clearLog();
    SysShape::KeyEvent key;
    key.mType = SysShape::KeyEvent::kAnimationEnd;
    tuff->onKeyEvent(key);
    EXPECT_FALSE(tuff->Creature::isAlive());
    // Both nests are checked in each row, so a seed that goes to the wrong colour fails even if
    // the total is right.
    EXPECT_EQ(red->mSeedsPending - redBefore, c.colour == Tuff::kRed ? c.seeds : 0);
    EXPECT_EQ(blue->mSeedsPending - blueBefore, c.colour == Tuff::kBlue ? c.seeds : 0);
    EXPECT_EQ(tuff->mSoundObject->countOf(10256), 1) << "the death sound: not a silent removal";
  }
  ItemOnyon::mgr = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
