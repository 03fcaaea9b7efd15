// The burrowing worms as the game runs them: their managers made by the
// factory, on the flat floor (height 20), with captains and tuffs as prey,
// stub bridges of three stages and test motions (the walk and the flight
// loop; the bridge bite takes the stage at key 2, frame 5; the bite at
// prey holds back petrification between frames 3 and 6 and catches at
// frame 8; the meal kills at frame 5).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/EnemyBaseFSM.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/SeaMgr.h"
#include "Game/Tobi.h"
#include "plugProjectEskelinU/StubBridge.h"
#include "plugProjectGorvathU/FamilyFixture.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Worm = Game::BurrowWorm;
namespace ID = Game::BurrowWorm::StateID;
namespace Tobi = Game::Tobi;

constexpr const char* kTobiMotions =
    "10\n"
    "dead td.bck -1\n"
    "press tp.bck -1\n"
    "appear ts.bck -1\n"
    "dive tv.bck -1\n"
    "walk tw.bck 0 0 19 1 -1\n"
    "fly tf.bck 0 0 19 1 -1\n"
    "bite tb.bck 5 2 -1\n"
    "attack ta.bck 3 2 6 3 8 4 -1\n"
    "eat te.bck 5 2 -1\n"
    "carcass tc.bck -1\n";

// Water under every worm that is given it.
struct Pond : Game::WaterBox {
  float* getSeaHeightPtr() override { return &mHeight; }
  float mHeight = 40.0f;
};

class BurrowWormTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Tobi", {"root", "kosijnt", "tobinnko", "kamujnt"}}});
    tobis_ = make(Tobi::kType, 4);
    ASSERT_NE(tobis_, nullptr);
    animate(tobis_, tobiMotions_);
    sharpTurns(tobis_);
    bridges_ = std::make_unique<enemy_test::StubBridges>();
  }
  // Turning at half the angle a tick, 30 degrees at most: the worm does
  // not circle the points it walks to at the test's tick.
  static void sharpTurns(Game::EnemyMgrBase* mgr) {
    Game::EnemyParmsBase::Parms& g = mgr->getEnemy(0)->parms()->mGeneral;
    g.mTurnRate.mValue = 0.5f;
    g.mMaxTurnAngle.mValue = 30.0f;
  }
  void TearDown() override {
    Game::gameSystem->mMode = Game::kModeStory;
    // The bridges live on the test's kit heap.
    bridges_.reset();
    FamilyTest::TearDown();
  }
  Worm::Obj* worm(int type, const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f), float face = 0.0f) {
    return static_cast<Worm::Obj*>(bearAt(type, at, face));
  }
  Tobi::Obj* tobi(const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f)) {
    return static_cast<Tobi::Obj*>(worm(Tobi::kType, at));
  }
  // Gone at once, without a carcass: its object is free again.
  static void remove(Game::EnemyBase* e) {
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    e->kill(&quiet);
  }
  // A tick with every worm updated as one a camera sees.
  void step() {
    for (Game::EnemyMgrBase* mgr : {tobis_}) {
      for (int i = 0; i < mgr->getMaxObjects(); ++i) mgr->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    }
    tick();
  }
  int stepUntil(Game::EnemyBase* e, int id, int n) {
    for (int i = 1; i <= n; ++i) {
      step();
      if (e->getCurrStateID() == id) return i;
    }
    return -1;
  }
  // The key event of the motion's end, as the animation step gives it.
  static void motionEnds(Game::EnemyBase* e) {
    e->mKeyEvent->mType = SysShape::KeyEvent::kAnimationEnd;
    e->mKeyEvent->mPending = 1;
  }
  static void noKey(Game::EnemyBase* e) { e->mKeyEvent->mPending = 0; }
  // Straight into a state, no key event pending.
  static void enter(Worm::Obj* w, int id) {
    w->mFsm->transit(w, id, nullptr);
    noKey(w);
  }

  MotionSet tobiMotions_{kTobiMotions, {10, 10, 10, 10, 20, 20, 10, 12, 10, 10}};
  Game::EnemyMgrBase* tobis_ = nullptr;
  std::unique_ptr<enemy_test::StubBridges> bridges_;
};

