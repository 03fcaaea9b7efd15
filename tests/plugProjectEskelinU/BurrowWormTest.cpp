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
#include "Game/Ujia.h"
#include "Game/Ujib.h"
#include "Quarto/QKernel/QKRAram.h"
#include "plugProjectEskelinU/StubBridge.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "support/game_boot_files.h"
#include "sysVTU/AramMgr.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Worm = Game::BurrowWorm;
namespace ID = Game::BurrowWorm::StateID;
namespace Tobi = Game::Tobi;
namespace Ujia = Game::Ujia;
namespace Ujib = Game::Ujib;

// The first line is the number of motions. Each line after it gives a name, a file and pairs of
// frame and key type, closed by -1: "bite tb.bck 5 2 -1" raises key 2 at frame 5, and "0 0 19 1"
// marks the loop of a 20-frame motion. A motion's index is its place in the list, so the order
// must match both the worm's motion numbers and the lengths given to the MotionSet.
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
// The Ujia has no flight, no bite at prey and no meal, so its list stops at seven and its carcass
// motion has index 6.
constexpr const char* kUjiaMotions =
    "7\n"
    "dead ud.bck -1\n"
    "press up.bck -1\n"
    "appear us.bck -1\n"
    "dive uv.bck -1\n"
    "walk uw.bck 0 0 19 1 -1\n"
    "bite ub.bck 5 2 -1\n"
    "carcass uc.bck -1\n";
// The Ujib shares the Ujia's file names and adds the bite at prey and the meal before the carcass,
// which moves the carcass to index 8.
constexpr const char* kUjibMotions =
    "9\n"
    "dead ud.bck -1\n"
    "press up.bck -1\n"
    "appear us.bck -1\n"
    "dive uv.bck -1\n"
    "walk uw.bck 0 0 19 1 -1\n"
    "bite ub.bck 5 2 -1\n"
    "attack ua.bck 3 2 6 3 8 4 -1\n"
    "eat ue.bck 5 2 -1\n"
    "carcass uc.bck -1\n";

// Water under every worm that is given it.
struct Pond : Game::WaterBox {
  // The surface at 40 lies 20 above the floor, so a worm standing on the floor is under it.
  float* getSeaHeightPtr() override { return &mHeight; }
  float mHeight = 40.0f;
};

// Fixture that holds the three managers side by side, so one test can run the same checks over
// each kind. Tests drive a worm in two ways: step() runs whole ticks, while enter(), motionEnds()
// and a direct call of the state machine's exec run one state alone and leave its decision
// readable in mNextState.
class BurrowWormTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Tobi", {"root", "kosijnt", "tobinnko", "kamujnt"}},
                  {"UjiA", {"root", "kosijnt", "ujinnko_m", "kamujnt"}},
                  {"UjiB", {"root", "kosijnt", "ujinnko_o", "kamujnt"}}});
    // Both Ujia kinds must be registered before make() builds the Tobi's manager, because their
    // managers are fetched from the general manager right after it and are expected to exist by
    // then.
    general()->addEnemyNum(Ujia::kType, 4, nullptr);
    general()->addEnemyNum(Ujib::kType, 4, nullptr);
    tobis_ = make(Tobi::kType, 4);
    ASSERT_NE(tobis_, nullptr);
    ujias_ = general()->getEnemyMgr(Ujia::kType);
    ujibs_ = general()->getEnemyMgr(Ujib::kType);
    ASSERT_NE(ujias_, nullptr);
    ASSERT_NE(ujibs_, nullptr);
    animate(tobis_, tobiMotions_);
    animate(ujias_, ujiaMotions_);
    animate(ujibs_, ujibMotions_);
    for (Game::EnemyMgrBase* mgr : {tobis_, ujias_, ujibs_}) sharpTurns(mgr);
    bridges_ = std::make_unique<enemy_test::StubBridges>();
  }
  // Turning at half the angle a tick, 30 degrees at most: the worm does
  // not circle the points it walks to at the test's tick.
  static void sharpTurns(Game::EnemyMgrBase* mgr) {
    // The values are written through object 0 only, so this relies on the manager's worms sharing
    // one parameter block.
    Game::EnemyParmsBase::Parms& g = mgr->getEnemy(0)->parms()->mGeneral;
    g.mTurnRate.mValue = 0.5f;
    g.mMaxTurnAngle.mValue = 30.0f;
  }
  void TearDown() override {
    // The mode is global and some tests switch it to the picture book; left that way it would
    // bring the appearance delay into the tests that follow.
    Game::gameSystem->mMode = Game::kModeStory;
    // The bridges live on the test's kit heap.
    bridges_.reset();
    FamilyTest::TearDown();
  }
  // The cast is unchecked, so type must be one of the three burrowing kinds. A face of 0 looks
  // along +z, which is why prey and bridges are mostly placed at a larger z.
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
    // The culling flag is cleared on free objects too, and before the tick, so that the update
    // already sees it off.
    for (Game::EnemyMgrBase* mgr : {tobis_, ujias_, ujibs_}) {
      for (int i = 0; i < mgr->getMaxObjects(); ++i) mgr->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    }
    tick();
  }
  // Returns the number of ticks taken, counted from 1, or -1 if the state is not reached within n.
  // The state is looked at only after a tick, so a worm already in it still reports 1. Callers
  // test for a result above 0 to tell success from the -1.
  int stepUntil(Game::EnemyBase* e, int id, int n) {
    for (int i = 1; i <= n; ++i) {
      step();
      if (e->getCurrStateID() == id) return i;
    }
    return -1;
  }
  // The key event of the motion's end, as the animation step gives it.
  static void motionEnds(Game::EnemyBase* e) {
    // Only the event is planted here; the state reacts to it at its next exec, which the caller
    // has to run.
    e->mKeyEvent->mType = SysShape::KeyEvent::kAnimationEnd;
    e->mKeyEvent->mPending = 1;
  }
  static void noKey(Game::EnemyBase* e) { e->mKeyEvent->mPending = 0; }
  // Straight into a state, no key event pending.
  static void enter(Worm::Obj* w, int id) {
    // This skips the usual path, in which a state first stores mNextState and changes over when
    // its motion ends. The key event is cleared after the transit, or the new state's first exec
    // would take a leftover event for its own.
    w->mFsm->transit(w, id, nullptr);
    noKey(w);
  }

  // Motion lengths in frames, in the order of the list: the walk and the flight have 20 to fit
  // their loop end at frame 19, and the bite at prey has 12 to leave room for its key at frame 8.
  MotionSet tobiMotions_{kTobiMotions, {10, 10, 10, 10, 20, 20, 10, 12, 10, 10}};
  MotionSet ujiaMotions_{kUjiaMotions, {10, 10, 10, 10, 20, 10, 10}};
  MotionSet ujibMotions_{kUjibMotions, {10, 10, 10, 10, 20, 10, 12, 10, 10}};
  Game::EnemyMgrBase* tobis_ = nullptr;
  Game::EnemyMgrBase* ujias_ = nullptr;
  Game::EnemyMgrBase* ujibs_ = nullptr;
  std::unique_ptr<enemy_test::StubBridges> bridges_;
};

