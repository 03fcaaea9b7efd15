// The BombSarai as the game runs it: a manager made by the factory beside
// a bomb-rock manager, over the flat floor with tuffs and captains, and
// test motions (the hovering and flying motions loop; the release lets go
// at key 5; the fall lets the bomb go at key 2 in a loop of 40 frames;
// the take-offs end by themselves).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Bomb.h"
#include "Game/BombSarai.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "qstl/os/rng.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace BS = Game::BombSarai;
namespace ID = Game::BombSarai::StateID;

// Fourteen rows, the first line giving their count. Their order is the order of the length list
// handed to the motion set, so a row added, moved or removed here needs the same change there and
// in the count.
constexpr const char* kMotions =
    "14\n"
    "dead bd.bck 2 2 3 3 4 4 5 5 6 6 8 7 -1\n"
    "fall bf.bck 0 0 2 2 3 3 4 4 5 5 6 6 7 7 8 8 39 1 -1\n"
    "flick bk.bck 5 2 -1\n"
    "bombflick bl.bck 5 2 -1\n"
    "damage bg.bck 0 0 2 2 4 3 19 1 -1\n"
    "release br.bck 5 2 -1\n"
    "move bm.bck 0 0 9 1 -1\n"
    "bombmove bn.bck 0 0 9 1 -1\n"
    "supply bs.bck -1\n"
    "takeoff1 bt.bck -1\n"
    "takeoff2 bu.bck -1\n"
    "carcass bc.bck -1\n"
    "wait bw.bck 0 0 9 1 -1\n"
    "bombwait bx.bck 0 0 9 1 -1\n";

// The joint list of the test model, less the one named in `without`. The load test uses it to take
// away a single joint while the others keep their order.
std::vector<std::string> joints(const std::string& without = std::string()) {
  std::vector<std::string> all = {"root",     "body_joint1", "kuti_joint1", "kamu_jnt1", "balloon1",
                                  "balloon2", "balloon3",    "balloon4",    "balloon5"};
  std::vector<std::string> kept;
  for (const std::string& j : all) {
    if (j != without) kept.push_back(j);
  }
  return kept;
}

// The next simulation draw answers r.
void nextDrawIs(int r) {
  // The inverse of 1103515245 modulo 2^32.
  constexpr std::uint32_t kInverse = 4005161829u;
  // A draw reads the state from bit 16 up, after one step of multiply by 1103515245 and add 12345.
  // So the state wanted after the step is r << 16, and the step is undone backwards: take off
  // 12345, then multiply by the inverse. The subtraction may go below zero, for r = 0 for example;
  // unsigned arithmetic wraps modulo 2^32, which is just what the inverse needs.
  const std::uint32_t next = (static_cast<std::uint32_t>(r) << 16) - 12345u;
  qstl::rng::set_sim_state(next * kInverse);
}

