// The tuff's scripted states as the game runs them: the emotion's
// weighted animations, the hop into a hole and its shrink, the fountain's
// arc and shot, both with a target at the tuff itself, the flight from the
// nearest enemy with its draws, and the carrot that lands and goes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/Interaction.h"
#include "TSM/Tuff.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"

namespace {

using namespace Game;

// Repeats the generator's step so that tests can predict its draws. It advances the caller's
// state, relies on unsigned wrap-around, and returns a value from 0 up to but not including 1.
// From state 1 the new state is 1103527590, its upper bits give 16838, and the draw is about
// 0.514.
float drawAt(std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return static_cast<float>((state >> 16) & 0x7FFF) / 32768.0f;
}

// The first generator state whose next draws pass the tests in order.
template <typename... Tests>
std::uint32_t stateWhere(Tests... tests) {
  // Each candidate starts again from its own copy, and the fold runs left to right, so the first
  // test sees the first draw, the second the next, and so on. The state returned is the one before
  // those draws. There is no upper limit, so the tests must be ones that some state can pass.
  for (std::uint32_t s = 1;; ++s) {
    std::uint32_t t = s;
    if ((tests(drawAt(t)) && ...)) return s;
  }
}

class TuffStateScriptedTest : public tuff_test::TuffWorldTest {
 protected:
  // Enemies exist only if enemyAt made the cells, so one check covers both. Each enemy leaves the
  // cells before it is deleted, the cells go after the last enemy, and the global is cleared
  // before the base teardown runs.
  void TearDown() override {
    if (cells_ != nullptr) {
      for (world_test::TestCreature* e : enemies_) {
        cells_->removeLegs(*e);
        delete e;
      }
      delete cells_;
      cellMgr = nullptr;
    }
    TuffWorldTest::TearDown();
  }
  bool withModels() override { return false; }
  // Runs the animation and then only the state machine, not the whole update, so the state is
  // tested without the rest of the creature's tick.
  void tick(Tuff* tuff) {
    tuff->doAnimation();
    tuff->mFsm->exec(tuff);
  }
  // The first call builds the cells, which reach 500 units either way from the origin, so enemies
  // belong inside that square. The fixture keeps ownership of what is returned. updateCell comes
  // after the position and radius are set, since it files the enemy by where it is at that moment.
  world_test::TestCreature& enemyAt(const Vector3f& at, float radius) {
    if (cells_ == nullptr) {
      const float rect[4] = {-500.0f, -500.0f, 500.0f, 500.0f};
      cells_ = new CellPyramid();
      cells_->create(rect, 100.0f);
      cellMgr = cells_;
    }
    auto* enemy = new world_test::TestCreature();
    enemy->mObjectTypeID = 2;
    enemy->setAlive(true);
    enemy->mPos = at;
    enemy->mRadius = radius;
    enemy->updateCell();
    enemies_.push_back(enemy);
    return *enemy;
  }
  CellPyramid* cells_ = nullptr;
  std::vector<world_test::TestCreature*> enemies_;
};

TEST_F(TuffStateScriptedTest, EmotionsPickTheirAnimationsByTheDrawAndAllReturnToWalk) {
  // Each row gives a kind, the middle of a narrow band of draws, and the animation expected for
  // it. For kind 0, draws near 0.20, 0.50 and 0.80 give 51, 50 and 52.
  const struct {
    int kind;
    float draw;
    int animation;
  } cases[] = {
      {0, 0.20f, 51}, {0, 0.50f, 50}, {0, 0.80f, 52}, {1, 0.20f, 51}, {1, 0.995f, 52}, {2, 0.30f, 53},
      {2, 0.70f, 54}, {3, 0.50f, 12}, {4, 0.40f, 12}, {4, 0.60f, 54}, {5, 0.50f, 49},  {6, 0.50f, 51},
      {7, 0.50f, 31},
  };
  for (const auto& c : cases) {
    // Only these kinds choose by a draw. For the others the draw column merely seeds the
    // generator, which must then be left untouched.
    const bool weighted = c.kind <= 2 || c.kind == 4;
    const float lo = c.draw - 0.005f;
    const float hi = c.draw + 0.005f;
    qstl::rng::set_sim_state(stateWhere([lo, hi](float r) { return r >= lo && r < hi; }));
    // Read before the birth, so the later comparison also requires that being born draws nothing.
    // The same holds for the weighted kinds, whose chosen draw has to be the first one made.
    const std::uint32_t before = qstl::rng::get_sim_state();
    Tuff* tuff = born(Tuff::kRed);
    EmotionStateArg arg(c.kind);
    tuff->mFsm->transit(tuff, TUFF_Emotion, &arg);
    auto* emotion = static_cast<TuffEmotionState*>(tuff->mCurrentState);
    EXPECT_EQ(emotion->mAnimation, c.animation) << c.kind << " " << c.draw;
    if (!weighted) {
      EXPECT_EQ(qstl::rng::get_sim_state(), before) << "no draw for kind " << c.kind;
    }
    int ticks = 0;
    while (tuff->getStateID() == TUFF_Emotion && ticks < 600) {
      tick(tuff);
      ++ticks;
    }
    EXPECT_EQ(tuff->getStateID(), TUFF_Walk) << c.kind;
  }
  common_test::PanicCapture panics;
  Tuff* frozen = born(Tuff::kRed);
  EmotionStateArg rapture(8);
  frozen->mFsm->transit(frozen, TUFF_Emotion, &rapture);
  EXPECT_EQ(panics.only(), "rapCnt の使い方がよくなので凍結中! (RAPTURE)\n");
  panics.messages().clear();
  // Forced back to WALK, so the next request enters EMOTION afresh and fails only for its missing
  // argument.
  frozen->mFsm->forceTransit(frozen, TUFF_Walk, nullptr);
  frozen->mFsm->transit(frozen, TUFF_Emotion, nullptr);
  EXPECT_EQ(panics.only(), "T2Assert");
}

TEST_F(TuffStateScriptedTest, HoleinHopsFortyHighAndShrinksToNothingAtOneAndAHalfHalfDistances) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  Tuff* tuff = born(Tuff::kBlue);
  tuff->setPosition(Vector3f(0.0f, 10.0f, 0.0f), false);
  HoleinStateArg arg(Vector3f(0.0f, 0.0f, 100.0f));
  tuff->mFsm->transit(tuff, TUFF_Holein, &arg);
  auto* hole = static_cast<TuffHoleinState*>(tuff->mCurrentState);
  // Half of the 100 units between the tuff and the hole; the lengths checked below are multiples
  // of it.
  const float h = 50.0f;
  EXPECT_FLOAT_EQ(hole->mHalf, h);
  EXPECT_TRUE(tuff->isMovieExtra());
  // The wait is cut to nothing, so the loop covers the hop alone.
  hole->mWaitTimer = 0.0f;
  float top = -1.0f;
  bool shrinking = false;
  while (hole->mDone == 0) {
    const float t = hole->mT;
    tuff->mFsm->exec(tuff);
    top = std::max(top, tuff->getPosition().y);
    // One tick moves mT by 80/60, about 1.33, so this asks whether the coming tick passes 0.2 H,
    // which is 10. From there the scale falls in a line: 1 at mT 10, 0.5 at 42.5 and 0 at 75,
    // where the hop ends.
    if (t + 80.0f / 60.0f > 0.2f * h) {
      // The scale of this tick shows at the next one.
      const float want = std::max(0.0f, (1.5f * h - hole->mT) / (1.3f * h));
      EXPECT_NEAR(hole->mScale, want, 1e-4f) << hole->mT;
      shrinking = true;
    } else {
      EXPECT_FLOAT_EQ(hole->mScale, 1.0f) << "full size until 0.2 H";
    }
  }
  EXPECT_TRUE(shrinking);
  EXPECT_NEAR(top, 10.0f + 40.0f, 0.05f) << "the top of the hop, above the midpoint";
  EXPECT_GE(hole->mT, 1.5f * h);
  EXPECT_FLOAT_EQ(hole->mScale, 0.0f);
  EXPECT_EQ(tuff->mSoundObject->countOf(10287), 1);
  const Vector3f final = tuff->getPosition();
  tuff->mFsm->exec(tuff);
  EXPECT_FLOAT_EQ(tuff->getPosition().z, final.z) << "stays at its final place";
  // Nothing reaches it and no transit is accepted.
  InteractFue whistle(navi, false, true);
  EXPECT_FALSE(tuff->stimulate(whistle));
  tuff->mFsm->transit(tuff, TUFF_Walk, nullptr);
  EXPECT_EQ(tuff->getStateID(), TUFF_Holein);

