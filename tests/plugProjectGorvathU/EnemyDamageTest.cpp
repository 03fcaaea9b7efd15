// The enemy's damage, death and drops: invincibility and the life floor,
// the number pellets with their random draws and bounded pool, the kill
// procedure by its option bits, the carcass and its second kill, honey
// from a petrified death, the hip drop and the statistics.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/Cave/RandMapMgr.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/GameSystem.h"
#include "Game/LifeGaugeMgr.h"
#include "Game/Radar.h"
#include "TSM/EnemyBase.h"
#include "plugProjectGorvathU/EnemyServiceFixture.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace {

using enemy_test::EnemyServiceTest;
using enemy_test::drawAt;
using enemy_test::scriptNextDraw;
namespace FlagA = Game::EnemyFlagA;
namespace Kill = Game::EnemyKillOption;

// One 60 Hz step. SetUp gives it to sys, so frame counts and timers in these tests can be worked
// out by hand.
constexpr float kFrame = 1.0f / 60.0f;

// Fixture for the damage and death tests. It adds a fixed frame time, probes without culling, and
// a shortcut to an enemy of known life on top of the shared service set-up.
class EnemyDamageTest : public EnemyServiceTest {
 protected:
  // The base set-up runs first, because the lines after it write to sys. The probe configuration
  // is set here, before a test makes its probes, so it is in place when they are born.
  void SetUp() override {
    EnemyServiceTest::SetUp();
    sys->mDeltaTime = kFrame;
    Probe::config().mNoCulling = true;
  }
  // Makes a pool of the given number of probes and births the first with 100 of 100 life. The
  // others stay free for later bear() calls, so a test that needs three enemies must ask for three
  // here. With 0 there would be no enemy to set up.
  Game::EnemyBase* living(int objects = 1) {
    makeProbes(objects);
    Game::EnemyBase* enemy = bear();
    enemy->mLife = enemy->mMaxLife = 100.0f;
    return enemy;
  }
  bool inUse(Game::EnemyBase* enemy) { return enemy->isEvent(FlagA::kInUse); }
};

// Walks three enemies through damage: one hit normally, one invincible, one that wobbles and then
// heals. The pool of three is used up exactly, one bear() each.
TEST_F(EnemyDamageTest, DamageAccumulatesOnceAFrameAndAnInvincibleEnemyTakesNoneNorWobbles) {
  Game::EnemyBase* enemy = living(3);
  // The two hits only add up: 30 + 150 = 180 pending damage and 1 + 2 = 3 instant damage. Applying
  // 180 to a life of 100 would give -80, which the floor turns into 0.
  enemy->addDamage(30.0f, 1.0f);
  enemy->addDamage(150.0f, 2.0f);
  EXPECT_FLOAT_EQ(enemy->mLife, 100.0f) << "applied only in the update";
  EXPECT_FLOAT_EQ(enemy->mInstantDamage, 3.0f);
  EXPECT_TRUE(enemy->applyDamage());
  EXPECT_EQ(enemy->mLife, 0.0f) << "damage above life leaves exactly 0";
  EXPECT_FALSE(enemy->applyDamage()) << "nothing left to apply";
  EXPECT_FLOAT_EQ(enemy->mInstantDamage, 3.0f) << "the families reset the instant damage";
  // Invincible by the update, the frame's damage goes unapplied.
  enemy->mLife = 100.0f;
  enemy->addDamage(30.0f, 1.0f);
  // The flag is set after the hit was accepted, so this exercises the check in applyDamage. The
  // guarded enemy below has the flag before its hit, which exercises the check in addDamage.
  enemy->mFlagsA |= FlagA::kInvincible;
  // The result says that damage was pending, not that life went down: it is true here although
  // life stays at 100.
  EXPECT_TRUE(enemy->applyDamage());
  EXPECT_FLOAT_EQ(enemy->mLife, 100.0f);
  EXPECT_EQ(enemy->mDamageThisFrame, 0.0f) << "and is dropped";
  enemy->mFlagsA &= ~FlagA::kInvincible;

  Game::EnemyBase* guarded = bear();
  ASSERT_NE(guarded, nullptr);
  guarded->mLife = 100.0f;
  guarded->mFlagsA |= FlagA::kInvincible;
  guarded->addDamage(30.0f, 1.0f);
  EXPECT_EQ(guarded->mDamageThisFrame, 0.0f);
  EXPECT_EQ(guarded->mFlagsA & FlagA::kDamaged, 0u);
  // One update would already move a started timer to one frame, as the hurt enemy below shows, so
  // five updates that leave it at 0 prove it was not started.
  for (int i = 0; i < 5; ++i) guarded->doUpdateCommon();
  EXPECT_EQ(guarded->mDamageAnimTimer, 0.0f) << "no damage animation";
  EXPECT_EQ(guarded->mScale, Vector3f(1.0f, 1.0f, 1.0f));

  // A damaged one wobbles from the next frame on and settles after fp04.
  Game::EnemyBase* hurt = bear();
  hurt->addDamage(1.0f, 0.0f);
  // The first update starts the timer but the scale is not checked yet; the wobble is looked for
  // after the second.
  hurt->doUpdateCommon();
  EXPECT_FLOAT_EQ(hurt->mDamageAnimTimer, kFrame);
  hurt->doUpdateCommon();
  EXPECT_NE(hurt->mScale, Vector3f(1.0f, 1.0f, 1.0f));
  // The limit of 200 frames, about 3.3 seconds, keeps a timer that does not run out from hanging
  // the test; the scale check after it would then most likely fail.
  for (int i = 0; i < 200 && hurt->mDamageAnimTimer != 0.0f; ++i) hurt->doUpdateCommon();
  EXPECT_EQ(hurt->mScale, Vector3f(1.0f, 1.0f, 1.0f));

  // Healing is per frame and never above max life.
  hurt->mLife = 50.0f;
  hurt->mMaxLife = 100.0f;
  // The rate is a share of max life for each call and is not multiplied by the frame time: 0.3 of
  // 100 is 30, so 50 becomes 80, and the next 110 is cut to 100.
  hurt->parms()->mGeneral.mLifeRecoverRate.mValue = 0.3f;
  hurt->recoverLife();
  EXPECT_FLOAT_EQ(hurt->mLife, 80.0f);
  hurt->recoverLife();
  EXPECT_FLOAT_EQ(hurt->mLife, 100.0f);
  EXPECT_EQ(panics_.only(), "");
}

