// The frogs as the game runs them: a Frog and a MaroFrog manager made by
// the factory, on the flat floor, with captains and tuffs as prey and test
// motions (the idles, landing and failed leap play once; the turn, the
// hang and the drop loop; the jump takes off at frame 4 and the hop home
// is in the air from frame 3 to frame 12).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/EnemyBaseFSM.h"
#include "Game/Frog.h"
#include "Game/Interaction.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Frog = Game::Frog;
namespace ID = Game::Frog::StateID;

// The first line counts the motions, and each motion then gives its name, its file and pairs of
// frame and key type up to -1. Types 0 and 1 bound a loop and type 2 is the take-off, so "jump 4
// 2" leaves the ground at frame 4. The count must match the lines under it.
constexpr const char* kMotions =
    "11\n"
    "dead fd.bck 5 2 -1\n"
    "idle fi.bck -1\n"
    "idle2 fj.bck -1\n"
    "hop fh.bck 0 0 3 2 12 3 19 1 -1\n"
    "turn ft.bck 0 0 9 1 -1\n"
    "jump fu.bck 4 2 -1\n"
    "hold fw.bck 0 0 9 1 -1\n"
    "drop fo.bck 0 0 9 1 -1\n"
    "land fl.bck -1\n"
    "fail ff.bck -1\n"
    "carcass fc.bck -1\n";

class FrogTest : public FamilyTest {
 protected:
  // The MaroFrogs are entered with addEnemyNum before make() runs, because make() is asked for the
  // Frog type alone and the second manager is only looked up afterwards. Both managers must exist
  // before their motions are attached.
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Frog", {"root"}}, {"MaroFrog", {"root"}}});
    general()->addEnemyNum(Game::MaroFrog::kType, 4, nullptr);
    frogs_ = make(Frog::kType, 4);
    ASSERT_NE(frogs_, nullptr);
    maros_ = general()->getEnemyMgr(Game::MaroFrog::kType);
    ASSERT_NE(maros_, nullptr);
    animate(frogs_, motions_);
    animate(maros_, maroMotions_);
  }
  // The cast is unchecked, so type must be one whose objects are Frog::Obj, as both Frog and
  // MaroFrog are here.
  Frog::Obj* frog(const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f), int type = Frog::kType) {
    return static_cast<Frog::Obj*>(bearAt(type, at));
  }
  // Gone at once, without a carcass: its object is free again.
  static void remove(Game::EnemyBase* e) {
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    e->kill(&quiet);
  }
  Game::EnemyParmsBase::Parms& g(Frog::Obj* f) { return f->parms()->mGeneral; }
  // A tick with every frog updated as one a camera sees (the test has no
  // viewport, and the leap's states hand the frog back to culling).
  void step() {
    // The flag is cleared on all objects of both managers before each tick, not once at the start,
    // since a state may set it again during the tick.
    for (Game::EnemyMgrBase* mgr : {frogs_, maros_}) {
      for (int i = 0; i < mgr->getMaxObjects(); ++i) mgr->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    }
    tick();
  }
  // Returns the number of the tick, counted from 1, after which e is in state id, or -1 if n ticks
  // pass without it. The state is read only after a step, so a frog already in id is not reported
  // as 0.
  int stepUntil(Game::EnemyBase* e, int id, int n) {
    for (int i = 1; i <= n; ++i) {
      step();
      if (e->getCurrStateID() == id) return i;
    }
    return -1;
  }
  // The states the frog passes through in n ticks (each once in a row).
  std::vector<int> states(Game::EnemyBase* e, int n) {
    std::vector<int> out{e->getCurrStateID()};
    for (int i = 0; i < n; ++i) {
      step();
      if (out.back() != e->getCurrStateID()) out.push_back(e->getCurrStateID());
    }
    return out;
  }
  // The floor triangle is set by hand, so the tuff counts as grounded at once, without having to
  // fall and land first. A tuff straight from tuff() stands for one in the air.
  Game::Tuff* groundTuff(const Vector3f& at) {
    Game::Tuff* t = tuff(at);
    t->mBounceTriangle = &map_->mFloorTriangle;
    return t;
  }
  // The key event of the motion's end, as the animation step gives it.
  static void motionEnds(Game::EnemyBase* e) {
    e->mKeyEvent->mType = SysShape::KeyEvent::kAnimationEnd;
    e->mKeyEvent->mPending = 1;
  }

  // Lengths in frames, in the order of kMotions: the fourth, 20, is the hop, whose last key sits
  // at frame 19, and the sixth, 8, is the jump. A motion added to the text needs its length at the
  // same place here and in the set below.
  MotionSet motions_{kMotions, {10, 10, 10, 20, 10, 8, 10, 10, 10, 10, 10}};
  MotionSet maroMotions_{kMotions, {10, 10, 10, 20, 10, 8, 10, 10, 10, 10, 10}};
  Game::EnemyMgrBase* frogs_ = nullptr;
  Game::EnemyMgrBase* maros_ = nullptr;
};

