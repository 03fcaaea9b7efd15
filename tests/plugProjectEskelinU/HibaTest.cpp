// The fire and gas vents as the game runs them: vents of both managers
// made by the factory on the flat floor, captains and tuffs (blue ones,
// which fire and gas both panic) in and around their column, and test
// motions (an idle of 10 frames; a blow of 20 that loops until told to
// finish, or, for one case, plays once).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/GasHiba.h"
#include "Game/Generator.h"
#include "Game/Hiba.h"
#include "Game/Interaction.h"
#include "Game/ItemBridge.h"
#include "Game/ItemGate.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/FamilyFixture.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Fire = Game::Hiba;
namespace Gas = Game::GasHiba;

// Each motion line gives a name, a file and then pairs of frame and key type, closed by -1. Here
// type 0 at frame 0 opens the loop and type 1 at frame 19 closes it, so the blow repeats until its
// state tells the motion to finish.
constexpr const char* kMotions = "2\nidle hi.bck -1\nblow hb.bck 0 0 19 1 -1\n";
// With no key pairs the blow has no loop and ends by itself after its last frame. That is the only
// way a gas vent without a wait gets out of its blow in these tests.
constexpr const char* kOnceMotions = "2\nidle hi.bck -1\nblow hb.bck -1\n";
// The column: 60 up, 10 down, radius 50.
constexpr float kUp = 60.0f;
// Kept as a positive depth, as the parameter holds it. Tests negate it to get a height below the
// base.
constexpr float kDown = 10.0f;
constexpr float kRadius = 50.0f;
constexpr float kBase = enemy_test::FlatMap::kFloor;