// Counts the random draws as well as the pellets, because an extra or missing draw would shift
// each later random result even if the right pellets came out.
TEST_F(EnemyDamageTest, NumberPelletsDrawInTheirOrderAndAFullPoolSkipsOnlyThatPellet) {
  // The draw totals are built up as chance, count, then the pellets. A fixed colour gives 2 + 3 *
  // 5 = 17, colour 3 gives 2 + 3 * 6 = 20, and the pool of one gives 2 + 6 + 2 = 10, since the two
  // pellets without a slot stop after their colour.
  const struct {
    const char* what;
    float probability;
    // A colour of 3 asks for a random one from 0 to 2. A limit of -1 leaves the pool as it is.
    int colour, size, limit;
    int born, draws;
    // The upward speed of each pellet, and twice the largest sideways speed it may get along x.
    float spread;
  } cases[] = {
      // Each pellet born scales up: three more draws of its appearance.
      {"probability 0: the first draw only", 0.0f, 3, 1, -1, 0, 1, 0.0f},
      {"fixed colour: two draws a pellet", 1.0f, 1, 1, -1, 3, 2 + 3 * (2 + 3), 150.0f},
      {"colour 3: one more draw a pellet", 1.0f, 3, 5, -1, 3, 2 + 3 * (3 + 3), 200.0f},
      {"pool of one: the others draw their colour only", 1.0f, 3, 5, 1, 1, 2 + (3 + 3) + 2 * 1, 200.0f},
      {"another size: no spread", 1.0f, 2, 7, -1, 3, 2 + 3 * (2 + 3), 0.0f},
      {"size 10: the widest spread", 1.0f, 1, 10, -1, 3, 2 + 3 * (2 + 3), 250.0f},
      {"size 20: as wide", 1.0f, 0, 20, -1, 3, 2 + 3 * (2 + 3), 250.0f},
  };
  makeProbes(1);
  for (const auto& c : cases) {
    Game::EnemyBase* enemy = bear();
    // A pool of the case's size (the number pellets' own without one).
    if (c.limit > 0) Game::PelletNumber::mgr->alloc(c.limit);
    enemy->mPelletInfo.mProbability = c.probability;
    enemy->mPelletInfo.mColour = static_cast<std::uint8_t>(c.colour);
    enemy->mPelletInfo.mSize = static_cast<std::uint8_t>(c.size);
    // Equal bounds fix the count at 3, yet the count draw is still taken, which is why the totals
    // start from 2 once the chance succeeds.
    enemy->mPelletInfo.mMin = enemy->mPelletInfo.mMax = 3;
    // Counting starts here so that draws made by the birth above are left out.
    markDraws();
    // Called directly instead of through kill, so no carcass or item adds draws or pellets. The
    // object stays with its manager and has to be given back by hand at the end of the round.
    enemy->deathProcedure();
    EXPECT_EQ(draws(), c.draws) << c.what;
    const std::vector<Game::Pellet*> born = pellets(0);
    ASSERT_EQ(static_cast<int>(born.size()), c.born) << c.what;
    for (Game::Pellet* p : born) {
      EXPECT_EQ(p->getStateID(), Game::PELSTATE_ScaleAppear) << c.what;
      EXPECT_EQ(p->getVelocity().y, c.spread) << c.what;
      EXPECT_LE(std::abs(p->getVelocity().x), c.spread / 2.0f) << c.what;
      EXPECT_EQ(p->mDropped, 1) << c.what;
      if (c.colour != 3) {
        EXPECT_EQ(p->mColour, c.colour) << c.what;
      } else {
        EXPECT_GE(p->mColour, 0);
        EXPECT_LE(p->mColour, 2);
      }
    }
    EXPECT_EQ(enemy->isAlive(), false);
    // A fresh pellet manager drops this case's pellets and pool size. It needs its resources set
    // up again before the next death can birth from it.
    delete Game::pelletMgr;
    Game::pelletMgr = new Game::PelletMgr();
    Game::pelletMgr->setupResources();
    // Frees the single object, without which the next round's bear() would have none to hand out.
    general()->getEnemyMgr(1)->kill(enemy);
  }
  // The chance is strict: a draw of exactly one half births none at 0.5,
  // one just under it all three.
  for (const auto& [draw, born] : {std::pair{16384, 0u}, std::pair{16383, 3u}}) {
    Game::EnemyBase* enemy = bear();
    enemy->mPelletInfo.mProbability = 0.5f;
    enemy->mPelletInfo.mColour = 1;
    enemy->mPelletInfo.mSize = 1;
    enemy->mPelletInfo.mMin = enemy->mPelletInfo.mMax = 3;
    // Scripted after the birth and right before the death, so the value goes to the chance, which
    // is the first draw of the death procedure.
    scriptNextDraw(draw);
    enemy->deathProcedure();
    EXPECT_EQ(pellets(0).size(), born) << "draw " << draw;
    delete Game::pelletMgr;
    Game::pelletMgr = new Game::PelletMgr();
    Game::pelletMgr->setupResources();
    general()->getEnemyMgr(1)->kill(enemy);
  }
  // The count is the minimum plus the span's draw rounded to nearest: with
  // 2 to 5, a draw just under a sixth of the range (half a pellet) adds
  // none, one just over adds one, and the top draw reaches the maximum.
  for (const auto& [draw, born] :
       {std::pair{0, 2u}, std::pair{5461, 2u}, std::pair{5462, 3u}, std::pair{32767, 5u}}) {
    Game::EnemyBase* enemy = bear();
    // With a probability of 1 even the top draw, 32767 of 32768, passes the strict chance test, so
    // the result depends on the span alone.
    enemy->mPelletInfo.mProbability = 1.0f;
    enemy->mPelletInfo.mColour = 1;
    enemy->mPelletInfo.mSize = 1;
    enemy->mPelletInfo.mMin = 2;
    enemy->mPelletInfo.mMax = 5;
    // The span is 5 - 2 = 3. A draw of 5461 gives 3 * 5461 / 32768 = 0.49997, rounded to 0; 5462
    // gives 0.50006, rounded to 1; 32767 gives 2.9999, rounded to 3, which makes the full 5.
    ASSERT_TRUE(test_support::scriptNextDraws(100, draw)) << "draw " << draw;
    enemy->deathProcedure();
    EXPECT_EQ(pellets(0).size(), born) << "span draw " << draw;
    delete Game::pelletMgr;
    Game::pelletMgr = new Game::PelletMgr();
    Game::pelletMgr->setupResources();
    general()->getEnemyMgr(1)->kill(enemy);
  }
  EXPECT_EQ(panics_.only(), "");
}

