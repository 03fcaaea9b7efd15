// The Rock family as the game runs it: falling rocks and rolling stones
// of one manager made by the factory, on the flat floor (a wall on
// demand), with captains and tuffs as prey and test motions (the break
// ends after 10 frames; the roll loops).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/EnemyBaseFSM.h"
#include "Game/GameSystem.h"
#include "Game/Rock.h"
#include "Game/SeaMgr.h"
#include "Game/TuffState.h"
#include "efx/efxEnemyFamily.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Controller.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Rock = Game::Rock;
namespace ID = Game::Rock::StateID;

// Two motions, in the same order as the lengths in motions_. The break carries no events, just its
// closing -1; the roll has 0 at frame 0 and 1 at frame 19, the last of its 20 frames, and these
// bound its loop.
constexpr const char* kMotions = "2\nbreak rb.bck -1\nroll rr.bck 0 0 19 1 -1\n";

// A map whose floor has a hole everywhere: the sphere only moves.
struct HoleMap : enemy_test::FlatMap {
  // No triangle is reported and no height is corrected, so a falling sphere keeps sinking by
  // velocity times dt. Without this override the flat floor would end the fall.
  void traceMove(MoveInfo& info, float dt) override { info.mMoveSphere->mPosition += *info.mVelocity * dt; }
};

// Water whose surface stands at a set height.
struct Pond : Game::WaterBox {
  // Returns the address of the field and not a copy, so a test that writes mHeight moves the
  // surface for the next query without a new box.
  float* getSeaHeightPtr() override { return &mHeight; }
  float mHeight = 0.0f;
};

// A test calls makeRocks before rock or stone, because births go through the general manager and
// need the Rock manager to be there. One tick is 1/30 s, which is the base for the tick counts
// expected below.
class RockTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Rock", {"root"}}});
  }
  // The manager of `rocks` falling rocks and `stones` rolling stones.
  Rock::Mgr* makeRocks(int rocks, int stones) {
    // The stones are planned before the manager is made, so that its object count covers both
    // kinds: 3 rocks and 2 stones give 5 objects. The cast limits stones to 0 to 255.
    general()->addEnemyNum(Rock::kStoneType, static_cast<std::uint8_t>(stones), nullptr);
    mgr_ = static_cast<Rock::Mgr*>(make(Rock::kType, rocks));
    // A failed make skips the motions and comes back as null, which the ASSERT_NE of the calling
    // test then reports.
    if (mgr_ != nullptr) animate(mgr_, motions_);
    return mgr_;
  }
  // Births one object and initialises it. A draw of 0 or more fixes the next random number; a
  // negative one leaves the random source alone. Returns null when the manager has no object to
  // give.
  Rock::Obj* born(int type, const Vector3f& at, float faceDir, float lifetime, int birthType, double draw) {
    Game::EnemyBirthArg arg;
    arg.mPosition = at;
    arg.mFaceDir = faceDir;
    arg.mLifetime = lifetime;
    arg.mBirthType = static_cast<std::uint8_t>(birthType);
    auto* r = static_cast<Rock::Obj*>(general()->birth(type, arg));
    if (r == nullptr) return nullptr;
    // Set after the birth and right before init, so that init is the one to use the number and a
    // failed birth leaves no scripted draw behind for a later call.
    if (draw >= 0.0) enemy_test::scriptNextDraw(enemy_test::drawAt(draw));
    r->init(nullptr);
    // In view: updated every tick.
    r->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    return r;
  }
  // With the defaults the rock has no timed fall and waits for prey; a lifetime above 0 makes it
  // fall by its timer, which takes the scripted draw.
  Rock::Obj* rock(const Vector3f& at, float lifetime = 0.0f, double draw = -1.0) {
    return born(Rock::kType, at, 0.0f, lifetime, 0, draw);
  }
  Rock::Obj* stone(const Vector3f& at, float faceDir = 0.0f) { return born(Rock::kStoneType, at, faceDir, 0.0f, 0, -1.0); }
  Game::EnemyParmsBase::Parms& general_parms() { return mgr_->mParms->mGeneral; }
  // Ticks until the rock is gone (at most n); the ticks taken, or -1.
  int ticksUntilGone(Game::EnemyBase* e, int n = 900) {
    for (int i = 1; i <= n; ++i) {
      tick();
      if (!e->isEvent(Game::EnemyFlagA::kInUse)) return i;
    }
    return -1;
  }
  // Out of its wait: appearing, then (full size at once) falling.
  void toFall(Rock::Obj* r) {
    // Skips the wait and its search for prey. Growth at 120 a second adds 4 in one tick, well past
    // the full size of 1, so the single tick below ends in the fall. With a smaller growth rate it
    // would not.
    r->mFsm->transit(r, ID::kAppear, nullptr);
    tick();
  }
  // A tuff counts as standing on the ground through its bounce triangle. One made by tuff() alone
  // is in the air, and a rock does not crush it there.
  Game::Tuff* groundTuff(const Vector3f& at) {
    Game::Tuff* t = tuff(at);
    t->mBounceTriangle = &map_->mFloorTriangle;
    return t;
  }

  // The break lasts 10 frames and the roll 20, matched to kMotions by position.
  MotionSet motions_{kMotions, {10, 20}};
  Rock::Mgr* mgr_ = nullptr;
};

