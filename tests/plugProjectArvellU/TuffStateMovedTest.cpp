// The tuff moved by others: running to the hand and hanging there, the
// rescue carry, the flight with the flower's glide and the black dive,
// blown away and lying down, tripping, falling and burying, and the
// retired flick.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/AIConstants.h"
#include "Game/BaseItem.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/GameStat.h"
#include "Game/NaviState.h"
#include "Game/TuffAI.h"
#include "TSM/Navi.h"
#include "TSM/Tuff.h"
#include "Game/ParticleMgr.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "efx/TTfEffectMgr.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectBostrinU/EffectFixture.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Triangle.h"

namespace {

using namespace Game;

// The multiplier and increment of the generator, named here because the glide test also uses them
// to work out a single step of the state.
constexpr std::uint32_t kA = 1103515245u;
constexpr std::uint32_t kC = 12345u;

// Changes the caller's state in place and returns the draw in [0, 1). Unsigned arithmetic wraps on
// overflow, which the sequence relies on.
float drawAfter(std::uint32_t& state) {
  state = state * kA + kC;
  return static_cast<float>((state >> 16) & 0x7FFF) / 32768.0f;
}

// The first generator state whose next draw passes the test.
template <typename Test>
std::uint32_t stateWhere(Test test) {
  // The search has no upper end: a test that no draw can pass would loop forever. The draw is made
  // on a copy, so the value returned is the state before the passing draw, ready to be given to
  // set_sim_state.
  for (std::uint32_t s = 1;; ++s) {
    std::uint32_t t = s;
    if (test(drawAfter(t))) return s;
  }
}

// A creature that keeps what reaches it and answers by script.
struct Target : public world_test::TestCreature {
  // The type number is what makes a target an enemy or not; the answer to all interactions is the
  // same fixed accepts.
  explicit Target(bool enemy, bool accepts) : mAccepts(accepts) {
    mObjectTypeID = enemy ? 2 : 1024;
    setAlive(true);
  }
  bool stimulate(Interaction& interaction) override {
    // Keeps the damage of the last hip drop and counts the other kinds. What was received is
    // recorded even when the answer is a refusal.
    if (auto* drop = dynamic_cast<InteractHipdrop*>(&interaction)) mHipdrop = drop->mDamage;
    if (dynamic_cast<InteractEarthquake*>(&interaction) != nullptr) ++mQuakes;
    if (dynamic_cast<InteractPress*>(&interaction) != nullptr) ++mPresses;
    if (dynamic_cast<InteractFlyCollision*>(&interaction) != nullptr) ++mFlies;
    return mAccepts;
  }
  bool mAccepts;
  float mHipdrop = 0.0f;
  int mQuakes = 0;
  int mPresses = 0;
  int mFlies = 0;
};

// Adds a cell grid over the world fixture, 1000 units square in cells of 100, so that searches by
// area find the targets a test enters. The targets are owned here. Each must leave the cells
// before it is deleted, and the cells go after the last target.
class TuffStateMovedTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    const float rect[4] = {-500.0f, -500.0f, 500.0f, 500.0f};
    cells_ = new CellPyramid();
    cells_->create(rect, 100.0f);
    cellMgr = cells_;
  }
  void TearDown() override {
    for (Target* t : entered_) {
      cells_->removeLegs(*t);
      delete t;
    }
    delete cells_;
    cellMgr = nullptr;
    // Only the burying test creates this manager; in the others the pointer is null and deleting
    // it does nothing.
    delete ItemTuffhead::mgr;
    ItemTuffhead::mgr = nullptr;
    TuffWorldTest::TearDown();
  }
  bool withModels() override { return false; }
  // A target in the cells at the position, kept until the test ends.
  Target& enter(bool enemy, const Vector3f& at) {
    auto* target = new Target(enemy, true);
    target->mPos = at;
    target->mRadius = 2.0f;
    // Filed in the cells after its position and radius are set, so that it is entered where it
    // stands and at its size.
    target->updateCell();
    entered_.push_back(target);
    return *target;
  }
  // A captain in the throw-wait state, which is what keeps a tuff running to his hand or hanging
  // there. He gets his controller before the transition.
  Navi* inThrowWait() {
    Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
    navi->init(nullptr);
    navi->mController = pad_;
    navi->transit(NSID_ThrowWait, nullptr);
    return navi;
  }
  // The velocity is written after entering the flight, so the test's own values hold whatever the
  // entry did. The horizontal part, 40 and 30, has length 50.
  Tuff* thrown(int colour, int stage, float vy) {
    Tuff* tuff = born(colour);
    tuff->changeHappa(stage);
    tuff->mFsm->transit(tuff, TUFF_Flying, nullptr);
    tuff->mVelocity = Vector3f(40.0f, vy, 30.0f);
    return tuff;
  }
  CellPyramid* cells_ = nullptr;
  std::vector<Target*> entered_;
};