TEST_F(BurrowWormTest, ATobiEatsItsBridgeStageByStageGoesHomeAndDivesWhenNoStageIsLeft) {
  Game::ItemBridge::Item* bridge = bridges_->add(Vector3f(0.0f, 20.0f, 300.0f));
  Tobi::Obj* t = tobi(Vector3f(0.0f, 20.0f, 150.0f));
  EXPECT_STREQ(tobis_->getName(), "トビンコマネージャ");
  EXPECT_EQ(t->getCurrStateID(), ID::kStay);
  EXPECT_TRUE(t->isUnderground());
  EXPECT_TRUE(t->isEvent(Game::EnemyFlagA::kInvincible | Game::EnemyFlagA::kNotDrawn));
  std::vector<int> passed{t->getCurrStateID()};
  for (int i = 0; i < 3000 && !(passed.size() > 2 && passed.back() == ID::kStay); ++i) {
    step();
    if (passed.back() != t->getCurrStateID()) passed.push_back(t->getCurrStateID());
  }
  // Two bites (75 each) restore a stage's full building life of 100.
  EXPECT_EQ(bridge->mStage, 0);
  EXPECT_EQ(t->mBridgeBites, 6);
  EXPECT_EQ(t->mBridge, bridge);
  const std::vector<int> expected{ID::kStay,        ID::kAppear,       ID::kMove,         ID::kMoveCentre,
                                  ID::kMoveTop,     Tobi::StateID::kAttack1, ID::kMoveTop, Tobi::StateID::kAttack1,
                                  ID::kMoveTop,     Tobi::StateID::kAttack1, ID::kGoHome,  ID::kDive,
                                  ID::kStay};
  EXPECT_EQ(passed, expected);
  EXPECT_EQ(t->mAppearEffects, 1);
  EXPECT_EQ(t->mBiteEffects, 6) << "one a bite motion";
  EXPECT_EQ(t->mDiveEffects, 1);
  EXPECT_NEAR(t->homeDistance(), 0.0f, 20.0f) << "dived at home";
  // With no stage left nothing brings it out again.
  for (int i = 0; i < 30; ++i) step();
  EXPECT_EQ(t->getCurrStateID(), ID::kStay);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, OutsideThePictureBookATobiComesOutTheTickItHasAReasonInsideOnlyAfterItsDelay) {
  // The draw 4000 gives trunc(4000 / 32768 x 30) = 3.
  const struct {
    const char* what;
    int mode;
    int id;
    int delay;  // the ticks held in the high byte
  } cases[] = {
      {"story play", Game::kModeStory, 0, 0},
      {"picture book, creature 0", Game::kModePictureBook, 0, 3},
      {"picture book, creature 1", Game::kModePictureBook, 1, 3 + 5},
  };
  float x = 0.0f;
  for (const auto& c : cases) {
    Game::gameSystem->mMode = c.mode;
    Worm::Obj* filler = c.id > 0 ? worm(Tobi::kType, Vector3f(x + 5000.0f, 20.0f, 0.0f)) : nullptr;
    Worm::Obj* w = worm(Tobi::kType, Vector3f(x, 20.0f, 0.0f));
    ASSERT_EQ(w->getCreatureID(), c.id) << c.what;
    enemy_test::scriptNextDraw(4000);
    enter(w, ID::kStay);
    EXPECT_EQ(w->mAppearDelay, c.delay << 8) << c.what;
    // Ticks without a reason count nothing.
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(w->getCurrStateID(), ID::kStay) << c.what;
    EXPECT_EQ(w->mAppearDelay, c.delay << 8) << c.what;
    Game::Tuff* t = tuff(Vector3f(x, 20.0f, 50.0f));
    EXPECT_EQ(stepUntil(w, ID::kAppear, 40), c.delay + 1) << c.what << ": out on the tick after the delay";
    EXPECT_EQ(w->mTargetCreature, t) << c.what;
    remove(w);
    if (filler != nullptr) remove(filler);
    t->kill(nullptr);
    x += 1000.0f;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, TheBridgeIsChosenOnceAtTheFirstTickHiddenAndNeverBeyondTheTerritory) {
  const struct {
    const char* what;
    float start;  // the bridge start's distance ahead
    bool chosen;
  } cases[] = {{"its start just inside fp09", 199.0f, true}, {"its start at fp09", 200.0f, false}};
  float x = 0.0f;
  for (const auto& c : cases) {
    // A bridge's start lies 20 behind its position.
    Game::ItemBridge::Item* bridge = bridges_->add(Vector3f(x, 20.0f, c.start + 20.0f));
    Worm::Obj* w = worm(Tobi::kType, Vector3f(x, 20.0f, 0.0f));
    ASSERT_FLOAT_EQ(w->parms()->mGeneral.mTerritory(), 200.0f);
    EXPECT_EQ(w->mBridge, nullptr) << c.what << ": none before the first tick";
    enemy_test::scriptNextDraw(enemy_test::drawAt(0.75));
    step();
    EXPECT_EQ(w->mBridge, c.chosen ? bridge : nullptr) << c.what;
    EXPECT_FLOAT_EQ(w->mBridgeOffset, c.chosen ? 0.25f * (150.0f - 20.0f) : 0.0f) << c.what;
    EXPECT_EQ(w->getCurrStateID(), c.chosen ? ID::kAppear : ID::kStay) << c.what << ": a built stage wakes it";
    // A nearer bridge later changes nothing, hidden again or not.
    bridges_->add(Vector3f(x, 20.0f, 40.0f));
    enter(w, ID::kStay);
    step();
    EXPECT_EQ(w->mBridge, c.chosen ? bridge : nullptr) << c.what;
    remove(w);
    x += 1000.0f;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, WithoutABridgeOrWithEveryStageBrokenTheWalksAndTheBridgeBiteLeadHome) {
  Game::ItemBridge::Item* broken = bridges_->add(Vector3f(0.0f, 20.0f, 100.0f), 0.0f, 3, 0);
  Worm::Obj* w = worm(Tobi::kType);
  step();
  ASSERT_EQ(w->mBridge, broken);
  for (Game::ItemBridge::Item* bridge : {static_cast<Game::ItemBridge::Item*>(nullptr), broken}) {
    for (int state : {ID::kMove, ID::kMoveSide, ID::kMoveCentre, ID::kMoveTop, Tobi::StateID::kAttack1}) {
      w->mBridge = bridge;
      enter(w, state);
      w->mFsm->exec(w);
      EXPECT_EQ(w->mNextState, ID::kGoHome) << state << (bridge != nullptr ? " by the broken bridge" : "");
    }
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, ATuffPressOrHipDropSquashesATobiThatWalksOrBitesAndNothingElse) {
  const struct {
    int state;
    bool squashed;
  } cases[] = {
      {ID::kStay, false},
      {ID::kAppear, false},
      {ID::kDive, false},
      {ID::kMove, true},
      {ID::kMoveSide, true},
      {ID::kMoveCentre, true},
      {ID::kMoveTop, true},
      {ID::kGoHome, true},
      {Tobi::StateID::kFly, false},
      {Tobi::StateID::kAttack1, true},
      {Tobi::StateID::kAttack2, true},
      {Tobi::StateID::kEat, true},
  };
  Game::Tuff* t = tuff(Vector3f(0.0f, 60.0f, 0.0f));
  Game::Navi* n = captain(0, Vector3f(0.0f, 60.0f, 0.0f));
  for (const auto& c : cases) {
    for (bool hipDrop : {false, true}) {
      const std::string what = std::to_string(c.state) + (hipDrop ? " hip drop" : " press");
      Worm::Obj* w = worm(Tobi::kType);
      enter(w, c.state);
      bool taken = false;
      if (hipDrop) {
        Game::InteractHipdrop drop(t, 10.0f, nullptr);
        taken = w->stimulate(drop);
      } else {
        Game::InteractPress press(t, 10.0f, nullptr);
        taken = w->stimulate(press);
      }
      EXPECT_EQ(taken, c.squashed) << what;
      EXPECT_EQ(w->getCurrStateID(), c.squashed ? ID::kPress : c.state) << what;
      EXPECT_FLOAT_EQ(w->mDamageThisFrame, 0.0f) << what << ": a hip drop does no damage of its own";
      remove(w);
    }
  }
  // Not by a captain, and not while petrified.
  Worm::Obj* w = worm(Tobi::kType);
  enter(w, ID::kMove);
  Game::InteractPress byCaptain(n, 10.0f, nullptr);
  EXPECT_FALSE(w->stimulate(byCaptain));
  w->mFlagsA |= Game::EnemyFlagA::kPetrified;
  Game::InteractPress petrified(t, 10.0f, nullptr);
  EXPECT_FALSE(w->stimulate(petrified));
  w->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  EXPECT_EQ(w->getCurrStateID(), ID::kMove);
  // Squashed, it dies at the end of the press motion.
  Game::InteractPress press(t, 10.0f, nullptr);
  ASSERT_TRUE(w->stimulate(press));
  EXPECT_FLOAT_EQ(w->mLife, 0.0f);
  EXPECT_FALSE(w->isAlive());
  motionEnds(w);
  w->mFsm->exec(w);
  EXPECT_EQ(pellets(1).size(), 1u) << "killed: its carcass";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, ABadlyHurtTobiFliesInvincibleHealsByATenthPercentAStepAndAThrownTuffKillsIt) {
  Tobi::Obj* w = tobi();
  Game::Tuff* t = tuff(Vector3f(0.0f, 200.0f, 0.0f));
  Game::Navi* n = captain(0, Vector3f(0.0f, 200.0f, 500.0f));
  enter(w, ID::kMove);
  // A thrown tuff only kills it in flight.
  Game::InteractFlyCollision early(t, 0.0f, nullptr);
  EXPECT_FALSE(w->stimulate(early));
  // Below fp01 (0.5) of its life it takes off once the walk is done.
  w->mLife = 49.0f;
  w->mFsm->exec(w);
  EXPECT_EQ(w->mNextState, Tobi::StateID::kFly);
  motionEnds(w);
  w->mFsm->exec(w);
  ASSERT_EQ(w->getCurrStateID(), Tobi::StateID::kFly);
  EXPECT_TRUE(w->isFlying());
  Game::InteractAttack punch(n, 30.0f, nullptr);
  EXPECT_FALSE(w->stimulate(punch));
  EXPECT_FLOAT_EQ(w->mDamageThisFrame, 0.0f) << "invincible";
  w->recoverLife();
  EXPECT_FLOAT_EQ(w->mLife, 49.1f) << "fp00 x 0.001";
  w->mLife = 99.95f;
  w->recoverLife();
  EXPECT_FLOAT_EQ(w->mLife, 100.0f) << "never above fp00";
  Game::InteractFlyCollision byCaptain(n, 0.0f, nullptr);
  EXPECT_FALSE(w->stimulate(byCaptain));
  Game::InteractFlyCollision thrown(t, 0.0f, nullptr);
  EXPECT_TRUE(w->stimulate(thrown));
  EXPECT_EQ(w->getCurrStateID(), ID::kDead);
  EXPECT_FLOAT_EQ(w->mLife, 0.0f);
  // On the ground the base's recovery (fp31 of its life) holds.
  Tobi::Obj* grounded = tobi(Vector3f(500.0f, 20.0f, 0.0f));
  enter(grounded, ID::kMove);
  grounded->mLife = 49.0f;
  grounded->recoverLife();
  EXPECT_FLOAT_EQ(grounded->mLife, 50.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, AFlyingTobiLandsIntoMoveOnceHealedOrWhenPetrificationOrTheFitEnds) {
  const char* ends[] = {"healed past fp02", "petrification ends", "the fit ends"};
  float x = 0.0f;
  for (const char* what : ends) {
    Tobi::Obj* w = tobi(Vector3f(x, 20.0f, 0.0f));
    enter(w, Tobi::StateID::kFly);
    w->mVelocity.y = 30.0f;
    w->mLife = 69.0f;
    w->mFsm->exec(w);
    EXPECT_TRUE(w->isFlying()) << what << ": still below fp02 (0.7)";
    if (std::string(what) == "healed past fp02") {
      w->mLife = 71.0f;
      w->mFsm->exec(w);
      EXPECT_FALSE(w->isFlying()) << what;
      EXPECT_FLOAT_EQ(w->mVelocity.y, 15.0f) << what << ": its climb halved";
      motionEnds(w);
      w->mFsm->exec(w);
    } else if (std::string(what) == "petrification ends") {
      w->onStoneEnd();
    } else {
      w->onFitEnd();
    }
    EXPECT_EQ(w->getCurrStateID(), ID::kMove) << what;
    EXPECT_FALSE(w->isEvent(Game::EnemyFlagA::kInvincible | Game::EnemyFlagA::kFlying)) << what;
    remove(w);
    x += 1000.0f;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, InWaterATobiPaysTwoAndAHalfATickInItsWalksItsBiteAtPreyAndItsMealOnly) {
  const struct {
    int state;
    float damage;
  } cases[] = {
      {ID::kStay, 0.0f},     {ID::kAppear, 0.0f},     {ID::kDive, 0.0f},
      {ID::kMove, 2.5f},     {ID::kMoveSide, 2.5f},   {ID::kMoveCentre, 2.5f},
      {ID::kMoveTop, 2.5f},  {ID::kGoHome, 2.5f},     {Tobi::StateID::kFly, 0.0f},
      {Tobi::StateID::kAttack1, 0.0f}, {Tobi::StateID::kAttack2, 2.5f}, {Tobi::StateID::kEat, 2.5f},
  };
  Pond pond;
  Worm::Obj* w = worm(Tobi::kType);
  for (const auto& c : cases) {
    enter(w, c.state);
    w->mWaterBox = &pond;
    w->mDamageThisFrame = 0.0f;
    w->mFsm->exec(w);
    EXPECT_FLOAT_EQ(w->mDamageThisFrame, c.damage) << c.state;
    // Out of the water it costs nothing.
    w->mWaterBox = nullptr;
    w->mDamageThisFrame = 0.0f;
    w->mFsm->exec(w);
    EXPECT_FLOAT_EQ(w->mDamageThisFrame, 0.0f) << c.state;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, AWalkWhoseMotionEndsBeforeItChoseWhereToGoPlaysItAgain) {
  bridges_->add(Vector3f(0.0f, 20.0f, 150.0f));
  Worm::Obj* w = worm(Tobi::kType);
  step();
  ASSERT_NE(w->mBridge, nullptr);
  w->mHomePosition = Vector3f(0.0f, 20.0f, -150.0f);
  std::string reports;
  kit().captureReports();
  for (int state : {ID::kMoveSide, ID::kMoveCentre, ID::kMoveTop, ID::kGoHome}) {
    enter(w, state);
    w->mFsm->exec(w);
    ASSERT_EQ(w->mNextState, -1) << state << ": nothing decided yet";
    w->setMotionFrame(12.0f);
    motionEnds(w);
    w->mFsm->exec(w);
    EXPECT_EQ(w->getCurrStateID(), state);
    EXPECT_EQ(w->getCurrAnimIndex(), Worm::Motion::kMove) << state;
    EXPECT_FLOAT_EQ(w->getMotionFrameInt(), 0.0f) << state << ": from its first frame";
    reports += std::string("Tobi: state ") + w->mFsm->getCurrName(w) +
               " ended its motion with no next state; the motion plays again\n";
  }
  EXPECT_EQ(kit().reports(), reports);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, ATobiBitesPreyInReachEatsTheTuffItCaughtAndAWhiteOneHurtsItByFp11) {
  const struct {
    const char* what;
    int colour;
    int after;
  } cases[] = {{"a red tuff", 1, ID::kMove}, {"a white tuff", 4, ID::kDead}};
  float x = 0.0f;
  for (const auto& c : cases) {
    Tobi::Obj* w = tobi(Vector3f(x, 20.0f, 0.0f));
    const int eaten = w->mEatEffects;
    // Just ahead, within the mouth's reach.
    Game::Tuff* t = tuff(Vector3f(x + 3.0f, 20.0f, 6.0f), c.colour);
    ASSERT_GT(stepUntil(w, Tobi::StateID::kAttack2, 60), 0) << c.what;
    ASSERT_GT(stepUntil(w, Tobi::StateID::kEat, 30), 0) << c.what;
    EXPECT_TRUE(t->isStickToMouth()) << c.what;
    EXPECT_EQ(stepUntil(w, c.after, 30) > 0, true) << c.what;
    EXPECT_EQ(t->mStickTarget, nullptr) << c.what << ": eaten";
    EXPECT_EQ(w->mEatEffects, eaten + 1) << c.what;
    remove(w);
    x += 1000.0f;
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