// Each row first throws the held item out, then kills with one set of option bits. Whatever the
// bits are, the item must be let go; effect, carcass, statistics and the object's release vary by
// row.
TEST_F(EnemyDamageTest, TheHeldItemComesOutWaitingAndTheKillBitsEachLeaveTheirPartOut) {
  const struct {
    const char* what;
    std::uint32_t options;
    // Also the number of death sounds expected, since effect and sound come and go together.
    int deathEffects;
    // The last two columns show the tie between body and object: while a carcass exists the enemy
    // stays in use, and without one the kill frees it at once.
    bool carcass, stat, stillInUse;
    // Above zero it means an enemy with limited time, which leaves no carcass even with no option
    // bit set.
    float lifetime = 0.0f;
  } cases[] = {
      {"plain kill", 0, 1, true, true, true},
      {"bit 28: no death effect", Kill::kNoDeathEffect, 0, true, true, true},
      {"bit 29: no carcass", Kill::kNoCarcass, 1, false, true, false},
      {"bit 30: quiet removal", Kill::kQuiet, 1, false, false, false},
      {"all three", Kill::kRemove, 0, false, false, false},
      {"a lifetime: no carcass", 0, 1, false, true, false, 5.0f},
  };
  makeProbes(1);
  for (const auto& c : cases) {
    Game::EnemyBase* enemy = bear();
    enemy->setDropCode(0x400);
    enemy->throwupItem();
    ASSERT_NE(enemy->mHeldItem, nullptr) << c.what;
    // Kept here because the kill clears mHeldItem while the pellet itself lives on and is checked
    // afterwards.
    auto* item = static_cast<Game::Pellet*>(enemy->mHeldItem);
    // Whole frames of the lock: 8 s over the 1/60 s frame falls just short of 480.
    EXPECT_EQ(item->mCarryWait, 479) << "eight seconds in whole frames";
    EXPECT_EQ(item->getVelocity(), Vector3f(0.0f, 200.0f, 0.0f));
    EXPECT_EQ(item->mEnemyDrop, 1);
    EXPECT_EQ(item->getStateID(), Game::PELSTATE_ScaleAppear);
    EXPECT_EQ(enemy->mSoundObj->lastSound(), 22544u);
    // One object and one record serve all rows, so defeats and sounds are compared as differences
    // from these starting values.
    const int kills = stat(1).mDefeatCount;
    const int deathSounds = enemy->mSoundObj->countOf(22538);
    enemy->mLifetime = c.lifetime;
    Game::EnemyKillArg arg(c.options);
    enemy->kill(&arg);
    EXPECT_EQ(enemy->mDeathEffects, c.deathEffects) << c.what;
    EXPECT_EQ(enemy->mSoundObj->countOf(22538) - deathSounds, c.deathEffects) << c.what;
    EXPECT_EQ(pellets(1).size(), c.carcass ? 1u : 0u) << c.what;
    EXPECT_EQ(enemy->isCarried(), c.carcass) << c.what;
    EXPECT_EQ(stat(1).mDefeatCount - kills, c.stat ? 1 : 0) << c.what;
    EXPECT_EQ(inUse(enemy), c.stillInUse) << c.what;
    EXPECT_EQ(enemy->mHeldItem, nullptr) << c.what;
    // The kill replaces the long lock of the throw with a shorter one: 2.5 s over the frame time
    // falls just short of 150 and is cut to 149.
    EXPECT_EQ(item->mCarryWait, 149) << "let go with 2.5 s, whole frames: " << c.what;
    // Only rows with a carcass still hold the object. A second kill with all three bits ends it,
    // whereas a plain second kill would leave the carcass carried.
    if (enemy->isCarried()) {
      Game::EnemyKillArg quiet(Kill::kRemove);
      enemy->kill(&quiet);
    }
    EXPECT_FALSE(inUse(enemy)) << c.what;
    delete Game::pelletMgr;
    Game::pelletMgr = new Game::PelletMgr();
    Game::pelletMgr->setupResources();
    // The pellet went with the manager deleted above, so the enemy must not keep pointing to it
    // when the object is reused.
    enemy->mPellet = nullptr;
    // The effect count is compared as a total, not a difference, so it has to start from 0 in each
    // row. A lifetime left over would likewise take the carcass from the next row.
    enemy->mDeathEffects = 0;
    enemy->mLifetime = 0.0f;
  }
  EXPECT_EQ(panics_.only(), "");
}