  // A target at the tuff itself: it is there at once.
  Tuff* there = born(Tuff::kBlue);
  there->setPosition(Vector3f(20.0f, 0.0f, 20.0f), false);
  HoleinStateArg same(Vector3f(20.0f, 3.0f, 20.0f));
  there->mFsm->transit(there, TUFF_Holein, &same);
  // With no distance to cover, a division by it would give NaN. The wait is left as it is here,
  // and one tick must still put the tuff at the target's height of 3.
  there->mFsm->exec(there);
  EXPECT_FLOAT_EQ(there->getPosition().y, 3.0f);
  EXPECT_FALSE(std::isnan(there->getPosition().x));
}

TEST_F(TuffStateScriptedTest, FountainonArcsOutThenShootsUpAtFourHundred) {
  Tuff* tuff = born(Tuff::kRed);
  tuff->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
  FountainonStateArg arg(Vector3f(250.0f, 0.0f, 0.0f));
  tuff->mFsm->transit(tuff, TUFF_Fountainon, &arg);
  auto* ride = static_cast<TuffFountainonState*>(tuff->mCurrentState);
  // 0.6 x 0 + 0.4 x 250 = 100. mT is measured from this point, so -100 is the tuff's own position
  // and x is 100 + mT during the ride.
  EXPECT_FLOAT_EQ(ride->mStart.x, 100.0f) << "0.6 p + 0.4 T";
  EXPECT_FLOAT_EQ(ride->mDistance, 100.0f);
  EXPECT_FLOAT_EQ(ride->mT, -100.0f);
  ride->mWaitTimer = 0.0f;
  const float a = 40.0f;
  int ticks = 0;
  while (ride->mT < a && ticks < 1000) {
    tuff->mFsm->exec(tuff);
    ++ticks;
  }
  EXPECT_EQ(tuff->mSoundObject->countOf(10330), 1);
  // 140 units at 40 a second take 3.5 seconds, which is 210 ticks.
  EXPECT_NEAR(ticks, 210, 1) << "from -F to 0.4 F at 40 a second";
  // One more tick before the height is read, so that both readings lie within the shot and their
  // difference is one full step of it.
  tuff->mFsm->exec(tuff);
  const float y = tuff->getPosition().y;
  tuff->mFsm->exec(tuff);
  EXPECT_NEAR(tuff->getPosition().y - y, 400.0f / 60.0f, 1e-3f) << "straight up";
  EXPECT_NEAR(tuff->getPosition().x, 100.0f + a, 1e-3f);

  Tuff* there = born(Tuff::kRed);
  there->setPosition(Vector3f(5.0f, 0.0f, 5.0f), false);
  FountainonStateArg same(Vector3f(5.0f, 0.0f, 5.0f));
  there->mFsm->transit(there, TUFF_Fountainon, &same);
  // With the wait gone, the first tick already computes the arc, and it must do so with a distance
  // of zero.
  static_cast<TuffFountainonState*>(there->mCurrentState)->mWaitTimer = 0.0f;
  there->mFsm->exec(there);
  EXPECT_FALSE(std::isnan(there->getPosition().y));
  EXPECT_FLOAT_EQ(there->getPosition().x, 5.0f);
}