// Builds both managers with the same column, damage and life, so one table of cases can run on
// either kind of vent. Tests make vents through vent(), may skip the wait with blow(), and then
// tick or call the hit check directly. Several tests compare a gas vent's state with
// Fire::StateID, so the wait, attack and dead states must keep the same numbers in both
// enumerations.
class HibaTest : public FamilyTest {
 protected:
  // The order matters: models and enemy counts are registered before allocateEnemys, and the
  // managers are looked up only after it. The parameters are written last, into the blocks of the
  // finished managers and before any test makes a vent.
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Hiba", {"root"}}, {"GasHiba", {"root"}}});
    const float rect[4] = {-3000.0f, -3000.0f, 3000.0f, 3000.0f};
    cellPyramid(rect, 100.0f);
    Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    general()->addEnemyNum(Fire::kType, 6, nullptr);
    // Six places are enough because the bridge and gate test, which needs the most, holds five gas
    // vents at once. Vents are not given back between the cases of a test.
    general()->addEnemyNum(Gas::kType, 6, nullptr);
    general()->allocateEnemys(0, -1);
    fire_ = general()->getEnemyMgr(Fire::kType);
    gas_ = general()->getEnemyMgr(Gas::kType);
    ASSERT_NE(fire_, nullptr);
    ASSERT_NE(gas_, nullptr);
    for (Game::EnemyMgrBase* mgr : {fire_, gas_}) {
      animate(mgr, motions_);
      Game::EnemyParmsBase::Parms& g = mgr->mParms->mGeneral;
      g.mAttackRange.mValue = kUp;
      // Despite its name this field is a distance here: how far the column reaches below the
      // vent's base.
      g.mAttackAngle.mValue = kDown;
      g.mAttackHitRange.mValue = kRadius;
      g.mAttackDamage.mValue = 7.0f;
      // The hits of 5 in the first test stay well below this life, while the 31 dealt in the
      // broken vent test exceeds it in one blow.
      g.mLife.mValue = 30.0f;
    }
    fireParms().mWaitTime.mValue = 1.0f;
    fireParms().mFireTime.mValue = 0.5f;
    gasParms().mWaitTime.mValue = 1.0f;
    gasParms().mGasTime.mValue = 0.5f;
    // The gas starts to hurt at 0.25 s, half way through its 0.5 s blow. A later start than the
    // blow's end would leave the tests without any gas hit to see.
    gasParms().mAttackStart.mValue = 0.25f;
  }
  // The downcast holds because fire_ was looked up by Fire::kType. It returns a reference, so a
  // test that writes through it changes the manager's own block.
  Fire::Parms::ProperParms& fireParms() { return static_cast<Fire::Parms*>(fire_->mParms)->mProperParms; }
  Gas::Parms::ProperParms& gasParms() { return static_cast<Gas::Parms*>(gas_->mParms)->mProperParms; }
  // A vent at the point whose first wait draws the fraction.
  Game::EnemyBase* vent(int type, const Vector3f& at, double start = 0.0) {
    Game::EnemyBirthArg arg;
    arg.mPosition = at;
    Game::EnemyBase* v = general()->birth(type, arg);
    if (v == nullptr) return nullptr;
    // The draw is scripted directly before init because init takes it for the first wait. Any
    // other draw in between would use up the scripted value.
    enemy_test::scriptNextDraw(enemy_test::drawAt(start));
    v->init(nullptr);
    // Tests tick a vent that is not marked as culled. The bridge and gate test sets the flag again
    // on vents it has finished checking.
    v->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    return v;
  }
  // Enters the attack state straight from whatever state the vent is in, so tests need not wait
  // out the timer. The two vent classes have separate state machines, hence the cast by type;
  // whatever is not a fire vent is treated as a gas vent.
  static void blow(Game::EnemyBase* v) {
    if (v->getEnemyTypeID() == Fire::kType) {
      static_cast<Fire::Obj*>(v)->mFsm->transit(v, Fire::StateID::kAttack, nullptr);
    } else {
      static_cast<Gas::Obj*>(v)->mFsm->transit(v, Gas::StateID::kAttack, nullptr);
    }
  }
  Game::Tuff* placedTuff(const Vector3f& at) {
    Game::Tuff* t = tuff(at, 0);
    // The hit checks look for creatures through the cell grid, so a tuff that should be found has
    // to be entered at its new place first. Tests that only need an attacker use tuff() without
    // this step.
    t->updateCell();
    return t;
  }
  // Fire and gas lead to the same panic state, so one question serves both kinds of vent.
  static bool panicked(Game::Tuff* t) { return t->getStateID() == Game::TUFF_Panic; }

  // The lengths in frames stand in the order of the motion lines: 10 for the idle, 20 for the
  // blow.
  MotionSet motions_{kMotions, {10, 20}};
  MotionSet once_{kOnceMotions, {10, 20}};
  Game::EnemyMgrBase* fire_ = nullptr;
  Game::EnemyMgrBase* gas_ = nullptr;
};