TEST_F(TuffStateMovedTest, GoHangRunsToTheHandTwiceAsFastFromAfarAndHangedHoldsStillUnpushable) {
  Navi* navi = inThrowWait();
  // This velocity has length 5, which is the + 5 in both expected speeds: the captain's own speed
  // is added to the tuff's run.
  navi->mVelocity = Vector3f(3.0f, 0.0f, 4.0f);
  const float run = Tuff::getTuffParms()->mTuffParms.mp001();
  struct Case {
    float distance, speed;
  };
  // Twice the grab reach is 30. At exactly 30 the tuff still runs at its plain speed, at 31 at
  // double speed.
  for (const Case& c : {Case{30.0f, run + 5.0f}, Case{31.0f, 2.0f * run + 5.0f}}) {
    Tuff* tuff = born();
    tuff->mNavi = navi;
    tuff->setPosition(Vector3f(0.0f, 0.0f, c.distance), false);
    tuff->mFsm->transit(tuff, TUFF_GoHang, nullptr);
    EXPECT_FALSE(tuff->isPushable());
    tuff->mFsm->exec(tuff);
    // The tuff stands at positive z and the captain at the origin, so running to him is negative.
    EXPECT_NEAR(tuff->mTargetVelocity.z, -c.speed, 1e-3f) << "beyond twice the grab reach " << c.distance;
    tuff->mFsm->transit(tuff, TUFF_Walk, nullptr);
    EXPECT_TRUE(tuff->isPushable());
  }

  Tuff* held = born();
  held->mNavi = navi;
  // Given some velocity first, so that the zero found after entering is the state's doing.
  held->mVelocity = Vector3f(1.0f, 2.0f, 3.0f);
  held->mFsm->transit(held, TUFF_Hanged, nullptr);
  EXPECT_FALSE(held->isCollisionActive());
  EXPECT_EQ(held->mSoundObject->countOf(10296), 1);
  EXPECT_EQ(held->mSoundObject->countOf(10242), 1);
  EXPECT_EQ(length(held->mVelocity), 0.0f);
  held->mFsm->exec(held);
  EXPECT_EQ(held->getStateID(), TUFF_Hanged);
  // Nothing is sent to the tuff. It looks at its captain's state on its own tick and lets go when
  // he is no longer waiting to throw.
  navi->transit(NSID_Walk, nullptr);
  held->mFsm->exec(held);
  EXPECT_EQ(held->getStateID(), TUFF_Walk) << "the captain let go";
  EXPECT_TRUE(held->isCollisionActive());
}

TEST_F(TuffStateMovedTest, ARescuedTuffHangsWhileItsRescuerWalksInTheRescueAction) {
  Tuff* rescuer = born();
  Tuff* tuff = born(Tuff::kRed);
  TuffAI::CreatureActionArg rescue(tuff);
  // Action 12 with this argument makes the first tuff the second one's rescuer. The hanging tuff
  // checks that on each tick, so switching the rescuer to action 1 frees it.
  rescuer->mBrain->start(12, &rescue);
  WaterHangedStateArg arg(rescuer);
  tuff->mFsm->transit(tuff, TUFF_WaterHanged, &arg);
  tuff->mFsm->exec(tuff);
  EXPECT_EQ(tuff->getStateID(), TUFF_WaterHanged);
  rescuer->mBrain->start(1, nullptr);
  tuff->mFsm->exec(tuff);
  EXPECT_EQ(tuff->getStateID(), TUFF_Walk);
}