// Follows one leap through all its states by real ticks. The frog starts at z 0 and the tuff
// stands at z 50, so the whole leap runs along z and x should hardly change.
TEST_F(FrogTest, AFrogLeapsOntoTheSpotItsPreyStoodOnHangsAtTheTopAndDropsStraightDown) {
  Frog::Obj* f = frog();
  EXPECT_STREQ(frogs_->getName(), "イモガエルマネージャ");
  EXPECT_STREQ(maros_->getName(), "マロガエルマネージャ");
  EXPECT_EQ(f->getCurrStateID(), ID::kWait);
  const Vector3f spot(0.0f, 20.0f, 50.0f);
  groundTuff(spot);
  // The idle ends: the tuff ahead is in reach.
  EXPECT_EQ(stepUntil(f, ID::kJump, 20), 11);
  EXPECT_EQ(f->mTargetPosition, spot);
  EXPECT_FLOAT_EQ(f->mAlertTimer, 0.0f) << "alert: it found prey";
  // Take-off at the jump's key 2: across in fp01 seconds, up at fp02.
  for (int i = 0; i < 10 && !f->isFlying(); ++i) step();
  ASSERT_TRUE(f->isFlying());
  const Frog::Parms::ProperParms& p = f->proper();
  // The spot is 50 ahead, so the speed wanted is 100 / mAirTime. Held constant, it would cover the
  // 50 in half of mAirTime.
  EXPECT_FLOAT_EQ(f->mVelocity.z, 2.0f * 50.0f / p.mAirTime());
  // One tick is a thirtieth of a second, so gravity has already taken 980 / 30, about 32.7, from
  // the jump speed when the test first sees the frog in the air.
  EXPECT_FLOAT_EQ(f->mVelocity.y, p.mJumpSpeed() - 980.0f / 30.0f) << "after the take-off tick's gravity";
  float top = 0.0f;
  bool hung = false;
  std::vector<int> passed{f->getCurrStateID()};
  // The bound of 120 ticks is four seconds. It keeps a frog that never lands from hanging the
  // test, and the list of states below then shows where it stopped.
  for (int i = 0; i < 120 && f->getCurrStateID() != ID::kWait; ++i) {
    step();
    if (passed.back() != f->getCurrStateID()) passed.push_back(f->getCurrStateID());
    if (f->getCurrStateID() == ID::kJumpWait) {
      // One tick at exactly zero is enough to count as a hang, while the check after it holds for
      // each tick in kJumpWait: sinking may begin only with kFall.
      hung = hung || f->mVelocity.y == 0.0f;
      EXPECT_GE(f->mVelocity.y, 0.0f) << "never sinks before the drop";
    }
    top = std::max(top, f->mPosition.y);
  }
  EXPECT_EQ(passed, (std::vector<int>{ID::kJump, ID::kJumpWait, ID::kFall, ID::kAttack, ID::kWait}));
  EXPECT_TRUE(hung) << "it hangs at the top";
  // It started at height 20, so it must have climbed more than 60.
  EXPECT_GT(top, 80.0f);
  EXPECT_NEAR(f->mPosition.x, spot.x, 0.5f);
  EXPECT_NEAR(f->mPosition.z, spot.z, 2.0f) << "landed on the spot";
  EXPECT_EQ(f->mLandings, 1);
  EXPECT_EQ(panics_.only(), "");
}

