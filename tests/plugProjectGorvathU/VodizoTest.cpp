// The Vodizo family as the game runs it: the three kinds from the
// factory on a flat floor with tuffs and a captain, their test motions
// stepping the key events the states wait for.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include "Game/TuffState.h"

#include "Game/CellPyramid.h"
#include "Game/EffectAnimator.h"
#include "Game/EnemyTargeting.h"
#include "Game/Vodizo.h"
#include "efx/efxEnemyFamily.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/QKernel/QKRAram.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/AramMgr.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace VB = Game::VodizoBase;
namespace ID = Game::VodizoBase::StateID;

// The model builders write these joints into the "Vodizo" test model. Only "ago" must exist: a
// model without it makes the birth of an enemy panic, while the head, mouth and feet joints may be
// missing. The tests that write their own model reuse this list and its size, so names and count
// stay in step.
const std::vector<std::string> kJoints = {"root", "ago", "head", "kamu1", "kamu2", "kamu3",
                                          "kamu4", "kamu5", "asiL", "asiR", "body"};

// Bite: keys 2 at 10 and 3 at 15; the sleep loop 72..96 with keys 3 at
// 80 and 4 at 90; walk and turn loop; the empty bite's keys 2 and 3.
constexpr const char* kMotionList =
    "9\n"
    "bite bite.bck 10 2 15 3 -1\n"
    "dead dead.bck 10 2 -1\n"
    "flick flick.bck 8 2 -1\n"
    "walk walk.bck 0 0 19 1 -1\n"
    "sleep sleep.bck 72 0 80 3 90 4 96 1 -1\n"
    "carcass carcass.bck -1\n"
    "settle settle.bck -1\n"
    "turn turn.bck 0 0 11 1 -1\n"
    "empty empty.bck 5 2 10 3 -1\n";

// Each test goes through the same steps: SetUp puts the model on the disc, makeKinds builds the
// managers from it, and vodizo takes one enemy from a manager. After that a test either runs whole
// ticks or calls a state or an update directly on the enemy, which leaves out the rest of the
// frame. A test that needs another model must insert it before makeKinds.
class VodizoTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Vodizo", kJoints}});
    const float rect[4] = {-2000.0f, -2000.0f, 2000.0f, 2000.0f};
    cellPyramid(rect, 100.0f);
  }
  // Managers of the kinds (type, count), with the motions.
  void makeKinds(std::initializer_list<std::pair<int, int>> kinds) {
    // The count is narrowed to a byte, so a kind can have at most 255 enemies. It must cover the
    // enemies that a test has alive at the same time.
    for (const auto& [type, count] : kinds) general()->addEnemyNum(type, static_cast<std::uint8_t>(count), nullptr);
    // The motions are attached in a second loop because they go to the managers, which are fetched
    // only after this allocation.
    general()->allocateEnemys(0, -1);
    for (const auto& kind : kinds) animate(general()->getEnemyMgr(kind.first), motions_);
  }
  // The cast is unchecked, so the type must be a Vodizo kind (2 red, 42 blue, 43 yellow) that
  // makeKinds has already set up. Callers that depend on the birth check the result for null.
  VB::Obj* vodizo(int type = 2, Vector3f at = Vector3f(0.0f, 20.0f, 0.0f)) {
    return static_cast<VB::Obj*>(bearAt(type, at));
  }
  // A read-only view for computing expected values from the parameters instead of repeating their
  // numbers. A test that changes a parameter writes its mValue through parms() instead.
  static const Game::EnemyParmsBase::Parms& g(VB::Obj* v) { return v->parms()->mGeneral; }
  // Enters a state directly, whatever state the enemy is in, so a test need not play out the
  // events that normally lead there.
  static void go(VB::Obj* v, int id) { v->mFsm->transit(v, id, nullptr); }
  // Refreshes the cell right after the move, so that a lookup by cells does not go by the
  // creature's old place.
  void place(Game::Creature* c, const Vector3f& at) {
    c->setPosition(at, false);
    c->updateCell();
  }

  // The numbers are the motion lengths in frames, in the order of the list: 30 for the bite, 100
  // for the sleep, 12 for the turn. Each is longer than the motion's last key (the turn's is at
  // 11), so every key can be reached. A motion added to the list needs its length here at the same
  // position.
  MotionSet motions_{kMotionList, {30, 20, 20, 20, 100, 10, 10, 12, 20}};
};