// Reads the object array directly, in use or not, so n must not exceed the number of objects
// allocated.
std::string kinds(Rock::Mgr* mgr, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += mgr->mObjects[i].mTypeId == Rock::kStoneType ? 'S' : 'R';
  return out;
}

TEST_F(RockTest, TheManagerGivesRocksThenStonesByThePlanWithinItsOwnCountAndLogsASurplus) {
  ASSERT_NE(makeRocks(3, 2), nullptr);
  EXPECT_EQ(mgr_->getMaxObjects(), 5) << "both kinds counted for the manager";
  EXPECT_EQ(kinds(mgr_, 5), "RRRSS");
  Game::EnemyBase* s = stone(Vector3f(0.0f, 20.0f, 0.0f));
  ASSERT_NE(s, nullptr);
  // Rocks fill indexes 0 to 2, so a birth of the stone type has to pass over them although they
  // are free.
  EXPECT_EQ(s, mgr_->getEnemy(3)) << "the first stone object";
  EXPECT_EQ(s->getEnemyTypeID(), Rock::kStoneType);

  // Managers whose count and plan disagree (the plan is the general
  // manager's: 3 rocks, 2 stones).
  const struct {
    int objects;
    // Objects beyond the plan become rocks: 7 objects for a plan of 5 end in two more R, and
    // nothing is logged.
    const char* kinds;
    // The number left over is the plan less the objects: 5 - 4 = 1 and 5 - 2 = 3.
    const char* log;
  } cases[] = {{5, "RRRSS", ""},
               {4, "RRRS", "rock manager: 3 rocks and 2 stones planned for 4 objects, 1 left without one\n"},
               {2, "RR", "rock manager: 3 rocks and 2 stones planned for 2 objects, 3 left without one\n"},
               {7, "RRRSSRR", ""}};
  for (const auto& c : cases) {
    auto* mgr = new Rock::Mgr(c.objects, 0);
    // Capture begins after the constructor, so that the text compared comes from doAlloc alone.
    testing::internal::CaptureStdout();
    mgr->doAlloc(c.objects);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.log) << c.objects;
    EXPECT_EQ(kinds(mgr, c.objects), c.kinds) << c.objects;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(RockTest, APlacedRockWaitsForACaptainOrTuffWithinSightThenAppearsGrowsFallsAndBreaks) {
  ASSERT_NE(makeRocks(2, 0), nullptr);
  Rock::Obj* r = rock(Vector3f(0.0f, 20.0f, 0.0f));
  // The starting scale is tiny but not zero.
  EXPECT_FLOAT_EQ(r->mScaleFactor, 0.0001f);
  EXPECT_TRUE(r->isEvent(Game::EnemyFlagA::kInvincible));
  EXPECT_FALSE(r->isEvent(Game::EnemyFlagA::kLifeGauge));
  captain(0, Vector3f(0.0f, 20.0f, 201.0f));  // beyond fp12 (200)
  // 120 ticks are 4 s, far longer than the timed delay can be, so a rock without a lifetime is
  // shown to have no hidden timer.
  for (int i = 0; i < 120; ++i) tick();
  EXPECT_EQ(r->getCurrStateID(), ID::kWait) << "nobody near: it never falls";
  EXPECT_FALSE(r->isCollisionActive());
  EXPECT_TRUE(r->isEvent(Game::EnemyFlagA::kNotDrawn));
  // 150 away is inside the 200 of sight, and one tick is enough for the wait to notice it.
  tuff(Vector3f(0.0f, 20.0f, 150.0f));
  tick();
  ASSERT_EQ(r->getCurrStateID(), ID::kAppear);
  EXPECT_FLOAT_EQ(r->mPosition.y, 20.0f + 50.0f) << "fp26 above its spot";
  EXPECT_TRUE(r->isEvent(Game::EnemyFlagA::kNotDrawn)) << "unseen while it grows";
  // Growing at fp15 = 120 a second: full size at its first growth.
  tick();
  EXPECT_EQ(r->getCurrStateID(), ID::kFall);
  EXPECT_FLOAT_EQ(r->mScaleFactor, 1.0f);
  EXPECT_TRUE(r->isCollisionActive());
  EXPECT_FALSE(r->isEvent(Game::EnemyFlagA::kNotDrawn));
  // The fall starts 50 above the spot and has up to 4 s to land; landing goes straight to kDead,
  // where the break motion plays.
  EXPECT_EQ(tickUntil(r, ID::kDead, 120) > 0, true) << "landed";
  EXPECT_LE(r->mPosition.y, 20.0f + 1e-3f);
  EXPECT_GT(ticksUntilGone(r, 30), 0) << "gone at the end of the break";

  // With a lifetime it falls after a draw of the delay below 1.5 s: the
  // draw 0.5 leaves 0.75 s, 23 ticks of 1/30 s.
  Rock::Obj* timed = rock(Vector3f(500.0f, 20.0f, 500.0f), 30.0f, 0.5);
  // The timed rock stands more than 500 from both the captain and the tuff, so it is the timer
  // that sets it off and not sight. 22 ticks make 0.733 s, still short of 0.75; the 23rd passes
  // it.
  EXPECT_FLOAT_EQ(timed->mTimer, 0.75f);
  EXPECT_EQ(tickUntil(timed, ID::kAppear, 60), 23);
  EXPECT_EQ(panics_.only(), "");
}

// Its shadow shows while it appears and falls, and otherwise as the view
// pass says.
TEST_F(RockTest, ItsShadowShowsWhileItAppearsOrFallsAndOtherwiseWhenThePassSaysSo) {
  ASSERT_NE(makeRocks(1, 0), nullptr);
  Rock::Obj* r = rock(Vector3f(0.0f, 20.0f, 0.0f));
  // This value lacks the bit 0x04. In kMove that bit alone decides: 0x10 gives no shadow and 0x14
  // gives one, while kAppear and kFall show it without the bit.
  const std::uint8_t unseen = 0x10;
  const struct {
    int state;
    std::uint8_t lod;
    bool shadow;
  } cases[] = {
      {ID::kWait, unseen, false},       {ID::kAppear, unseen, true}, {ID::kFall, unseen, true},
      {ID::kMove, unseen, false},       {ID::kMove, unseen | 0x04, true},
  };
  for (const auto& c : cases) {
    // The rock is already waiting after its birth, and the second kMove row finds it rolling, so a
    // transition is made just where the state differs.
    if (r->getCurrStateID() != c.state) r->mFsm->transit(r, c.state, nullptr);
    ASSERT_EQ(r->getCurrStateID(), c.state);
    // Written after the transition and read with no tick between, so that nothing else can set the
    // view bits first.
    r->mLod = c.lod;
    EXPECT_EQ(r->needShadow(), c.shadow) << c.state << " lod " << int(c.lod);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(RockTest, AFallEndsOnAnyCollisionAsOnTheGroundAndOverAHoleTheRockIsRemovedUnbroken) {
  ASSERT_NE(makeRocks(3, 0), nullptr);
  // Falling rocks in mid air, struck by creatures.
  Rock::Obj* other = rock(Vector3f(-400.0f, 20.0f, 0.0f));
  Game::Tuff* flying = tuff(Vector3f(0.0f, 200.0f, 0.0f));
  const struct {
    const char* what;
    Game::Creature* with;
    bool ends;
  } hits[] = {{"a tuff in the air", flying, true}, {"another falling rock", other, false}};
  for (const auto& h : hits) {
    // Appearing lifts it to 350, so two ticks later it is still well above the 200 checked below,
    // and a break can only come from the callback.
    Rock::Obj* r = rock(Vector3f(0.0f, 300.0f, 0.0f));
    toFall(r);
    ASSERT_EQ(r->getCurrStateID(), ID::kFall) << h.what;
    Game::CollEvent event;
    event.mCollidingCreature = h.with;
    // The callback just records the contact; the state changes in the tick that follows.
    r->collisionCallback(event);
    tick();
    EXPECT_EQ(r->getCurrStateID(), h.ends ? ID::kDead : ID::kFall) << h.what;
    EXPECT_GT(r->mPosition.y, 200.0f) << h.what << ": still in the air";
    // Gives the object back, since the manager has three and one is held by the other rock.
    r->kill(nullptr);
  }
  EXPECT_NE(flying->getStateID(), Game::TUFF_Pressed) << "not crushed in the air";

  HoleMap hole;
  // Its water manager finds no water models here.
  panics_.messages().clear();
  // The global is swapped for a local map, and has to be put back before that map goes out of
  // scope at the end of the test.
  Game::mapMgr = &hole;
  Rock::Obj* r = rock(Vector3f(0.0f, 20.0f, 0.0f));
  toFall(r);
  EXPECT_GT(ticksUntilGone(r, 900), 0);
  EXPECT_LT(r->mPosition.y, -500.0f);
  EXPECT_EQ(r->getCurrStateID(), ID::kFall) << "removed falling, never broken";
  Game::mapMgr = map_;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(RockTest, WithGrowthZeroOrLessAnAppearingRockHangsInTheAirEveryTickReturning) {
  ASSERT_NE(makeRocks(1, 0), nullptr);
  // The growth rate is read from this parameter at birth, so it has to be set before the rock is
  // made.
  mgr_->mParms->mGeneral.mSearchAngle.mValue = 0.0f;
  Rock::Obj* r = rock(Vector3f(0.0f, 20.0f, 0.0f));
  EXPECT_FLOAT_EQ(r->mGrowRate, 0.0f);
  r->mFsm->transit(r, ID::kAppear, nullptr);
  // 10 s of ticks: a step of 0 never reaches full size, and since the fall waits for full size the
  // rock stays at 20 + 50 = 70.
  for (int i = 0; i < 300; ++i) tick();
  EXPECT_EQ(r->getCurrStateID(), ID::kAppear);
  EXPECT_FLOAT_EQ(r->mScaleFactor, 0.0001f);
  EXPECT_FLOAT_EQ(r->mPosition.y, 70.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(RockTest, ARollingStoneBreaksAfter15SecondsOnAWallAHipDropOrAnyCreatureButACaptainOrTuff) {
  ASSERT_NE(makeRocks(2, 8), nullptr);
  map_->mWall = true;
  // Far enough along x that the stone rolling along +z does not meet it.
  map_->mWallX = 3000.0f;
  // Rolling along +z at fp06 (80) from its birth: nothing stops it for 15 s.
  Rock::Obj* s = stone(Vector3f(0.0f, 20.0f, 0.0f));
  EXPECT_EQ(s->getCurrStateID(), ID::kMove);
  EXPECT_FLOAT_EQ(s->mVelocity.z, 80.0f);
  // 15 s are 450 ticks. The limit has to be passed, not just reached, and the range up to 452
  // leaves room for rounding in the summed time. At 80 a second the stone covers about 1200 by
  // then.
  const int rolled = tickUntil(s, ID::kDead, 600);
  EXPECT_GE(rolled, 450) << "more than 15 s";
  EXPECT_LE(rolled, 452);
  EXPECT_GT(s->mPosition.z, 1000.0f);
  EXPECT_FLOAT_EQ(s->mScaleFactor, 1.0f) << "grown at 5 a second";

  // Toward the wall at x = 3000.
  Rock::Obj* walled = stone(Vector3f(2950.0f, 20.0f, 0.0f), kPi / 2.0f);
  // A facing of a quarter turn rolls along +x. The 50 to the wall take about 0.6 s, so a break
  // within 60 ticks cannot be the 15 s limit.
  EXPECT_GT(tickUntil(walled, ID::kDead, 60), 0) << "broken on the wall";

  Game::Navi* navi = captain(0, Vector3f(0.0f, 20.0f, -500.0f));
  // Puts the captain on the ground, like the tuff below, so that both could be pressed by the
  // stone.
  navi->mBounceTriangle = &map_->mFloorTriangle;
  Game::Tuff* onGround = groundTuff(Vector3f(200.0f, 20.0f, -500.0f));
  Rock::Obj* enemy = rock(Vector3f(-1000.0f, 20.0f, -1000.0f));
  Game::PelletNumberInitArg number(1, 0);
  Game::Pellet* pellet = Game::pelletMgr->birth(number);
  ASSERT_NE(pellet, nullptr);
  const struct {
    const char* what;
    Game::Creature* with;
    bool breaks;
  } hits[] = {{"a captain", navi, false}, {"a tuff", onGround, false}, {"an enemy", enemy, true}, {"a pellet", pellet, true}};
  // Each row's stone starts 500 further along x, clear of the other creatures, so the contact it
  // gets is the one handed to it.
  float x = -2000.0f;
  for (const auto& h : hits) {
    Rock::Obj* r = stone(Vector3f(x, 20.0f, 1500.0f));
    x += 500.0f;
    tick();
    Game::CollEvent event;
    event.mCollidingCreature = h.with;
    r->collisionCallback(event);
    // The contact raises a flag first; breaking or rolling on is decided in the next tick.
    EXPECT_TRUE(r->isEvent(Game::EnemyFlagA::kCollEvent)) << h.what;
    tick();
    EXPECT_EQ(r->getCurrStateID(), h.breaks ? ID::kDead : ID::kMove) << h.what;
    r->kill(nullptr);
  }
  // The stone that rolled on still pressed the tuff: prey is crushed without stopping it.
  EXPECT_EQ(onGround->getStateID(), Game::TUFF_Pressed) << "crushed on the ground";

  Rock::Obj* dropped = stone(Vector3f(0.0f, 20.0f, 2000.0f));
  Rock::Obj* falling = rock(Vector3f(500.0f, 300.0f, 2000.0f));
  ASSERT_NE(falling, nullptr);
  toFall(falling);
  EXPECT_FALSE(falling->hipdropCallback(navi, 10.0f, nullptr)) << "only a rolling stone";
  // Unlike a collision, a hip drop breaks the stone inside the call, with no tick needed. The
  // return value tells whether it did, so a second drop on the broken stone gives false.
  EXPECT_TRUE(dropped->hipdropCallback(navi, 10.0f, nullptr));
  EXPECT_EQ(dropped->getCurrStateID(), ID::kDead);
  EXPECT_FALSE(dropped->hipdropCallback(navi, 10.0f, nullptr)) << "broken already";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(RockTest, AStonePassesThroughItsShooterForItsFirstSecond) {
  ASSERT_NE(makeRocks(1, 1), nullptr);
  Rock::Obj* shooter = rock(Vector3f(-500.0f, 20.0f, 0.0f));
  Rock::Obj* s = stone(Vector3f(0.0f, 20.0f, 0.0f));
  // Set by hand after the birth; the second is counted from the stone's own start, and no tick has
  // passed yet.
  s->mShooter = shooter;
  Game::Navi* navi = captain(0, Vector3f(0.0f, 20.0f, 500.0f));
  int passed = 0;
  // The bound of 60 ends the loop if the stone never stops ignoring its shooter; the count below
  // then fails.
  while (s->ignoresCollisionWith(shooter) && passed < 60) {
    EXPECT_FALSE(s->ignoresCollisionWith(navi));
    tick();
    ++passed;
  }
  EXPECT_EQ(passed, 30) << "1 s of 1/30 s ticks";
  EXPECT_FALSE(s->ignoresCollisionWith(shooter));
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(RockTest, InVersusAndTwoPlayerChallengeAHomingStoneSearchesRatherThanFollowingTheActiveCaptain) {
  ASSERT_NE(makeRocks(1, 4), nullptr);
  Controller pad(-1);
  // The active captain far off to the stone's left (-x), a tuff near on
  // its right (+x): the stone faces +z.
  Game::Navi* active = captain(0, Vector3f(-900.0f, 20.0f, 0.0f));
  // Holding a pad is what makes this captain the active one.
  active->mController = &pad;
  tuff(Vector3f(150.0f, 20.0f, 0.0f));
  const struct {
    Game::GameMode mode;
    bool towardTuff;
  } cases[] = {{Game::kModeStory, false},
               {Game::kModeVersus, true},
               {Game::kModeChallenge1P, false},
               {Game::kModeChallenge2P, true}};
  for (const auto& c : cases) {
    Game::gameSystem->mMode = c.mode;
    Rock::Obj* s = stone(Vector3f(0.0f, 20.0f, 0.0f));
    // Set before the first tick, so that the one tick below already steers.
    s->mHoming = true;
    tick();
    // Turned by fp08 (0.1) of a right angle, within fp28 (10 degrees).
    EXPECT_NEAR(s->mFaceDir, c.towardTuff ? kPi / 2.0f * 0.1f : kTwoPi - kPi / 2.0f * 0.1f, 0.01f) << c.mode;
    EXPECT_FLOAT_EQ(s->mRotation.y, s->mFaceDir) << c.mode;
    // The homing speed fp01 (150) along the new facing.
    EXPECT_NEAR(s->mTargetVelocity.x, 150.0f * std::sin(s->mFaceDir), 1e-3f) << c.mode;
    EXPECT_NEAR(s->mTargetVelocity.z, 150.0f * std::cos(s->mFaceDir), 1e-3f) << c.mode;
    s->kill(nullptr);
  }
  // The pad is local to this test, so the captain must let go of it before it is destroyed.
  active->mController = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(RockTest, ThePlacementsRecordChangesNothingTheFallAndGrowthComeFromTheParameters) {
  ASSERT_NE(makeRocks(1, 0), nullptr);
  // Distance, height and angle of the search serve the rock as fall speed, appearing height and
  // growth rate. They are set before the birth, which copies them.
  mgr_->mParms->mGeneral.mSearchDistance.mValue = 310.0f;
  mgr_->mParms->mGeneral.mSearchHeight.mValue = 420.0f;
  mgr_->mParms->mGeneral.mSearchAngle.mValue = 2.5f;
  Rock::Generator settings;
  // Values unlike the parameters, so that one taken from the record would show in the checks
  // below.
  settings.mSetting.mVelocity = 7.0f;
  settings.mSetting.mOffset = 8.0f;
  settings.mSetting.mScale = 9.0f;
  Game::EnemyBirthArg arg;
  arg.mPosition = Vector3f(0.0f, 20.0f, 0.0f);
  arg.mGeneratorSettings = &settings;
  // Calls birth directly because born() has no way to pass a generator record. The three values
  // are in place without init.
  auto* r = static_cast<Rock::Obj*>(general()->birth(Rock::kType, arg));
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(r->mFallSpeed, 310.0f);
  EXPECT_FLOAT_EQ(r->mAppearHeight, 420.0f);
  EXPECT_FLOAT_EQ(r->mGrowRate, 2.5f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(RockTest, AStoneRollingOutOfWaterRaisesItsDustFromItsFirstTickUntilItBreaks) {
  startEffects({425});
  insertModels({{"Rock", {"root"}}});
  ASSERT_NE(makeRocks(1, 1), nullptr);
  // Born in the air above the floor: not yet on the ground, not in water.
  Rock::Obj* s = stone(Vector3f(0.0f, 20.0f, 0.0f));
  ASSERT_EQ(s->getCurrStateID(), ID::kMove);
  // No tick has run: entering the roll at init already starts the dust.
  EXPECT_EQ(emitters(425), 1) << "the dust of its roll";
  EXPECT_NE(s->mGroundRunEffect.mEmitter, nullptr);
  // Leaving the roll lets go of the emitter at once, so the pointer is null with no tick between.
  s->mFsm->transit(s, ID::kDead, nullptr);
  EXPECT_EQ(s->mGroundRunEffect.mEmitter, nullptr) << "faded with the roll";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(RockTest, TheWaterSplashShowsOnlyWhileTheSurfaceIsEightToUnder45AboveTheStone) {
  startEffects({425, 654, 655, 656});
  insertModels({{"Rock", {"root"}}});
  ASSERT_NE(makeRocks(1, 1), nullptr);
  Rock::Obj* s = stone(Vector3f(0.0f, 20.0f, 0.0f));
  Pond pond;
  // The box is set by hand and startWaterRun called directly; a tick could replace the box with
  // what the map gives.
  s->mWaterBox = &pond;
  const struct {
    float depth;
    bool splash;
  } cases[] = {{7.9f, false}, {8.0f, true}, {44.9f, true}, {45.0f, false}};
  for (const auto& c : cases) {
    pond.mHeight = s->mPosition.y + c.depth;
    s->startWaterRun();
    // The splash is made of three emitters, one for each effect number. The lower bound counts as
    // inside and the upper as outside: 8.0 splashes and 45.0 does not.
    EXPECT_EQ(emitters(654) + emitters(655) + emitters(656), c.splash ? 3 : 0) << c.depth;
    if (c.splash) {
      // The splash sits at the surface, not at the stone.
      EXPECT_FLOAT_EQ(s->mWaterRunEffect.mPoint.y, pond.mHeight) << c.depth;
    }
    // Takes the emitters away at once, so that the next row counts from none.
    s->mWaterRunEffect.forceKill();
  }
  // The pond lives on this test's stack, so the stone must not keep its address.
  s->mWaterBox = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