// While carried the body is drawn where its pellet is: turned with it,
// the pellet's scale, half the pellet's height under its centre.
TEST_F(EnemyDamageTest, ACarriedCarcassFollowsItsPellet) {
  Game::EnemyBase* enemy = living();
  enemy->kill(nullptr);
  ASSERT_TRUE(enemy->isCarried());
  Game::Pellet* carcass = pellets(1).at(0);
  // Half of 16 is 8, so the body's height becomes 12 - 8 = 4. The pellet's scale of 2 does not
  // enter this offset; it would otherwise give -4.
  carcass->mHeight = 16.0f;
  carcass->mScale = Vector3f(2.0f, 2.0f, 2.0f);
  carcass->mBaseTrMatrix.makeRT(Vector3f(-30.0f, 12.0f, 45.0f), Vector3f(0.0f, 1.2f, 0.0f));
  enemy->doAnimationCalc();
  EXPECT_NEAR(enemy->mPosition.x, -30.0f, 1e-4f);
  EXPECT_NEAR(enemy->mPosition.y, 4.0f, 1e-4f);
  EXPECT_NEAR(enemy->mPosition.z, 45.0f, 1e-4f);
  // The turn and the scale reach the body together: its first column is the pellet's first column,
  // a unit vector, times 2.
  const Vector3f side = carcass->mBaseTrMatrix.getColumn(0) * 2.0f;
  EXPECT_NEAR(enemy->mBaseTrMatrix.mMatrix[0][0], side.x, 1e-5f);
  EXPECT_NEAR(enemy->mBaseTrMatrix.mMatrix[2][0], side.z, 1e-5f);
  Game::EnemyKillArg quiet(Kill::kRemove);
  enemy->kill(&quiet);
}

TEST_F(EnemyDamageTest, ACarriedCarcassKilledAgainLetsGoOfItsItemAndCountsUntilItsPelletEnds) {
  Game::EnemyBase* enemy = living();
  // A null argument acts as a plain kill with no option bits, so a carcass is left.
  enemy->kill(nullptr);
  ASSERT_TRUE(enemy->isCarried());
  Game::Pellet* carcass = pellets(1).at(0);
  // The pellet refers back to the enemy as its view; this link is how the end of the pellet later
  // reaches the enemy.
  EXPECT_EQ(carcass->mView, enemy);
  EXPECT_EQ(carcass->mPosition, enemy->mPosition);
  EXPECT_EQ(stat(1).mDefeatCount, 1);
  EXPECT_TRUE(stat(1).isMet());

  // Builds an item by hand and gives it to the carcass, as the first kill would already have let
  // go of one held earlier. Birth and init take the same argument.
  Game::PelletInitArg itemArg;
  itemArg.mListKind = 4;
  itemArg.mConfigIndex = 0;
  Game::Pellet* item = Game::pelletMgr->birth(itemArg);
  item->init(&itemArg);
  enemy->mHeldItem = item;
  enemy->kill(nullptr);
  EXPECT_EQ(enemy->mHeldItem, nullptr);
  EXPECT_EQ(item->mCarryWait, 149) << "2.5 s in whole frames";
  EXPECT_EQ(pellets(1).size(), 1u) << "no second carcass";
  // The second kill is counted like the first; being a carcass already does not keep it out of the
  // statistics.
  EXPECT_EQ(stat(1).mDefeatCount, 2);
  EXPECT_TRUE(inUse(enemy)) << "still the carried carcass";

  // Ending the pellet, not killing the enemy, is what closes the carcass state and returns the
  // object.
  carcass->kill(nullptr);
  EXPECT_FALSE(enemy->isCarried());
  EXPECT_FALSE(inUse(enemy)) << "the manager frees the object when the pellet ends";
  EXPECT_EQ(panics_.only(), "");
}