// A red one wakes when hit and ignores a tuff beside it; a blue one ignores the hit and wakes for
// a tuff within fp03. The tuffs at 390 and 410 lie just either side of that distance.
TEST_F(VodizoTest, ABornVodizoSleepsFromFrame70AndEachKindWakesItsOwnWay) {
  makeKinds({{2, 4}, {42, 4}});
  const struct {
    const char* name;
    int type;
    bool hit;
    float tuffAt;  // x of a tuff beside the enemy
    bool wakes;
  } cases[] = {
      {"red: a hit", 2, true, 1500.0f, true},
      {"red: a tuff near but no hit", 2, false, 100.0f, false},
      {"blue: a hit", 42, true, 1500.0f, false},
      {"blue: a tuff within fp03", 42, false, 390.0f, true},
      {"blue: a tuff beyond fp03", 42, false, 410.0f, false},
  };
  Game::Tuff* prey = tuff(Vector3f(1500.0f, 20.0f, 0.0f));
  float z = 0.0f;
  for (const auto& c : cases) {
    // Each case gets its own row, 1000 units from the one before (z is -1000 for the first, 0 for
    // the second), which is farther than the distances being tested. One case's enemy is thus well
    // away from the next one's tuff.
    z += 1000.0f;
    VB::Obj* v = vodizo(c.type, Vector3f(0.0f, 20.0f, z - 2000.0f));
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_EQ(v->getCurrStateID(), ID::kSleep) << c.name;
    EXPECT_EQ(v->getCurrAnimIndex(), VB::Motion::kSleep) << c.name;
    EXPECT_FLOAT_EQ(v->getMotionFrameInt(), 70.0f) << c.name;
    // The one tuff is moved to the new row for each case. In the cases that test a hit it stands
    // 1500 away, so that only the hit could wake the enemy.
    place(prey, Vector3f(c.tuffAt, 20.0f, z - 2000.0f));
    int woke = -1;
    // Sleep begins at frame 70 and loops from 96 back to 72, so 60 ticks see loop starts at ticks
    // 2, 26 and 50, the three bubbles expected below. If the enemy never leaves Sleep, woke stays
    // -1.
    for (int i = 1; i <= 60 && woke < 0; ++i) {
      // The hit comes on the fifth tick, when the enemy is already some frames into its sleep, and
      // not at its birth.
      if (c.hit && i == 5) v->addDamage(1.0f, 1.0f);
      tick();
      if (v->getCurrStateID() != ID::kSleep) woke = i;
    }
    EXPECT_EQ(woke > 0, c.wakes) << c.name;
    // A loop start at frame 72 and every 24 frames after it.
    if (!c.wakes) {
      EXPECT_EQ(v->mSleepEffectStarts, 3) << c.name << ": the bubble at each loop start";
    }
    if (c.wakes) {
      EXPECT_EQ(v->getCurrStateID(), ID::kTurn) << c.name;
    }
    v->kill(nullptr);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(VodizoTest, TheFirstWakeIsAlarmedForFp29SecondsAndPreyOrLowLifeKeepItAlarmed) {
  makeKinds({{2, 6}, {42, 2}});
  // The state object comes from one red enemy but serves all cases, the blue one too:
  // updateCaution is handed the enemy it works on, and the timer and angles checked here are the
  // enemy's own.
  auto* caution = static_cast<VB::StateCautionBase*>(vodizo()->mFsm->stateOfId(ID::kWalk));
  const struct {
    const char* name;
    int type;
    float captainAt;  // x of the captain (the enemy at 0)
    bool lowLife;
    bool alarmedAfter;
  } cases[] = {
      {"nothing near", 2, 1500.0f, false, false},
      {"a captain inside fp11", 2, 50.0f, false, true},
      {"life below fp30", 2, 1500.0f, true, true},
      {"blue: a captain inside fp03 but beyond fp11", 42, 350.0f, false, true},
  };
  Game::Navi* navi = captain(0, Vector3f(0.0f, 20.0f, 0.0f));
  for (const auto& c : cases) {
    VB::Obj* v = vodizo(c.type, Vector3f(0.0f, 20.0f, 0.0f));
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_FLOAT_EQ(v->mCautionTimer, 0.0f) << c.name;
    navi->setPosition(Vector3f(c.captainAt, 20.0f, 0.0f), false);
    // One point under fp30 is enough to count as low life; the captain stays 1500 away in that
    // case, so life alone must keep up the alarm.
    if (c.lowLife) v->mLife = g(v).mAlertLife() - 1.0f;
    // fp29 is in seconds and there are 30 steps to a second. The first loop stops one step short
    // of the end, where every case must still be alarmed; the 60 further steps then go well past
    // it.
    const int alarmed = static_cast<int>(g(v).mAlertTime() * 30.0f);
    for (int i = 0; i < alarmed - 1; ++i) caution->updateCaution(v);
    // While alarmed the enemy searches and sees with 180 degrees, whatever its parameters say.
    EXPECT_FLOAT_EQ(v->mSearchAngle, 180.0f) << c.name;
    EXPECT_FLOAT_EQ(v->mViewAngle, 180.0f) << c.name;
    for (int i = 0; i < 60; ++i) caution->updateCaution(v);
    // Once the time is up the angles return to the kind's own parameters, unless prey or low life
    // keeps the alarm going.
    EXPECT_FLOAT_EQ(v->mSearchAngle, c.alarmedAfter ? 180.0f : g(v).mSearchAngle()) << c.name;
    EXPECT_FLOAT_EQ(v->mViewAngle, c.alarmedAfter ? 180.0f : g(v).mSightAngle()) << c.name;
    v->kill(nullptr);
  }
}

TEST_F(VodizoTest, TuffsAtItsFeetSlowTheTurnToATenth) {
  makeKinds({{2, 1}});
  VB::Obj* v = vodizo();
  auto* turn = static_cast<VB::StateTurnBase*>(v->mFsm->stateOfId(ID::kTurn));
  // The parameter is in degrees and the face direction in radians, hence the conversion. This is
  // the largest turn of one step with no tuffs at the feet.
  const float fp28 = g(v).mMaxTurnAngle() * Game::EnemyTargeting::kDegree;
  const struct {
    int tuffs;
    // Each tuff takes 0.09 off the factor, down to a floor of 0.1: five give 1 - 0.45 = 0.55, ten
    // give 0.1, and twelve still give 0.1 instead of a negative turn.
    float factor;
  } cases[] = {{0, 1.0f}, {5, 0.55f}, {10, 0.1f}, {12, 0.1f}};
  std::vector<Game::Tuff*> feet;
  for (int i = 0; i < 12; ++i) feet.push_back(tuff(Vector3f(1000.0f, 20.0f, 1000.0f)));
  for (const auto& c : cases) {
    for (int i = 0; i < 12; ++i) {
      // The counted tuffs stand at x 10 and z 5 to 16, less than 19 units from the enemy, and the
      // others wait far away. All twelve are placed again for each case, so none is left over from
      // the last one.
      feet[i]->setPosition(i < c.tuffs ? Vector3f(10.0f, 20.0f, 5.0f + i) : Vector3f(1000.0f, 20.0f, 1000.0f), false);
    }
    // Starting from 0 makes the new face direction equal to the single step that is checked.
    v->mFaceDir = 0.0f;
    // The point is 150 degrees away: the step is the clamp.
    const bool facing = turn->turnToTarget(v, Vector3f(250.0f, 20.0f, -433.0f));
    EXPECT_FALSE(facing) << c.tuffs;
    EXPECT_NEAR(v->mFaceDir, c.factor * fp28, 1e-5f) << c.tuffs;
    EXPECT_FLOAT_EQ(v->mRotation.y, v->mFaceDir) << c.tuffs;
  }
}

TEST_F(VodizoTest, AnEmptyBiteShakesTheGroundAndACaughtWhiteTuffCostsFp02Life) {
  makeKinds({{2, 2}});
  // Nothing to bite: motion 8 and its impact.
  VB::Obj* empty = vodizo(2, Vector3f(-500.0f, 20.0f, 0.0f));
  go(empty, ID::kAttack);
  std::vector<int> motions;
  for (int i = 0; i < 40; ++i) {
    tick();
    // Only a change of motion is noted, so the list shows the order and not the lengths. It is
    // noted before the state is checked, so the motion of the tick that leaves Attack is included.
    if (motions.empty() || motions.back() != empty->getCurrAnimIndex()) motions.push_back(empty->getCurrAnimIndex());
    if (empty->getCurrStateID() != ID::kAttack) break;
  }
  EXPECT_EQ(motions, (std::vector<int>{VB::Motion::kBite, VB::Motion::kEmptyBite, VB::Motion::kSettle}));
  EXPECT_EQ(empty->mImpactEffects, 1);
  EXPECT_EQ(empty->getCurrStateID(), ID::kSleep) << "nothing found, and at home: back to sleep";

  // A white tuff at the first mouth slot is caught: the bite goes on in
  // motion 0 and its swallow key poisons the enemy by fp02.
  VB::Obj* v = vodizo(2, Vector3f(500.0f, 20.0f, 0.0f));
  v->mLife = v->mMaxLife = 1000.0f;
  // With recovery off and life set to 1000, the poison is the only change to life, and the result
  // can be compared exactly with 1000 - fp02.
  v->parms()->mGeneral.mLifeRecoverRate.mValue = 0.0f;
  // The enemy runs a tick at its new place before the slot's position is read, because the tuff
  // must be born right at the mouth.
  tick();
  Game::MouthCollPart* slot = v->getMouthSlots()->getSlot(0);
  Vector3f mouth;
  slot->getPosition(mouth);
  Game::Tuff* white = tuff(mouth, Game::Tuff::kWhite);
  go(v, ID::kAttack);
  for (int i = 0; i < 12; ++i) tick();  // past key 2 at frame 10
  EXPECT_EQ(v->getCurrAnimIndex(), VB::Motion::kBite);
  // The bite's swallow took the tuff into the mouth.
  ASSERT_TRUE(white->isStickToMouth());
  EXPECT_EQ(white->getStateID(), Game::TUFF_Swallowed);
  for (int i = 0; i < 8; ++i) tick();  // past key 3 at frame 15
  EXPECT_NE(v->mFlagsA & Game::EnemyFlagA::kWhitePoison, 0u);
  EXPECT_FLOAT_EQ(v->mLife, 1000.0f - v->vodizoParms()->mProperParms.mWhitePoison());
  // A bite that caught something must not go on to the empty bite with its impact.
  EXPECT_EQ(v->mImpactEffects, 0);
  white->endStick();
}

TEST_F(VodizoTest, ATargetIsLostBeyondFp11AndFp12OnlyWithinTheViewHeight) {
  makeKinds({{2, 1}});
  VB::Obj* v = vodizo(2, Vector3f(0.0f, 20.0f, 0.0f));
  const float height = g(v).mSightHeight();
  Game::Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  // fp11 below fp12 (70 and 200), then above it.
  for (const float priv : {g(v).mPrivateDistance(), 300.0f}) {
    // The list of the loop was built before this write, so its first value is the parameter's
    // original one. The write must come before the next line, which reads the parameters to place
    // the captain.
    v->parms()->mGeneral.mPrivateDistance.mValue = priv;
    // This is 10 beyond the larger of the two: 210 with fp11 at 70, 310 with fp11 at 300. The last
    // row, 20 nearer, is then at 190 or 290: past the smaller distance but within the larger, so
    // the target is kept.
    const float far = std::max(priv, g(v).mSightDistance()) + 10.0f;
    const struct {
      const char* name;
      Vector3f at;
      bool lost;
    } cases[] = {
        {"beyond both, level", Vector3f(0.0f, 20.0f, far), true},
        {"beyond both, just under the view height", Vector3f(far, 20.0f + height - 1.0f, 0.0f), true},
        {"beyond both, at the view height", Vector3f(-far, 20.0f + height, 0.0f), false},
        {"beyond both, just above the view height below", Vector3f(far, 20.0f - height + 1.0f, 0.0f), true},
        {"beyond both, at the view height below", Vector3f(-far, 20.0f - height, 0.0f), false},
        {"far below", Vector3f(0.0f, 20.0f - height - 50.0f, -far), false},
        {"within the larger distance", Vector3f(far - 20.0f, 20.0f, 0.0f), false},
    };
    for (const auto& c : cases) {
      navi->setPosition(c.at, false);
      EXPECT_EQ(Game::EnemyTargeting::isLost(v, navi), c.lost) << c.name << ", fp11 " << priv;
    }
  }
}

TEST_F(VodizoTest, FlickReturnsToTheStateThatCalledItAndTakesNoInstantDamage) {
  makeKinds({{2, 2}});
  const struct {
    int caller;
    int warmUp;  // ticks: the walk starts, TurnToHome's settle motion ends
  } cases[] = {{ID::kWalk, 2}, {ID::kTurnToHome, 12}};
  Game::Navi* navi = captain(0, Vector3f(0.0f, 20.0f, 0.0f));
  float x = -600.0f;
  for (const auto& [caller, warmUp] : cases) {
    VB::Obj* v = vodizo(2, Vector3f(x, 20.0f, 0.0f));
    // A captain ahead in view but out of reach keeps the walk going.
    navi->setPosition(Vector3f(x, 20.0f, 190.0f), false);
    // Moved on before the home is set, so the TurnToHome enemy, born at x 600, gets a home at x
    // 4800 (1800 + 3000), far off to its side.
    x += 1200.0f;
    // Far from home TurnToHome keeps turning.
    if (caller == ID::kTurnToHome) v->mHomePosition = Vector3f(x + 3000.0f, 20.0f, 3000.0f);
    go(v, caller);
    for (int i = 0; i < warmUp; ++i) tick();
    ASSERT_EQ(v->getCurrStateID(), caller);
    // Enough built-up damage to make the state call for a shake-off within the 30 ticks allowed.
    v->mInstantDamage = 100.0f;
    ASSERT_GT(tickUntil(v, ID::kFlick, 30), 0) << caller;
    // Cleared first, so that anything found afterwards could only come from the hit given during
    // the shake.
    v->mInstantDamage = 0.0f;
    v->addDamage(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(v->mInstantDamage, 0.0f) << caller << ": no instant damage while shaking";
    std::string trace;
    for (int i = 0; i < 30 && v->getCurrStateID() == ID::kFlick; ++i) {
      tick();
      trace += std::to_string(v->getCurrStateID()) + " ";
    }
    EXPECT_EQ(v->getCurrStateID(), caller) << caller << ": back where it came from " << trace;
    EXPECT_FLOAT_EQ(v->mInstantDamage, 0.0f) << caller;
    // The shake switches this event off; if it stayed off after the return, later hits would no
    // longer build up to a shake-off.
    EXPECT_TRUE(v->isEvent(Game::EnemyFlagA::kInstantDamage)) << caller;
  }
}

// On the way home the steps go on while the motion finishes: TurnToHome,
// already facing home within fp21, keeps turning toward it, and GoHome,
// home reached, still answers a shake-off with Flick.
TEST_F(VodizoTest, OnTheWayHomeTheStepsGoOnWhileTheMotionFinishes) {
  makeKinds({{2, 2}});
  VB::Obj* turning = vodizo(2, Vector3f(-600.0f, 20.0f, 0.0f));
  turning->mFaceDir = 0.0f;
  // Home 10 degrees to the side: within fp21, so the turn is done at once.
  const float side = 10.0f * 3.1415927f / 180.0f;
  // Direction 0 looks along +z, so x takes the sine and z the cosine: the home is about 347 to the
  // side and 1970 ahead.
  turning->mHomePosition = turning->getPosition() + Vector3f(2000.0f * std::sin(side), 0.0f, 2000.0f * std::cos(side));
  go(turning, ID::kTurnToHome);
  for (int i = 0; i < 12 && !turning->isFinishMotion(); ++i) tick();
  ASSERT_EQ(turning->getCurrStateID(), ID::kTurnToHome);
  ASSERT_TRUE(turning->isFinishMotion()) << "facing home, on its way to GoHome";
  const float facing = turning->mFaceDir;
  // One more tick in the same state, after the finish was requested: the turn must still advance
  // in it.
  tick();
  ASSERT_EQ(turning->getCurrStateID(), ID::kTurnToHome);
  EXPECT_GT(turning->mFaceDir, facing) << "still turning toward home";

  VB::Obj* walking = vodizo(2, Vector3f(600.0f, 20.0f, 0.0f));
  walking->mFaceDir = 0.0f;
  // Home is only 10 units ahead, so the first tick already counts as arrival and requests the end
  // of the motion.
  walking->mHomePosition = walking->getPosition() + Vector3f(0.0f, 0.0f, 10.0f);
  go(walking, ID::kGoHome);
  tick();
  ASSERT_EQ(walking->getCurrStateID(), ID::kGoHome);
  ASSERT_TRUE(walking->isFinishMotion()) << "home reached, on its way to Sleep";
  // The damage is given only now, in the time between the finish request and the change to Sleep,
  // which is what this half of the test is about.
  walking->mInstantDamage = 100.0f;
  EXPECT_GT(tickUntil(walking, ID::kFlick, 30), 0) << "went to " << walking->getCurrStateID();
}

TEST_F(VodizoTest, BeyondFp09FromHomeItTurnsHomeWhileStillSeeingItsTarget) {
  makeKinds({{2, 1}});
  VB::Obj* v = vodizo(2, Vector3f(0.0f, 20.0f, 0.0f));
  const float territory = g(v).mTerritory();
  Game::Navi* navi = captain(0, Vector3f(0.0f, 20.0f, 150.0f));
  go(v, ID::kWalk);
  tick();
  ASSERT_EQ(v->getCurrStateID(), ID::kWalk);
  // The home is moved and not the enemy, so the captain stays where he is in view while the
  // distance to home becomes more than fp09.
  v->mHomePosition = Vector3f(0.0f, 20.0f, -territory - 5.0f);
  EXPECT_GT(tickUntil(v, ID::kTurnToHome, 30), 0);
  // Shows that the enemy turned back because of the distance and not because it had lost its
  // target.
  EXPECT_NE(Game::EnemyTargeting::search(v, 180.0f, g(v).mSearchDistance()), nullptr) << "the captain is still seen";
  (void)navi;
}

TEST_F(VodizoTest, TheJawIsRequiredAndTheOtherJointsMayBeAbsent) {
  insertModels({{"Vodizo", {"root", "ago"}}});
  makeKinds({{2, 1}});
  VB::Obj* v = vodizo();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(panics_.only(), "") << "no head, mouth or feet: no fatal report";
  EXPECT_EQ(v->mSleepEffect->mMtx, nullptr) << "the bubble stays unattached";
  for (int i = 0; i < 40; ++i) tick();
  EXPECT_EQ(v->mSleepEffectStarts, 2) << "loop starts at ticks 2 and 26";

  insertModels({{"Vodizo", {"root", "head"}}});
  dropEnemies();
  makeKinds({{2, 1}});
  // Cleared after the managers are built, so that only what the birth itself reports is compared.
  panics_.messages().clear();
  vodizo();
  EXPECT_EQ(panics_.only(), "no joint \"ago\"\n");
}

TEST_F(VodizoTest, TheThreeKindsShareOneModelAndDifferInTypeAndManagerName) {
  makeKinds({{2, 1}, {42, 1}, {43, 1}});
  const struct {
    int type;
    const char* name;
  } kinds[] = {{2, "赤チャッピーマネージャ"}, {42, "青チャッピーマネージャ"}, {43, "黄チャッピーマネージャ"}};
  // The model data is compared by pointer: the three managers must hold the same object, not equal
  // copies.
  Q3DModelData* shared = general()->getEnemyMgr(2)->mModelData;
  ASSERT_NE(shared, nullptr);
  for (const auto& k : kinds) {
    Game::EnemyMgrBase* mgr = general()->getEnemyMgr(k.type);
    ASSERT_NE(mgr, nullptr) << k.type;
    EXPECT_STREQ(mgr->getName(), k.name);
    EXPECT_EQ(mgr->mModelData, shared) << k.type << ": lent by the first loader";
    EXPECT_EQ(mgr->getEnemy(0)->getEnemyTypeID(), k.type);
    EXPECT_EQ(mgr->getEnemy(0)->mModel->mJointCount, static_cast<int>(kJoints.size()));
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(VodizoTest, TheTwoTexturedMaterialsRecordEachKindsOwnImagesPerObject) {
  const struct {
    const char* material;
    bool ownList;
  } models[] = {{"osiri_1_2", true}, {"atama_2", true}, {"material0", false}};
  for (const auto& m : models) {
    test_support::Q3DModelWriter writer;
    writer.joints = static_cast<std::uint16_t>(kJoints.size());
    writer.joint_names = kJoints;
    writer.material_names = {m.material};
    writer.textures = true;
    writer.tex_coords = true;
    kit().insertDisc({{"/enemy/data/Vodizo/model.szs", modelFile(writer)}});
    makeKinds({{2, 1}, {42, 1}});
    VB::Obj* red = vodizo(2);
    VB::Obj* blue = vodizo(42, Vector3f(200.0f, 20.0f, 0.0f));
    // The patterns are set directly on the managers, with different bytes, so that the two kinds'
    // recorded lists can differ.
    static_cast<Game::Vodizo::Mgr*>(general()->getEnemyMgr(2))->mMoyou = enemy_test::textureImage(0x22);
    static_cast<Game::BlueVodizo::Mgr*>(general()->getEnemyMgr(42))->mMoyou = enemy_test::textureImage(0x99);
    red->changeMaterial();
    blue->changeMaterial();
    const std::vector<std::uint8_t> redList = enemy_test::firstShapeDiffList(red);
    const std::vector<std::uint8_t> blueList = enemy_test::firstShapeDiffList(blue);
    if (m.ownList) {
      EXPECT_EQ(red->mModel->mModel->getShapePacket(0)->mDiffFlag, 0x4020000u) << m.material;
      EXPECT_NE(redList, blueList) << m.material << ": each object holds its kind's pattern";
      // Recording a second time must give the same list again, not one that has grown.
      red->changeMaterial();
      EXPECT_EQ(enemy_test::firstShapeDiffList(red), redList) << m.material;
    } else {
      EXPECT_TRUE(redList.empty()) << m.material;
      EXPECT_TRUE(blueList.empty()) << m.material;
    }
    // The enemies go before the next round, which puts a model with another material under the
    // same path.
    dropEnemies();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(VodizoTest, TheYellowFurFallsBelowHalfLifeAndWhilePetrifiedAndGrowsBack) {
  makeKinds({{43, 1}});
  auto* y = static_cast<Game::YellowVodizo::Obj*>(vodizo(43));
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->mFurAlpha, 255);
  EXPECT_EQ(y->mFurFull, 1);
  tick();
  EXPECT_EQ(y->mFurAlpha, 255) << "full life keeps the fur";

  // Just under half life, where the fur falls by 50 a step: 255 goes to 205 and so on to 5, and
  // the next step stops at 0 instead of going negative.
  y->mLife = 0.49f * y->mMaxLife;
  std::vector<int> alphas;
  for (int i = 0; i < 7; ++i) {
    y->updateFur();
    alphas.push_back(y->mFurAlpha);
  }
  EXPECT_EQ(alphas, (std::vector<int>{205, 155, 105, 55, 5, 0, 0}));
  EXPECT_EQ(y->mFurOffs, 1) << "the fur falls off once";

  // With life full again, the petrified flag is the only reason left for the fur to fall, here by
  // 10 a step.
  y->mLife = y->mMaxLife;
  y->mFurAlpha = 200;
  y->mFlagsA |= Game::EnemyFlagA::kPetrified;
  y->updateFur();
  EXPECT_EQ(y->mFurAlpha, 190);
  y->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  alphas.clear();
  // The fur grows back by 10 a step from 190; the seventh step would reach 260 and is held at 255.
  for (int i = 0; i < 7; ++i) {
    y->updateFur();
    alphas.push_back(y->mFurAlpha);
  }
  EXPECT_EQ(alphas, (std::vector<int>{200, 210, 220, 230, 240, 250, 255}));
  EXPECT_EQ(y->mFurFull, 1);
  EXPECT_EQ(y->mFurOffs, 1);
}

TEST_F(VodizoTest, TheEffectAnimatorCurvesFollowTheMotions) {
  CNode** table = EffectAnimator::buildTable();
  ASSERT_NE(table, nullptr);
  // Walks to the curve by its position among the motion's children: 0 vibration, 1 bristle, 2
  // length. The motion must have an entry in the table, so 1, 5, 6 and 8 must not be passed.
  auto value = [&](int motion, int curve, float frame) {
    CNode* n = table[motion]->getChild();
    for (int i = 0; i < curve; ++i) n = n->getNext();
    return static_cast<EffectAnimator::Obj*>(n)->evaluate(frame);
  };
  const struct {
    int motion;
    float frame, vibration, bristle, length;
  } cases[] = {
      {2, 0.0f, 0.0f, 0.25f, 1.0f},      {2, 35.0f, 0.25f, 1.0f, 1.25f},   {2, 32.5f, 0.375f, 0.575f, 1.125f},
      {2, 10.0f, 1.0f, 0.2166667f, 1.0f}, {0, 50.0f, 0.2f, 0.85f, 1.0f},    {4, 22.0f, 0.97f, 2.0f, 1.0f},
      {3, 13.0f, 0.0f, 0.12f, 1.0f},     {7, 14.0f, 0.6f, 0.25f, 1.0f},    {7, 90.0f, 0.0f, 0.25f, 1.0f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(value(c.motion, 0, c.frame), c.vibration, 1e-5f) << c.motion << " @" << c.frame;
    EXPECT_NEAR(value(c.motion, 1, c.frame), c.bristle, 1e-5f) << c.motion << " @" << c.frame;
    EXPECT_NEAR(value(c.motion, 2, c.frame), c.length, 1e-5f) << c.motion << " @" << c.frame;
  }
  for (int motion : {1, 5, 6, 8}) EXPECT_EQ(table[motion], nullptr) << motion << ": the defaults";
  efx::TKevodizoTest fur;
  EffectAnimator::applyTable(table, &fur, 9, 0.0f);
  EXPECT_EQ(panics_.only(), "T2Assert") << "a motion outside 0-8";
}

}  // namespace

TEST_F(VodizoTest, AKindTakesATextureFromAuxiliaryMemoryOnlyWhenItsImageAndPaletteLieInsideTheFile) {
  ASSERT_NE(QKRAram::create(0x100000, 0x200000, 8, 7, 6), nullptr);
  struct Kind {
    int type;
    const char* moyou;
    const char* swallow;
  };
  const Kind red{2, "/enemy/data/Vodizo/moyou_565.1.bti", "/enemy/data/Vodizo/swallow_565.1.bti"};
  const Kind blue{42, "/enemy/data/BlueVodizo/moyou_565.3.bti", "/enemy/data/BlueVodizo/swallow_565.3.bti"};
  const Kind yellow{43, "/enemy/data/YellowVodizo/moyou_565.2.bti", "/enemy/data/YellowVodizo/swallow_565.2.bti"};
  // Each row its own file (a loaded file is kept by its path): every kind
  // and both of its textures.
  const struct {
    const char* what;
    Kind kind;
    bool moyou;  // which of the two the file is
    // The refused files fail at their edges: 31 bytes is one short of the 32-byte header, and the
    // palette offset 0xFFFFFFC0 is -64 when read as a signed 32-bit number, which points before
    // the file.
    std::vector<std::uint8_t> file;
    bool taken;
  } cases[] = {
      {"a pattern that fits", red, true, enemy_test::skinFile(0x22), true},
      {"a swallow with its palette that fits", blue, false, enemy_test::palettedSkinFile(32, 64), true},
      {"a pattern shorter than its header", yellow, true, std::vector<std::uint8_t>(31, 0x22), false},
      {"a swallow whose image runs past the file", red, false, enemy_test::skinFile(0x22, 65), false},
      {"a pattern whose palette runs past the file", blue, true, enemy_test::palettedSkinFile(32, 80), false},
      {"a swallow whose palette starts before it", yellow, false, enemy_test::palettedSkinFile(32, 0xFFFFFFC0u),
       false},
  };
  // Three rows a round, one for each kind.
  for (int round = 0; round < 2; ++round) {
    dropEnemies();
    test_support::Q3DModelWriter model;
    model.joints = static_cast<std::uint16_t>(kJoints.size());
    model.joint_names = kJoints;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"/enemy/data/Vodizo/model.szs", modelFile(model)}};
    for (int i = 3 * round; i < 3 * round + 3; ++i) {
      files.emplace_back(cases[i].moyou ? cases[i].kind.moyou : cases[i].kind.swallow, cases[i].file);
    }
    kit().insertDisc(files);
    // Starts at 1 because the first entry is the model, which is not put into auxiliary memory.
    // The textures must be there before makeKinds, as the managers look for them when they are set
    // up.
    for (std::size_t i = 1; i < files.size(); ++i) {
      ASSERT_NE(ARAM::gAramMgr->setFileList(files[i].first.c_str(), false), 0u) << files[i].first;
    }
    makeKinds({{red.type, 1}, {blue.type, 1}, {yellow.type, 1}});
    for (int i = 3 * round; i < 3 * round + 3; ++i) {
      const auto& c = cases[i];
      auto* mgr = static_cast<VB::Mgr*>(general()->getEnemyMgr(c.kind.type));
      ASSERT_NE(mgr, nullptr) << c.what;
      const auto* taken =
          static_cast<const std::uint8_t*>(c.moyou ? mgr->getMoyouTexture() : mgr->getSwallowTexture());
      EXPECT_EQ(taken != nullptr, c.taken) << c.what;
      // The size check keeps the index inside the file. Byte 40 lies past the 32-byte header, so a
      // match shows that the pointer leads to the start of this file with its image data behind
      // it.
      if (taken != nullptr && c.file.size() > 40) {
        EXPECT_EQ(taken[40], c.file[40]) << c.what;
      }
      // A refused texture leaves the model its own: an object's frame
      // reads nothing of the file.
      VB::Obj* v = vodizo(c.kind.type, Vector3f(100.0f * static_cast<float>(i), 20.0f, 0.0f));
      ASSERT_NE(v, nullptr) << c.what;
      v->changeMaterial();
    }
  }
  EXPECT_EQ(panics_.only(), "");
}