// The bridge's start lies 20 before its position, at z 280, so it is 130 from the worm and inside
// the territory of 200.
TEST_F(BurrowWormTest, ATobiEatsItsBridgeStageByStageGoesHomeAndDivesWhenNoStageIsLeft) {
  Game::ItemBridge::Item* bridge = bridges_->add(Vector3f(0.0f, 20.0f, 300.0f));
  Tobi::Obj* t = tobi(Vector3f(0.0f, 20.0f, 150.0f));
  EXPECT_STREQ(tobis_->getName(), "トビンコマネージャ");
  EXPECT_EQ(t->getCurrStateID(), ID::kStay);
  EXPECT_TRUE(t->isUnderground());
  EXPECT_TRUE(t->isEvent(Game::EnemyFlagA::kInvincible | Game::EnemyFlagA::kNotDrawn));
  std::vector<int> passed{t->getCurrStateID()};
  // The worm begins in kStay, so the loop may stop at kStay only once more than two states are on
  // the list; otherwise it would end before the first tick. The 3000 ticks bound a worm that never
  // gets home.
  for (int i = 0; i < 3000 && !(passed.size() > 2 && passed.back() == ID::kStay); ++i) {
    step();
    // Only changes are recorded, so a state that runs on or enters itself again appears once. The
    // two bites at a stage therefore show as a single kAttack1.
    if (passed.back() != t->getCurrStateID()) passed.push_back(t->getCurrStateID());
  }
  // Two bites (75 each) restore a stage's full building life of 100.
  EXPECT_EQ(bridge->mStage, 0);
  // Three stages at two bites each: one bite of 75 leaves 25 of the 100, the second takes the rest
  // and the stage falls.
  EXPECT_EQ(t->mBridgeBites, 6);
  EXPECT_EQ(t->mBridge, bridge);
  // After each stage the worm passes through kMoveTop again to reach the next one; after the third
  // it turns home instead, with no further kAttack1.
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
    // Creature numbers go to the first free object, so a filler must be born first to make the
    // tested worm number 1. It stands 5000 away, out of reach of the tuff that wakes the other.
    Worm::Obj* filler = c.id > 0 ? worm(Tobi::kType, Vector3f(x + 5000.0f, 20.0f, 0.0f)) : nullptr;
    Worm::Obj* w = worm(Tobi::kType, Vector3f(x, 20.0f, 0.0f));
    ASSERT_EQ(w->getCreatureID(), c.id) << c.what;
    enemy_test::scriptNextDraw(4000);
    // The delay is drawn on entering kStay. The worm has been in that state since birth, so it is
    // put there again right after the draw is scripted.
    enter(w, ID::kStay);
    // The drawn ticks sit above the low byte: 3 is stored as 768 and 3 + 5 = 8 as 2048.
    EXPECT_EQ(w->mAppearDelay, c.delay << 8) << c.what;
    // Ticks without a reason count nothing.
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(w->getCurrStateID(), ID::kStay) << c.what;
    EXPECT_EQ(w->mAppearDelay, c.delay << 8) << c.what;
    Game::Tuff* t = tuff(Vector3f(x, 20.0f, 50.0f));
    // The count starts only with the tuff there. A delay of 8 uses up eight ticks and the worm
    // comes out on the ninth; with a delay of 0 it comes out on the first.
    EXPECT_EQ(stepUntil(w, ID::kAppear, 40), c.delay + 1) << c.what << ": out on the tick after the delay";
    EXPECT_EQ(w->mTargetCreature, t) << c.what;
    // Both worms are removed so that the next case finds number 0 free again.
    remove(w);
    if (filler != nullptr) remove(filler);
    t->kill(nullptr);
    x += 1000.0f;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, TheBridgeIsChosenOnceAtTheFirstTickHiddenAndNeverBeyondTheTerritory) {
  // The limit is strict and is measured to the bridge's start, not its position: a bridge at 219
  // starts at 199 and is taken, one at 220 starts at 200 and is not.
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
    // The draw has to be scripted before the first tick, because that tick both chooses the bridge
    // and draws the sideways offset. The draw 0.75 gives a factor of 0.25, so the offset is 0.25 x
    // 130 = 32.5; with no bridge it stays 0.
    enemy_test::scriptNextDraw(enemy_test::drawAt(0.75));
    step();
    EXPECT_EQ(w->mBridge, c.chosen ? bridge : nullptr) << c.what;
    EXPECT_FLOAT_EQ(w->mBridgeOffset, c.chosen ? 0.25f * (150.0f - 20.0f) : 0.0f) << c.what;
    EXPECT_EQ(w->getCurrStateID(), c.chosen ? ID::kAppear : ID::kStay) << c.what << ": a built stage wakes it";
    // A nearer bridge later changes nothing, hidden again or not.
    bridges_->add(Vector3f(x, 20.0f, 40.0f));
    // The new bridge starts only 20 ahead, well within 200, yet the worm that found none at its
    // first tick stays without one: an empty choice is as final as a made one.
    enter(w, ID::kStay);
    step();
    EXPECT_EQ(w->mBridge, c.chosen ? bridge : nullptr) << c.what;
    remove(w);
    x += 1000.0f;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, WithoutABridgeOrWithEveryStageBrokenTheWalksAndTheBridgeBiteLeadHome) {
  // The last argument leaves none of the three stages built. Such a bridge is still chosen at the
  // first tick, so the states have to look at its stages and not only for a null pointer.
  Game::ItemBridge::Item* broken = bridges_->add(Vector3f(0.0f, 20.0f, 100.0f), 0.0f, 3, 0);
  const struct {
    int type;
    int attack1;
  } kinds[] = {{Tobi::kType, Tobi::StateID::kAttack1},
               {Ujia::kType, Ujia::StateID::kAttack1},
               {Ujib::kType, Ujib::StateID::kAttack1}};
  for (const auto& k : kinds) {
    Worm::Obj* w = worm(k.type);
    step();
    ASSERT_EQ(w->mBridge, broken) << k.type;
    // The cast gives both entries of the list the same type; a bare nullptr beside an Item pointer
    // would leave the list without a type to deduce.
    for (Game::ItemBridge::Item* bridge : {static_cast<Game::ItemBridge::Item*>(nullptr), broken}) {
      for (int state : {ID::kMove, ID::kMoveSide, ID::kMoveCentre, ID::kMoveTop, k.attack1}) {
        w->mBridge = bridge;
        // mBridge is set before the state is entered, so both the entry and the first exec see the
        // bridge of this case.
        enter(w, state);
        w->mFsm->exec(w);
        // One exec only decides. The worm stays in its state until the motion ends, so the
        // decision is read from mNextState and not from the current state.
        EXPECT_EQ(w->mNextState, ID::kGoHome)
            << k.type << " in " << state << (bridge != nullptr ? " by the broken bridge" : "");
      }
    }
    remove(w);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, ATuffPressOrHipDropSquashesAWormThatWalksBitesOrEatsAndNothingElse) {
  // Each kind's states are split into those in which it lies open to a squash and those in which
  // it is hidden, on its way in or out of the ground, or in the air.
  const struct {
    int type;
    std::vector<int> squashed;
    std::vector<int> untouched;
  } kinds[] = {
      {Tobi::kType,
       {ID::kMove, ID::kMoveSide, ID::kMoveCentre, ID::kMoveTop, ID::kGoHome, Tobi::StateID::kAttack1,
        Tobi::StateID::kAttack2, Tobi::StateID::kEat},
       {ID::kStay, ID::kAppear, ID::kDive, Tobi::StateID::kFly}},
      {Ujia::kType,
       {ID::kMove, ID::kMoveSide, ID::kMoveCentre, ID::kMoveTop, ID::kGoHome, Ujia::StateID::kAttack1},
       {ID::kStay, ID::kAppear, ID::kDive}},
      {Ujib::kType,
       {ID::kMove, ID::kMoveSide, ID::kMoveCentre, ID::kMoveTop, ID::kGoHome, Ujib::StateID::kAttack1,
        Ujib::StateID::kAttack2, Ujib::StateID::kEat},
       {ID::kStay, ID::kAppear, ID::kDive}},
  };
  Game::Tuff* t = tuff(Vector3f(0.0f, 60.0f, 0.0f));
  Game::Navi* n = captain(0, Vector3f(0.0f, 60.0f, 0.0f));
  for (const auto& k : kinds) {
    for (bool squashed : {true, false}) {
      for (int state : squashed ? k.squashed : k.untouched) {
        for (bool hipDrop : {false, true}) {
          const std::string what =
              std::to_string(k.type) + " in " + std::to_string(state) + (hipDrop ? ", hip drop" : ", press");
          // Every combination gets a new worm, since a squash leaves the last one in kPress with
          // no life.
          Worm::Obj* w = worm(k.type);
          enter(w, state);
          bool taken = false;
          if (hipDrop) {
            Game::InteractHipdrop drop(t, 10.0f, nullptr);
            taken = w->stimulate(drop);
          } else {
            Game::InteractPress press(t, 10.0f, nullptr);
            taken = w->stimulate(press);
          }
          EXPECT_EQ(taken, squashed) << what;
          // A refused press must also leave the state as it was, so the state is checked along
          // with the return value.
          EXPECT_EQ(w->getCurrStateID(), squashed ? ID::kPress : state) << what;
          EXPECT_FLOAT_EQ(w->mDamageThisFrame, 0.0f) << what << ": a hip drop does no damage of its own";
          remove(w);
        }
      }
    }
  }
  // Not by a captain, and not while petrified.
  Worm::Obj* w = worm(Tobi::kType);
  enter(w, ID::kMove);
  Game::InteractPress byCaptain(n, 10.0f, nullptr);
  EXPECT_FALSE(w->stimulate(byCaptain));
  // The flag is set by hand and taken off again, so the later press by the tuff tests the same
  // worm in the same state, with nothing but the refusals behind it.
  w->mFlagsA |= Game::EnemyFlagA::kPetrified;
  Game::InteractPress petrified(t, 10.0f, nullptr);
  EXPECT_FALSE(w->stimulate(petrified));
  w->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  EXPECT_EQ(w->getCurrStateID(), ID::kMove);
  // Squashed, it dies at the end of the press motion.
  Game::InteractPress press(t, 10.0f, nullptr);
  ASSERT_TRUE(w->stimulate(press));
  // The life is gone as soon as the press is taken, but the carcass appears only when the press
  // motion ends, so for that time the worm is dead and still in kPress.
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
  // The same blow that kills in flight is refused in kMove, so the state decides and not the
  // thrown tuff.
  EXPECT_FALSE(w->stimulate(early));
  // Below fp01 (0.5) of its life it takes off once the walk is done.
  w->mLife = 49.0f;
  w->mFsm->exec(w);
  // With a full life of 100 the limit is 50, so 49 is enough. The take-off is only noted here; the
  // state changes at the exec that finds the motion ended.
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
  // Unlike the take-off, this death does not wait for the end of a motion.
  EXPECT_EQ(w->getCurrStateID(), ID::kDead);
  EXPECT_FLOAT_EQ(w->mLife, 0.0f);
  // On the ground the base's recovery (fp31 of its life) holds.
  Tobi::Obj* grounded = tobi(Vector3f(500.0f, 20.0f, 0.0f));
  enter(grounded, ID::kMove);
  grounded->mLife = 49.0f;
  grounded->recoverLife();
  // The step here is 1, a hundredth of the full 100 and ten times the step in flight.
  EXPECT_FLOAT_EQ(grounded->mLife, 50.0f);
  EXPECT_EQ(panics_.only(), "");
}

// Take-off comes below half of the life and landing above 0.7 of it, so a worm that has just
// landed does not take off again at once.
TEST_F(BurrowWormTest, AFlyingTobiLandsIntoMoveOnceHealedOrWhenPetrificationOrTheFitEnds) {
  const char* ends[] = {"healed past fp02", "petrification ends", "the fit ends"};
  float x = 0.0f;
  for (const char* what : ends) {
    Tobi::Obj* w = tobi(Vector3f(x, 20.0f, 0.0f));
    enter(w, Tobi::StateID::kFly);
    w->mVelocity.y = 30.0f;
    // 69 lies just under the landing limit of 70. The two later cases keep this life, which shows
    // that they bring the worm down without its being healed.
    w->mLife = 69.0f;
    w->mFsm->exec(w);
    EXPECT_TRUE(w->isFlying()) << what << ": still below fp02 (0.7)";
    // The label is turned into a string because comparing two char pointers would compare
    // addresses and not text.
    if (std::string(what) == "healed past fp02") {
      w->mLife = 71.0f;
      w->mFsm->exec(w);
      // The flying flag falls as soon as landing is decided, before the motion ends and the state
      // changes. The other two ways down change to kMove at once, with no motion to wait for.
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

TEST_F(BurrowWormTest, InWaterAWormPaysItsCostATickInItsWalksItsBiteAtPreyAndItsMealOnly) {
  // The bite at a bridge is free while the bite at prey is paid for, so for the Tobi and the Ujib
  // the two attacks stand in different lists.
  const struct {
    int type;
    float cost;
    std::vector<int> paying;
    std::vector<int> free;
  } kinds[] = {
      {Tobi::kType,
       2.5f,
       {ID::kMove, ID::kMoveSide, ID::kMoveCentre, ID::kMoveTop, ID::kGoHome, Tobi::StateID::kAttack2,
        Tobi::StateID::kEat},
       {ID::kStay, ID::kAppear, ID::kDive, Tobi::StateID::kFly, Tobi::StateID::kAttack1}},
      {Ujia::kType,
       2.0f,
       {ID::kMove, ID::kMoveSide, ID::kMoveCentre, ID::kMoveTop, ID::kGoHome},
       {ID::kStay, ID::kAppear, ID::kDive, Ujia::StateID::kAttack1}},
      {Ujib::kType,
       2.0f,
       {ID::kMove, ID::kMoveSide, ID::kMoveCentre, ID::kMoveTop, ID::kGoHome, Ujib::StateID::kAttack2,
        Ujib::StateID::kEat},
       {ID::kStay, ID::kAppear, ID::kDive, Ujib::StateID::kAttack1}},
  };
  Pond pond;
  float x = 0.0f;
  for (const auto& k : kinds) {
    Worm::Obj* w = worm(k.type, Vector3f(x, 20.0f, 0.0f));
    for (bool paying : {true, false}) {
      for (int state : paying ? k.paying : k.free) {
        const std::string what = std::to_string(k.type) + " in " + std::to_string(state);
        // The water is given after the entry and the state is run alone, so the damage read is
        // that of a single exec. It is set to 0 before each run, or the cost of the run in the
        // water would still show in the one outside it.
        enter(w, state);
        w->mWaterBox = &pond;
        w->mDamageThisFrame = 0.0f;
        w->mFsm->exec(w);
        EXPECT_FLOAT_EQ(w->mDamageThisFrame, paying ? k.cost : 0.0f) << what;
        // Out of the water it costs nothing.
        w->mWaterBox = nullptr;
        w->mDamageThisFrame = 0.0f;
        w->mFsm->exec(w);
        EXPECT_FLOAT_EQ(w->mDamageThisFrame, 0.0f) << what;
      }
    }
    x += 1000.0f;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, AWalkWhoseMotionEndsBeforeItChoseWhereToGoPlaysItAgain) {
  bridges_->add(Vector3f(0.0f, 20.0f, 150.0f));
  // The Ujia's way home always ends in its dive; its move is undecided
  // while it follows.
  const struct {
    int type;
    const char* name;
    std::vector<int> states;
  } kinds[] = {{Tobi::kType, "Tobi", {ID::kMoveSide, ID::kMoveCentre, ID::kMoveTop, ID::kGoHome}},
               {Ujia::kType, "UjiA", {ID::kMove, ID::kMoveSide, ID::kMoveCentre, ID::kMoveTop}},
               {Ujib::kType, "UjiB", {ID::kMoveSide, ID::kMoveCentre, ID::kMoveTop, ID::kGoHome}}};
  // The tuff stands straight behind the Ujia. It is kept all the same, as the angle of 180 degrees
  // does not exceed an fp12 of 200.
  Game::Tuff* followed = tuff(Vector3f(0.0f, 20.0f, -100.0f));
  std::string reports;
  kit().captureReports();
  for (const auto& k : kinds) {
    Worm::Obj* w = worm(k.type);
    step();
    Game::ItemBridge::Item* bridge = w->mBridge;
    ASSERT_NE(bridge, nullptr) << k.name;
    // Home is moved 150 away so that kGoHome has a way to walk and cannot decide to dive at its
    // first exec. It stays under the territory of 200, beyond which the Ujia would drop the tuff
    // it follows.
    w->mHomePosition = Vector3f(0.0f, 20.0f, -150.0f);
    for (int state : k.states) {
      enter(w, state);
      w->mBridge = bridge;
      // With a bridge the move would choose a way to it, and with neither bridge nor creature it
      // would choose home; only a followed creature leaves it undecided.
      if (state == ID::kMove) {
        w->mBridge = nullptr;
        w->mTargetCreature = followed;
      }
      w->mFsm->exec(w);
      ASSERT_EQ(w->mNextState, -1) << k.name << " in " << state << ": nothing decided yet";
      // The frame is put at 12 so that the 0 read afterwards proves a restart; a motion left alone
      // would still show 12.
      w->setMotionFrame(12.0f);
      motionEnds(w);
      w->mFsm->exec(w);
      EXPECT_EQ(w->getCurrStateID(), state) << k.name;
      EXPECT_EQ(w->getCurrAnimIndex(), Worm::Motion::kMove) << k.name << " in " << state;
      EXPECT_FLOAT_EQ(w->getMotionFrameInt(), 0.0f) << k.name << " in " << state << ": from its first frame";
      // The expected text grows in the order of the runs and is compared as a whole at the end, so
      // a missing, repeated or additional report fails the test. Three kinds with four states each
      // give twelve lines.
      reports += std::string(k.name) + ": state " + w->mFsm->getCurrName(w) +
                 " ended its motion with no next state; the motion plays again\n";
    }
    remove(w);
  }
  EXPECT_EQ(kit().reports(), reports);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, TheTobiAndTheUjibBitePreyInReachEatTheTuffsTheyCaughtAndAWhiteOneHurtsThem) {
  const struct {
    const char* what;
    int type;
    int colour;
    int attack2, eat, after;
  } cases[] = {
      {"the Tobi, a red tuff", Tobi::kType, 1, Tobi::StateID::kAttack2, Tobi::StateID::kEat, ID::kMove},
      {"the Tobi, a white tuff", Tobi::kType, 4, Tobi::StateID::kAttack2, Tobi::StateID::kEat, ID::kDead},
      {"the Ujib, a red tuff", Ujib::kType, 1, Ujib::StateID::kAttack2, Ujib::StateID::kEat, ID::kMove},
      {"the Ujib, a white tuff", Ujib::kType, 4, Ujib::StateID::kAttack2, Ujib::StateID::kEat, ID::kDead},
  };
  float x = 0.0f;
  for (const auto& c : cases) {
    Worm::Obj* w = worm(c.type, Vector3f(x, 20.0f, 0.0f));
    // Objects are used again after remove(), and a count may come with them, so the meal is
    // measured against the count at birth and not against 0.
    const int eaten = w->mEatEffects;
    // Just ahead, within the mouth's reach.
    Game::Tuff* t = tuff(Vector3f(x + 3.0f, 20.0f, 6.0f), c.colour);
    // stepUntil gives -1 on failure, so a result above 0 means the state was reached. The steps
    // are asserted in order because a meal can only follow a catch.
    ASSERT_GT(stepUntil(w, c.attack2, 60), 0) << c.what;
    ASSERT_GT(stepUntil(w, c.eat, 30), 0) << c.what;
    EXPECT_TRUE(t->isStickToMouth()) << c.what;
    // A white tuff costs fp11 (the Tobi) or fp01 (the Ujib), 300 each,
    // of a life of 100.
    EXPECT_GT(stepUntil(w, c.after, 30), 0) << c.what;
    EXPECT_EQ(t->mStickTarget, nullptr) << c.what << ": eaten";
    EXPECT_EQ(w->mEatEffects, eaten + 1) << c.what;
    remove(w);
    x += 1000.0f;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, ABuiltStageWakesAnUjiaAtOnceEvenInThePictureBookAndItComesOutOntoTheBridge) {
  // The draw 4000 gives trunc(4000 / 32768 x 30) = 3; a second object is
  // creature 1.
  const struct {
    // The first two cases share their result although only one has a delay: for the Ujia a built
    // stage skips the wait. The Tobi waits out 3 + 5 ticks and appears on the ninth.
    const char* what;
    int type;
    int mode;
    int ticks;  // to come out
    int out;    // the state after coming out
  } cases[] = {
      {"the Ujia in story play", Ujia::kType, Game::kModeStory, 1, ID::kMoveCentre},
      {"the Ujia in the picture book", Ujia::kType, Game::kModePictureBook, 1, ID::kMoveCentre},
      {"the Tobi in the picture book", Tobi::kType, Game::kModePictureBook, 3 + 5 + 1, ID::kMove},
  };
  float x = 0.0f;
  for (const auto& c : cases) {
    Game::gameSystem->mMode = c.mode;
    bridges_->add(Vector3f(x, 20.0f, 150.0f));
    Worm::Obj* filler = worm(c.type, Vector3f(x + 5000.0f, 20.0f, 0.0f));
    Worm::Obj* w = worm(c.type, Vector3f(x, 20.0f, 0.0f));
    ASSERT_EQ(w->getCreatureID(), 1) << c.what;
    enemy_test::scriptNextDraw(4000);
    enter(w, ID::kStay);
    EXPECT_EQ(stepUntil(w, ID::kAppear, 40), c.ticks) << c.what;
    // No tuff or captain is placed in this test, so the bridge alone must be the reason to come
    // out.
    EXPECT_EQ(w->mTargetCreature, nullptr) << c.what << ": no creature woke it";
    EXPECT_GT(stepUntil(w, c.out, 40), 0) << c.what;
    remove(w);
    remove(filler);
    x += 1000.0f;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, AnUjiaDropsTheCreatureItFollowsOnlyByDistanceByAngleReadFromFp12AndByHome) {
  // Each case moves one condition across its limit. The sideways points lie on a circle of 60
  // around the worm: 95 degrees gives x = 60 sin 95 = 59.772 and z = 60 cos 95 = -5.229. Distance
  // alone drops a creature only while the height difference is within fp25, so 60 above or below
  // keeps one that is 250 away.
  const struct {
    const char* what;
    Vector3f at;       // the creature, from the Ujia at its home facing +z
    Vector3f offHome;  // the Ujia, from its home
    float sight;       // fp12
    bool kept;
  } cases[] = {
      {"behind, with fp12 200: no angle exceeds it", {0.0f, 0.0f, -60.0f}, {}, 200.0f, true},
      {"behind, with fp12 100 read as degrees", {0.0f, 0.0f, -60.0f}, {}, 100.0f, false},
      {"beyond fp11 and fp12, level", {0.0f, 0.0f, 250.0f}, {}, 200.0f, false},
      {"beyond fp11 and fp12, 60 above (fp25 50)", {0.0f, 60.0f, 250.0f}, {}, 200.0f, true},
      {"beyond fp11 and fp12, 60 below", {0.0f, -60.0f, 250.0f}, {}, 200.0f, true},
      {"95 degrees to one side, fp12 100", {59.772f, 0.0f, -5.229f}, {}, 100.0f, true},
      {"105 degrees to one side, fp12 100", {57.956f, 0.0f, -15.529f}, {}, 100.0f, false},
      {"95 degrees to the other side, fp12 100", {-59.772f, 0.0f, -5.229f}, {}, 100.0f, true},
      {"105 degrees to the other side, fp12 100", {-57.956f, 0.0f, -15.529f}, {}, 100.0f, false},
      {"near, the Ujia beyond fp09 from home", {0.0f, 0.0f, 30.0f}, {0.0f, 0.0f, 201.0f}, 200.0f, false},
      {"near, the Ujia just inside fp09", {0.0f, 0.0f, 30.0f}, {0.0f, 0.0f, 199.0f}, 200.0f, true},
  };
  Worm::Obj* w = worm(Ujia::kType);
  Game::EnemyParmsBase::Parms& g = w->parms()->mGeneral;
  const Vector3f home = w->mPosition;
  for (const auto& c : cases) {
    g.mSightDistance.mValue = c.sight;
    w->mPosition = home + c.offHome;
    w->mFaceDir = 0.0f;
    // The tuff is placed from the worm's moved position, so the case's distance and angle hold for
    // the worm that stands away from home too.
    Game::Tuff* t = tuff(w->mPosition + c.at);
    enter(w, ID::kMove);
    // The creature is set after the entry, so nothing done on entering the state can replace it.
    w->mTargetCreature = t;
    w->mFsm->exec(w);
    EXPECT_EQ(w->mTargetCreature, c.kept ? t : nullptr) << c.what;
    // Dropping the creature and turning home are separate steps: the exec that drops it still
    // decides nothing, and only the next one, finding no creature, chooses kGoHome.
    EXPECT_EQ(w->mNextState, -1) << c.what << ": still walking";
    // Without its creature the move leads home.
    w->mTargetCreature = nullptr;
    w->mFsm->exec(w);
    EXPECT_EQ(w->mNextState, ID::kGoHome) << c.what;
    t->kill(nullptr);
  }
  g.mSightDistance.mValue = 200.0f;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, AnUjiaFollowsTheCreatureThatWokeItWithoutHarmAndDivesAtHomeOnceItIsGone) {
  Worm::Obj* w = worm(Ujia::kType);
  Game::Tuff* t = tuff(Vector3f(0.0f, 20.0f, 60.0f));
  // One tick to come out and ten for the appear motion, which is 10 frames long.
  ASSERT_EQ(stepUntil(w, ID::kMove, 40), 11) << "out at once, walking after the motion";
  EXPECT_EQ(w->mTargetCreature, t);
  std::vector<int> passed{w->getCurrStateID()};
  // The 90 ticks give the Ujia ample time to reach the tuff, so that any bite would show as
  // another state in the list.
  for (int i = 0; i < 90; ++i) {
    step();
    if (passed.back() != w->getCurrStateID()) passed.push_back(w->getCurrStateID());
  }
  EXPECT_EQ(passed, std::vector<int>{ID::kMove}) << "it only follows";
  EXPECT_GT(w->mPosition.z, 20.0f) << "toward the tuff";
  EXPECT_TRUE(t->isAlive());
  EXPECT_EQ(t->mStickTarget, nullptr);
  // Without mouth slots there is nothing a tuff could be held by, in keeping with a motion list
  // that has no attack and no meal.
  EXPECT_EQ(w->getMouthSlots(), nullptr) << "it has no mouth";
  t->kill(nullptr);
  EXPECT_GT(stepUntil(w, ID::kGoHome, 30), 0);
  EXPECT_GT(stepUntil(w, ID::kStay, 300), 0);
  EXPECT_NEAR(w->homeDistance(), 0.0f, 20.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, ABadlyHurtUjibFightsOnOnTheGroundAndAThrownTuffIsNothingSpecial) {
  Worm::Obj* w = worm(Ujib::kType);
  Game::Tuff* t = tuff(Vector3f(500.0f, 20.0f, 0.0f));
  enter(w, ID::kMove);
  // 5 of 100 is far below the half at which the Tobi takes off. With no bridge and no creature
  // near, the Ujib simply chooses home.
  w->mLife = 5.0f;
  w->mFsm->exec(w);
  EXPECT_EQ(w->mNextState, ID::kGoHome) << "no life share sends it anywhere";
  motionEnds(w);
  w->mFsm->exec(w);
  EXPECT_EQ(w->getCurrStateID(), ID::kGoHome);
  Game::InteractFlyCollision thrown(t, 0.0f, nullptr);
  EXPECT_FALSE(w->stimulate(thrown));
  EXPECT_EQ(w->getCurrStateID(), ID::kGoHome);
  EXPECT_FALSE(w->isFlying());
  EXPECT_STREQ(ujibs_->getName(), "ウジンコ♂マネージャ");
  EXPECT_STREQ(ujias_->getName(), "ウジンコ♀マネージャ");
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BurrowWormTest, TheUjibReadsItsMotionsFromTheUjiasArchiveByItsOwnList) {
  const struct {
    const char* what;
    bool ujiaArchive;
    int motions;
  } cases[] = {{"without the Ujia's archive", false, 0}, {"with it", true, 9}};
  // Auxiliary memory has to exist before the parameter archive can be placed in it, and it is made
  // once for both cases.
  ASSERT_NE(QKRAram::create(0x100000, 0x200000, 8, 7, 6), nullptr);
  for (const auto& c : cases) {
    // The enemies built before are dropped first, so that the manager of this case is made from
    // this case's disc alone.
    dropEnemies();
    // The program-run disc's parameter archive, the Ujib's model and the
    // Ujia's motions (the Ujib has no archive of its own there).
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (auto& file : test_support::enemy_family_files()) {
      // Were there an archive of the Ujib's own on the disc, motions could come from it and the
      // test would prove nothing about the Ujia's.
      ASSERT_NE(file.first, "/enemy/data/UjiB/anim.szs");
      if (file.first == "/enemy/parm/enemyParms.szs" || file.first == "/enemy/data/UjiB/model.szs" ||
          (c.ujiaArchive && file.first == "/enemy/data/UjiA/anim.szs")) {
        files.push_back(std::move(file));
      }
    }
    ASSERT_EQ(files.size(), c.ujiaArchive ? 3u : 2u);
    kit().insertDisc(files);
    // The parameter archive, with the Ujib's list, from auxiliary memory.
    ASSERT_NE(ARAM::gAramMgr->setFileList("/enemy/parm/enemyParms.szs", false), 0u);
    // The manager is made only after the disc and the parameter archive are in place, because it
    // reads its motions while it is being made.
    Game::EnemyMgrBase* mgr = make(Ujib::kType, 1);
    ASSERT_NE(mgr, nullptr) << c.what;
    int motions = 0;
    if (mgr->mAnimMgr != nullptr) {
      for (SysShape::AnimInfo* info = mgr->mAnimMgr->getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
        // An entry of the list can exist without a motion behind it, so only entries with loaded
        // data are counted. Without the Ujia's archive that gives 0. With it the count is 9, the
        // length of the Ujib's own list, where the Ujia's would give 7.
        if (info->mAnm != nullptr) ++motions;
      }
    }
    EXPECT_EQ(motions, c.motions) << c.what;
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