// Each enemy gets its gauge when it is made; birth shows it full, and it
// goes back when the enemy becomes a carcass or is removed without one.
TEST_F(EnemyDamageTest, TheLifeGaugeIsMadeWithTheEnemyShownFromBirthAndHiddenByCarcassOrRemoval) {
  // Must exist before makeProbes, because the gauges are handed out while the enemies are being
  // made.
  Game::lifeGaugeMgr = new Game::LifeGaugeMgr();
  makeProbes(2);
  Game::EnemyBase* carcassKind = bear();
  Game::EnemyBase* removed = bear();
  ASSERT_NE(carcassKind, removed);
  for (Game::EnemyBase* enemy : {carcassKind, removed}) {
    Game::LifeGaugeList* gauge = Game::lifeGaugeMgr->findGauge(enemy);
    ASSERT_NE(gauge, nullptr) << "made with the enemy";
    // Adding an enemy again returns the gauge it already has instead of taking a second one.
    EXPECT_EQ(Game::lifeGaugeMgr->addEnemy(enemy), gauge) << "one gauge an enemy";
    EXPECT_TRUE(Game::lifeGaugeMgr->isActive(gauge)) << "shown from birth";
    EXPECT_EQ(gauge->mShownSegments, Game::LifeGaugeList::kSegments) << "at full value";
  }
  carcassKind->kill(nullptr);
  ASSERT_TRUE(carcassKind->isCarried());
  EXPECT_FALSE(Game::lifeGaugeMgr->isActive(Game::lifeGaugeMgr->findGauge(carcassKind)));
  // Quiet removal leaves no carcass, so this covers the other way in which a gauge is hidden.
  Game::EnemyKillArg quiet(Kill::kQuiet);
  removed->kill(&quiet);
  EXPECT_FALSE(Game::lifeGaugeMgr->isActive(Game::lifeGaugeMgr->findGauge(removed)));
  delete Game::lifeGaugeMgr;
  Game::lifeGaugeMgr = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

// A floor layout that only says whether its bosses drop their boss drop.
struct BossDropFloor : Game::Cave::RandMapMgr {
  void loadResource(Game::MapUnitInterface*, int, Game::Cave::FloorInfo*, bool, void*) override {}
  void create() override {}
  int getNumRooms() override { return 0; }
  const char* getUseUnitName(int) override { return ""; }
  void setRoomData(Game::RoomMapMgr&) override {}
};

// The item a boss throws out is its boss drop in a story cave whose floor
// allows it; any other kind's, or elsewhere, is a plain drop.
TEST_F(EnemyDamageTest, ABossThrowsOutItsItemAsTheBossDropOnlyInAStoryCaveWhoseFloorAllowsIt) {
  BossDropFloor floor;
  Game::GameSystem* game = makeGameSystem();
  // The first 13 rows are the kinds that give a boss drop. The rows after them change one thing at
  // a time, the kind, the mode, the cave, the floor's flag or the floor itself, and each change
  // alone must turn the mark off.
  const struct {
    int type;
    Game::GameMode mode;
    bool inCave, floorAllows, noFloor;
    std::uint8_t bossDrop;
  } cases[] = {
      {30, Game::kModeStory, true, true, false, 1},  {34, Game::kModeStory, true, true, false, 1},
      {40, Game::kModeStory, true, true, false, 1},  {53, Game::kModeStory, true, true, false, 1},
      {56, Game::kModeStory, true, true, false, 1},  {66, Game::kModeStory, true, true, false, 1},
      {69, Game::kModeStory, true, true, false, 1},  {70, Game::kModeStory, true, true, false, 1},
      {71, Game::kModeStory, true, true, false, 1},  {73, Game::kModeStory, true, true, false, 1},
      {94, Game::kModeStory, true, true, false, 1},  {99, Game::kModeStory, true, true, false, 1},
      {101, Game::kModeStory, true, true, false, 1},
      // Kinds beside them in the table, and the conditions one by one.
      {1, Game::kModeStory, true, true, false, 0},   {29, Game::kModeStory, true, true, false, 0},
      {31, Game::kModeStory, true, true, false, 0},  {72, Game::kModeStory, true, true, false, 0},
      {100, Game::kModeStory, true, true, false, 0}, {30, Game::kModeChallenge1P, true, true, false, 0},
      {30, Game::kModeStory, false, true, false, 0}, {30, Game::kModeStory, true, false, false, 0},
      {30, Game::kModeStory, true, true, true, 0},
  };
  makeProbes(1);
  for (const auto& c : cases) {
    game->mMode = c.mode;
    game->mIsInCave = c.inCave ? 1 : 0;
    floor.mBossDropFlag = c.floorAllows ? 1 : 0;
    // The global points to a local object, so it is set back to null before the test returns.
    Game::Cave::randMapMgr = c.noFloor ? nullptr : &floor;
    Game::EnemyBase* enemy = bear();
    ASSERT_NE(enemy, nullptr) << c.type;
    // The probe is born as kind 1 and given the row's kind afterwards; the throw goes by the kind
    // it has at that moment.
    static_cast<Probe::Obj*>(enemy)->mKind = c.type;
    enemy->setDropCode(0x400);
    enemy->throwupItem();
    auto* item = static_cast<Game::Pellet*>(enemy->mHeldItem);
    ASSERT_NE(item, nullptr) << c.type;
    EXPECT_EQ(item->mBossDrop, c.bossDrop) << c.type << " mode " << c.mode << " cave " << c.inCave << " floor "
                                           << c.floorAllows << " none " << c.noFloor;
    // The mark of an enemy's drop is set in every row, independent of the boss mark.
    EXPECT_EQ(item->mEnemyDrop, 1) << c.type;
    static_cast<Probe::Obj*>(enemy)->mKind = 1;
    Game::EnemyKillArg quiet(Kill::kRemove);
    enemy->kill(&quiet);
    // The enemy's removal lets go of the item but does not end it, so the item is killed
    // separately.
    item->kill(nullptr);
  }
  Game::Cave::randMapMgr = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

// An enemy holding an uncollected item or treasure is a radar point until
// it throws the pellet out; treasures by whether the book has seen them.
TEST_F(EnemyDamageTest, AHeldTreasureOrItemMakesTheEnemyARadarPointUntilItIsThrownOut) {
  Game::Radar::mgr = new Game::Radar::Mgr();
  makeProbes(5);
  // The treasure is unique (the string is the config's to free), so once
  // collected its code is used.
  int listKind = 0;
  Game::PelletList::find("bell", listKind)->mParms.mUnique.mData = strdup("yes");
  const struct {
    std::uint16_t code;
    bool seen, collected;
    int kind;  // -1: no point
  } cases[] = {
      {0x400, false, false, Game::Radar::kItem},
      {0x300, false, false, Game::Radar::kEnemyTreasure},
      {0x300, true, false, Game::Radar::kTreasure},
      {0x300, true, true, -1},
      {0, false, false, -1},
  };
  // Walks the list of used points and returns the one that shows the object, or null if it has
  // none.
  auto pointOf = [](const void* object) -> Game::Radar::Point* {
    for (auto* p = Game::Radar::mgr->getUsedPoints(); p != nullptr; p = static_cast<Game::Radar::Point*>(p->getNext())) {
      if (p->shows(object)) return p;
    }
    return nullptr;
  };
  std::vector<Game::EnemyBase*> enemies;
  for (const auto& c : cases) {
    // The book is written before the drop code is set, as the code is judged against it then. Code
    // 0x300 matches list 3, entry 0, so the flags go into the first byte of counter 3.
    Game::playData->mFirstMemory.counterOf(3)->mData[0] =
        (c.seen ? Game::PelletFirstMemory::kSeen : 0) | (c.collected ? Game::PelletFirstMemory::kCollected : 0);
    Game::EnemyBase* enemy = bear();
    enemy->setDropCode(c.code);
    Game::Radar::Point* point = pointOf(enemy);
    EXPECT_EQ(point != nullptr ? point->mKind : -1, c.kind) << std::hex << c.code << " seen " << c.seen << " collected " << c.collected;
    enemies.push_back(enemy);
  }
  // The first enemy holds the item of code 0x400 and had a point above, so its absence now comes
  // from the throw.
  enemies[0]->throwupItem();
  ASSERT_NE(enemies[0]->mHeldItem, nullptr);
  EXPECT_EQ(pointOf(enemies[0]), nullptr) << "the enemy's point goes with the pellet it throws out";
  enemies[0]->releaseDropItem();  // the pellets go before the enemies at tear-down
  delete Game::Radar::mgr;
  Game::Radar::mgr = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyDamageTest, APetrifiedDeathDropsHoneyByCategoryAndNeverACarcass) {
  const struct {
    int type, honey;
    bool yellowPossible;
  } cases[] = {
      {12, 1, true},  // category 0
      {1, 1, true},   // category 1
      {2, 1, true},   // category 2
      {3, 0, false},  // category 4
      {30, 5, true},  // category 7
      {73, 10, false},  // category 8: never kind 0
  };
  Probe::Mgr* mgr = makeProbes(1);
  for (const auto& c : cases) {
    Game::EnemyBase* enemy = bear();
    static_cast<Probe::Obj*>(enemy)->mKind = c.type;
    // Sets the petrified state by hand. Both flags must be gone after the kill, or the reused
    // object would be born as stone.
    enemy->mFlagsA |= FlagA::kPetrified | FlagA::kRestingStone;
    markDraws();
    enemy->kill(nullptr);
    // One drop takes two draws, its kind and its angle: 1 + 2 * 5 = 11 for type 30, 21 for type
    // 73, and a lone chance draw for type 3, which drops nothing.
    EXPECT_EQ(draws(), 1 + 2 * c.honey) << "the pellet chance, then two a drop: type " << c.type;
    const auto drops = honey();
    ASSERT_EQ(static_cast<int>(drops.size()), c.honey) << c.type;
    for (auto* h : drops) {
      EXPECT_EQ(h->mPosition, enemy->mBoundingSphere.mPosition);
      EXPECT_GT(h->mVelocity.y, 250.0f);
      if (!c.yellowPossible) {
        EXPECT_NE(h->mHoneyKind, 0) << c.type;
      }
    }
    EXPECT_TRUE(pellets(1).empty()) << c.type;
    EXPECT_FALSE(inUse(enemy)) << c.type;
    EXPECT_EQ(enemy->mFlagsA & (FlagA::kPetrified | FlagA::kRestingStone), 0u);
    // Each type stands in one row, so its record goes from 0 to exactly 1.
    EXPECT_EQ(stat(c.type).mDefeatCount, 1) << c.type;
    // Empties the honey pool, so the next row counts its own drops from zero.
    Game::ItemHoney::mgr->resetMgr();
    static_cast<Probe::Obj*>(enemy)->mKind = 1;
  }
  // A full honey pool skips the drop and its angle draw; the rest stays:
  // two free slots of the 24.
  for (int i = 0; i < Game::ItemHoney::Mgr::kItemCount - 2; ++i) Game::ItemHoney::mgr->birth();
  Game::EnemyBase* enemy = bear();
  static_cast<Probe::Obj*>(enemy)->mKind = 30;
  enemy->mFlagsA |= FlagA::kPetrified;
  markDraws();
  enemy->kill(nullptr);
  EXPECT_EQ(honey().size(), static_cast<std::size_t>(Game::ItemHoney::Mgr::kItemCount));
  // The chance, two complete drops of two draws, and three drops that find no slot after drawing
  // their kind: 1 + 4 + 3 = 8.
  EXPECT_EQ(draws(), 1 + 2 * 2 + 3);
  // Type 30 already died once in the table above, which makes this its second defeat.
  EXPECT_EQ(stat(30).mDefeatCount, 2);
  static_cast<Probe::Obj*>(enemy)->mKind = 1;
  (void)mgr;
  EXPECT_EQ(panics_.only(), "");
}

// A honey drop's kind is its draw against the category's share of yellow,
// the rest split evenly between the other two.
TEST_F(EnemyDamageTest, AHoneyDropsKindIsItsDrawAgainstTheCategorysShareOfYellow) {
  // The borders follow from the share of yellow. With 0.99 the remaining 0.01 is halved at 0.995,
  // with 0.9 at 0.95, with 0.85 at 0.925, and with no yellow at 0.5; the rows sit just beside each
  // border.
  const struct {
    int type;  // of category 0, 1, 2, 7 and 8
    float draw;
    int kind;
  } cases[] = {
      {12, 0.989f, 0}, {12, 0.991f, 1}, {12, 0.9949f, 1}, {12, 0.9951f, 2},  // 0.99
      {1, 0.899f, 0},  {1, 0.901f, 1},  {1, 0.949f, 1},   {1, 0.951f, 2},    // 0.9
      {2, 0.899f, 0},  {2, 0.901f, 1},  {2, 0.949f, 1},   {2, 0.951f, 2},
      {30, 0.849f, 0}, {30, 0.851f, 1}, {30, 0.924f, 1},  {30, 0.926f, 2},   // 0.85
      {73, 0.0f, 1},   {73, 0.499f, 1}, {73, 0.501f, 2},                     // none yellow
  };
  makeProbes(1);
  for (const auto& c : cases) {
    Game::EnemyBase* enemy = bear();
    ASSERT_NE(enemy, nullptr);
    static_cast<Probe::Obj*>(enemy)->mKind = c.type;
    scriptNextDraw(drawAt(c.draw));
    // Called directly because a full death would spend the scripted draw on the pellet chance.
    // Only the first drop is checked, as the later ones of types 30 and 73 use unscripted draws.
    enemy->throwupHoney();
    const auto drops = honey();
    ASSERT_FALSE(drops.empty()) << c.type;
    EXPECT_EQ(drops[0]->mHoneyKind, c.kind) << c.type << " draw " << c.draw;
    Game::ItemHoney::mgr->resetMgr();
    static_cast<Probe::Obj*>(enemy)->mKind = 1;
    Game::EnemyKillArg quiet(Kill::kRemove);
    enemy->kill(&quiet);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyDamageTest, AHipDropDealsFp36AndSquashesWhateverItsOwnDamage) {
  Game::EnemyBase* enemy = living();
  enemy->parms()->mGeneral.mHipDropDamage.mValue = 42.0f;
  // The passed 999 is ignored in favour of the parameter. Unlike the bomb and the plain hit below,
  // the hip drop reports false although its damage counts.
  EXPECT_FALSE(enemy->hipdropCallback(nullptr, 999.0f, nullptr));
  EXPECT_FLOAT_EQ(enemy->mDamageThisFrame, 42.0f);
  EXPECT_NE(enemy->mFlagsA & FlagA::kSquash, 0u);
  EXPECT_TRUE(enemy->bombCallback(nullptr, Vector3f(1.0f, 0.0f, 0.0f), 5.0f));
  EXPECT_TRUE(enemy->damageCallback(nullptr, 3.0f, nullptr));
  // Bomb and plain hit add their own amounts to the same frame: 42 + 5 + 3 = 50.
  EXPECT_FLOAT_EQ(enemy->mDamageThisFrame, 50.0f);
  EXPECT_EQ(panics_.only(), "");
}

// The stops the game's panic reports, with their file and line.
struct Stops {
  // Installs the recorder for the lifetime of the object and empties the list, so stops of an
  // earlier use do not show. The destructor puts the former hook back.
  Stops() : previous(Sys::setPanicHook(&record)) { list().clear(); }
  ~Stops() { Sys::setPanicHook(previous); }
  static void record(const char* file, int line, const char* message) {
    list().push_back(std::string(file != nullptr ? file : "") + ":" + std::to_string(line) + " " +
                     (message != nullptr ? message : ""));
  }
  // Static because the hook is a plain function without an object to write to.
  static std::vector<std::string>& list() {
    static std::vector<std::string> stops;
    return stops;
  }
  Sys::PanicHook previous;
};

TEST_F(EnemyDamageTest, StatisticsSkipTheDayEndAndFlaggedKindsAndAKindWithoutARecordIsFatal) {
  Game::EnemyBase* enemy = living();
  auto* probe = static_cast<Probe::Obj*>(enemy);
  probe->mKind = 19;  // Rock: the table's no-statistics flag
  enemy->addTekiStat(true);
  EXPECT_EQ(stat(19).mDefeatCount, 0);
  probe->mKind = 1;
  enemy->addTekiStat(false);
  EXPECT_TRUE(stat(1).isMet());
  EXPECT_EQ(stat(1).mDefeatCount, 0) << "met, not killed";
  Stops stops;
  // Kind 120 has no record: the day end and a birth that records nothing
  // return before the lookup, which would stop the game.
  probe->mKind = 120;
  makeGameSystem()->setFlag(Game::GameSystem::kDayEnding);
  // Kind 120 shows that the lookup is not reached, as it would record a stop; kind 1 below has a
  // record and shows that nothing is counted.
  enemy->addTekiStat(true);
  probe->mKind = 1;
  enemy->addTekiStat(true);
  EXPECT_EQ(stat(1).mDefeatCount, 0) << "nothing during the day end";
  Game::gameSystem->resetFlag(Game::GameSystem::kDayEnding);
  // Both 0 and 2 mean that this birth records nothing, so a test for non-zero would be wrong; 1 is
  // the value that records.
  for (std::uint8_t flag : {0, 2}) {
    enemy->mRecordStats = flag;
    probe->mKind = 120;
    enemy->addTekiStat(true);
    probe->mKind = 1;
    enemy->addTekiStat(true);
    EXPECT_EQ(stat(1).mDefeatCount, 0) << "a birth that records nothing: " << int{flag};
  }
  enemy->mRecordStats = 1;
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(Stops::list().empty()) << Stops::list().front();
  probe->mKind = 120;
  // The recorder returns instead of halting, so the call comes back and the single stop can be
  // read.
  enemy->addTekiStat(true);
  ASSERT_EQ(Stops::list().size(), 1u);
  EXPECT_EQ(Stops::list()[0], "src/plugProjectArvellU/gameTekiStat:28 T2Assert") << "the statistics' lookup stops the game";
  probe->mKind = 1;
}

// A sound object of a given kind code that counts its boss deaths.
struct BossDeathRecorder : public TSM::EnemyBase {
  BossDeathRecorder(Game::EnemyBase* enemy, std::uint8_t kind) : TSM::EnemyBase(enemy, kind, 3) {}
  // Counts the call and does not pass it on to the base class.
  void bossDeath() override { ++deaths; }
  int deaths = 0;
};

TEST_F(EnemyDamageTest, OnlyTheBossSoundObjectsHearTheirBossDieInTheDeathProcedure) {
  const struct {
    std::uint8_t kind;
    int deaths;
  } cases[] = {
      {TSM::EnemyBase::kPlain, 0},
      {TSM::EnemyBase::kHekoi, 0},
      {TSM::EnemyBase::kBossBase, 0},
      {TSM::EnemyBase::kMidBoss, 1},
      {TSM::EnemyBase::kBigBoss, 1},
      {TSM::EnemyBase::kBig, 0},
      {TSM::EnemyBase::kNotAggressive, 0},
  };
  // One object for each row, because the death procedure does not give an object back.
  makeProbes(static_cast<int>(std::size(cases)));
  for (const auto& c : cases) {
    Game::EnemyBase* enemy = bear();
    ASSERT_NE(enemy, nullptr);
    // The enemy's own sound object is put back right after the death, since the recorder is local
    // to the loop and would leave a dangling pointer.
    TSM::EnemyBase* own = enemy->mSoundObj;
    BossDeathRecorder recorder(enemy, c.kind);
    ASSERT_EQ(recorder.getKindCode(), c.kind);
    enemy->mSoundObj = &recorder;
    enemy->deathProcedure();
    enemy->mSoundObj = own;
    EXPECT_EQ(recorder.deaths, c.deaths) << int{c.kind};
    EXPECT_FALSE(enemy->isAlive()) << int{c.kind};
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
