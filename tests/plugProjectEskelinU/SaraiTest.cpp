// The Sarai as the game runs it: a manager made by the factory, on the
// flat floor, with tuffs as prey and test motions (the hovering, carrying,
// struggling and climbing motions loop; the attack of 45 frames sets off
// its dive at key 2 (frame 10), clears the deferred petrification at key
// 3 and judges its catch at key 4 (frame 40); the drop lets go at key 3).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/EnemyBaseFSM.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/Sarai.h"
#include "Game/ShadowMgr.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Sarai = Game::Sarai;
namespace ID = Game::Sarai::StateID;

// The first line counts the motions. Each line after it names a motion and its file, then gives
// pairs of frame and key type up to -1, so "10 2 25 3 40 4" puts key 2 at frame 10, key 3 at 25
// and key 4 at 40. Keys 0 and 1 mark the two ends of a loop. The order must match the lengths in
// motions_.
constexpr const char* kMotions =
    "12\n"
    "wait sw.bck 0 0 9 1 -1\n"
    "move sm.bck 0 0 9 1 -1\n"
    "attack sa.bck 10 2 25 3 40 4 -1\n"
    "catchfly sc.bck 0 0 9 1 -1\n"
    "fallmeck sf.bck 3 2 6 3 9 4 -1\n"
    "flick sk.bck 5 2 -1\n"
    "fall sl.bck 0 0 9 1 12 2 -1\n"
    "damage sd.bck 0 0 9 1 -1\n"
    "takeoff st.bck 0 0 9 1 -1\n"
    "fail sx.bck -1\n"
    "dead sy.bck -1\n"
    "carcass sz.bck -1\n";

// The Sarai asks for these joints by name: making its manager needs the two kamujnt joints of the
// mouths, while bodyjnt is first needed when its shadow is asked for.
const std::vector<std::string> kJoints = {"root", "bodyjnt", "rkamujnt", "lkamujnt"};

// A kind that logs the four family operations and may answer them itself.
std::vector<std::string>& kindLog() {
  // Static because the objects of a kind have no way to reach the fixture. It outlives a test, so
  // TearDown empties it.
  static std::vector<std::string> log;
  return log;
}

// Each override logs its call before answering, so the log keeps the order in which the states
// ask, whatever the answer is.
class KindObj : public Sarai::Obj {
 public:
  int getClingNum() override {
    kindLog().push_back("getClingNum");
    // -1 means no answer of its own, and the real count is used. 0 is a valid answer and is
    // returned as it is.
    return mCling >= 0 ? mCling : Sarai::Obj::getClingNum();
  }
  Game::Creature* searchTarget() override {
    kindLog().push_back("searchTarget");
    // Returned without the checks of a Sarai's own search, so a test can have it hunt any
    // creature. Null means it found nothing.
    return mHunted;
  }
  int catchTarget() override {
    kindLog().push_back("catchTarget");
    return Sarai::Obj::catchTarget();
  }
  void setSearchTimer(float t) override {
    // The cast drops the fraction, so the log text doesn't depend on how a float is printed.
    kindLog().push_back("setSearchTimer " + std::to_string(static_cast<int>(t)));
    mSearchTimer = t;
  }
  int mCling = -1;
  Game::Creature* mHunted = nullptr;
};

// Both overrides are needed together: the array holds KindObj, which is larger than Sarai::Obj, so
// it must be indexed through a KindObj pointer to land on the start of an object.
class KindMgr : public Sarai::Mgr {
 public:
  using Sarai::Mgr::Mgr;
  void doAlloc(int count) override { mKinds = new KindObj[count]; }
  Game::EnemyBase* doGetEnemy(int index) override { return &mKinds[index]; }
  KindObj* mKinds = nullptr;
};

// Has the signature that GeneralEnemyMgr::setCreator takes, so the factory itself builds the
// kind's manager.
Game::EnemyMgrBase* makeKind(int objects, std::uint8_t modelType) { return new KindMgr(objects, modelType); }