// Fixture for the tests below. A test calls makeManagers first, because sarai() and step() work on
// the managers it builds; sarai() then gives birth to one object, by default 90 over the floor.
class BombSaraiTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"BombSarai", joints()}, {"Bomb", {"root", "core1"}}});
  }
  // The dropper's manager, and a bomb manager of `bombs` objects (none
  // for 0).
  void makeManagers(int bombs) {
    // The bombs are asked for before the dropper's manager is made.
    if (bombs > 0) general()->addEnemyNum(Game::Bomb::kType, static_cast<std::uint8_t>(bombs), nullptr);
    mgr_ = make(BS::kType, 2);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
    if (Game::EnemyMgrBase* b = general()->getEnemyMgr(Game::Bomb::kType)) animate(b, bombMotions_);
  }
  BS::Obj* sarai(const Vector3f& at = Vector3f(0.0f, 90.0f, 0.0f)) {
    return static_cast<BS::Obj*>(bearAt(BS::kType, at));
  }
  // Clears the culling flag on every object of the manager before the tick, so that no object is
  // run as a culled one, wherever the test has put it.
  void step() {
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  // Gone with no carcass: the object is free for the next birth.
  void remove(Game::EnemyBase* e) {
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    e->kill(&quiet);
  }
  // Births n tuffs at the object's own position and hangs them on it. Colour 1 is the ordinary
  // case; the black tuff of the fall test is colour 3.
  void stick(BS::Obj* s, int n, int colour = 1) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(tuff(s->mPosition, colour)->startStick(s, nullptr));
  }

  // One length in frames per row of the table, matched by position: the fall, second in both, is
  // 40 long and its row ends its loop at 39.
  MotionSet motions_{kMotions, {12, 40, 10, 10, 20, 10, 10, 10, 10, 60, 40, 10, 10, 10}};
  MotionSet bombMotions_{"2\nfuse bf.bck 15 2 -1\ncount bc.bck -1\n", {60, 10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

TEST_F(BombSaraiTest, ACaptainInSightGetsABombProducedCarriedAndThrownAtIt) {
  makeManagers(2);
  EXPECT_STREQ(mgr_->getName(), "バクダンサライマネージャ");
  BS::Obj* s = sarai();
  EXPECT_EQ(s->getCurrStateID(), ID::kWait);
  EXPECT_TRUE(s->isFlying());
  captain(0, Vector3f(0.0f, 0.0f, 150.0f));
  const int supply = tickUntil(s, ID::kSupply, 60);
  ASSERT_GT(supply, 0);
  ASSERT_NE(s->mBomb, nullptr);
  EXPECT_TRUE(s->mBomb->isHeld());
  EXPECT_EQ(s->mBomb->mCarrier, s);
  // Kept aside because the release clears s->mBomb, and the bomb itself is checked afterwards.
  Game::Bomb::Obj* bomb = s->mBomb;
  ASSERT_GT(tickUntil(s, ID::kRelease, 300), 0) << "flown at and within reach";
  ASSERT_GT(tickUntil(s, ID::kWait, 60), 0);
  EXPECT_EQ(s->mBomb, nullptr);
  EXPECT_FALSE(bomb->isHeld());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BombSaraiTest, ClingingTuffsSetTheClimbAndTheShakeOffChanceAndFiveIsTheCap) {
  makeManagers(1);
  // Each tuff up to five takes 0.1 off the climb factor, and the chance goes from 0.1 at one tuff
  // to 0.7 at five in steps of 0.15. The rows for 6 and 9 repeat the values of 5, which pins the
  // cap.
  const struct {
    int stuck;
    float climb, chance;
  } cases[] = {
      {0, 1.5f, 0.0f}, {1, 1.4f, 0.1f}, {3, 1.2f, 0.4f}, {5, 1.0f, 0.7f}, {6, 1.0f, 0.7f}, {9, 1.0f, 0.7f},
  };
  for (const auto& c : cases) {
    BS::Obj* s = sarai();
    ASSERT_NE(s, nullptr);
    // 10 over the floor: 80 below the flight height, too low to sway.
    s->mPosition.y = s->floorHeight() + 10.0f;
    stick(s, c.stuck);
    EXPECT_FLOAT_EQ(s->setHeightVelocity(false), 10.0f);
    // The climb is the factor times the height still missing: with three stuck, 1.2 * 80 = 96.
    EXPECT_NEAR(s->mVelocity.y, c.climb * 80.0f, 0.01f) << c.stuck << " stuck";
    EXPECT_FLOAT_EQ(s->mTargetVelocity.y, 0.0f) << c.stuck << " stuck: the climb sets the velocity alone";
    if (c.stuck > 0) {
      // The chance as a threshold on a draw out of 32768: 0.4 gives 13107, so the draws tried are
      // 13105 and 13109. The margin of 2 keeps float rounding of the chance from deciding the
      // result.
      const int edge = static_cast<int>(c.chance * 32768.0f);
      nextDrawIs(edge - 2);
      EXPECT_EQ(s->getStickStateID(), ID::kFlick) << c.stuck << " stuck, a draw just under the chance";
      nextDrawIs(edge + 2);
      EXPECT_EQ(s->getStickStateID(), ID::kFall) << c.stuck << " stuck, a draw just over it";
    } else {
      EXPECT_EQ(s->getStickStateID(), -1);
    }
    // Tuffs are let go before they are killed, and none is left over, so the next row counts only
    // the ones it hangs on itself.
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      if (Game::tuffMgr->isLive(i)) {
        Game::tuffMgr->mArray[i].endStick();
        Game::tuffMgr->mArray[i].kill(nullptr);
      }
    }
    remove(s);
  }
}

TEST_F(BombSaraiTest, OneBlackTuffForcesTheFallAndABombHeldMakesTheFlickTheBombFlick) {
  makeManagers(1);
  BS::Obj* s = sarai();
  Game::Tuff* black = tuff(s->mPosition, 3);
  ASSERT_TRUE(black->startStick(s, nullptr));
  // A draw of 0 lies under any chance above zero and would give the flick, as it does for the
  // ordinary tuff further down. The fall can therefore come only from the black one.
  nextDrawIs(0);
  EXPECT_EQ(s->getStickStateID(), ID::kFall);
  black->endStick();
  stick(s, 1);
  s->createBomb();
  ASSERT_NE(s->mBomb, nullptr);
  nextDrawIs(0);
  EXPECT_EQ(s->getStickStateID(), ID::kBombFlick);
}

TEST_F(BombSaraiTest, OutsideItsTerritoryItSeesNobodyEvenRightBesideIt) {
  makeManagers(1);
  BS::Obj* s = sarai();
  const float territory = s->parms()->mGeneral.mTerritory();
  s->mPosition = Vector3f(0.0f, 90.0f, territory + 10.0f);
  Game::Tuff* t = tuff(Vector3f(0.0f, 0.0f, territory + 30.0f));
  captain(0, Vector3f(5.0f, 0.0f, territory + 40.0f));
  EXPECT_EQ(s->searchTarget(), nullptr);
  // The object is now 10 inside while the tuff stands 5 outside, and the tuff is found. It is the
  // searcher's own place that counts against the territory, not the target's.
  s->mPosition = Vector3f(0.0f, 90.0f, territory - 10.0f);
  t->setPosition(Vector3f(0.0f, 0.0f, territory + 5.0f), false);
  EXPECT_EQ(s->searchTarget(), t);
}

TEST_F(BombSaraiTest, InsideItsTerritoryItSeesATuffAheadOnlyWithinFp12) {
  makeManagers(1);
  BS::Obj* s = sarai();
  const float sight = s->parms()->mGeneral.mSightDistance();
  // Guards the meaning of the far case: a search that held a plain distance against the squared
  // range would still see a tuff 5 beyond fp12, and the test would catch it only while fp12
  // squared is larger than that distance.
  ASSERT_LT(sight + 10.0f, sight * sight);
  // Facing angle 0 looks along +z, hence sine for x and cosine for z.
  const Vector3f ahead(std::sin(s->mFaceDir), 0.0f, std::cos(s->mFaceDir));
  for (const float beyond : {5.0f, -5.0f}) {
    Vector3f at = s->mPosition + ahead * (sight + beyond);
    at.y = 0.0f;
    Game::Tuff* t = tuff(at);
    EXPECT_EQ(s->searchTarget(), beyond < 0.0f ? t : nullptr) << beyond << " beyond fp12";
    t->kill(nullptr);
  }
}

TEST_F(BombSaraiTest, TheMoveTargetLiesOnTheFarSideOfHomeWithinTheRingOfItsMode) {
  makeManagers(1);
  BS::Obj* s = sarai();
  const Game::EnemyParmsBase::Parms& g = s->parms()->mGeneral;
  const struct {
    const char* what;
    std::uint32_t mode;
    float inner, outer;
  } cases[] = {{"story", Game::kModeStory, g.mHomeRange(), g.mTerritory()},
               {"versus", Game::kModeVersus, 50.0f, 100.0f},
               {"challenge", Game::kModeChallenge2P, 50.0f, 100.0f}};
  for (const auto& c : cases) {
    Game::gameSystem->mMode = c.mode;
    // Off home by a known offset, since the far side has no meaning for an object standing exactly
    // at home.
    s->mPosition = s->mHomePosition + Vector3f(30.0f, 0.0f, -20.0f);
    for (int seed = 1; seed <= 40; ++seed) {
      qstl::rng::set_sim_state(static_cast<std::uint32_t>(seed) * 7919u);
      markDraws();
      s->setRandTarget();
      // The number of draws is part of the behaviour: one more or one less would shift every later
      // result of the shared simulation generator.
      EXPECT_EQ(draws(), 2);
      const Vector3f t = s->mMoveTarget - s->mHomePosition;
      const Vector3f p = s->mPosition - s->mHomePosition;
      const float r = std::sqrt(t.x * t.x + t.z * t.z);
      EXPECT_GE(r, c.inner - 0.01f) << c.what;
      EXPECT_LE(r, c.outer + 0.01f) << c.what;
      // The dot product divided by both lengths is the cosine of the angle between target and
      // object as seen from home. At most 0.01 means at least about 89.4 degrees apart, a right
      // angle with a little room for rounding.
      EXPECT_LE(t.x * p.x + t.z * p.z, 0.01f * r * std::sqrt(p.x * p.x + p.z * p.z)) << c.what << ": far side";
    }
  }
  // The mode belongs to the global game system, so it is put back after the last row.
  Game::gameSystem->mMode = Game::kModeStory;
}

TEST_F(BombSaraiTest, ABlastHurtsItOnlyOnTheFloor) {
  makeManagers(1);
  BS::Obj* s = sarai();
  const struct {
    const char* what;
    bool onFloor;
    float damage;
  } cases[] = {{"in the air", false, 0.0f}, {"on the floor", true, 30.0f}};
  for (const auto& c : cases) {
    // The object stays at height 90 in both rows; the floor triangle alone tells it whether it is
    // on the floor.
    s->mBounceTriangle = c.onFloor ? &map_->mFloorTriangle : nullptr;
    s->mDamageThisFrame = 0.0f;
    Game::InteractBomb blast(nullptr, 30.0f, Vector3f(0.0f, 0.0f, 0.0f));
    s->stimulate(blast);
    EXPECT_FLOAT_EQ(s->mDamageThisFrame, c.damage) << c.what;
  }
}

TEST_F(BombSaraiTest, WithoutABombManagerOrAFreeBombTheReleaseLetsNothingGo) {
  const struct {
    const char* what;
    bool manager;
  } cases[] = {{"no bomb manager", false}, {"every bomb in use", true}};
  for (const auto& c : cases) {
    makeManagers(0);
    // The dropper's row brings its own bomb manager: taken out of the
    // general manager, or every bomb born.
    Game::EnemyMgrBase* bombs = general()->getEnemyMgr(Game::Bomb::kType);
    ASSERT_NE(bombs, nullptr);
    if (!c.manager) {
      for (CNode* n = general()->mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
        if (static_cast<Game::EnemyMgrNode*>(n)->mType == Game::Bomb::kType) {
          // The loop stops right after the removal, because the removed node can no longer be
          // relied on to lead to the next one.
          n->remove();
          break;
        }
      }
      ASSERT_EQ(general()->getEnemyMgr(Game::Bomb::kType), nullptr);
    } else {
      Game::EnemyBirthArg arg;
      while (general()->birth(Game::Bomb::kType, arg) != nullptr) {
      }
    }
    BS::Obj* s = sarai();
    s->mFsm->transit(s, ID::kSupply, nullptr);
    EXPECT_EQ(s->mBomb, nullptr) << c.what;
    // Forced without a bomb in hand: the release must still play through to the wait state.
    s->mFsm->transit(s, ID::kRelease, nullptr);
    ASSERT_GT(tickUntil(s, ID::kWait, 60), 0) << c.what;
    EXPECT_EQ(s->mBomb, nullptr) << c.what;
    EXPECT_EQ(panics_.only(), "") << c.what;
    // The next row builds its managers anew, with a bomb manager neither missing nor used up.
    dropEnemies();
  }
}

TEST_F(BombSaraiTest, ABombHeldOverFifteenSecondsIsLetGoWithNobodyInSight) {
  makeManagers(1);
  BS::Obj* s = sarai();
  s->mFsm->transit(s, ID::kSupply, nullptr);
  ASSERT_NE(s->mBomb, nullptr);
  s->mFsm->transit(s, ID::kBombWait, nullptr);
  // At 1/30 s a tick the first step brings the timer to about 14.93, still under 15; five more
  // bring it to about 15.1.
  s->mBombHoldTimer = 14.9f;
  step();
  EXPECT_EQ(s->mNextState, -1) << "not yet";
  EXPECT_FALSE(s->isFinishMotion());
  for (int i = 0; i < 5; ++i) step();
  // The release is only chosen here, in mNextState. The state itself changes later, which the
  // tickUntil below waits for.
  EXPECT_EQ(s->mNextState, ID::kRelease);
  ASSERT_GT(tickUntil(s, ID::kRelease, 30), 0);
  ASSERT_GT(tickUntil(s, ID::kWait, 30), 0);
  EXPECT_EQ(s->mBomb, nullptr);
}

TEST_F(BombSaraiTest, ACreatureFarBelowInsideTheFlatRangeTriggersTheRelease) {
  makeManagers(1);
  const struct {
    const char* what;
    float ahead;
    int next;
  } cases[] = {{"far below, within fp22 across", 20.0f, ID::kRelease}, {"beyond fp22 across", 120.0f, -1}};
  for (const auto& c : cases) {
    BS::Obj* s = sarai(Vector3f(0.0f, 150.0f, 0.0f));
    s->mFsm->transit(s, ID::kSupply, nullptr);
    s->mFsm->transit(s, ID::kBombMove, nullptr);
    Game::Tuff* t = tuff(Vector3f(0.0f, 0.0f, c.ahead));
    const Vector3f d = t->getPosition() - s->mPosition;
    ASSERT_GT(d.x * d.x + d.y * d.y + d.z * d.z, 70.0f * 70.0f) << "outside the 3D release range";
    // Runs the state alone instead of a whole tick, so the distances set up above are the ones it
    // judges. At 150 up, a tuff 20 ahead is about 151 away in a straight line but only 20 across.
    s->mFsm->exec(s);
    EXPECT_EQ(s->mNextState, c.next) << c.what;
    t->kill(nullptr);
    remove(s);
  }
}

TEST_F(BombSaraiTest, TheFallFinishesAfterOneSecondEvenHighAboveTheFloor) {
  makeManagers(1);
  BS::Obj* s = sarai(Vector3f(0.0f, 200.0f, 0.0f));
  s->mFsm->transit(s, ID::kFall, nullptr);
  int ticks = 0;
  while (!s->isFinishMotion() && ticks < 60) {
    // Height and velocity are reset before each exec, so the object never gets near the floor and
    // time alone can end the fall.
    s->mPosition.y = 200.0f;
    s->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    s->mFsm->exec(s);
    ++ticks;
  }
  EXPECT_GE(ticks, 30) << "not before 1 s at 1/30 s a tick";
  // Thirty additions of 1/30 may come out a hair under 1, so one tick more is allowed.
  EXPECT_LE(ticks, 31) << "the first exec after 1 s";
}

TEST_F(BombSaraiTest, PetrifiedHoldingABombItFallsDropsTheBombAtKeyTwoThenTurnsToStone) {
  makeManagers(1);
  BS::Obj* s = sarai();
  s->mFsm->transit(s, ID::kSupply, nullptr);
  s->mFsm->transit(s, ID::kBombWait, nullptr);
  Game::Bomb::Obj* bomb = s->mBomb;
  ASSERT_NE(bomb, nullptr);
  Game::InteractDope spray(nullptr, 1);
  // While a bomb is held the petrification is only noted as a request; the fall has to drop the
  // bomb first.
  s->stimulate(spray);
  EXPECT_NE(s->getLifecycleStateID(), Game::EnemyLifecycle::kStone) << "held back";
  EXPECT_TRUE(s->isEvent(Game::EnemyFlagA::kStoneRequested));
  step();
  EXPECT_EQ(s->getCurrStateID(), ID::kFall);
  int ticks = 0;
  while (s->mBomb != nullptr && ticks++ < 20) {
    EXPECT_NE(s->getLifecycleStateID(), Game::EnemyLifecycle::kStone);
    step();
  }
  EXPECT_EQ(s->mBomb, nullptr);
  EXPECT_FALSE(bomb->isHeld());
  // The stone state is expected one tick after the bomb has gone, not in the same one.
  step();
  EXPECT_EQ(s->getLifecycleStateID(), Game::EnemyLifecycle::kStone);
}

TEST_F(BombSaraiTest, HalfLifeExactlyTakesTheQuickTakeOff) {
  makeManagers(1);
  // The rows at 0.5 pin the boundary: exactly half already counts as low life. Halving a float is
  // exact, so the comparison really meets equality, and 0.51 lies just above it.
  const struct {
    const char* what;
    float life;
    bool stoneEnd;
    int takeOff;
  } cases[] = {
      {"stone end above half", 0.51f, true, ID::kTakeOff1},
      {"stone end at half", 0.5f, true, ID::kTakeOff2},
      {"struggle end above half", 0.51f, false, ID::kTakeOff1},
      {"struggle end at half", 0.5f, false, ID::kTakeOff2},
  };
  for (const auto& c : cases) {
    BS::Obj* s = sarai(Vector3f(0.0f, 0.0f, 0.0f));
    // No regrowth: the life stays where the case puts it.
    s->parms()->mGeneral.mLifeRecoverRate.mValue = 0.0f;
    s->mLife = c.life * s->parms()->mGeneral.mLife();
    if (c.stoneEnd) {
      // The end of the stone changes the state at once, without a tick; the struggle needs ticks
      // to get there.
      s->onStoneEnd();
    } else {
      s->mFsm->transit(s, ID::kDamage, nullptr);
      ASSERT_GT(tickUntil(s, c.takeOff, 30), 0) << c.what << ": nothing clings, so the struggle ends";
    }
    EXPECT_EQ(s->getCurrStateID(), c.takeOff) << c.what;
    remove(s);
  }
}

TEST_F(BombSaraiTest, AModelWithoutOneOfItsThreeJointsStopsTheLoadWhereThatJointIsLookedUp) {
  const struct {
    const char* joint;
    const char* where;
  } cases[] = {{"kuti_joint1", "plugProjectEskelinU/BombSarai:70 T2Assert"},
               {"kamu_jnt1", "plugProjectEskelinU/BombSarai:72 T2Assert"},
               {"body_joint1", "plugProjectEskelinU/BombSarai:74 T2Assert"}};
  for (const auto& c : cases) {
    dropEnemies();
    insertModels({{"BombSarai", joints(c.joint)}, {"Bomb", {"root", "core1"}}});
    // Drops the message of the row before, as exactly one place is expected for each missing
    // joint.
    panics_.messages().clear();
    general()->addEnemyNum(BS::kType, 1, nullptr);
    general()->allocateEnemys(0, -1);
    // The places differ because the joints are looked up one after another: without body_joint1
    // the first two are found and the load stops at the third.
    EXPECT_EQ(panics_.onlyWhere(), c.where) << c.joint;
  }
}

}  // namespace