TEST_F(TuffStateMovedTest, AFlightLandsAfterTwoHundredFortyTicksAndBlackDivesAtTheApexAtAnyStage) {
  Tuff* tuff = thrown(Tuff::kRed, 0, 500.0f);
  // 239 ticks, after which the tuff must still be flying; the one below is the 240th, four seconds
  // in, and forces the landing.
  for (int t = 1; t < 240; ++t) tuff->mFsm->exec(tuff);
  EXPECT_EQ(tuff->getStateID(), TUFF_Flying);
  tuff->mFsm->exec(tuff);
  EXPECT_EQ(tuff->getStateID(), TUFF_Walk) << "forced landing";
  EXPECT_EQ(tuff->mSoundObject->countOf(10244), 1);
  EXPECT_EQ(tuff->getCurrActionID(), 1) << "free after the landing";

  for (int stage = 0; stage < 3; ++stage) {
    Tuff* black = thrown(Tuff::kBlack, stage, 0.5f);
    black->mFsm->exec(black);
    EXPECT_EQ(black->getStateID(), TUFF_Flying) << "still rising";
    // A vertical speed of exactly 0 already counts as the apex, while 0.5 is still rising.
    black->mVelocity.y = 0.0f;
    black->mFsm->exec(black);
    EXPECT_EQ(black->getStateID(), TUFF_HipDrop) << "stage " << stage;
  }
}

TEST_F(TuffStateMovedTest, OnlyAFlowerGlidesAfterTheApexWithTheGlideScaleBitForBit) {
  const float g = aiConstants != nullptr ? aiConstants->mParms.mGravity() : AIConstants::kDefaultGravity;
  TuffParms::Parms& parms = Tuff::getTuffParms()->mTuffParms;
  // Binding a reference to a member of the temporary keeps the whole NaviParms object alive until
  // the test ends.
  const NaviParms::Parms& captain = NaviParms().mNaviParms;
  for (int stage = 0; stage < 3; ++stage) {
    // Already falling, so the first tick is past the apex and decides whether this stage glides.
    Tuff* tuff = thrown(Tuff::kRed, stage, -1.0f);
    tuff->mFsm->exec(tuff);
    auto* flying = static_cast<TuffFlyingState*>(tuff->mCurrentState);
    EXPECT_EQ(flying->mFloating, stage == 2 ? 1 : 0) << stage;
    if (stage != 2) continue;
    // With a as 0.8 of gravity, b as the flower's gravity and c as a starting speed, e is the
    // speed after falling the throw height and (e - c) / b the time that takes. k is half the
    // landing time over that fall time; a k of 0.5 would leave 20 and 15 of the horizontal 40 and
    // 30.
    const float a = 0.8f * g;
    const float b = g * parms.mp048();
    // This could be shortened to 0.075 x (a - b), but the results are compared bit for bit, so the
    // terms and their order must stay as they are.
    const float c = (a - b) * (-0.075f) + 0.15f * a - 0.15f * b;
    const float e = std::sqrt(2.0f * captain.mThrowHeightMax() * b + c * c);
    const float k = (0.5f * captain.mLandingTime()) / ((e - c) / b);
    EXPECT_EQ(tuff->mVelocity.x, 40.0f * k);
    EXPECT_EQ(tuff->mVelocity.z, 30.0f * k);
    EXPECT_EQ(tuff->mVelocity.y, 0.0f);
    // The length of 40 and 30 before the scaling by k.
    EXPECT_FLOAT_EQ(flying->mSpeed[0], 50.0f);
    // Gliding: one draw a tick.
    const std::uint32_t before = qstl::rng::get_sim_state();
    tuff->mFsm->exec(tuff);
    // One step of the generator from the state before, so a tick that made no draw or two would
    // fail.
    EXPECT_EQ(qstl::rng::get_sim_state(), before * kA + kC);
    EXPECT_GT(tuff->mVelocity.y, 0.0f) << "lifted by g - effective gravity";
  }

  // A flower gravity rate of 0 skips the glide instead of 0/0.
  const float rate = parms.mp048();
  // The parameters are shared by all tuffs, so the rate is put back right after the one tick that
  // needs it, before the checks.
  parms.mp048.mValue = 0.0f;
  Tuff* flower = thrown(Tuff::kRed, 2, -1.0f);
  flower->mFsm->exec(flower);
  parms.mp048.mValue = rate;
  EXPECT_EQ(static_cast<TuffFlyingState*>(flower->mCurrentState)->mFloating, 0);
  EXPECT_TRUE(std::isfinite(flower->mVelocity.x));
  EXPECT_FLOAT_EQ(flower->mVelocity.x, 40.0f);
}

