// The Queen as the game runs it: a manager made by the factory (which
// reserves its 50 Babies and 10 Rocks) on the flat floor (20), with test
// motions (sleep, wait and damage loop; asleep it wakes at key 2 after its
// loop; a roll starts at key 0 (frame 2) and judges the edge and home at
// key 2 (frame 20); a birth lays at key 2).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Baby.h"
#include "Game/CollPart.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/PlayData.h"
#include "Game/Queen.h"
#include "Game/Rock.h"
#include "plugProjectEskelinU/determinism/SceneCaveSection.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "qstl/os/rng.h"
#include "support/q3d_anim_writer.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Controller.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Q = Game::Queen;
namespace ID = Game::Queen::StateID;

// Drives a single Queen with scripted motions and checks its states, damage, births, rock falls
// and rolls. SetUp enters a cave section and then calls load, which registers the models, makes
// the managers and gives them their motions; after that a test bears a Queen and either ticks it
// or calls one of its methods directly. The managers are shared through fixture members, so load
// has to come before queen, bearBabies and step. A cave chosen with inCave goes into the global
// game system, and TearDown takes it out again.
constexpr const char* kMotions =
    "9\n"
    "dead qd.bck 10 2 -1\n"
    "sleep qs.bck 0 0 19 1 25 2 -1\n"
    "wait qw.bck 0 0 19 1 -1\n"
    "damage qh.bck 0 0 19 1 -1\n"
    "flick qf.bck 5 2 -1\n"
    "rolll ql.bck 2 0 20 2 -1\n"
    "rollr qr.bck 2 0 20 2 -1\n"
    "born qb.bck 10 2 -1\n"
    "carcass qc.bck -1\n";
// After a motion's name and file come pairs of frame and key, closed by -1: attack has key 2 at
// frame 5 and key 3 at frame 10. The leading 6 equals the number of motions and the number of
// lengths given to babyMotions_.
constexpr const char* kBabyMotions =
    "6\ndead bd.bck -1\npress bp.bck -1\nmove bm.bck 0 0 9 1 -1\nattack ba.bck 5 2 10 3 -1\nmiss bx.bck -1\n"
    "born bb.bck 0 0 9 1 -1\n";

const std::vector<std::string> kJoints = {"root",  "body_end", "body5", "head", "neck1",
                                          "neck3", "neck5",    "body3", "body4"};
// load leaves this file out when withTexture is false, which is how the last test gets its report.
constexpr const char* kTexPath = "/enemy/data/Queen/queenvodizo_model.btk";
constexpr float kFloor = 20.0f;

// Works out the state the generator will have after n draws without touching the game's own. The
// unsigned product wraps at 32 bits; n of 0 gives s back, and a state of 0 after one draw is
// 12345.
std::uint32_t afterDraws(std::uint32_t s, int n) {
  for (int i = 0; i < n; ++i) s = s * 1103515245u + 12345u;
  return s;
}


class QueenTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // Made before the enemies' heap, which the floors take and give back.
    section_ = scene_cave::enter(nullptr, "none", sectionHeap_);
    // A fatal assertion inside load returns only from load, but googletest then skips the test
    // body because SetUp has recorded the failure.
    load(true);
  }
  // The game system lets go of the section before leave takes the section and its heap, so it
  // keeps no pointer to either. The base teardown comes last, since leave is still handed the game
  // system.
  void TearDown() override {
    Game::gameSystem->mMode = Game::kModeStory;
    Game::gameSystem->mIsInCave = 0;
    Game::gameSystem->mSection = nullptr;
    scene_cave::leave(Game::gameSystem, section_, sectionHeap_);
    FamilyTest::TearDown();
  }
  // Makes room for one Queen and looks up the Baby manager that came with it. Each ASSERT returns
  // before a null manager would be animated. Both tests that call this a second time run
  // dropEnemies first.
  void load(bool withTexture) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    if (withTexture) files.emplace_back(kTexPath, test_support::sample_animation("btp1", 30));
    insertModels({{"Queen", kJoints}, {"Baby", {"root", "kamu"}}, {"Rock", {"root"}}}, {}, std::move(files));
    mgr_ = make(Q::kType, 1);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
    babies_ = general()->getEnemyMgr(Game::Baby::kType);
    ASSERT_NE(babies_, nullptr) << "the Queen brings its Babies";
    EXPECT_EQ(babies_->getMaxObjects(), 50);
    animate(babies_, babyMotions_);
  }
  // The cast rests on bearAt being given the Queen's type.
  Q::Obj* queen(const Vector3f& at = Vector3f(0.0f, kFloor, 0.0f)) {
    return static_cast<Q::Obj*>(bearAt(Q::kType, at));
  }
  // Culling would keep enemies away from a camera from running fully, so the flag is cleared
  // before each tick and one set during the last tick does not last. The loop covers every slot,
  // in use or not, of the Queen's and the Babies' managers; the Rocks are not touched.
  void step() {
    for (Game::EnemyMgrBase* m : {mgr_, babies_}) {
      for (int i = 0; i < m->getMaxObjects(); ++i) m->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    }
    tick();
  }
  // Returns the ticks taken, 1 to n, or -1 if the state never came. The tick comes before the look
  // at the state, so a Queen already in it still takes one step and the result is never 0; callers
  // therefore compare with 0 to tell success from failure.
  int stepUntil(Q::Obj* q, int id, int n = 1200) {
    for (int i = 1; i <= n; ++i) {
      step();
      if (q->getCurrStateID() == id) return i;
    }
    return -1;
  }
  // Sets the Babies 10 apart from x 1000 on, far from a Queen at the origin; the third stands at x
  // 1020. A second call starts at x 1000 again. If birth returns null, the ASSERT ends the loop
  // before init would use it.
  void bearBabies(int n) {
    for (int i = 0; i < n; ++i) {
      Game::EnemyBirthArg arg;
      arg.mPosition = Vector3f(1000.0f + 10.0f * i, kFloor, 0.0f);
      Game::EnemyBase* b = babies_->birth(arg);
      ASSERT_NE(b, nullptr);
      b->init(nullptr);
    }
  }
  // Kills in slot order and counts n down only for a Baby that is in use and alive, so free slots
  // and dying Babies do not use up the number. With fewer than n alive it stops at the last slot
  // without a failure.
  void killBabies(int n) {
    for (int i = 0; i < babies_->getMaxObjects() && n > 0; ++i) {
      Game::EnemyBase* b = babies_->getEnemy(i);
      if (!b->isEvent(Game::EnemyFlagA::kInUse) || !b->isAlive()) continue;
      b->kill(nullptr);
      --n;
    }
  }
  // The section reports `id`; the play data may record another cave.
  void inCave(const char* id, const char* recorded = nullptr) {
    // Exactly four characters are copied and closed with a zero, so id must hold at least four.
    char text[5] = {id[0], id[1], id[2], id[3], 0};
    section_->mCave = makeFourCharId(text);
    Game::gameSystem->mSection = section_;
    Game::gameSystem->mMode = Game::kModeStory;
    Game::gameSystem->mIsInCave = 1;
    // Without a second id both places name the same cave. A second one makes them differ, which
    // shows which of the two the Queen goes by.
    Game::playData->mCaveSaveData.mCurrentCave.setText(recorded != nullptr ? recorded : id);
  }

  // One length in frames for each motion, in the order of kMotions. Sleep, the second, has 30, so
  // its key at frame 25 is reached after the loop ends at 19; the two rolls have 30 and judge at
  // 20.
  MotionSet motions_{kMotions, {20, 30, 20, 20, 15, 30, 30, 20, 10}};
  MotionSet babyMotions_{kBabyMotions, {20, 20, 10, 20, 10, 10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
  Game::EnemyMgrBase* babies_ = nullptr;
  scene_cave::Section* section_ = nullptr;
  QKRExpHeap* sectionHeap_ = nullptr;
};

// A hit of 40 is scaled by state and then by petrifaction: asleep it is 4, flicking 8, and
// petrified these become 1 and 2. The wait and damage states take the full 40.
TEST_F(QueenTest, OnlyTuffletsHurtItATenthAsleepAFifthFlickingAndAQuarterOfThatPetrified) {
  Q::Obj* q = queen();
  Game::Tuff* t = tuff(Vector3f(0.0f, kFloor, 50.0f));
  Game::Navi* n = captain(0, Vector3f(0.0f, kFloor, -50.0f));
  Game::CollPart part;
  const struct {
    int state;
    bool petrified;
    float taken;
  } cases[] = {
      {ID::kWait, false, 40.0f},  {ID::kSleep, false, 4.0f},  {ID::kFlick, false, 8.0f},
      {ID::kWait, true, 10.0f},   {ID::kSleep, true, 1.0f},   {ID::kDamage, false, 40.0f},
      {ID::kFlick, true, 2.0f},
  };
  for (const auto& c : cases) {
    q->mFsm->transit(q, c.state, nullptr);
    // Life and both counters start afresh in each row, or a row's expected numbers would include
    // the hits before it.
    q->mLife = 400.0f;
    q->mInstantDamage = 0.0f;
    q->mDamageThisFrame = 0.0f;
    if (c.petrified) q->mFlagsA |= Game::EnemyFlagA::kPetrified;
    Game::InteractAttack hit(t, 40.0f, &part);
    EXPECT_TRUE(q->stimulate(hit)) << c.state;
    EXPECT_FLOAT_EQ(q->mDamageThisFrame, c.taken) << c.state << (c.petrified ? " petrified" : "");
    EXPECT_FLOAT_EQ(q->mInstantDamage, 1.0f) << "one on the shake-off counter a hit";
    q->mFlagsA &= ~(Game::EnemyFlagA::kPunch1 | Game::EnemyFlagA::kPunch2);
    EXPECT_FALSE(q->damageCallback(n, 40.0f, &part)) << "a captain does nothing";
    EXPECT_FALSE(q->damageCallback(t, 40.0f, nullptr)) << "nor a hit without a part";
    // The flag would otherwise stay on for the next row and quarter its damage.
    q->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  }
}

// The living count runs 49, 50, 40, 26, 25, 35, 50. Between the two limits the answer depends on
// the one before, no at 40 but yes at 35, so the rows work only in this order. The last two bear
// 25 more in a manager of 50, which needs the killed Babies to have given their slots back.
TEST_F(QueenTest, BirthsStopAtFiftyLivingBabiesAndResumeOnlyAtTwentyFive) {
  Q::Obj* q = queen();
  q->updateBirthTimer();
  EXPECT_EQ(q->mBirthAllowed, 1);
  const struct {
    int change;
    int allowed;
  } steps[] = {{49, 1}, {1, 0}, {-10, 0}, {-14, 0}, {-1, 1}, {10, 1}, {15, 0}};
  for (const auto& s : steps) {
    if (s.change > 0) bearBabies(s.change);
    if (s.change < 0) killBabies(-s.change);
    q->updateBirthTimer();
    EXPECT_EQ(q->mBirthAllowed, s.allowed) << q->countLivingBabies() << " living";
  }
}

TEST_F(QueenTest, InTheForestCaveItSleepsWithoutBirthsOnItsOwnLifeAndFirstRollsAtTheCaptain) {
  // The cave is set before the birth, because state, life and birth flag are checked without a
  // tick in between.
  inCave("f_01");
  Q::Obj* q = queen();
  EXPECT_EQ(q->getCurrStateID(), ID::kSleep);
  EXPECT_EQ(q->mBirthEnabled, 0);
  EXPECT_FLOAT_EQ(q->mLife, 2500.0f);
  // Both values favour a birth, so the refusal below is not for want of time or because of the
  // number of Babies.
  q->mBirthTimer = 100.0f;
  q->mBirthAllowed = 1;
  EXPECT_FALSE(q->isBirthDue());
  // Facing +z, the roll of motion 6 goes toward +x: a captain there is
  // rolled at with motion 6, one on the other side with motion 5.
  Controller pad(-1);
  // One on its own spot counts as on the left.
  for (float x : {200.0f, -200.0f, 0.0f}) {
    // Set on each turn, since isRollLeft clears it: the aim holds for one roll.
    q->mAimAtCaptain = 1;
    captain(0, Vector3f(x, kFloor, 0.0f))->mController = &pad;
    const std::uint32_t s = qstl::rng::get_sim_state();
    EXPECT_EQ(q->isRollLeft(), x <= 0.0f) << x;
    EXPECT_EQ(qstl::rng::get_sim_state(), s) << "no draw when aiming";
    EXPECT_EQ(q->mAimAtCaptain, 0);
  }
  // The pad lives on this test's stack, so the captain's pointer to it must be cleared before the
  // test ends or it would dangle during teardown.
  Game::naviMgr->getAt(0)->mController = nullptr;
  // Elsewhere in the story it waits with its own life and births: the
  // section's cave counts, not the one the play data records.
  q->kill(nullptr);
  dropEnemies();
  inCave("f_02", "f_01");
  load(true);
  Q::Obj* other = queen();
  EXPECT_EQ(other->getCurrStateID(), ID::kWait);
  EXPECT_FLOAT_EQ(other->mLife, other->parms()->mGeneral.mLife());
  // Were the parameter itself 2500, the line above could not tell its life from the forest cave's.
  EXPECT_NE(other->mLife, 2500.0f);
}

TEST_F(QueenTest, InThePictureBookItSleepsAndNeverGivesBirthEvenInTheForestCave) {
  inCave("f_01");
  // inCave sets story mode, so this has to follow it.
  Game::gameSystem->mMode = Game::kModePictureBook;
  Q::Obj* q = queen();
  EXPECT_EQ(q->getCurrStateID(), ID::kSleep);
  EXPECT_EQ(q->mBirthEnabled, 0);
  EXPECT_EQ(q->mAimAtCaptain, 0) << "the forest's rule is the story's alone";
  EXPECT_NE(q->mLife, 2500.0f);
  q->mBirthTimer = 100.0f;
  q->mBirthAllowed = 1;
  EXPECT_FALSE(q->isBirthDue());
}

TEST_F(QueenTest, RollingItPassesThroughCaptainsAndEnemiesButNotTuffletsUnlessPetrified) {
  Q::Obj* q = queen();
  Game::Tuff* t = tuff(Vector3f(0.0f, kFloor, 50.0f));
  Game::Navi* n = captain(0, Vector3f(0.0f, kFloor, -50.0f));
  bearBabies(1);
  Game::EnemyBase* b = babies_->getEnemy(0);
  // Only rolling without being petrified skips the captain and the Baby, and even then the Tufflet
  // still collides. Each of the other rows takes away one of the conditions.
  const struct {
    bool rolling;
    bool petrified;
    Game::Creature* other;
    bool skipped;
  } cases[] = {
      {true, false, n, true},   {true, false, b, true},   {true, false, t, false},
      {true, true, n, false},   {true, true, b, false},   {false, false, n, false},
      {false, false, b, false},
  };
  for (const auto& c : cases) {
    q->mIsRolling = c.rolling ? 1 : 0;
    if (c.petrified) q->mFlagsA |= Game::EnemyFlagA::kPetrified;
    EXPECT_EQ(q->ignoresCollisionWith(c.other), c.skipped) << c.rolling << c.petrified;
    q->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  }
}

TEST_F(QueenTest, UnhitAndUnableToGiveBirthItSleepsAfter30SecondsAndAHitWakesItAtTheEndOfTheSleep) {
  Q::Obj* q = queen();
  ASSERT_EQ(q->getCurrStateID(), ID::kWait);
  // With births left on, the Queen would go into one at the end of its first wait loop and the 30
  // seconds would not run undisturbed.
  q->mBirthEnabled = 0;
  const int ticks = stepUntil(q, ID::kSleep);
  // 30 s are 900 ticks; the wait's loop then plays to its end.
  EXPECT_GE(ticks, 900);
  // The 25 ticks over 900 leave room for the wait motion's 20 frames.
  EXPECT_LE(ticks, 925);
  for (int i = 0; i < 60; ++i) step();
  EXPECT_EQ(q->getCurrStateID(), ID::kSleep) << "nothing wakes it";
  // Raising the counter directly takes the place of a hit. From the loop's end at frame 19 to key
  // 2 at frame 25 lie six frames, so waking in fewer than 5 ticks would mean the motion was cut
  // short.
  q->mInstantDamage += 1.0f;
  const int woken = stepUntil(q, ID::kWait, 40);
  EXPECT_GT(woken, 0);
  EXPECT_GE(woken, 5) << "only at the sleep motion's end";
}

TEST_F(QueenTest, AWaitingQueenGivesBirthToABabyLaunchedOutOfItsRear) {
  Q::Obj* q = queen();
  // A birth is due at once (fp02 0): the wait's loop plays to its end.
  ASSERT_GT(stepUntil(q, ID::kBorn, 25), 0);
  // 40 ticks cover the birth motion's 20 frames; its key 2 at frame 10 lays the Baby before the
  // wait returns.
  ASSERT_GT(stepUntil(q, ID::kWait, 40), 0);
  EXPECT_EQ(q->mBabiesBorn, 1);
  EXPECT_EQ(q->countLivingBabies(), 1);
  EXPECT_FLOAT_EQ(q->mBirthTimer, 0.0f);
  Game::EnemyBase* b = babies_->getEnemy(0);
  EXPECT_EQ(b->getCurrStateID(), Game::Baby::StateID::kBorn);
  // Launched backward (the Queen faces +z) at fp14.
  EXPECT_LT(b->mTargetVelocity.z, 0.0f);
}

// With ten Rocks reserved, the falls in the lake cave bear 7, then 3, then none. The third still
// draws seven times, so the random sequence after it does not depend on a Rock being free.
TEST_F(QueenTest, TheRockFallDrawsSevenTimesInTheLakeCaveEvenWhenBirthsFailAndNowhereElse) {
  Q::Obj* q = queen(Vector3f(0.0f, kFloor, 0.0f));
  // If there were no Rock manager, the zero count outside the lake cave would prove nothing.
  ASSERT_NE(general()->getEnemyMgr(Q::kRockType), nullptr);
  // The section's cave counts, not the one the play data records.
  inCave("f_01", "l_02");
  std::uint32_t s = qstl::rng::get_sim_state();
  q->fallRocks();
  EXPECT_EQ(qstl::rng::get_sim_state(), s) << "no draw outside the lake cave";
  EXPECT_EQ(q->mRocksFallen, 0);
  inCave("l_02");
  q->fallRocks();
  EXPECT_EQ(q->mRocksFallen, 7) << "a row of seven";
  q->fallRocks();
  EXPECT_EQ(q->mRocksFallen, 10) << "as many as the ten reserved";
  // Every Rock in use: seven draws still, nothing born.
  s = qstl::rng::get_sim_state();
  q->fallRocks();
  EXPECT_EQ(qstl::rng::get_sim_state(), afterDraws(s, 7));
  EXPECT_EQ(q->mRocksFallen, 10);
}

TEST_F(QueenTest, TheRocksFallInARow225AheadOfHomeFrom150LeftTo150RightEachADrawnUpTo150On) {
  const Vector3f home(100.0f, kFloor, -40.0f);
  Q::Obj* q = queen(home);
  // A turned face and a home off the origin keep the row's axes apart from x and z, so a mixed-up
  // sine and cosine or a forgotten home would show.
  q->mFaceDir = 0.5f;
  inCave("l_02");
  q->fallRocks();
  ASSERT_EQ(q->mRocksFallen, 7);
  Game::EnemyMgrBase* rocks = general()->getEnemyMgr(Q::kRockType);
  // The game's table sine, as its facing is measured.
  const float s = sinByTable(0.5f);
  const float c = cosByTable(0.5f);
  float least = 1e9f;
  float most = -1e9f;
  for (int i = 0; i < 7; ++i) {
    Game::EnemyBase* rock = rocks->getEnemy(i);
    ASSERT_TRUE(rock->isAlive()) << i;
    // Across and along the face from home.
    const float dx = rock->getPosition().x - home.x;
    const float dz = rock->getPosition().z - home.z;
    // Turns the offset from home into the face's own axes: (s, c) points ahead and (c, -s) across.
    // Rock 0 should then lie at -150 across, Rock 3 at 0 and Rock 6 at 150.
    const float ahead = dx * s + dz * c;
    const float across = dx * c - dz * s;
    EXPECT_NEAR(across, -150.0f + 50.0f * static_cast<float>(i), 0.05f) << i;
    // A drawn 0 to 150 further on.
    EXPECT_GE(ahead, 225.0f) << i;
    EXPECT_LT(ahead, 375.0f) << i;
    least = std::fmin(least, ahead);
    most = std::fmax(most, ahead);
  }
  // One draw shared by all seven would give a spread of 0.
  EXPECT_GT(most - least, 20.0f) << "each its own draw";
}

TEST_F(QueenTest, ARollHasNoVelocityPressOrFlickBeforeItsStartAndDeathStopsItAtOnce) {
  Q::Obj* q = queen();
  tuff(Vector3f(0.0f, kFloor, 60.0f));
  q->mFsm->transit(q, ID::kRolling, nullptr);
  step();
  EXPECT_EQ(q->mIsRolling, 0);
  EXPECT_EQ(q->mTargetVelocity, Vector3f(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(q->mPressed, 0);
  // Key 0 is at frame 2, so ten ticks are ample. The checks stand before the step, so they look
  // only at ticks on which the roll has not begun.
  for (int i = 0; i < 10 && q->mIsRolling == 0; ++i) {
    EXPECT_EQ(q->mTargetVelocity, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(q->mPressed, 0);
    step();
  }
  ASSERT_EQ(q->mIsRolling, 1) << "rolling from key 0";
  step();
  EXPECT_NE(q->mTargetVelocity, Vector3f(0.0f, 0.0f, 0.0f));
  // Running out of life ends the rolling on the next tick, while the dead state may take up to 40
  // more.
  q->mLife = 0.0f;
  step();
  EXPECT_EQ(q->mIsRolling, 0);
  EXPECT_EQ(q->mTargetVelocity, Vector3f(0.0f, 0.0f, 0.0f));
  EXPECT_GT(stepUntil(q, ID::kDead, 40), 0);
}

TEST_F(QueenTest, BeforeItsRollTimeARollCrossesHomeAfterItItStopsNearHomeAndOnlyTheRollsEndClearsTheCounter) {
  // A roll of 30 frames judges at key 2 (frame 20); rolling from home at
  // fp06 40 it is some 25 past home then, within 50.
  Q::Obj* q = queen();
  ASSERT_NE(q, nullptr);
  q->parms()->mGeneral.mSpeed.mValue = 40.0f;
  // 0 is to fall before mRollTime and 11 after it, so each pass takes its own branch below.
  for (float timer : {0.0f, 11.0f}) {
    q->setPosition(q->mHomePosition, false);
    q->mFsm->transit(q, ID::kRolling, nullptr);
    // Set after the transition, so nothing done on entering the state can overwrite the timer or
    // the counter.
    q->mStateTimer = timer;
    q->mInstantDamage = 3.0f;
    int judged = -1;
    for (int i = 0; i < 40 && judged < 0; ++i) {
      step();
      // Past frame 24 the judging at frame 20 is over, while the roll's 30 frames have not yet run
      // out.
      if (q->getMotionFrameInt() > 24.0f) judged = i;
    }
    ASSERT_GE(judged, 0);
    const float d = q->rollDistance();
    EXPECT_LT(d, 50.0f);
    EXPECT_GT(d, 0.0f);
    if (timer < q->proper().mRollTime()) {
      EXPECT_EQ(q->mNextState, -1) << "before fp01 it rolls on across home";
      EXPECT_EQ(q->mIsRolling, 1);
    } else {
      EXPECT_EQ(q->mNextState, ID::kWait) << "after fp01 it stops near home";
      EXPECT_EQ(q->mIsRolling, 0);
    }
    EXPECT_FLOAT_EQ(q->mInstantDamage, 3.0f) << "kept while rolling";
    q->mFsm->transit(q, ID::kWait, nullptr);
    EXPECT_FLOAT_EQ(q->mInstantDamage, 0.0f) << "cleared as the roll ends";
    q->mBirthEnabled = 0;
    for (int i = 0; i < 3; ++i) step();
  }
}

TEST_F(QueenTest, WithoutBabyOrRockManagersBirthsAndRockFallsDoNothingAndSaySoOnce) {
  Q::Obj* q = queen();
  inCave("l_02");
  Game::GeneralEnemyMgr* general = Game::generalEnemyMgr;
  // Without the general manager both lookups fail. It is put back before the checks, so
  // countLivingBabies and the teardown find it again.
  Game::generalEnemyMgr = nullptr;
  testing::internal::CaptureStdout();
  const std::uint32_t s = qstl::rng::get_sim_state();
  // Both rounds lie within one capture, so a message printed each time would appear twice and fail
  // the comparison. No draw is made here, unlike a fall whose manager merely has no free Rock.
  for (int i = 0; i < 2; ++i) {
    q->birthBaby();
    q->fallRocks();
  }
  const std::string out = testing::internal::GetCapturedStdout();
  Game::generalEnemyMgr = general;
  EXPECT_EQ(qstl::rng::get_sim_state(), s);
  EXPECT_EQ(q->mBabiesBorn, 0);
  EXPECT_EQ(q->mRocksFallen, 0);
  EXPECT_EQ(q->countLivingBabies(), 0);
  EXPECT_EQ(out, "Queen: no Baby manager; nothing is born\nQueen: no Rock manager; nothing is born\n");
}

TEST_F(QueenTest, AMissingTextureAnimationIsTheManagersFatalReport) {
  // SetUp has already loaded once with the texture, so those managers and any messages go first
  // and the one report left belongs to the second load.
  dropEnemies();
  panics_.messages().clear();
  load(false);
  EXPECT_EQ(panics_.onlyWhere(), "plugProjectEskelinU/QueenMgr:108 T2Assert");
}

}  // namespace