// Entering kJump is where the failure is decided: the transit itself may end in kFail, so no tick
// is needed. The count of draws matters as much as the state, since a needless draw would shift
// the random numbers of everything after it.
TEST_F(FrogTest, ALeapFailsWithChanceFp03OnlyWhileATuffClingsAndDrawsNothingOtherwise) {
  Frog::Obj* f = frog();
  const float rate = f->proper().mFailRate();
  // The greatest draw below the chance, and the least one at or above it.
  const int below = enemy_test::drawAt(rate) - (static_cast<float>(enemy_test::drawAt(rate)) / 32768.0f < rate ? 0 : 1);
  const struct {
    const char* what;
    bool clinging;
    int draw;
    int state, draws;
  } cases[] = {
      {"nothing clings, the lowest draw", false, 0, ID::kJump, 0},
      {"one clings, a draw just below fp03", true, below, ID::kFail, 1},
      {"one clings, a draw at fp03", true, below + 1, ID::kJump, 1},
  };
  Game::Tuff* t = tuff(Vector3f(0.0f, 40.0f, 0.0f));
  // The order of the cases matters: the tuff is never taken off again, so the case with nothing
  // clinging has to come first.
  for (const auto& c : cases) {
    if (c.clinging) {
      ASSERT_TRUE(t->isStickTo() || t->startStick(f, nullptr)) << c.what;
    }
    ASSERT_EQ(f->mStuckCount, c.clinging ? 1 : 0) << c.what;
    // Back to kWait first, so that each case enters kJump afresh. The draw is scripted and the
    // count marked only after that, so nothing drawn on the way into kWait can use up the scripted
    // value or be counted.
    f->mFsm->transit(f, ID::kWait, nullptr);
    enemy_test::scriptNextDraw(c.draw);
    markDraws();
    f->mFsm->transit(f, ID::kJump, nullptr);
    EXPECT_EQ(f->getCurrStateID(), c.state) << c.what;
    EXPECT_EQ(draws(), c.draws) << c.what;
    EXPECT_EQ(f->getCurrAnimIndex(), c.state == ID::kFail ? Frog::Motion::kFail : Frog::Motion::kJump) << c.what;
  }
  EXPECT_EQ(panics_.only(), "");
}

// Each case is one decision at the end of the idle. Both limits are strict: prey at 70 is out of
// reach and at 69.9 within it, and a timer of 14.9 still counts as alert while 15 does not.
TEST_F(FrogTest, PreyExactlyAtTheAttackRangeIsOutOfReachAndAnAlertFrogSeesBehindIt) {
  const struct {
    const char* what;
    Vector3f prey;
    float alert;  // the alert timer; fp29 is 15
    int next;
  } cases[] = {
      {"at fp20 ahead: not in reach, facing it", {0.0f, 20.0f, 70.0f}, 0.0f, ID::kWait},
      {"just inside fp20 ahead", {0.0f, 20.0f, 69.9f}, 0.0f, ID::kJump},
      {"behind, alert", {0.0f, 20.0f, -100.0f}, 0.0f, ID::kTurn},
      {"behind, idle", {0.0f, 20.0f, -100.0f}, 20.0f, ID::kWait},
      {"behind, just short of fp29", {0.0f, 20.0f, -100.0f}, 14.9f, ID::kTurn},
      {"behind, at fp29", {0.0f, 20.0f, -100.0f}, 15.0f, ID::kWait},
  };
  float x = 0.0f;
  for (const auto& c : cases) {
    // Each case has its own place, 1000 further along x, and its frog and tuff are gone before the
    // next. Six cases run on a manager made for 4 frogs, so without remove() the objects would run
    // out.
    Frog::Obj* f = frog(Vector3f(x, 20.0f, 0.0f));
    // The distances in the table are written for this range. If the default changes, the test
    // stops here instead of failing on a puzzling state.
    ASSERT_FLOAT_EQ(g(f).mAttackRange(), 70.0f);
    Game::Tuff* t = groundTuff(Vector3f(x, 0.0f, 0.0f) + c.prey);
    f->mAlertTimer = c.alert;
    motionEnds(f);
    f->mFsm->exec(f);
    EXPECT_EQ(f->getCurrStateID(), c.next) << c.what;
    remove(f);
    t->kill(nullptr);
    x += 1000.0f;
  }
}