// A flight shows the shared throw trail at the body and the colour's blur
// following the body's transform; the black tuff's dive ends both and
// shows its dive trail at the body until the dive is over.
TEST_F(TuffStateMovedTest, AFlightTrailsTheColoursBlurAndTheBlackDiveSwapsItForTheDiveTrail) {
  std::vector<efx_test::Res> resources;
  for (std::uint16_t id : {330, 370, 371, 372, 373, 374}) resources.push_back({id});
  ParticleMgr* particles = efx_test::startParticles(kit(), resources);
  ASSERT_NE(particles->mEmitterManager, nullptr);
  // Gives -1 when there is no emitter, so a missing effect fails the comparison instead of reading
  // through null.
  auto idOf = [](const QPAEmitter* emitter) { return emitter != nullptr ? int(emitter->mResource->mId) : -1; };
  auto registered = [](const CNode& context) { return context.mParent != nullptr; };

  // Blur resources by colour index. Colours 1, 5 and 6 share 372.
  const int blurs[7] = {371, 372, 374, 370, 373, 372, 372};
  for (int colour = 0; colour < 7; ++colour) {
    Tuff* tuff = born(colour);
    tuff->changeShape(colour);
    tuff->mFsm->transit(tuff, TUFF_Flying, nullptr);
    tuff->mVelocity = Vector3f(40.0f, 500.0f, 30.0f);
    efx::TTuffEffectSet& fx = tuff->mEffectSet->mEffects;
    EXPECT_TRUE(registered(fx.mThrown)) << colour;
    // The addresses are compared and not the values: the trail points at the tuff's own position
    // and so follows it without being told.
    EXPECT_EQ(fx.mThrown.mPosition, &tuff->mPosition) << colour;
    ASSERT_EQ(idOf(fx.mNageBlur.mEmitter), blurs[colour]) << "colour " << colour;
    // The blur rides the body's transform.
    tuff->mBaseTrMatrix.makeT(Vector3f(-70.0f + float(colour), 25.0f, 140.0f));
    // The particle update carries the matrix over to the emitter. The x value differs for each
    // colour, so a place left from the tuff before cannot pass.
    particles->update();
    ASSERT_NE(fx.mNageBlur.mEmitter, nullptr);
    EXPECT_EQ(fx.mNageBlur.mEmitter->mGlobalTranslate[0], -70.0f + float(colour));
    EXPECT_EQ(fx.mNageBlur.mEmitter->mGlobalTranslate[1], 25.0f);
    EXPECT_EQ(fx.mNageBlur.mEmitter->mGlobalTranslate[2], 140.0f);
    for (int t = 0; t < 240 && tuff->getStateID() == TUFF_Flying; ++t) tuff->mFsm->exec(tuff);
    EXPECT_EQ(tuff->getStateID(), TUFF_Walk);
    EXPECT_FALSE(registered(fx.mThrown)) << "landed: the trail ends";
    EXPECT_EQ(fx.mNageBlur.mEmitter, nullptr) << "and the blur fades";
    EXPECT_EQ(fx.mBlackDown.mEmitter, nullptr) << "no dive, no dive trail";
  }

  // Thrown with no vertical speed, it is at the apex on its first tick and dives at once.
  Tuff* black = thrown(Tuff::kBlack, 1, 0.0f);
  efx::TTuffEffectSet& fx = black->mEffectSet->mEffects;
  black->mFsm->exec(black);
  ASSERT_EQ(black->getStateID(), TUFF_HipDrop);
  EXPECT_FALSE(registered(fx.mThrown));
  EXPECT_EQ(fx.mNageBlur.mEmitter, nullptr);
  ASSERT_EQ(idOf(fx.mBlackDown.mEmitter), 330);
  black->setPosition(Vector3f(15.0f, 60.0f, -35.0f), false);
  particles->update();
  ASSERT_NE(fx.mBlackDown.mEmitter, nullptr);
  EXPECT_EQ(fx.mBlackDown.mEmitter->mGlobalTranslate[0], 15.0f) << "the dive trail follows the body";
  EXPECT_EQ(fx.mBlackDown.mEmitter->mGlobalTranslate[1], 60.0f);
  EXPECT_EQ(fx.mBlackDown.mEmitter->mGlobalTranslate[2], -35.0f);
  black->mFsm->transit(black, TUFF_Walk, nullptr);
  EXPECT_EQ(fx.mBlackDown.mEmitter, nullptr) << "the dive over, its trail fades";

  // The emitters are deleted while the particle manager still exists, as its emitter manager is
  // reached through it.
  particles->mEmitterManager->deleteAllEmitters();
  ParticleMgr::deleteInstance();
}