// Separates two results of a blow: what stimulate answers and what damage is booked. The fire vent
// takes a Tufflet's blow at any tested height. The gas vent books damage only inside its height
// window, but still answers true to a press or bomb outside it.
TEST_F(HibaTest, CaptainsNeverHurtAVentAndATuffletsPressHipDropAndBombAlwaysCountAsTaken) {
  Game::Navi* navi = captain(0, Vector3f(0.0f, kBase, 0.0f));
  Game::Tuff* t = tuff(Vector3f(0.0f, kBase, 0.0f));
  // How each blow reaches the vent, the attacker's height above its base,
  // and what the vent answers and books.
  enum Act { kAttack, kPress, kHipdrop, kBomb };
  const struct {
    const char* what;
    bool byCaptain;
    Act act;
    float height;
    // The flags form two pairs, answer and hurt, first for fire and then for gas. A press at 60
    // above reads true, true, true, false: the gas vent accepts it and loses nothing, while a
    // punch from the same height is turned down as well.
    bool fireAnswer, fireHurt, gasAnswer, gasHurt;
  } cases[] = {
      {"a captain's punch", true, kAttack, 0.0f, false, false, false, false},
      {"a captain's hip drop", true, kHipdrop, 0.0f, true, false, true, false},
      {"a Tufflet's punch", false, kAttack, 0.0f, true, true, true, true},
      {"a Tufflet's press", false, kPress, 0.0f, true, true, true, true},
      {"a Tufflet's hip drop", false, kHipdrop, 0.0f, true, true, true, true},
      {"a Tufflet's bomb", false, kBomb, 0.0f, true, true, true, true},
      // The gas vent's window: above -fp21 and below fp20, both open.
      {"a punch just under fp20 above", false, kAttack, kUp - 0.5f, true, true, true, true},
      {"a punch at fp20 above", false, kAttack, kUp, true, true, false, false},
      {"a press at fp20 above", false, kPress, kUp, true, true, true, false},
      {"a punch just above fp21 below", false, kAttack, -kDown + 0.5f, true, true, true, true},
      {"a punch at fp21 below", false, kAttack, -kDown, true, true, false, false},
      {"a bomb at fp21 below", false, kBomb, -kDown, true, true, true, false},
  };
  // The same two vents go through the whole table, so the loop has to undo what each case leaves
  // on them.
  Game::EnemyBase* vents[] = {vent(Fire::kType, Vector3f(0.0f, kBase, 0.0f)),
                              vent(Gas::kType, Vector3f(500.0f, kBase, 0.0f))};
  for (const auto& c : cases) {
    for (Game::EnemyBase* v : vents) {
      const bool isFire = v == vents[0];
      Game::Creature* attacker = c.byCaptain ? static_cast<Game::Creature*>(navi) : t;
      // The attacker stands over the vent's own x, and its height counts from the vent's base, so
      // only the height and the kind of blow vary.
      attacker->setPosition(Vector3f(v->mPosition.x, kBase + c.height, 0.0f), false);
      // Clears the marks of an earlier punch, so that no case depends on the one before it.
      v->mFlagsA &= ~(Game::EnemyFlagA::kPunch1 | Game::EnemyFlagA::kPunch2);
      bool answer = false;
      switch (c.act) {
        case kAttack: {
          Game::InteractAttack hit(attacker, 5.0f, nullptr);
          answer = v->stimulate(hit);
          break;
        }
        case kPress: {
          Game::InteractPress hit(attacker, 5.0f, nullptr);
          answer = v->stimulate(hit);
          break;
        }
        case kHipdrop: {
          Game::InteractHipdrop hit(attacker, 5.0f, nullptr);
          answer = v->stimulate(hit);
          break;
        }
        case kBomb: {
          Game::InteractBomb hit(attacker, 5.0f, Vector3f(0.0f, 0.0f, 0.0f));
          answer = v->stimulate(hit);
          break;
        }
      }
      const std::string label = std::string(c.what) + (isFire ? " on the fire vent" : " on the gas vent");
      EXPECT_EQ(answer, isFire ? c.fireAnswer : c.gasAnswer) << label;
      // Damage is either the full 5 or nothing; the vents do not scale it.
      EXPECT_FLOAT_EQ(v->mDamageThisFrame, (isFire ? c.fireHurt : c.gasHurt) ? 5.0f : 0.0f) << label;
      // The next case again expects exactly 5 or 0, so the damage booked here has to be spent
      // first or it would add up.
      v->applyDamage();
      // Ten cases hurt the fire vent, 50 in all against a life of 30. Without the refill it would
      // run out part way through the table.
      v->mLife = v->mMaxLife;
    }
  }
  EXPECT_EQ(panics_.only(), "");
}