// The callback is called by hand right after the transit, with no tick between, so the frog is
// certain to be in the state the case names when the collision comes.
TEST_F(FrogTest, CrushingHitsOnlyGroundedCreaturesAndOnlyWhileFalling) {
  Frog::Obj* f = frog(Vector3f(0.0f, 300.0f, 0.0f));
  const struct {
    const char* what;
    int state;
    bool grounded;
    bool crushed;
  } cases[] = {
      {"falling, a grounded tuff", ID::kFall, true, true},
      {"falling, a tuff in the air", ID::kFall, false, false},
      {"hanging at the top, a grounded tuff", ID::kJumpWait, true, false},
      {"landing, a grounded tuff", ID::kAttack, true, false},
  };
  float x = -300.0f;
  for (const auto& c : cases) {
    f->mFsm->transit(f, c.state, nullptr);
    // The two kinds differ in their floor triangle as well as in height. Each tuff gets its own x,
    // so one pressed earlier is not in the place of the next.
    Game::Tuff* t = c.grounded ? groundTuff(Vector3f(x, 20.0f, 0.0f)) : tuff(Vector3f(x, 200.0f, 0.0f));
    x += 100.0f;
    Game::CollEvent event;
    event.mCollidingCreature = t;
    f->collisionCallback(event);
    EXPECT_EQ(t->getStateID() == Game::TUFF_Pressed, c.crushed) << c.what;
    EXPECT_TRUE(f->isEvent(Game::EnemyFlagA::kCollEvent)) << c.what;
  }
  // A petrified frog crushes nothing, even falling.
  f->mFsm->transit(f, ID::kFall, nullptr);
  // The flag is set directly and not by a spray, so the frog stays in kFall and only the
  // petrification can stop the crush.
  f->mFlagsA |= Game::EnemyFlagA::kPetrified;
  Game::Tuff* t = groundTuff(Vector3f(200.0f, 20.0f, 0.0f));
  Game::CollEvent event;
  event.mCollidingCreature = t;
  f->collisionCallback(event);
  EXPECT_NE(t->getStateID(), Game::TUFF_Pressed);
  f->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
}

// The prey and the spot leapt at are separate: mTargetCreature stays the tuff in all cases, while
// a MaroFrog's mTargetPosition is taken from a captain. Captains at (10, 60) and (60, 10) are both
// about 60.8 away, inside the range of 70, but the first is some 9 degrees off straight ahead and
// the second about 81. The one at (0, 70) is exactly at the range, and so outside it.
TEST_F(FrogTest, AMaroFrogLeapsAtTheLastCaptainInRangeAndAngleWhateverPreyItFound) {
  const struct {
    const char* what;
    int type;
    Vector3f second;  // captain 1; captain 0 stands at (-10, 20, 60)
    int target;       // -1 the tuff, 0 or 1 that captain
  } cases[] = {
      {"a Frog leaps at its prey", Frog::kType, {10.0f, 20.0f, 60.0f}, -1},
      {"two captains in reach: the later", Game::MaroFrog::kType, {10.0f, 20.0f, 60.0f}, 1},
      {"the later out of its angle", Game::MaroFrog::kType, {60.0f, 20.0f, 10.0f}, 0},
      {"the later at the attack range", Game::MaroFrog::kType, {0.0f, 20.0f, 70.0f}, 0},
  };
  for (const auto& c : cases) {
    Frog::Obj* f = frog(Vector3f(0.0f, 20.0f, 0.0f), c.type);
    ASSERT_EQ(f->getEnemyTypeID(), c.type) << c.what;
    Game::Navi* navis[2] = {captain(0, Vector3f(-10.0f, 20.0f, 60.0f)), captain(1, c.second)};
    Game::Tuff* prey = groundTuff(Vector3f(0.0f, 20.0f, 30.0f));
    motionEnds(f);
    f->mFsm->exec(f);
    // The target position is compared only once the leap has begun, since one left from before
    // would say nothing about the choice.
    ASSERT_EQ(f->getCurrStateID(), ID::kJump) << c.what;
    EXPECT_EQ(f->mTargetCreature, prey) << c.what << ": the nearer tuff is the prey";
    EXPECT_EQ(f->mTargetPosition, c.target < 0 ? prey->getPosition() : navis[c.target]->getPosition()) << c.what;
    remove(f);
    prey->kill(nullptr);
  }
}