TEST_F(TuffStateScriptedTest, EscapeRunsFromTheNearestEnemyByTheDrawRuleAndTrips) {
  Tuff* tuff = born(Tuff::kRed);
  tuff->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
  enemyAt(Vector3f(0.0f, 0.0f, 180.0f), 5.0f);
  enemyAt(Vector3f(0.0f, 0.0f, -20.0f), 10.0f);  // the nearest: 20 - 10 = 10 from its body
  // A draw below one half on entry gives side flag 1, which fixes the sideways direction checked
  // below.
  qstl::rng::set_sim_state(stateWhere([](float r) { return r < 0.5f; }));
  tuff->mFsm->transit(tuff, TUFF_Escape, nullptr);
  auto* escape = static_cast<TuffEscapeState*>(tuff->mCurrentState);
  EXPECT_EQ(escape->mSide, 1);
  // r1 x 20 - 10 > 10 needs r1 above 1: never, so it runs sideways
  // (s = -1 for side flag 1: (-s v.z, 0, s v.x) with v = (0, 0, 1)).
  qstl::rng::set_sim_state(stateWhere([](float) { return true; }, [](float r) { return r >= 0.01f; },
                                      [](float r) { return r >= 0.1f; }));
  tuff->mFsm->exec(tuff);
  EXPECT_GT(tuff->mTargetVelocity.x, 0.0f);
  EXPECT_NEAR(tuff->mTargetVelocity.z, 0.0f, 1e-4f);
  EXPECT_EQ(escape->mMode, 0);
  // Close by, a high r1 runs straight away; r2 < 0.01 trips (r3 < 0.2:
  // the long trip) with 3 to 6 loops.
  enemies_[1]->mPos = Vector3f(0.0f, 0.0f, -12.0f);
  // The enemy has to be filed again after it is moved. Its body is now 12 - 10 = 2 away, so r1 x
  // 20 - 10 > 2 holds once r1 is above 0.6, which is the first test below.
  enemies_[1]->updateCell();
  qstl::rng::set_sim_state(stateWhere([](float r) { return r > 0.6f; }, [](float r) { return r < 0.01f; },
                                      [](float r) { return r < 0.2f; }));
  tuff->mFsm->exec(tuff);
  EXPECT_GT(tuff->mTargetVelocity.z, 0.0f) << "away from the enemy behind";
  EXPECT_EQ(escape->mMode, 2);
  // mSide has two uses: the side flag while running, and the number of loops left once a trip has
  // begun.
  EXPECT_GE(escape->mSide, 3);
  EXPECT_LE(escape->mSide, 6);
  // Worked out before the next tick, because that tick overwrites the velocity with 0.955 of
  // itself.
  const float slowed = tuff->mTargetVelocity.z * 0.955f;
  tuff->mFsm->exec(tuff);
  EXPECT_FLOAT_EQ(tuff->mTargetVelocity.z, slowed);
  SysShape::KeyEvent end;
  end.mType = SysShape::KeyEvent::kAnimationEnd;
  // The end of the animation goes in through the tuff, not the state, and takes the escape from
  // the trip back to running.
  tuff->onKeyEvent(end);
  EXPECT_EQ(escape->mMode, 0);
}

