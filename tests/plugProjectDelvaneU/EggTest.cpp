// The Egg as the game runs it: eggs born by the factory's manager on the
// flat floor, broken by punches and falls, their drops counted in the
// honey and pellet pools, the drop draw scripted.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Egg.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/ItemHoney.h"
#include "Game/PlayData.h"
#include "Game/TamagoMushi.h"
#include "plugProjectGorvathU/FamilyFixture.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Egg = Game::Egg;

// The leading count has to match the number of motion lines after it, and `motions_` below hands
// over one number per motion in the same order.
constexpr const char* kMotions = "1\nwobble ew.bck -1\n";

// The tests set chances or a forced drop on the manager's parameters, let an egg drop or break,
// and then read the result from the honey and pellet pools and the TamagoMushi slots. Drops stay
// in those pools, so a test that drops more than once has to clear them in between.
class EggTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Egg", {"root"}}, {"TamagoMushi", {"root", "koshijnt"}}});
    // The group drop test counts on the thirty TamagoMushi of a cave, so the flag is set before
    // the managers are made.
    Game::gameSystem->mIsInCave = 1;
    // An egg brings the TamagoMushi it may hold.
    mgr_ = static_cast<Egg::Mgr*>(make(Egg::kType, 4));
    // A fatal failure here ends SetUp, and gtest then skips the test body, so no test goes on with
    // a null manager.
    ASSERT_NE(mgr_, nullptr);
    tamago_ = static_cast<Game::TamagoMushi::Mgr*>(general()->getEnemyMgr(Game::TamagoMushi::kType));
    ASSERT_NE(tamago_, nullptr);
    animate(mgr_, motions_);
    animate(tamago_, tamagoMotions_);
  }
  // Birth type 0 places the egg on the floor and 1 makes it a dropped one that falls. A failed
  // birth is passed on as null, before `init` could be called on it.
  Egg::Obj* egg(const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f), int birthType = 0) {
    Game::EnemyBirthArg arg;
    arg.mPosition = at;
    arg.mBirthType = static_cast<std::uint8_t>(birthType);
    auto* e = static_cast<Egg::Obj*>(mgr_->birth(arg));
    if (e == nullptr) return nullptr;
    e->init(nullptr);
    // In view: updated every tick.
    e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    return e;
  }
  Egg::Parms* parms() { return static_cast<Egg::Parms*>(mgr_->mParms); }
  // The rates are in the order nectar, two nectars, TamagoMushi, red spray, black spray. They are
  // written to the manager's parameters, not to an egg, so they also apply to eggs already born
  // and hold until the next call.
  void setRates(float a, float b, float c, float d, float e) {
    Egg::Parms::ProperParms& p = parms()->mProperParms;
    p.mNectarRate.mValue = a;
    p.mTwoNectarRate.mValue = b;
    p.mTamagoMushiRate.mValue = c;
    p.mRedSprayRate.mValue = d;
    p.mBlackSprayRate.mValue = e;
  }
  // The honey kinds in the pool, in birth order.
  std::string honeyKinds() {
    // One digit per honey, so two nectars read "00", a red spray "1" and a black one "2". This
    // works for kinds 0 to 9 only.
    std::string out;
    for (Game::ItemHoney::Item* h : honey()) out += static_cast<char>('0' + h->mHoneyKind);
    return out;
  }
  // Each name is followed by a space, the last one too, which is why the expected text is "number1
  // " and not "number1".
  std::string numberPellets() {
    std::string out;
    for (Game::Pellet* p : pellets(0)) out += std::string(p->getConfigName()) + " ";
    return out;
  }
  // The loop runs over the manager's whole range of slots, free ones included, so each has to be
  // tested for being in use.
  int tamagoInUse() {
    int n = 0;
    for (int i = 0; i < tamago_->getMaxObjects(); ++i) n += tamago_->getEnemy(i)->isEvent(Game::EnemyFlagA::kInUse);
    return n;
  }
  // The honey pool is emptied in place, while the pellet manager is replaced and needs its
  // resources set up again before the next drop. TamagoMushi are not touched; a test has to kill
  // those itself.
  void clearDrops() {
    Game::ItemHoney::mgr->resetMgr();
    delete Game::pelletMgr;
    Game::pelletMgr = new Game::PelletMgr();
    Game::pelletMgr->setupResources();
  }

  MotionSet motions_{kMotions, {10}};
  MotionSet tamagoMotions_{"6\ndead td.bck -1\nhide th.bck -1\nwalk tw.bck 0 0 19 1 -1\nappear ta.bck 5 2 -1\n"
                           "turn tt.bck 0 0 9 1 -1\ncarcass tc.bck -1\n",
                           {10, 10, 20, 20, 10, 10}};
  Egg::Mgr* mgr_ = nullptr;
  Game::TamagoMushi::Mgr* tamago_ = nullptr;
};