TEST_F(TuffStateMovedTest, TheHipDropHoversThenDivesAtTheNearestEnemyAndItsQuakeReachesTheThudRadius) {
  // This enemy is 30 away and the next one 45, so the dive must go along positive x. The two
  // targets at 59 and 61 are no enemies and bracket the thud radius of 60.
  enter(true, Vector3f(30.0f, 0.0f, 0.0f));
  Target& farEnemy = enter(true, Vector3f(0.0f, 0.0f, -45.0f));
  Target& within = enter(false, Vector3f(0.0f, 0.0f, 59.0f));
  Target& outside = enter(false, Vector3f(0.0f, 0.0f, 61.0f));
  Tuff* tuff = born(Tuff::kBlack);
  tuff->mFsm->transit(tuff, TUFF_HipDrop, nullptr);
  auto* drop = static_cast<TuffHipDropState*>(tuff->mCurrentState);
  const float dt = sys->mDeltaTime;
  int ticks = 0;
  while (drop->mPhase == 0 && ticks < 100) {
    tuff->mFsm->exec(tuff);
    ++ticks;
  }
  // A quarter second is 15 ticks at 60 a second; the margin lets the summed time round to a tick
  // either way.
  EXPECT_NEAR(static_cast<float>(ticks), 0.25f / dt, 1.01f) << "a quarter second's hover";
  EXPECT_NEAR(tuff->mVelocity.x, 120.0f, 1e-3f) << "toward the nearer enemy";
  EXPECT_NEAR(tuff->mVelocity.z, 0.0f, 1e-3f);
  const float g = aiConstants != nullptr ? aiConstants->mParms.mGravity() : AIConstants::kDefaultGravity;
  EXPECT_FLOAT_EQ(tuff->mVelocity.y, -0.5f * g);

  // The landing is reported by hand, with no triangle, so the quake spreads from where the tuff
  // stands and needs no map.
  drop->onBounce(tuff, nullptr);
  EXPECT_EQ(drop->mPhase, 2);
  EXPECT_EQ(within.mQuakes, 1);
  EXPECT_EQ(outside.mQuakes, 0) << "beyond the thud radius P017";
  EXPECT_EQ(tuff->mSoundObject->countOf(10318), 1);

  // Falling onto an enemy: the hip drop's damage P022, then a press.
  Tuff* second = born(Tuff::kBlack);
  second->mFsm->transit(second, TUFF_HipDrop, nullptr);
  // Moving downward when it touches the enemy, as in a real dive.
  second->mVelocity.y = -10.0f;
  CollEvent event;
  event.mCollidingCreature = &farEnemy;
  second->mCurrentState->onCollision(second, event);
  EXPECT_FLOAT_EQ(farEnemy.mHipdrop, Tuff::getTuffParms()->mTuffParms.mP022());
  EXPECT_EQ(farEnemy.mPresses, 1);
  EXPECT_EQ(second->mSoundObject->countOf(10364), 1);
  EXPECT_EQ(second->getStateID(), TUFF_Walk);
}