TEST_F(TuffStateScriptedTest, TheCarrotLandsEightBelowTheFloorAndStaysUntilItsTimerOrATransit) {
  const std::uint32_t seed = 12;
  std::uint32_t state = seed;
  // The same seed and formula the state is expected to use, giving 10 to 13 seconds. Seed 12 draws
  // about 0.166, so the timer is about 10.5 seconds and the carrot lasts about 629 ticks.
  const float timer = drawAt(state) * 3.0f + 10.0f;
  // Set just before the birth, so that the timer takes the first draw.
  qstl::rng::set_sim_state(seed);
  Tuff* carrot = born(Tuff::kCarrot, TUFF_Carrot);
  ASSERT_EQ(carrot->getStateID(), TUFF_Carrot);
  auto* state32 = static_cast<TuffCarrotState*>(carrot->mCurrentState);
  EXPECT_FLOAT_EQ(state32->mTimer, timer);
  EXPECT_FLOAT_EQ(carrot->mReboundFactor, 0.3f);
  // The height at the first contact is what counts: 30 - 8 = 22 is where the carrot must stay.
  carrot->setPosition(Vector3f(10.0f, 30.0f, 0.0f), false);
  carrot->mCurrentState->onBounce(carrot, nullptr);
  carrot->mCurrentState->onBounce(carrot, nullptr);
  EXPECT_EQ(carrot->mSoundObject->countOf(14422), 1) << "the first contact only";
  int ticks = 0;
  // The qualified call asks Creature's own version and bypasses any override in Tuff.
  while (carrot->Creature::isAlive() && ticks < 2000) {
    // Moved away before every tick, so the height of 22 must be restored each time and not merely
    // left alone. It is checked only while the carrot lives, as the last tick ends it.
    carrot->setPosition(Vector3f(40.0f, 90.0f, 0.0f), false);
    carrot->mFsm->exec(carrot);
    if (carrot->Creature::isAlive()) {
      EXPECT_FLOAT_EQ(carrot->getPosition().y, 22.0f);
    }
    ++ticks;
  }
  EXPECT_NEAR(ticks, static_cast<int>(timer * 60.0f), 1);
  EXPECT_EQ(carrot->mSoundObject->countOf(14423), 1);
  EXPECT_EQ(carrot->mSoundObject->countOf(10256), 1) << "the carrot dies, with the death sound";

  Tuff* second = born(Tuff::kCarrot, TUFF_Carrot);
  // Both counts are read before the request, so only the sounds it causes itself are measured.
  const int sounds = second->mSoundObject->countOf(14423);
  const int deaths = second->mSoundObject->countOf(10256);
  second->mFsm->transit(second, TUFF_Walk, nullptr);
  EXPECT_FALSE(second->Creature::isAlive()) << "any request ends the carrot";
  EXPECT_EQ(second->mSoundObject->countOf(14423), sounds + 1);
  EXPECT_EQ(second->mSoundObject->countOf(10256), deaths + 1);
}

}  // namespace