TEST_F(EggTest, ItsContentsFollowTheChancesUnnormalisedOrTheForcedDropAndSpraysNeedTheirEvent) {
  // One draw is compared with the running sum of the rates, which are not scaled to add up to 1.
  // With 0.2 and 0.3, a draw of 0.1 gives one nectar, 0.2001 and 0.49 give two, and 0.5 lies past
  // the sum and falls back to one. With 0.3 for the TamagoMushi and 0.5 for red, 0.6 lies between
  // 0.3 and 0.8 and gives red.
  const struct {
    const char* what;
    float rates[5];
    // 0 leaves the choice to the draw. Any other value overrides the rates, and the kind returned
    // for the large ones is one less: 8 gives 7 and 200 gives 199, neither of which leaves honey
    // or a number pellet.
    int forced;
    // When set, red needs event 29 and black event 30; a spray chosen without its event becomes
    // one nectar.
    bool needsFlag;
    int demoFlag;  // -1 none
    double draw;
    int kind;
    const char* honey;
    const char* numbers;
  } cases[] = {
      {"defaults: all 1.0", {1, 1, 1, 1, 1}, 0, true, -1, 0.99, Egg::Drop::kNectar, "0", ""},
      {"below fp01", {0.2f, 0.3f, 0, 0, 0}, 0, true, -1, 0.1, Egg::Drop::kNectar, "0", ""},
      {"at fp01: two", {0.2f, 0.3f, 0, 0, 0}, 0, true, -1, 0.2001, Egg::Drop::kTwoNectars, "00", ""},
      {"below fp01 + fp02: two", {0.2f, 0.3f, 0, 0, 0}, 0, true, -1, 0.49, Egg::Drop::kTwoNectars, "00", ""},
      {"above the sum: one", {0.2f, 0.3f, 0, 0, 0}, 0, true, -1, 0.5, Egg::Drop::kNectar, "0", ""},
      {"red without event 29", {0, 0, 0, 1, 0}, 0, true, -1, 0.5, Egg::Drop::kNectar, "0", ""},
      {"red with event 29", {0, 0, 0, 1, 0}, 0, true, 29, 0.5, Egg::Drop::kRedSpray, "1", ""},
      {"red, no event needed", {0, 0, 0, 1, 0}, 0, false, -1, 0.5, Egg::Drop::kRedSpray, "1", ""},
      {"red past the TamagoMushi's share", {0, 0, 0.3f, 0.5f, 0}, 0, false, -1, 0.6, Egg::Drop::kRedSpray, "1", ""},
      {"black with event 29 only", {0, 0, 0, 0, 1}, 0, true, 29, 0.5, Egg::Drop::kNectar, "0", ""},
      {"black with event 30", {0, 0, 0, 0, 1}, 0, true, 30, 0.5, Egg::Drop::kBlackSpray, "2", ""},
      {"forced 1", {1, 1, 1, 1, 1}, 1, true, -1, 0.5, Egg::Drop::kNumber1, "", "number1 "},
      {"forced 2", {1, 1, 1, 1, 1}, 2, true, -1, 0.5, Egg::Drop::kNumber5, "", "number5 "},
      {"forced 8", {1, 1, 1, 1, 1}, 8, true, -1, 0.5, 7, "", ""},
      {"forced 200", {1, 1, 1, 1, 1}, 200, true, -1, 0.5, 199, "", ""},
  };
  for (const auto& c : cases) {
    // New play data for each case keeps events from carrying over. Otherwise event 29 from "red
    // with event 29" would still be set in "red, no event needed", which would then prove nothing.
    delete Game::playData;
    Game::playData = new Game::PlayData();
    if (c.demoFlag >= 0) Game::playData->setDemoFlag(c.demoFlag);
    setRates(c.rates[0], c.rates[1], c.rates[2], c.rates[3], c.rates[4]);
    parms()->mForcedDrop = static_cast<std::uint8_t>(c.forced);
    parms()->mSprayNeedsFlag = c.needsFlag;
    Egg::Obj* e = egg();
    ASSERT_NE(e, nullptr) << c.what;
    // Scripted after the birth, so that no number drawn while the egg is born can use it up before
    // `dropContents` does.
    enemy_test::scriptNextDraw(enemy_test::drawAt(c.draw));
    EXPECT_EQ(e->dropContents(), c.kind) << c.what;
    EXPECT_EQ(honeyKinds(), c.honey) << c.what;
    EXPECT_EQ(numberPellets(), c.numbers) << c.what;
    // The manager was made for four eggs and the table has fifteen cases, so each egg has to give
    // its slot back.
    e->kill(nullptr);
    clearDrops();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EggTest, TwoNectarsFlyApartAndTenTamagoMushiNeedTheirManagerAndRoomElseOneNectar) {
  setRates(0, 1, 0, 0, 0);
  Egg::Obj* e = egg();
  e->dropContents();
  ASSERT_EQ(honey().size(), 2u);
  const Vector3f a = honey()[0]->getVelocity();
  const Vector3f b = honey()[1]->getVelocity();
  EXPECT_NEAR(a.x, -b.x, 1e-3f) << "opposite sides";
  EXPECT_NEAR(a.z, -b.z, 1e-3f);
  // The direction may be any, so the squared horizontal speed is checked: 2500 is a speed of 50,
  // and the tolerance of 1 on the square is about 0.01 in speed.
  EXPECT_NEAR(a.x * a.x + a.z * a.z, 2500.0f, 1.0f);
  EXPECT_FLOAT_EQ(a.y, 250.0f);
  clearDrops();

  // Dropping does not use the egg up, so the same one serves for the next two drops, under the new
  // rates.
  setRates(0, 0, 1, 0, 0);
  // 30 TamagoMushi in a cave: 21 taken leave 9, too few for the group.
  std::vector<Game::EnemyBase*> taken;
  for (int i = 0; i < 21; ++i) {
    Game::EnemyBirthArg arg;
    arg.mPosition = Vector3f(-2000.0f + 60.0f * i, 20.0f, 2000.0f);
    taken.push_back(tamago_->birth(arg));
  }
  EXPECT_EQ(e->dropContents(), Egg::Drop::kNectar) << "nine free";
  EXPECT_EQ(honeyKinds(), "0");
  EXPECT_EQ(tamagoInUse(), 21);
  clearDrops();
  // One kill leaves 20 in use and exactly ten free, the smallest room the group accepts; the drop
  // then fills all 30.
  taken.front()->kill(nullptr);
  EXPECT_EQ(e->dropContents(), Egg::Drop::kTamagoMushi);
  EXPECT_EQ(tamagoInUse(), 30);
  EXPECT_TRUE(honey().empty());
  for (int i = 0; i < tamago_->getMaxObjects(); ++i) {
    Game::EnemyBase* t = tamago_->getEnemy(i);
    if (t->isEvent(Game::EnemyFlagA::kInUse)) t->kill(nullptr);
  }

  // A section without the TamagoMushi manager.
  dropEnemies();
  // The creator is removed before the egg manager is made again, since making that one also brings
  // the TamagoMushi manager. `tamago_` is not fetched anew, so neither it nor `tamagoInUse` may be
  // used from here on.
  Game::GeneralEnemyMgr::setCreator(Game::TamagoMushi::kType, nullptr);
  mgr_ = static_cast<Egg::Mgr*>(make(Egg::kType, 1));
  ASSERT_NE(mgr_, nullptr);
  animate(mgr_, motions_);
  ASSERT_EQ(general()->getEnemyMgr(Game::TamagoMushi::kType), nullptr);
  e = egg();
  // A plain nectar drop gives the number of draws to compare with. The TamagoMushi choice below
  // must take just as many, which shows that it turns to nectar before drawing anything for the
  // group.
  setRates(1, 0, 0, 0, 0);
  markDraws();
  EXPECT_EQ(e->dropContents(), Egg::Drop::kNectar);
  const int nectarDraws = draws();
  clearDrops();
  setRates(0, 0, 1, 0, 0);
  markDraws();
  EXPECT_EQ(e->dropContents(), Egg::Drop::kNectar);
  EXPECT_EQ(draws(), nectarDraws) << "no facing drawn without a manager";
  EXPECT_EQ(honeyKinds(), "0");
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EggTest, PunchesWobbleItAndTheLastBreaksItWithItsDropTheEffectAndTheSound) {
  Egg::Obj* e = egg(Vector3f(0.0f, 100.0f, 0.0f));
  EXPECT_FLOAT_EQ(e->mPosition.y, enemy_test::FlatMap::kFloor) << "set on the floor";
  EXPECT_TRUE(e->isEvent(Game::EnemyFlagA::kRestingStone));
  EXPECT_TRUE(e->isEvent(Game::EnemyFlagA::kNoStone));
  EXPECT_FALSE(e->isEvent(Game::EnemyFlagA::kCarcass));
  tick();
  EXPECT_TRUE(e->isMotionStopped());
  const float life = e->mLife;
  Game::Navi* navi = captain(0, Vector3f(30.0f, 20.0f, 0.0f));
  // Just over half of its life, so one punch cannot break it: of a life of 100 it would take 51.
  Game::InteractAttack punch(navi, life / 2.0f + 1.0f, nullptr);
  EXPECT_TRUE(e->stimulate(punch));
  tick();
  EXPECT_FALSE(e->isMotionStopped()) << "the wobble plays";
  EXPECT_FLOAT_EQ(e->mInstantDamage, 0.0f);
  // The limit of 12 ticks is just above the 10 given for the wobble in `motions_`, so a wobble
  // that never ends fails the check below instead of hanging.
  for (int i = 0; i < 12 && !e->isMotionStopped(); ++i) tick();
  EXPECT_TRUE(e->isMotionStopped()) << "back at rest after the wobble";
  EXPECT_TRUE(e->isEvent(Game::EnemyFlagA::kInUse));
  e->mFlagsA &= ~Game::EnemyFlagA::kPunch1;
  // More than is left of its life (it recovers meanwhile).
  Game::InteractAttack second(navi, e->mMaxLife, nullptr);
  e->stimulate(second);
  tick();
  tick();
  EXPECT_FALSE(e->isEvent(Game::EnemyFlagA::kInUse)) << "broken";
  EXPECT_EQ(honeyKinds(), "0");
  EXPECT_TRUE(pellets(1).empty()) << "no carcass";
  EXPECT_EQ(e->mDeathEffects, 0);
  EXPECT_EQ(panics_.only(), "");
}

// An egg: its shadow follows the view pass, and none while held.
TEST_F(EggTest, AHeldEggCastsNoShadow) {
  Egg::Obj* o = egg();
  Matrix34 hand = {{{1, 0, 0, 30}, {0, 1, 0, 40}, {0, 0, 1, 50}}};
  // 0x14 and 0x10 differ only in bit 0x04, so the last row shows that even a free egg has no
  // shadow without that bit.
  const struct {
    bool held;
    std::uint8_t lod;
    bool shadow;
  } cases[] = {{false, 0x14, true}, {true, 0x14, false}, {false, 0x10, false}};
  for (const auto& c : cases) {
    if (c.held) o->startCapture(&hand);
    o->mLod = c.lod;
    EXPECT_EQ(o->needShadow(), c.shadow) << c.held << " lod " << int(c.lod);
    // The rows share one egg. Left captured, it would have no shadow in the last row because it is
    // held, whatever its lod.
    if (c.held) o->endCapture();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EggTest, BornFallingItBreaksAtItsFirstBounceOrOnATuffAndHeldAtTheNextBounceAfterRelease) {
  // Dropped: out of the drop wait and falling.
  Egg::Obj* dropped = egg(Vector3f(0.0f, 20.0f, 0.0f), 1);
  EXPECT_FALSE(dropped->isEvent(Game::EnemyFlagA::kRestingStone));
  // The transit is made by hand to skip the drop wait. It also lifts the egg from 20 to above 200,
  // which the next check confirms, so that there is a real fall to land from.
  dropped->getLifecycle()->transit(dropped, Game::EnemyLifecycle::kAppear, nullptr);
  ASSERT_GT(dropped->mPosition.y, 200.0f);
  int ticks = 0;
  while (dropped->isEvent(Game::EnemyFlagA::kInUse) && ticks < 300) {
    tick();
    ++ticks;
  }
  EXPECT_FALSE(dropped->isEvent(Game::EnemyFlagA::kInUse)) << "broken on landing";
  EXPECT_EQ(honeyKinds(), "0");
  clearDrops();

  // Falling into creatures: a tuff or a captain breaks it, an enemy not.
  Game::Tuff* t = tuff(Vector3f(300.0f, 20.0f, 0.0f));
  Game::Navi* n = captain(0, Vector3f(300.0f, 20.0f, 50.0f));
  Egg::Obj* other = egg(Vector3f(600.0f, 20.0f, 0.0f));
  // The callback is called directly and without a tick, so a break shows at once as a life of
  // exactly 0. The collision event is set in every row, whether the egg breaks or not.
  const struct {
    const char* what;
    Game::Creature* with;
    int birthType;
    bool breaks;
  } hits[] = {{"dropped on a tuff", t, 1, true},
              {"dropped on a captain", n, 1, true},
              {"dropped on an enemy", other, 1, false},
              {"placed, a tuff", t, 0, false}};
  for (const auto& h : hits) {
    Egg::Obj* e = egg(Vector3f(300.0f, 200.0f, 0.0f), h.birthType);
    const float life = e->mLife;
    Game::CollEvent event;
    event.mCollidingCreature = h.with;
    e->collisionCallback(event);
    EXPECT_EQ(e->mLife, h.breaks ? 0.0f : life) << h.what;
    EXPECT_TRUE(e->isEvent(Game::EnemyFlagA::kCollEvent)) << h.what;
    e->kill(nullptr);
  }

  // Held: no damage, not living; let go, the next bounce breaks it.
  Egg::Obj* held = egg(Vector3f(-300.0f, 20.0f, 0.0f));
  held->bounceCallback(&map_->mFloorTriangle);
  EXPECT_GT(held->mLife, 0.0f) << "a placed egg ignores bounces";
  // The egg keeps following this matrix while it is held: changing the height in it to 90 moves
  // the egg at the next tick. It therefore has to outlive the capture.
  Matrix34 hand = {{{1, 0, 0, -300}, {0, 1, 0, 80}, {0, 0, 1, 0}}};
  held->startCapture(&hand);
  EXPECT_FALSE(held->isLiving());
  EXPECT_FLOAT_EQ(held->mPosition.y, 80.0f);
  tick();
  hand.mMatrix[1][3] = 90.0f;
  tick();
  EXPECT_FLOAT_EQ(held->mPosition.y, 90.0f) << "it follows the hand";
  held->addDamage(1000.0f, 1.0f);
  EXPECT_FLOAT_EQ(held->mDamageThisFrame, 0.0f);
  held->endCapture();
  EXPECT_TRUE(held->isLiving());
  EXPECT_TRUE(held->isEvent(Game::EnemyFlagA::kInvincible)) << "stays set after the release";
  // `egg` cleared this flag at birth, but after the release it is set. It has to be cleared again,
  // or the egg would not be updated every tick on its way to the floor.
  EXPECT_TRUE(held->isEvent(Game::EnemyFlagA::kCulling));
  held->mFlagsA &= ~Game::EnemyFlagA::kCulling;  // let go in view
  for (int i = 0; i < 300 && held->isEvent(Game::EnemyFlagA::kInUse); ++i) tick();
  EXPECT_FALSE(held->isEvent(Game::EnemyFlagA::kInUse)) << "broken at the bounce after the release";
  EXPECT_EQ(honeyKinds(), "0");
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