// The tests share one manager and drive it either by whole ticks through step() or by calling the
// state machine directly when a single pass at a known frame is wanted.
class SaraiTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // The model must be in place before make(), because the mouth joints are looked up while the
    // manager is being made.
    insertModels({{"Sarai", kJoints}});
    // Room for three: tests that bear a new Sarai for each case must remove it before the next
    // one.
    mgr_ = make(Sarai::kType, 3);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  void TearDown() override {
    // Both the cave flag and the log are global. The wander test ends with the flag at 1, which
    // would shift the wander radii of later tests.
    Game::gameSystem->mIsInCave = 0;
    kindLog().clear();
    FamilyTest::TearDown();
  }
  Sarai::Obj* sarai(const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f)) {
    return static_cast<Sarai::Obj*>(bearAt(Sarai::kType, at));
  }
  // Hovering at its flight height over its home (100 above the floor).
  Sarai::Obj* hovering(const Vector3f& home = Vector3f(0.0f, 20.0f, 0.0f)) {
    // Borne on the floor first and lifted afterwards, so the home position stays at floor height
    // and only the body hangs 100 above it.
    Sarai::Obj* s = sarai(home);
    s->mPosition = home + Vector3f(0.0f, 100.0f, 0.0f);
    step();
    return s;
  }
  // A tick with every Sarai updated as one a camera sees.
  void step() {
    // Done before each tick rather than once, so that a culling flag set during one tick does not
    // carry over into the next.
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  Game::Tuff* groundTuff(const Vector3f& at, int colour = 1) {
    Game::Tuff* t = tuff(at, colour);
    // The bounce triangle is what marks a tuff as standing on the floor. A tuff made by tuff()
    // alone counts as in the air, however low it is.
    t->mBounceTriangle = &map_->mFloorTriangle;
    return t;
  }
  Game::MouthCollPart* mouth(Sarai::Obj* s, int i) { return s->getMouthSlots()->getSlot(i); }
  Vector3f mouthAt(Sarai::Obj* s, int i) {
    Vector3f at;
    mouth(s, i)->getPosition(at);
    return at;
  }
  // Tuffs clinging to the body (colours given) and held in the mouths.
  void cling(Sarai::Obj* s, const std::vector<int>& colours, float x = 0.0f) {
    // A null part means clinging to the body, which counts for getClingNum(). With a mouth's part,
    // as in hold(), the tuff counts as held instead.
    for (int colour : colours) ASSERT_TRUE(tuff(Vector3f(x, 200.0f, 0.0f), colour)->startStick(s, nullptr));
  }
  void hold(Sarai::Obj* s, int slot, int colour = 1) {
    ASSERT_TRUE(tuff(mouthAt(s, slot), colour)->startStick(s, mouth(s, slot)));
  }
  // The tuffs stuck to it come off and are gone.
  static void letGo(Sarai::Obj* s) {
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      Game::Tuff& t = Game::tuffMgr->mArray[i];
      // Dead entries are skipped before their stick target is trusted, and tuffs stuck to another
      // creature are left alone.
      if (!Game::tuffMgr->isLive(i) || t.mStickTarget != s) continue;
      // Taken off before it is killed, so the Sarai's cling and held counts are back at zero for
      // the next case.
      t.endStick();
      t.kill(nullptr);
    }
  }
  static void remove(Game::EnemyBase* e) {
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    e->kill(&quiet);
  }

  // Lengths in frames, in the order of kMotions. Each must lie beyond the motion's last key: the
  // attack's 45 leaves room for key 4 at 40, the drop's 12 for its key at 9, the fall's 15 for its
  // key at 12.
  MotionSet motions_{kMotions, {10, 10, 45, 10, 12, 10, 15, 10, 10, 10, 10, 10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

TEST_F(SaraiTest, ItClimbsToItsHeightSwoopsOnATuffOnTheFloorCarriesWhatItCaughtAndLetsItFall) {
  EXPECT_STREQ(mgr_->getName(), "サライムシマネージャ");
  Sarai::Obj* s = sarai();
  EXPECT_EQ(s->getCurrStateID(), ID::kMove);
  EXPECT_TRUE(s->isFlying());
  for (int i = 0; i < 150; ++i) step();
  // The floor lies at y 20, so that is taken off to get the height over it. The 3 units allow for
  // the hover not settling exactly.
  EXPECT_NEAR(s->mPosition.y - 20.0f, s->proper().mFlightHeight(), 3.0f) << "hovering at fp01 over the floor";

  // A tuff on the floor ahead: it turns to attack.
  const Vector3f ahead(s->mPosition.x + sinByTable(s->mFaceDir) * 80.0f, 20.0f,
                       s->mPosition.z + cosByTable(s->mFaceDir) * 80.0f);
  // 80 units along the facing direction, with sine for x and cosine for z, so a face direction of
  // 0 looks along +z.
  Game::Tuff* prey = groundTuff(ahead);
  int ticks = 0;
  while (ticks < 40 && s->getCurrStateID() != ID::kAttack) {
    step();
    ++ticks;
  }
  ASSERT_EQ(s->getCurrStateID(), ID::kAttack);
  EXPECT_EQ(s->mTargetCreature, prey);
  // The dive: a tuff its mouth passes while the frame is past 16 is caught.
  Game::Tuff* caught = nullptr;
  // The lowest point is tracked over the whole dive, since the Sarai may have climbed again by the
  // time the attack ends.
  float lowest = s->mPosition.y;
  for (int i = 0; i < 60 && s->getCurrStateID() == ID::kAttack; ++i) {
    // Placed once, at the first mouth's present position. Waiting for a frame past 17 leaves a
    // margin over the limit of 16, so the next step already falls in the catching part.
    if (caught == nullptr && s->getMotionFrameInt() > 17.0f) caught = groundTuff(mouthAt(s, 0));
    step();
    lowest = std::min(lowest, s->mPosition.y);
  }
  ASSERT_NE(caught, nullptr);
  // With the tuff at the floor's 20 the bound is about 67.5, well under the 120 or so at which the
  // dive starts.
  EXPECT_LT(lowest, prey->getPosition().y + 17.5f + 30.0f) << "it dived toward the tuff";
  EXPECT_EQ(s->getCurrStateID(), ID::kCatchFly);
  EXPECT_EQ(s->getHeldNum(), 1);
  EXPECT_EQ(caught->getStateID(), Game::TUFF_Swallowed);
  EXPECT_EQ(prey->mStickTarget, nullptr) << "its target stood out of its mouths' reach";
  // Carried off and dropped from the air at the drop's key 3.
  for (int i = 0; i < 400 && s->getCurrStateID() != ID::kFallMeck; ++i) step();
  ASSERT_EQ(s->getCurrStateID(), ID::kFallMeck);
  // 20 ticks are more than the drop's 12 frames, so the loop ends by the change of state and not
  // by its count.
  for (int i = 0; i < 20 && s->getCurrStateID() == ID::kFallMeck; ++i) step();
  EXPECT_EQ(s->getCurrStateID(), ID::kMove);
  EXPECT_EQ(s->getHeldNum(), 0);
  EXPECT_EQ(caught->getStateID(), Game::TUFF_FallMeck);
  EXPECT_EQ(panics_.only(), "");
}

// The course is checked as a list of states, so a detour through any other state, or a wrong
// order, fails as well as a state not reached.
TEST_F(SaraiTest, TuffsClingingToItBringItDownToStruggleAndOnceTheyAreGoneItTakesOff) {
  Sarai::Obj* s = hovering();
  cling(s, {1, 1});
  // Above fp03 it decides at once: a draw above 0.25 makes it fall.
  enemy_test::scriptNextDraw(enemy_test::drawAt(0.9));
  // Holds a state once for as long as it lasts, since one is added only when it differs from the
  // last. A state entered and left within a single tick would not show.
  std::vector<int> passed{s->getCurrStateID()};
  for (int i = 0; i < 300 && passed.size() < 5; ++i) {
    // The tuffs stay on for over a second of struggling, so the take-off that follows is due to
    // their going and not to the landing.
    if (s->getCurrStateID() == ID::kDamage && s->mStateTimer > 1.0f) letGo(s);
    step();
    if (passed.back() != s->getCurrStateID()) passed.push_back(s->getCurrStateID());
  }
  EXPECT_EQ(passed, (std::vector<int>{ID::kMove, ID::kFall, ID::kDamage, ID::kTakeOff, ID::kMove}));
  EXPECT_EQ(s->mFallDowns, 1);
  EXPECT_GT(s->mPosition.y - 20.0f, s->proper().mDecideHeight()) << "took off past fp03";
}

// The chance grows by 0.15 a tuff from 0.1 and stops at five: three give 0.1 + 2 * 0.15 = 0.4, and
// six still give 0.7.
TEST_F(SaraiTest, TheFlickChanceRisesFrom0Point1To0Point7WithOneToFiveClingingTuffs) {
  const struct {
    int clinging;
    double chance;
  } cases[] = {{1, 0.1}, {2, 0.25}, {3, 0.4}, {4, 0.55}, {5, 0.7}, {6, 0.7}};
  Sarai::Obj* s = hovering();
  for (const auto& c : cases) {
    cling(s, std::vector<int>(static_cast<std::size_t>(c.clinging), 1));
    // Checked first, because a tuff that failed to cling would shift the chance and make the
    // failure below misleading.
    ASSERT_EQ(s->getClingNum(), c.clinging);
    for (int step : {-1, 1}) {
      // One raw draw below the chance must flick and one above must fall, which pins the limit to
      // a single step of the generator. Within this loop "step" is that offset and not the
      // fixture's method.
      enemy_test::scriptNextDraw(enemy_test::drawAt(c.chance) + step);
      markDraws();
      EXPECT_EQ(s->decideShakeOff(), step < 0 ? ID::kFlick : ID::kFall) << c.clinging << " clinging, " << step;
      EXPECT_EQ(draws(), 1);
    }
    // The same Sarai serves all cases, so without this the next case's tuffs would add to these.
    letGo(s);
  }
}

// Held tuffs alone never start a decision, a black one included. Once a tuff clings, a black one
// in either place settles it, and so does having no life left, even with none clinging.
TEST_F(SaraiTest, NoneClingingDecidesNothingAndAnyBlackTuffStuckToItMakesItFall) {
  const struct {
    const char* what;
    std::vector<int> clinging, held;
    bool dead;
    int next, draws;
  } cases[] = {
      {"none clinging", {}, {}, false, -1, 0},
      {"only a held black one", {}, {3}, false, -1, 0},
      {"a clinging black one", {3}, {}, false, ID::kFall, 0},
      {"a held black one and a clinging red", {1}, {3}, false, ID::kFall, 0},
      {"two held, none clinging", {}, {1, 1}, false, -1, 0},
      {"no life left, none clinging", {}, {}, true, ID::kFall, 0},
  };
  Sarai::Obj* s = hovering();
  for (const auto& c : cases) {
    cling(s, c.clinging);
    for (std::size_t i = 0; i < c.held.size(); ++i) hold(s, static_cast<int>(i), c.held[i]);
    const float life = s->mLife;
    if (c.dead) s->mLife = 0.0f;
    // The lowest draw would make a clinging red tuff be flicked off. Getting a fall with no draw
    // taken shows that the black tuff is looked at before the chance.
    enemy_test::scriptNextDraw(0);
    markDraws();
    EXPECT_EQ(s->decideShakeOff(), c.next) << c.what;
    EXPECT_EQ(draws(), c.draws) << c.what;
    // Given back because the next case uses the same Sarai, and one without life falls whatever
    // clings to it.
    s->mLife = life;
    letGo(s);
  }
}

TEST_F(SaraiTest, AtMostTwoAreCaughtOnlyByFreeMouthsAndNotOnceTheDiveTouchedTheFloor) {
  Sarai::Obj* s = hovering();
  const Vector3f at = mouthAt(s, 0);
  // 500 units away, so the dive has a target to aim at which can't itself be caught and upset the
  // counts.
  Game::Tuff* target = groundTuff(Vector3f(0.0f, 20.0f, 500.0f));
  // The dive at a frame, one pass of the attack; what the mouths hold.
  auto dive = [&](float frame) {
    // Set before the transition and again after it, so the pass runs with this target whatever
    // entering the state did to it.
    s->mTargetCreature = target;
    s->mFsm->transit(s, ID::kAttack, nullptr);
    s->mTargetCreature = target;
    s->setMotionFrame(frame);
    // With no key pending, the pass is decided by the frame alone and not by a key event left over
    // from the motion.
    s->mKeyEvent->mPending = 0;
    // Runs one pass of the state without a tick, so neither the Sarai nor the waiting tuffs move
    // between the setup and the catch.
    s->mFsm->exec(s);
    return s->getHeldNum();
  };
  const struct {
    const char* what;
    int atMouth, alreadyHeld;
    float frame;
    bool touched;
    int held;
  } cases[] = {
      {"three at its mouth: two caught", 3, 0, 20.0f, false, 2},
      {"one mouth full: the other catches", 2, 1, 20.0f, false, 2},
      {"both full", 1, 2, 20.0f, false, 2},
      {"frame 16 catches nothing", 1, 0, 16.0f, false, 0},
      {"after the dive touched the floor", 1, 0, 20.0f, true, 0},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < c.alreadyHeld; ++i) hold(s, i);
    std::vector<Game::Tuff*> waiting;
    for (int i = 0; i < c.atMouth; ++i) waiting.push_back(groundTuff(at));
    if (c.touched) {
      // The first pass sees the floor and records the landing in the state timer. The floor marks
      // are then cleared, so it is the record, and not the contact, that stops the second pass
      // from catching.
      s->mBounceTriangle = &map_->mFloorTriangle;
      dive(20.0f);
      EXPECT_FLOAT_EQ(s->mStateTimer, Sarai::kDiveLanded) << c.what;
      s->mBounceTriangle = nullptr;
      s->mOnFloor = 0;
      s->mKeyEvent->mPending = 0;
      s->mFsm->exec(s);
    } else {
      dive(c.frame);
    }
    EXPECT_EQ(s->getHeldNum(), c.held) << c.what;
    int free = 0;
    for (Game::Tuff* t : waiting) free += t->mStickTarget == nullptr ? 1 : 0;
    // Tuffs already in a mouth are not among the waiting ones. With one held before and two in the
    // end, one of the two waiting was caught: 2 - (2 - 1) = 1 stays free.
    EXPECT_EQ(free, c.atMouth - (c.held - c.alreadyHeld)) << c.what;
    letGo(s);
    for (Game::Tuff* t : waiting) t->kill(nullptr);
  }
}

// The distance from home is the Sarai's own, along the floor. At x 199 the tuff lies about 223
// from home and is still seen, and so would the Sarai itself if its height of 100 counted.
TEST_F(SaraiTest, ItSeesOnlyTuffsOnTheFloorNotItsOwnAndNoneOnceFp09FromHome) {
  const struct {
    const char* what;
    float fromHome;  // along x; fp09 is 200
    bool grounded, stuck, seen;
  } cases[] = {
      {"on the floor ahead", 0.0f, true, false, true},
      {"in the air", 0.0f, false, false, false},
      {"clinging to it", 0.0f, true, true, false},
      {"just inside fp09 from home", 199.0f, true, false, true},
      {"at fp09 from home", 200.0f, true, false, false},
  };
  for (const auto& c : cases) {
    Sarai::Obj* s = hovering(Vector3f(0.0f, 20.0f, 0.0f));
    // The cases at 199 and 200 mean something only while the territory is 200, so a changed
    // default stops the test here.
    ASSERT_FLOAT_EQ(s->parms()->mGeneral.mTerritory(), 200.0f);
    // Only the position moves; the home stays at x 0. The tuff is placed at the same x, so it is
    // 100 ahead in each grounded case.
    s->mPosition.x = c.fromHome;
    s->mFaceDir = 0.0f;
    Game::Tuff* t = c.grounded ? groundTuff(Vector3f(c.fromHome, 20.0f, 100.0f)) : tuff(Vector3f(c.fromHome, 60.0f, 100.0f));
    if (c.stuck) {
      ASSERT_TRUE(t->startStick(s, nullptr));
    }
    EXPECT_EQ(s->searchTarget(), c.seen ? t : nullptr) << c.what;
    letGo(s);
    t->kill(nullptr);
    remove(s);
  }
  // A tuff in another enemy's mouth is no target either.
  Sarai::Obj* holder = hovering(Vector3f(1000.0f, 20.0f, 0.0f));
  Sarai::Obj* s = hovering(Vector3f(0.0f, 20.0f, 0.0f));
  s->mFaceDir = 0.0f;
  Game::Tuff* held = groundTuff(Vector3f(0.0f, 20.0f, 100.0f));
  // The tuff is marked as on the floor and lies straight ahead, so being stuck to the other Sarai
  // is the one reason left to pass it over.
  ASSERT_TRUE(held->startStick(holder, mouth(holder, 0)));
  EXPECT_EQ(s->searchTarget(), nullptr);
  held->endStick();
}

// The first draw picks the radius between two limits: 50 and 100 in a cave, fp10 and fp09 above
// ground, 0 and fp10 while holding. Holding is decided before the cave. A draw of 32767 is divided
// by 32768, so the upper limit is approached but not reached.
TEST_F(SaraiTest, WanderPointsLieBeyondHomeInACaveRingOf50To100WhateverTheTerritory) {
  const struct {
    const char* what;
    bool cave, holding;
    int draw;
    float radius;
  } cases[] = {
      {"cave, lowest draw", true, false, 0, 50.0f},
      {"cave, highest draw", true, false, 32767, 50.0f + 50.0f * 32767.0f / 32768.0f},
      {"above ground, lowest draw: fp10", false, false, 0, 40.0f},
      {"above ground, highest draw: up to fp09", false, false, 32767, 40.0f + 260.0f * 32767.0f / 32768.0f},
      {"holding: within fp10, in a cave too", true, true, 32767, 40.0f * 32767.0f / 32768.0f},
  };
  Sarai::Obj* s = hovering(Vector3f(0.0f, 20.0f, 0.0f));
  s->parms()->mGeneral.mTerritory.mValue = 300.0f;
  s->parms()->mGeneral.mHomeRange.mValue = 40.0f;
  const Vector3f home = s->mHomePosition;
  // Moved off home along both axes, so that home has a definite far side, towards (-60, -30).
  s->mPosition = home + Vector3f(60.0f, 100.0f, 30.0f);
  for (const auto& c : cases) {
    Game::gameSystem->mIsInCave = c.cave ? 1 : 0;
    if (c.holding) hold(s, 0);
    // Scripts one draw, the one for the radius. The direction comes from a later draw, so just the
    // length is compared exactly.
    enemy_test::scriptNextDraw(c.draw);
    s->chooseWanderTarget();
    const Vector3f to = s->mWanderTarget - home;
    EXPECT_NEAR(std::sqrt(to.x * to.x + to.z * to.z), c.radius, 0.05f) << c.what;
    EXPECT_FLOAT_EQ(s->mWanderTarget.y, home.y) << c.what;
    // The point lies on the half circle on the far side of home.
    for (int i = 0; i < 20; ++i) {
      s->chooseWanderTarget();
      const Vector3f w = s->mWanderTarget - home;
      const float length = std::sqrt(w.x * w.x + w.z * w.z) * std::sqrt(60.0f * 60.0f + 30.0f * 30.0f);
      // The product of the two directions is at most 0 on the far side. The 0.01 allows for
      // rounding where the half circle ends, at a right angle to the Sarai's own direction.
      EXPECT_LE(w.x * 60.0f + w.z * 30.0f, 0.01f * length) << c.what;
    }
    letGo(s);
  }
}

TEST_F(SaraiTest, CarryingNothingCatchflyTurnsToMoveOnItsFirstTick) {
  const struct {
    const char* what;
    bool holding;
    int next;
  } cases[] = {{"nothing held", false, ID::kMove}, {"one held", true, ID::kCatchFly}};
  for (const auto& c : cases) {
    Sarai::Obj* s = hovering();
    // The second mouth is used, so a check that looked at the first mouth alone would fail.
    if (c.holding) hold(s, 1);
    s->mFsm->transit(s, ID::kCatchFly, nullptr);
    step();
    EXPECT_EQ(s->getCurrStateID(), c.next) << c.what;
    letGo(s);
    remove(s);
  }
}

// The state on waking depends on the state at petrification: falling, struggling and dead are
// kept, and the others here turn to a take-off. The mouths are emptied when the stone begins, not
// when it ends.
TEST_F(SaraiTest, PetrifiedWhileFallingStrugglingOrDeadItStaysElseItTakesOffAndLetsGo) {
  const struct {
    const char* what;
    int state, after;
  } cases[] = {
      {"fall", ID::kFall, ID::kFall},       {"damage", ID::kDamage, ID::kDamage}, {"dead", ID::kDead, ID::kDead},
      {"move", ID::kMove, ID::kTakeOff},    {"wait", ID::kWait, ID::kTakeOff},
      {"catchfly", ID::kCatchFly, ID::kTakeOff},
  };
  for (const auto& c : cases) {
    Sarai::Obj* s = hovering();
    hold(s, 0);
    s->mTargetCreature = s;
    s->mFsm->transit(s, c.state, nullptr);
    if (c.state == ID::kDead) {
      // A dead Sarai takes no spray; its stone ends as any other.
      s->onStoneEnd();
    } else {
      hold(s, 1);
      Game::InteractDope spray(nullptr, 1);
      s->stimulate(spray);
      ASSERT_EQ(s->getLifecycleStateID(), Game::EnemyLifecycle::kStone) << c.what;
      EXPECT_EQ(s->getHeldNum(), 0) << c.what << ": the mouths let go at once";
      // Stops at the first tick in which the stone is over, so the state compared below is the one
      // the waking chose.
      for (int i = 0; i < 200 && s->getLifecycleStateID() == Game::EnemyLifecycle::kStone; ++i) step();
      ASSERT_EQ(s->getLifecycleStateID(), Game::EnemyLifecycle::kLiving) << c.what;
    }
    EXPECT_EQ(s->getCurrStateID(), c.after) << c.what;
    letGo(s);
    remove(s);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SaraiTest, AKindsFamilyOperationsAreTheOnesItsStatesCall) {
  // SetUp has already made the plain manager, so it is dropped before the kind's creator is
  // registered and the factory asked again.
  dropEnemies();
  Game::GeneralEnemyMgr::setCreator(Sarai::kType, &makeKind);
  mgr_ = make(Sarai::kType, 1);
  // The casts to KindObj further down rely on this check that the factory really used makeKind.
  ASSERT_NE(dynamic_cast<KindMgr*>(mgr_), nullptr);
  animate(mgr_, motions_);
  auto* s = static_cast<KindObj*>(hovering());
  // It hunts a captain, whom a Sarai would never see.
  Game::Navi* navi = captain(0, s->mPosition + Vector3f(0.0f, -100.0f, 50.0f));
  s->mHunted = navi;
  for (int i = 0; i < 40 && s->getCurrStateID() != ID::kAttack; ++i) step();
  ASSERT_EQ(s->getCurrStateID(), ID::kAttack);
  EXPECT_EQ(s->mTargetCreature, navi);
  // Later searches find nothing, so the captain can't send it into a second attack. The extra
  // steps then take the dive past frame 16, where catchTarget is called.
  s->mHunted = nullptr;
  for (int i = 0; i < 20 && s->getMotionFrameInt() <= 17.0f; ++i) step();
  step();
  // Two clinging by its own count, though none clings: the lowest draw
  // shakes them off.
  s->mCling = 2;
  s->mFsm->transit(s, ID::kMove, nullptr);
  // Sets the time in the state forward, so the very next tick makes the decision. Two clinging
  // give a chance of 0.25, and the draw of 0 lies below it.
  s->mStateTimer = 3.5f;
  enemy_test::scriptNextDraw(0);
  step();
  EXPECT_EQ(s->getCurrStateID(), ID::kFlick);
  s->mCling = -1;
  s->mFsm->transit(s, ID::kFallMeck, nullptr);
  s->mFsm->transit(s, ID::kMove, nullptr);
  // Each operation at its first call.
  std::vector<std::string> calls;
  // The states repeat these calls for a number of ticks that doesn't matter here, so repeats are
  // dropped and the order of first calls is compared.
  for (const std::string& call : kindLog()) {
    if (std::find(calls.begin(), calls.end(), call) == calls.end()) calls.push_back(call);
  }
  const std::vector<std::string> expected = {"setSearchTimer 12800", "searchTarget", "getClingNum", "catchTarget",
                                             "setSearchTimer 0"};
  EXPECT_EQ(calls, expected);
}

TEST_F(SaraiTest, ItsBlockFollowsTheEnemyBlockAndAModelWithoutItsJointsStops) {
  // Three blocks, each closed by _eof: an empty one, the general enemy block with fp09, then the
  // Sarai's own. An entry is its name, its size of 4 bytes and its value.
  const std::string text =
      "_eof\nfp09 4 250.0\n_eof\nfp01 4 110.0\nfp02 4 85.0\nfp03 4 55.0\nfp04 4 105.0\nfp05 4 70.0\nfp06 4 2.5\n"
      "fp11 4 1.25\nfp12 4 0.75\nfp21 4 0.2\nfp22 4 0.6\nfp23 4 4.0\nfp31 4 0.35\nfp32 4 0.9\nfp41 4 250.0\n_eof\n";
  Sarai::Parms parms;
  parms.readText(text.data(), static_cast<int>(text.size()));
  EXPECT_FLOAT_EQ(parms.mGeneral.mTerritory(), 250.0f);
  const Sarai::Parms::ProperParms& p = parms.mProperParms;
  // In the order of the text, so the index printed on a failure finds the entry. The values all
  // differ, so two swapped parameters would show.
  const std::vector<std::pair<float, float>> entries = {
      {p.mFlightHeight(), 110.0f}, {p.mHoldHeight(), 85.0f},    {p.mDecideHeight(), 55.0f}, {p.mMoveSpeed(), 105.0f},
      {p.mHoldSpeed(), 70.0f},     {p.mWaitTime(), 2.5f},       {p.mClimbGain0(), 1.25f},   {p.mClimbGain5(), 0.75f},
      {p.mFlickChance1(), 0.2f},   {p.mFlickChance5(), 0.6f},   {p.mStruggleTime(), 4.0f},  {p.mDiveGain(), 0.35f},
      {p.mAfterDiveDamp(), 0.9f},  {p.mFallMeckSpeed(), 250.0f}};
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_FLOAT_EQ(entries[i].first, entries[i].second) << i;

  // Each missing joint stops the game with its own line of the family.
  dropEnemies();
  insertModels({{"Sarai", {"root", "bodyjnt", "rkamujnt"}}});
  panics_.clear();
  Game::EnemyMgrBase* noLeft = make(Sarai::kType, 1);
  // In the tests a stop is recorded and the code runs on, so a manager still comes back and the
  // record can be examined.
  ASSERT_NE(noLeft, nullptr);
  std::vector<common_test::PanicStop> stops = panics_.stops();
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].file, "plugProjectEskelinU/Sarai");
  EXPECT_EQ(stops[0].message, "T2Assert");
  // Kept to compare with the body joint's stop: the file is the same, so the line is what tells
  // the two apart.
  const int mouthLine = stops[0].line;
  dropEnemies();
  insertModels({{"Sarai", {"root", "rkamujnt", "lkamujnt"}}});
  panics_.clear();
  Game::EnemyMgrBase* noBody = make(Sarai::kType, 1);
  ASSERT_NE(noBody, nullptr);
  EXPECT_EQ(panics_.stops().size(), 0u) << "the body joint is asked for by the shadow";
  Game::ShadowParam shadow;
  static_cast<Sarai::Obj*>(noBody->getEnemy(0))->getShadowParam(shadow);
  stops = panics_.stops();
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].file, "plugProjectEskelinU/Sarai");
  EXPECT_NE(stops[0].line, mouthLine);
  // Both stops were provoked on purpose, so the record is left empty.
  panics_.clear();
}

}  // namespace