// Two frogs take the same way home, one able to move and one with a speed of 0. The second can
// leave kGoHome only by the time limit, which then shows in its new home position.
TEST_F(FrogTest, FarFromHomeItHopsBackAndAHopNotHomeAfter7Point5SecondsMakesItsSpotHome) {
  const struct {
    const char* what;
    float speed;
    bool givesUp;
  } cases[] = {{"hopping at 200", 200.0f, false}, {"unable to move", 0.0f, true}};
  for (const auto& c : cases) {
    // Landed 300 from home, beyond the territory of 200, facing away.
    Frog::Obj* f = frog(Vector3f(0.0f, 20.0f, 300.0f));
    // Home is moved after the birth, leaving the frog 300 away and past its territory, so the
    // landing state ends in a turn toward home.
    f->mHomePosition = Vector3f(0.0f, 20.0f, 0.0f);
    g(f).mSpeed.mValue = c.speed;
    f->mFsm->transit(f, ID::kAttack, nullptr);
    ASSERT_GT(stepUntil(f, ID::kTurnToHome, 20), 0) << c.what;
    ASSERT_GT(stepUntil(f, ID::kGoHome, 200), 0) << c.what;
    // Home lies toward negative z, a heading of pi. The margin is 15 degrees, 0.26 radians, plus
    // 0.2 for the last step of the turn.
    EXPECT_LE(std::fabs(angleDifference(f->mFaceDir, kPi)), 15.0f / 180.0f * kPi + 0.2f) << c.what << ": toward home";
    // The nearest it came to home (as home stood then) on the way.
    float nearest = 1e9f;
    int ticks = 0;
    while (ticks < 900 && f->getCurrStateID() == ID::kGoHome) {
      step();
      ++ticks;
      // Home is read again after each tick because giving up moves it. The frog that never moved
      // passes the check below this way: its new home is 7.5 away, within a range of 15.
      const float dx = f->mHomePosition.x - f->mPosition.x;
      const float dz = f->mHomePosition.z - f->mPosition.z;
      nearest = std::min(nearest, std::sqrt(dx * dx + dz * dz));
    }
    ASSERT_EQ(f->getCurrStateID(), ID::kWait) << c.what;
    EXPECT_LT(nearest, g(f).mHomeRange()) << c.what << ": it ends once home is within fp10";
    if (c.givesUp) {
      // 7.5 seconds are 225 ticks. The upper limit leaves 35 more, enough for one whole play of
      // the 20-frame hop to run out.
      EXPECT_GT(ticks, 225) << c.what << ": not before 7.5 s";
      EXPECT_LT(ticks, 260) << c.what;
      EXPECT_NEAR(f->mPosition.z, 300.0f, 1.0f) << c.what << ": never moved";
      EXPECT_NEAR(f->mHomePosition.z, f->mPosition.z - 7.5f, 0.5f) << c.what << ": half the home range ahead";
    } else {
      EXPECT_LT(ticks, 225) << c.what;
      EXPECT_EQ(f->mHomePosition, Vector3f(0.0f, 20.0f, 0.0f)) << c.what << ": home kept";
    }
    remove(f);
  }
  EXPECT_EQ(panics_.only(), "");
}

// The stone is a lifecycle state of its own beside the states of the FSM, which is why both are
// read. The state is checked after the tick in which the stone breaks, before the frog can move on
// from it.
TEST_F(FrogTest, PetrifiedMidLeapTheFrogTurnsWhenTheStoneBreaksElseItKeepsItsState) {
  const int leap[] = {ID::kJump, ID::kJumpWait, ID::kFall, ID::kAttack};
  const struct {
    const char* what;
    int state, after;
  } cases[] = {{"jump", leap[0], ID::kTurn},   {"jumpwait", leap[1], ID::kTurn}, {"fall", leap[2], ID::kTurn},
               {"attack", leap[3], ID::kTurn}, {"wait", ID::kWait, ID::kWait}};
  for (const auto& c : cases) {
    Frog::Obj* f = frog(Vector3f(0.0f, 20.0f, 0.0f));
    f->mFsm->transit(f, c.state, nullptr);
    Game::InteractDope spray(nullptr, 1);
    f->stimulate(spray);
    ASSERT_EQ(f->getLifecycleStateID(), Game::EnemyLifecycle::kStone) << c.what;
    for (int i = 0; i < 200 && f->getLifecycleStateID() == Game::EnemyLifecycle::kStone; ++i) step();
    ASSERT_EQ(f->getLifecycleStateID(), Game::EnemyLifecycle::kLiving) << c.what;
    EXPECT_EQ(f->getCurrStateID(), c.after) << c.what;
    remove(f);
  }
  EXPECT_EQ(panics_.only(), "");
}