TEST_F(TuffStateMovedTest, ABlowNeedsItsArgumentAndEndsDeadLyingDownOrFollowingTheWhistle) {
  Tuff* bare = born();
  {
    // The capture lives in its own block, so it ends before the rest of the test runs.
    common_test::PanicCapture panics;
    bare->mFsm->transit(bare, TUFF_Blow, nullptr);
    EXPECT_EQ(panics.only(), "flick needs TuffBlowInitArg !\n");
  }

  // The vertical speed takes one draw: vy x (1 + r x 0.1).
  Tuff* tuff = born();
  std::uint32_t state = 77;
  qstl::rng::set_sim_state(state);
  TuffBlowInitArg arg(Vector3f(10.0f, 200.0f, 0.0f), 0.0f, 1, 0, nullptr);
  tuff->mFsm->transit(tuff, TUFF_Blow, &arg);
  const float r = drawAfter(state);
  // A draw of 0.5 turns 200 into 210. The comparison is exact, so the factor must be computed in
  // this form.
  EXPECT_EQ(tuff->mVelocity.y, 200.0f * (1.0f + r * 0.1f));
  tuff->mCurrentState->onBounce(tuff, nullptr);
  EXPECT_EQ(tuff->getStateID(), TUFF_Dead) << "kill 1";
  EXPECT_FALSE(tuff->Creature::isAlive());

  // Kill 0 with bit 3: lie down, get up, show emotion 5.
  Tuff* emotional = born();
  TuffBlowInitArg showEmotion(Vector3f(0.0f, 100.0f, 10.0f), 0.0f, 0, TuffBlowInitArg::kEmotionAfter, nullptr);
  emotional->mFsm->transit(emotional, TUFF_Blow, &showEmotion);
  emotional->mCurrentState->onBounce(emotional, nullptr);
  ASSERT_EQ(emotional->getStateID(), TUFF_KokeDamage);
  auto* lying = static_cast<TuffKokeDamageState*>(emotional->mCurrentState);
  EXPECT_FLOAT_EQ(lying->mTime, 1.0f);
  lying->mPhase = 2;
  emotional->startMotion(31, 31, nullptr, nullptr);
  emotional->mFsm->exec(emotional);
  EXPECT_EQ(emotional->getStateID(), TUFF_Emotion);

  // A whistle during the flight: up at once and into the formation.
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 50.0f));
  Tuff* called = born();
  TuffBlowInitArg blown(Vector3f(0.0f, 100.0f, 10.0f), 0.0f, 0, 0, nullptr);
  called->mFsm->transit(called, TUFF_Blow, &blown);
  // In flight the whistle is just noted. It takes effect at the bounce, where it is handed on to
  // the lying state as the kWhistled flag.
  called->mCurrentState->onWhistle(called, navi);
  called->mCurrentState->onBounce(called, nullptr);
  ASSERT_EQ(called->getStateID(), TUFF_KokeDamage);
  lying = static_cast<TuffKokeDamageState*>(called->mCurrentState);
  EXPECT_EQ(lying->mFlags & TuffKokeDamageArg::kWhistled, TuffKokeDamageArg::kWhistled);
  lying->mPhase = 2;
  called->mCurrentState->onKeyEvent(called, SysShape::KeyEvent());
  SysShape::KeyEvent end;
  // The end of the getting-up animation is what lets the tuff go, and with the whistle noted it
  // goes straight to action 0 under that captain.
  end.mType = SysShape::KeyEvent::kAnimationEnd;
  called->mCurrentState->onKeyEvent(called, end);
  EXPECT_EQ(called->getStateID(), TUFF_Walk);
  EXPECT_EQ(called->getCurrActionID(), 0) << "the formation right after getting up";
  EXPECT_EQ(called->mNavi, navi);

  // A whistle while lying ends the lying time at once.
  Tuff* resting = born();
  // Five seconds of lying would take 300 ticks. After the whistle a single tick must be enough.
  TuffKokeDamageArg rest(0, 5.0f);
  resting->mFsm->transit(resting, TUFF_KokeDamage, &rest);
  lying = static_cast<TuffKokeDamageState*>(resting->mCurrentState);
  lying->mPhase = 1;
  lying->onWhistle(resting, navi);
  resting->mFsm->exec(resting);
  EXPECT_EQ(lying->mPhase, 2) << "getting up";
}