// The column is a cylinder around the base: closer than 50 across, lower than 60 above and less
// than 10 below. Each limit is tried exactly on the edge, which must miss, and half a unit inside,
// which must hit.
TEST_F(HibaTest, TheColumnHitsOnlyStrictlyInsideItsRadiusTopAndBottom) {
  // Offsets from the vent's base (x and z across, y up).
  const struct {
    const char* what;
    float x, y;
    bool hit;
    // Stands last with a default so that rows without an offset along z can leave it out.
    float z = 0.0f;
  } cases[] = {
      {"at the radius", kRadius, 0.0f, false},   {"just inside the radius", kRadius - 0.5f, 0.0f, true},
      {"at the top", 0.0f, kUp, false},          {"just below the top", 0.0f, kUp - 0.5f, true},
      {"at the bottom", 0.0f, -kDown, false},    {"just above the bottom", 0.0f, -kDown + 0.5f, true},
      {"outside the radius, within height", -kRadius - 0.5f, 10.0f, false},
      {"at the radius along z", 0.0f, 5.0f, false, -kRadius},
      {"just inside the radius along z", 0.0f, 5.0f, true, kRadius - 0.5f},
  };
  // The vents stand 2000 apart and the tuffs at most 50.5 from their own vent, so neither column
  // can reach the other's tuffs.
  const struct {
    int type;
    float x;
  } vents[] = {{Fire::kType, -1000.0f}, {Gas::kType, 1000.0f}};
  for (const auto& kind : vents) {
    Game::EnemyBase* v = vent(kind.type, Vector3f(kind.x, kBase, 0.0f));
    std::vector<Game::Tuff*> tuffs;
    // All nine tuffs stand around the vent at once, so a single check has to tell them apart.
    for (const auto& c : cases) tuffs.push_back(placedTuff(Vector3f(kind.x + c.x, kBase + c.y, c.z)));
    // Calling the check directly leaves timers and motions out of the result. It returns the
    // number of hits it dealt, and four rows of the table lie inside the column.
    const int sent = kind.type == Fire::kType ? static_cast<Fire::Obj*>(v)->checkFireHit()
                                              : static_cast<Gas::Obj*>(v)->checkGasHit();
    EXPECT_EQ(sent, 4) << kind.type;
    for (std::size_t i = 0; i < tuffs.size(); ++i) {
      EXPECT_EQ(panicked(tuffs[i]), cases[i].hit) << kind.type << " " << cases[i].what;
    }
    // This vent's tuffs go before the next vent gets its own set.
    for (Game::Tuff* t : tuffs) t->kill(nullptr);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(HibaTest, GasHurtsFromFp03AfterTheBlowStartsFireFromItsFirstTickAndFireBurnsACaptain) {
  Game::EnemyBase* fire = vent(Fire::kType, Vector3f(-500.0f, kBase, 0.0f));
  Game::EnemyBase* gas = vent(Gas::kType, Vector3f(500.0f, kBase, 0.0f));
  Game::Tuff* burnt = placedTuff(Vector3f(-500.0f, kBase + 5.0f, 0.0f));
  Game::Tuff* gassed = placedTuff(Vector3f(500.0f, kBase + 5.0f, 0.0f));
  blow(fire);
  blow(gas);
  // -1 means not hit yet, so a tuff that is never hit fails the comparison instead of passing for
  // an early tick.
  int firstBurnt = -1;
  int firstGassed = -1;
  // Twelve ticks are 0.4 s, which covers the gas start at 0.25 s and stays inside the 0.5 s blow.
  for (int i = 1; i <= 12; ++i) {
    tick();
    if (firstBurnt < 0 && panicked(burnt)) firstBurnt = i;
    if (firstGassed < 0 && panicked(gassed)) firstGassed = i;
  }
  EXPECT_EQ(firstBurnt, 1);
  // fp03 0.25 s: past it after 8 ticks of 1/30 s, not after 7.
  EXPECT_EQ(firstGassed, 8);

  // The first fire vent may still be blowing. This one stands 1000 away along z, so only its own
  // column can reach the captain.
  Game::EnemyBase* again = vent(Fire::kType, Vector3f(0.0f, kBase, 1000.0f));
  Game::Navi* navi = captain(0, Vector3f(0.0f, kBase + 5.0f, 1000.0f));
  navi->init(nullptr);
  // The position is set again after init and the cell updated after that, so that the column's
  // search finds the captain at the tested place.
  navi->setPosition(Vector3f(0.0f, kBase + 5.0f, 1000.0f), false);
  navi->updateCell();
  const float life = navi->mLife;
  blow(again);
  // Exactly one tick: the damage of 7 falls on each tick inside the flame, so a second one could
  // take more life.
  tick();
  EXPECT_FLOAT_EQ(navi->mLife, life - 7.0f) << "fp24 a tick";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(HibaTest, ABlowEndsByItsTimerAtItsMotionsEndAndAGasVentWithoutAWaitBlowsAsLongAsItsMotion) {
  // Ticks spent in one blow and whether the next one starts on the first
  // tick of the wait. The blow's motion loops from frame 19 until it is
  // told to finish, then ends at frame 20; fp01 is 0.95 s (28.5 ticks), in
  // the motion's second round.
  fireParms().mFireTime.mValue = 0.95f;
  // The timer runs out on tick 29, when the blow's motion is already in its second round. The blow
  // still lasts until that round has ended.
  gasParms().mGasTime.mValue = 0.95f;
  const struct {
    const char* what;
    int type;
    float wait;
    // Chooses the motion set for the case. One run of 20 frames takes 21 ticks, and the extra loop
    // round adds 20, which gives the 41 in the table.
    bool looping;
    // The motion's end is seen on the tick after its last frame; -1:
    // never ends within 300 ticks.
    int blowTicks;
  } cases[] = {
      {"a fire vent", Fire::kType, 1.0f, true, 41},
      {"a fire vent without a wait", Fire::kType, 0.0f, true, 41},
      {"a gas vent", Gas::kType, 1.0f, true, 41},
      {"a gas vent without a wait, looping", Gas::kType, 0.0f, true, -1},
      {"a gas vent without a wait, once", Gas::kType, 0.0f, false, 21},
  };
  float x = -2000.0f;
  for (const auto& c : cases) {
    Game::EnemyMgrBase* mgr = c.type == Fire::kType ? fire_ : gas_;
    animate(mgr, c.looping ? motions_ : once_);
    // Both kinds get the same wait whichever vent is tested, and it is set before the vent is born
    // because init derives the first timer from it.
    fireParms().mWaitTime.mValue = c.wait;
    gasParms().mWaitTime.mValue = c.wait;
    Game::EnemyBase* v = vent(c.type, Vector3f(x, kBase, 0.0f));
    x += 500.0f;
    Game::Tuff* inside = placedTuff(Vector3f(v->mPosition.x, kBase + 5.0f, 0.0f));
    blow(v);
    int ticks = 0;
    // The bound of 300 ticks stands for never. The gas vent without a wait and with a looping
    // motion is meant to reach it, and the count is then turned into -1.
    while (v->getCurrStateID() == Fire::StateID::kAttack && ticks < 300) {
      tick();
      ++ticks;
    }
    EXPECT_EQ(ticks == 300 ? -1 : ticks, c.blowTicks) << c.what;
    EXPECT_TRUE(panicked(inside)) << c.what;
    // The vent that never stops is still in its attack, so there is no wait to look at.
    if (c.blowTicks < 0) continue;
    EXPECT_EQ(v->getCurrStateID(), Fire::StateID::kWait) << c.what;
    tick();
    // With a wait of 0 the first tick of the wait already starts the next blow. With a wait of 1 s
    // the vent must still be waiting.
    EXPECT_EQ(v->getCurrStateID() == Fire::StateID::kAttack, c.wait == 0.0f) << c.what << ": blows again at once";
  }
  // The last case left the gas manager with the motions that play once.
  animate(gas_, motions_);
  EXPECT_EQ(panics_.only(), "");
}

// A draw of 0.75 puts the timer at 0.75 of the 1 s wait, so vents born together need not blow
// together. The remaining wait is then run with the movie filter on, and the vent must not be held
// back by it.
TEST_F(HibaTest, TheRandomStartSpreadsTheFirstWaitAndTheVentsBlowThroughACutScene) {
  Game::EnemyBase* v = vent(Fire::kType, Vector3f(0.0f, kBase, 0.0f), 0.75);
  EXPECT_FLOAT_EQ(static_cast<Fire::Obj*>(v)->mStateTimer, 0.75f) << "the draw's fraction of fp02 (1 s)";
  EXPECT_EQ(v->getCurrStateID(), Fire::StateID::kWait);
  EXPECT_TRUE(fire_->isAlwaysMovieActor());
  EXPECT_TRUE(gas_->isAlwaysMovieActor());
  general()->mMovieFilter |= 1;
  // The vent takes no part in the movie itself; otherwise the test would not show that the filter
  // lets it through.
  ASSERT_FALSE(v->isInMovie());
  // 0.25 s more of wait: past fp02 on the eighth tick.
  EXPECT_EQ(tickUntil(v, Fire::StateID::kAttack, 30), 8) << "the movie filter passes vents by";
  general()->mMovieFilter &= ~1;
  EXPECT_TRUE(v->isEvent(Game::EnemyFlagA::kNoStone));
  EXPECT_TRUE(v->isEvent(Game::EnemyFlagA::kStatic)) << "immovable";
  EXPECT_FALSE(v->isEvent(Game::EnemyFlagA::kCarcass));
  EXPECT_FLOAT_EQ(v->mLodParms.mNear, 0.085f);
  EXPECT_FLOAT_EQ(v->mLodParms.mFar, 0.05f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(HibaTest, ABrokenVentStaysInDeadInvincibleAndStandingWithoutACarcass) {
  // Declared outside the loop because a vent keeps its address until it breaks. One generator
  // serves all cases, so its creature and death count are set anew each time.
  Game::Generator generator;
  const struct {
    int type;
    bool midBlow;
  } cases[] = {{Fire::kType, false}, {Gas::kType, false}, {Fire::kType, true}, {Gas::kType, true}};
  float x = -1500.0f;
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.type) + (c.midBlow ? " in a blow" : " waiting");
    Game::EnemyBase* v = vent(c.type, Vector3f(x, kBase, 0.0f));
    x += 500.0f;
    generator.mCreature = v;
    generator.mDeathCount = 0;
    v->mGenerator = &generator;
    // Covers the second way into the dead state, in which the blow's motion is played out before
    // the vent breaks.
    if (c.midBlow) blow(v);
    Game::Tuff* t = tuff(Vector3f(v->mPosition.x, kBase, 0.0f));
    // 31 against a life of 30 breaks the vent with this one hit.
    EXPECT_TRUE(v->damageCallback(t, 31.0f, nullptr)) << label;
    // Broken at once from the wait; from a blow when its motion has ended.
    EXPECT_GT(tickUntil(v, Fire::StateID::kDead, 30), 0) << label;
    EXPECT_FALSE(v->isLiving()) << label;
    EXPECT_TRUE(v->isEvent(Game::EnemyFlagA::kInvincible)) << label;
    EXPECT_FALSE(v->isEvent(Game::EnemyFlagA::kLifeGauge)) << label;
    EXPECT_EQ(v->mBurstEffects, 1) << label;
    EXPECT_EQ(generator.mCreature, nullptr) << label << ": its generator counts it lost";
    EXPECT_EQ(generator.mDeathCount, 1) << label;
    EXPECT_EQ(v->mGenerator, nullptr) << label;
    // A fresh attacker shows that the broken vent refuses a new blow because of its own state.
    Game::Tuff* more = tuff(Vector3f(v->mPosition.x, kBase, 0.0f));
    Game::InteractAttack hit(more, 10.0f, nullptr);
    EXPECT_FALSE(v->stimulate(hit)) << label;
    // 60 ticks are 2 s, twice the wait, so a vent whose timer still ran would have blown again by
    // then.
    for (int i = 0; i < 60; ++i) tick();
    EXPECT_EQ(v->getCurrStateID(), Fire::StateID::kDead) << label;
    EXPECT_TRUE(v->isAlive()) << label << ": never killed";
    EXPECT_TRUE(v->isEvent(Game::EnemyFlagA::kInUse)) << label;
    // x has already moved on to the next case, so x - 500 is where this vent was born.
    EXPECT_FLOAT_EQ(v->mPosition.x, x - 500.0f) << label;
  }
  EXPECT_TRUE(pellets(1).empty()) << "no carcass";
  EXPECT_EQ(panics_.only(), "");
}

// A cover decides only whether a gas vent counts as living, and so as a target; its blow goes on
// as usual. Covers count in story mode outside caves, and once a vent is exposed it stays so.
TEST_F(HibaTest, UnderAnUnbuiltBridgeOrAStandingGateAGasVentIsNoTargetYetButStillBlows) {
  auto* bridges = new Game::ItemBridge::Mgr();
  auto* gates = new Game::ItemGateMgr();
  Game::ItemBridge::mgr = bridges;
  Game::itemGateMgr = gates;
  // A bridge and a gate each over its own vent (within 75 across and 25 in
  // height), a bridge just out of reach over a third.
  auto* bridge = new Game::ItemBridge::Item();
  // 74 off along both x and z is about 105 in a straight line, yet the vent must count as covered.
  // The limit of 75 therefore holds for each axis by itself and is not a radius.
  bridge->mPosition = Vector3f(-1000.0f + 74.0f, kBase + 24.0f, -74.0f);
  auto* far = new Game::ItemBridge::Item();
  far->mPosition = Vector3f(1000.0f, kBase + 25.0f, 0.0f);
  auto* gate = new Game::ItemGate();
  gate->mPosition = Vector3f(0.0f, kBase, 74.0f);
  gate->setAlive(true);
  // The bridge that covers nothing is added first, so the search has to go on past an entry that
  // does not match.
  bridges->add(far);
  bridges->add(bridge);
  gates->add(gate);
  const struct {
    const char* what;
    float x;
    int mode;
    int cave;
    bool covered;
  } cases[] = {{"under the bridge", -1000.0f, Game::kModeStory, 0, true},
               {"under the gate", 0.0f, Game::kModeStory, 0, true},
               {"beside a bridge 25 above", 1000.0f, Game::kModeStory, 0, false},
               {"under the gate in a cave", 0.0f, Game::kModeStory, 1, false},
               {"under the gate in versus play", 0.0f, Game::kModeVersus, 0, false}};
  std::vector<Game::EnemyBase*> vents;
  for (const auto& c : cases) {
    // Mode and cave are set before the vent is born and stay through its first tick, when the
    // cover is looked up.
    Game::gameSystem->mMode = c.mode;
    Game::gameSystem->mIsInCave = static_cast<std::uint8_t>(c.cave);
    Game::EnemyBase* v = vent(Gas::kType, Vector3f(c.x, kBase, 0.0f));
    EXPECT_FALSE(v->isLiving()) << c.what << ": none before the first wait";
    // A gas vent is born as no target whatever stands above it, and this tick is the first that
    // can expose it.
    tick();
    EXPECT_EQ(v->isLiving(), !c.covered) << c.what;
    vents.push_back(v);
    // Later cases change the mode and tick again, so a vent that has been checked is marked as
    // culled.
    v->mFlagsA |= Game::EnemyFlagA::kCulling;
  }
  Game::gameSystem->mMode = Game::kModeStory;
  Game::gameSystem->mIsInCave = 0;
  // Covered, it blows and hurts all the same.
  Game::EnemyBase* covered = vents[0];
  covered->mFlagsA &= ~Game::EnemyFlagA::kCulling;
  Game::Tuff* t = placedTuff(Vector3f(-1000.0f, kBase + 5.0f, 0.0f));
  blow(covered);
  // Ten ticks are 0.33 s, past the 0.25 s at which the gas begins to hurt.
  for (int i = 0; i < 10; ++i) tick();
  EXPECT_TRUE(panicked(t));
  EXPECT_FALSE(covered->isLiving());
  // The first built stage and the gate's fall expose them for good.
  bridge->mStage = 1;
  tick();
  EXPECT_TRUE(covered->isLiving());
  bridge->mStage = 0;
  // Going back to stage 0 must not cover the vent again, so the exposure cannot simply be worked
  // out anew from the bridge on each tick.
  tick();
  EXPECT_TRUE(covered->isLiving()) << "exposed for good";
  Game::EnemyBase* gated = vents[1];
  gated->mFlagsA &= ~Game::EnemyFlagA::kCulling;
  tick();
  // The gate still stands, so a tick in story mode alone must not expose the vent.
  EXPECT_FALSE(gated->isLiving());
  gate->setAlive(false);
  tick();
  EXPECT_TRUE(gated->isLiving());
  // The global pointers are cleared before the managers are deleted, so that nothing reaches freed
  // managers through them.
  Game::ItemBridge::mgr = nullptr;
  Game::itemGateMgr = nullptr;
  delete bridges;
  delete gates;
  EXPECT_EQ(panics_.only(), "");
}

// The text has three sections, each closed by _eof: an empty one, the general block and the vent's
// own block. The values within a block all differ, so an entry that lands in the wrong field shows
// up.
TEST_F(HibaTest, EachVentReadsItsOwnBlockEntryByEntry) {
  const std::string head = "_eof\nfp00 4 64.0\n_eof\n";
  auto* fire = new Fire::Parms();
  const std::string fireText = head + "fp01 4 1.25\nfp02 4 3.5\nfp03 4 7.0\nfp90 4 0.3\nfp91 4 0.2\n_eof\n";
  fire->readText(fireText.data(), static_cast<int>(fireText.size()));
  const Fire::Parms::ProperParms& f = fire->mProperParms;
  EXPECT_FLOAT_EQ(fire->mGeneral.mLife(), 64.0f);
  const std::vector<std::pair<float, float>> fires = {
      {f.mFireTime(), 1.25f}, {f.mWaitTime(), 3.5f}, {f.mStopTime(), 7.0f}, {f.mLodNear(), 0.3f}, {f.mLodMiddle(), 0.2f}};
  for (std::size_t i = 0; i < fires.size(); ++i) EXPECT_FLOAT_EQ(fires[i].first, fires[i].second) << "fire " << i;
  delete fire;
  auto* gas = new Gas::Parms();
  // The numbering differs between the kinds: fp03 is the stop time for fire but the attack start
  // for gas, whose stop time is fp04.
  const std::string gasText =
      head + "fp01 4 1.25\nfp02 4 3.5\nfp03 4 0.75\nfp04 4 7.0\nfp90 4 0.3\nfp91 4 0.2\n_eof\n";
  gas->readText(gasText.data(), static_cast<int>(gasText.size()));
  const Gas::Parms::ProperParms& g = gas->mProperParms;
  const std::vector<std::pair<float, float>> gases = {{g.mGasTime(), 1.25f},  {g.mWaitTime(), 3.5f},
                                                      {g.mAttackStart(), 0.75f}, {g.mStopTime(), 7.0f},
                                                      {g.mLodNear(), 0.3f},   {g.mLodMiddle(), 0.2f}};
  for (std::size_t i = 0; i < gases.size(); ++i) EXPECT_FLOAT_EQ(gases[i].first, gases[i].second) << "gas " << i;
  delete gas;
}

}  // namespace