// The end of a looping motion with mNextState still -1 must neither change the state nor pass -1
// to transit. The motion starts over and a report names the state.
TEST_F(FrogTest, ATurnOrAHopEndingWithoutANextStatePlaysItsMotionAgain) {
  // Must come before the cases run, or their reports would not be there to search.
  kit().captureReports();
  const struct {
    int state, motion;
    const char* name;
  } cases[] = {{ID::kTurn, Frog::Motion::kTurn, "turn"},
               {ID::kTurnToHome, Frog::Motion::kTurn, "turntohome"},
               {ID::kGoHome, Frog::Motion::kHop, "gohome"}};
  for (const auto& c : cases) {
    // Prey and home behind, out of reach: nothing decides a next state.
    Frog::Obj* f = frog(Vector3f(0.0f, 20.0f, 0.0f));
    // The tuff is 100 away, beyond the range of 70, and the frog faces pi, away from both tuff and
    // home.
    Game::Tuff* behind = groundTuff(Vector3f(0.0f, 20.0f, 100.0f));
    f->mHomePosition = Vector3f(0.0f, 20.0f, 500.0f);
    f->mFaceDir = kPi;
    f->mAlertTimer = 0.0f;
    f->mFsm->transit(f, c.state, nullptr);
    // Set after the transit, which starts the motion. From frame 5 a return to 0 proves a restart;
    // a motion still at its first frame would prove nothing.
    f->setMotionFrame(5.0f);
    motionEnds(f);
    f->mFsm->exec(f);
    EXPECT_EQ(f->getCurrStateID(), c.state) << c.name;
    EXPECT_EQ(f->mNextState, -1) << c.name;
    EXPECT_EQ(f->getCurrAnimIndex(), c.motion) << c.name;
    EXPECT_EQ(f->getMotionFrameInt(), 0.0f) << c.name << ": from its first frame";
    EXPECT_NE(kit().reports().find(std::string("state ") + c.name + " ended its motion with no next state"),
              std::string::npos)
        << kit().reports();
    remove(f);
    behind->kill(nullptr);
  }
  EXPECT_EQ(panics_.only(), "") << "no transit to -1";
}

// The text is read as blocks closed by _eof: the first is empty, the second holds the enemy's
// general values and the third the frog's own. The same kind of name means different things in
// different blocks, so a value in the wrong block would reach another parameter.
TEST_F(FrogTest, ItsBlockFollowsTheEnemyBlockAndTheMaroFrogReadsTheSame) {
  const std::string text = "_eof\nfp20 4 55.0\n_eof\nfp01 4 2.5\nfp02 4 350.0\nfp03 4 0.6\nfp04 4 150.0\n_eof\n";
  Frog::Parms parms;
  parms.readText(text.data(), static_cast<int>(text.size()));
  EXPECT_FLOAT_EQ(parms.mGeneral.mAttackRange(), 55.0f);
  const Frog::Parms::ProperParms& p = parms.mProperParms;
  const std::vector<std::pair<float, float>> entries = {
      {p.mAirTime(), 2.5f}, {p.mJumpSpeed(), 350.0f}, {p.mFailRate(), 0.6f}, {p.mDropSpeed(), 150.0f}};
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_FLOAT_EQ(entries[i].first, entries[i].second) << i;
  // The MaroFrog manager holds the same parameter type, so what is checked above applies to it
  // too.
  EXPECT_NE(dynamic_cast<Frog::Parms*>(maros_->mParms), nullptr);
}

}  // namespace