TEST_F(TuffStateMovedTest, ATripPicksTheLongFallAtNinetyNinePercentAndLoopsThreeToSixTimes) {
  struct Case {
    bool shortFall;
    float loopDraw;
    int motion, loops;
  };
  for (const Case& c : {Case{false, 0.0f, 60, 3}, Case{true, 0.0f, 26, 3}, Case{false, 0.999f, 60, 6}}) {
    const std::uint32_t state = stateWhere([&](float r) {
      if ((r >= 0.99f) != c.shortFall) return false;
      return true;
    });
    // The loop draw follows the animation draw: search the pair.
    std::uint32_t pick = state;
    // The animation draw and the loop draw are consecutive, so one state must satisfy both. The
    // loops are 3 plus four times the second draw, cut to a whole number: 0 gives 3 and 0.999
    // gives 6.996, hence 6.
    for (std::uint32_t s = state;; ++s) {
      std::uint32_t t = s;
      const float first = drawAfter(t);
      const float second = drawAfter(t);
      if ((first >= 0.99f) == c.shortFall && static_cast<int>(3.0f + second * 4.0f) == c.loops) {
        pick = s;
        break;
      }
    }
    Tuff* tuff = born();
    // Seeded after the birth, so that the trip's two draws are the first ones taken.
    qstl::rng::set_sim_state(pick);
    tuff->mFsm->transit(tuff, TUFF_Koke, nullptr);
    auto* koke = static_cast<TuffKokeState*>(tuff->mCurrentState);
    EXPECT_TRUE(tuff->isMotion(c.motion)) << c.motion;
    EXPECT_EQ(koke->mLoops, c.loops);
    SysShape::KeyEvent loop;
    loop.mType = 1;
    // Each event uses up one loop, so one event fewer than the count leaves exactly 1: for 3
    // loops, two events.
    for (int k = 1; k < c.loops; ++k) tuff->mCurrentState->onKeyEvent(tuff, loop);
    EXPECT_EQ(koke->mLoops, 1);
    koke->onWhistle(tuff, nullptr);
    EXPECT_EQ(koke->mLoops, 0) << "a whistle ends the next loop";
  }
}

TEST_F(TuffStateMovedTest, AFallBuriesTheTuffAsASproutBelowNinetyNineSproutsOnly) {
  // Deleted by the fixture's TearDown.
  ItemTuffhead::mgr = new ItemTuffhead::Mgr();
  Sys::Triangle floor;
  struct Case {
    int planted;
    bool buried;
  };
  // With 98 sprouts there is room for one more, which makes 99; at 99 the tuff stays up and walks
  // on.
  for (const Case& c : {Case{99, false}, Case{98, true}}) {
    GameStat::sproutTuffs.clear();
    GameStat::sproutTuffs.mCounts[Tuff::kRed] = c.planted;
    Tuff* tuff = born(Tuff::kRed);
    tuff->setPosition(Vector3f(5.0f, 0.0f, 6.0f), false);
    FallMeckStateArg arg(1);
    tuff->mFsm->transit(tuff, TUFF_FallMeck, &arg);
    const int before = ItemTuffhead::mgr->getChildCount();
    // Burying removes the tuff from play, yet it must not count as a death, so the day's total is
    // taken before the bounce and compared after it.
    const int deaths = DeathMgr::getDay(DeathMgr::kAll);
    tuff->mCurrentState->onBounce(tuff, &floor);
    EXPECT_EQ(ItemTuffhead::mgr->getChildCount() - before, c.buried ? 1 : 0) << c.planted;
    EXPECT_EQ(tuff->Creature::isAlive(), !c.buried);
    // The birth mode is static and shared, so it must be back at 0 after the sprout is made, or it
    // would carry over to the next birth.
    EXPECT_EQ(TuffMgr::sBirthMode, 0);
    EXPECT_EQ(DeathMgr::getDay(DeathMgr::kAll), deaths) << "no death counted";
    if (!c.buried) {
      EXPECT_EQ(tuff->getStateID(), TUFF_Walk);
    }
  }
}

TEST_F(TuffStateMovedTest, TheRetiredFlickStopsTheGameOnEntryAndOnItsTick) {
  Tuff* tuff = born();
  common_test::PanicCapture panics;
  tuff->mFsm->transit(tuff, TUFF_Flick, nullptr);
  tuff->mFsm->exec(tuff);
  // Checked fatally before indexing. Two messages also show that the tuff did enter the state,
  // since the second comes from the state's own tick.
  ASSERT_EQ(panics.messages().size(), 2u);
  EXPECT_EQ(panics.messages()[0], "flick:init:erase\n");
  EXPECT_EQ(panics.messages()[1], "flick:exec:erase\n");
}

}  // namespace
