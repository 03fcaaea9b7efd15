// The enemies' search and attack functions over a tuff manager and two
// captains: the nearest searches by range, best and angle, the captain on
// a tie, the flicks of stuck tuffs with their draws, the attack at its
// range, the presence tests and the walk toward a target.
#include "Game/EnemyFunc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/CollPart.h"
#include "Game/CreatureStick.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "TSM/EnemyBase.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/EnemyServiceFixture.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace {

using enemy_test::EnemyServiceTest;
using enemy_test::scriptNextDraw;
namespace Func = Game::EnemyFunc;

// Each test sets tuffs and captains around one probe enemy that stands at the origin facing +z,
// then calls a search, flick, attack, walk or eating function on that enemy. Results are read back
// from return values, stick links, state ids and the enemy's own fields. With the enemy at the
// origin, a creature's coordinates are also its offset, so distances can be read straight off the
// positions. The helpers place creatures through the real managers, except for sticking, which
// writes the links by hand and records the creature for the teardown.
class EnemyFuncTest : public EnemyServiceTest {
 protected:
  void SetUp() override {
    EnemyServiceTest::SetUp();
    makeGameSystem();
    Game::Stickers::createStorage();
    Game::tuffMgr = new Game::TuffMgr();
    Game::tuffMgr->allocTuffs(8);
    Game::naviMgr = new Game::NaviMgr();
    makeProbes(1);
    enemy_ = bear(0, Vector3f(0.0f, 0.0f, 0.0f));
    enemy_->mFaceDir = 0.0f;  // facing +z
  }
  void TearDown() override {
    // The list holds plain pointers to creatures the two managers own, so it has to be walked
    // before either manager is deleted. A creature flicked off during the test is still listed, so
    // endStick also runs on one whose stick target is already null.
    for (Game::Creature* c : stuck_) c->endStick();
    delete Game::tuffMgr;
    Game::tuffMgr = nullptr;
    delete Game::naviMgr;
    Game::naviMgr = nullptr;
    Game::Stickers::destroyStorage();
    EnemyServiceTest::TearDown();
  }
  // Born from the pool of eight that SetUp allocates; the result of birth is used without a null
  // test, so a test must not ask for more than eight living tuffs. Position and life are set after
  // init, so they hold whatever init leaves behind.
  Game::Tuff* tuff(const Vector3f& at, bool alive = true) {
    Game::Tuff* t = Game::tuffMgr->birth();
    Game::TuffInitArg init;
    t->init(&init);
    t->setPosition(at, false);
    t->setAlive(alive);
    return t;
  }
  // A captain that already exists at the index is moved and revived or killed instead of born
  // again. Tables can therefore call this once per row and keep dealing with the same two
  // captains.
  Game::Navi* captain(int index, const Vector3f& at, bool alive = true) {
    Game::Navi* n = Game::naviMgr->getAt(index);
    if (n == nullptr) n = Game::naviMgr->birth(index);
    n->setPosition(at, false);
    n->setAlive(alive);
    return n;
  }
  // Sticks the creature to the enemy (in a mouth when given one).
  void stick(Game::Creature* c, Game::CollPart* part = nullptr) {
    // Pushes the creature at the head of the enemy's sticker list. The old head must be read into
    // the next link before the head is overwritten. The creature's own previous link is left as it
    // was, so it must not be in a list already. Sticking A, then B, then C gives the chain C, B,
    // A.
    c->mStickTarget = enemy_;
    c->mStickPart = part;
    c->mNextStick = enemy_->mStickerHead;
    if (enemy_->mStickerHead != nullptr) enemy_->mStickerHead->mPrevStick = c;
    enemy_->mStickerHead = c;
    stuck_.push_back(c);
  }

  Game::EnemyBase* enemy_ = nullptr;
  std::vector<Game::Creature*> stuck_;
  // The mouth part stuck tuffs hang on (it outlives their ends).
  Game::MouthCollPart mouth_;
};

TEST_F(EnemyFuncTest, TheNearestSearchKeepsStrictlyNearerCandidatesWithinRangeBestAndAngle) {
  const struct {
    const char* what;
    Vector3f first, second;
    // The best value is a squared distance on the way in and on the way out, while the range is a
    // plain one. With range 50 and best 100 a candidate must be nearer than 10. With best 5000 the
    // range is tighter, since 50 squared is 2500, so a captain at 51 (2601) fails although it
    // beats the best.
    float halfAngle, range, best;  // best < 0: none given
    int found;                     // 0 the first captain, 1 the second, -1 none
    float bestOut;
  } cases[] = {
      {"negative range: any distance", {0, 0, 5000}, {0, 0, 9000}, 90.0f, -1.0f, -1.0f, 0, 5000.0f * 5000.0f},
      {"range 50, best 100: only nearer than 10", {0, 0, 11}, {0, 0, 9}, 90.0f, 50.0f, 100.0f, 1, 81.0f},
      {"range 50, best 100: 10 is not nearer", {0, 0, 10}, {0, 0, 30}, 90.0f, 50.0f, 100.0f, -1, 100.0f},
      {"range 50, best 5000: the range bounds", {0, 0, 51}, {0, 0, 60}, 90.0f, 50.0f, 5000.0f, -1, 5000.0f},
      {"horizontal distance only", {0, 500, 20}, {0, 0, 30}, 90.0f, 50.0f, -1.0f, 0, 400.0f},
      {"half angle 180: behind too", {0, 0, -20}, {0, 0, 40}, 180.0f, 100.0f, -1.0f, 0, 400.0f},
      {"half angle 0: straight ahead only", {1, 0, 20}, {0, 0, 40}, 0.0f, 100.0f, -1.0f, 1, 1600.0f},
      {"a tie keeps the first", {0, 0, 20}, {20, 0, 0}, 90.0f, 100.0f, -1.0f, 0, 400.0f},
  };
  for (const auto& c : cases) {
    Game::Navi* a = captain(0, c.first);
    Game::Navi* b = captain(1, c.second);
    // The search writes through the pointer, so each row works on a copy. When nobody is found the
    // copy must come back unchanged, as in the rows that expect 100 and 5000 again.
    float best = c.best;
    Game::Navi* found = Func::getNearestNavi(enemy_, c.halfAngle, c.range, c.best >= 0.0f ? &best : nullptr);
    EXPECT_EQ(found, c.found == 0 ? a : c.found == 1 ? b : nullptr) << c.what;
    if (c.best >= 0.0f) {
      EXPECT_FLOAT_EQ(best, c.bestOut) << c.what;
    }
  }
  // Dead captains and tuffs in a mouth are no targets; the tuff search is
  // the same over qualifying tuffs.
  captain(0, Vector3f(0, 0, 5), false);
  // The living captain is the farther of the two, 8 against 5, so counting the dead one would
  // change the answer.
  captain(1, Vector3f(0, 0, 8));
  EXPECT_EQ(Func::getNearestNavi(enemy_, 90.0f, 50.0f), Game::naviMgr->getAt(1));
  // Both unfit tuffs, one in a mouth at 3 and one dead at 4, stand nearer than the expected one at
  // 6. Letting either through would make it the result.
  Game::Tuff* swallowed = tuff(Vector3f(0, 0, 3));
  stick(swallowed, &mouth_);
  Game::Tuff* near = tuff(Vector3f(0, 0, 6));
  tuff(Vector3f(0, 0, 4), false);
  EXPECT_EQ(Func::getNearestTuff(enemy_, 90.0f, 50.0f), near);
  EXPECT_EQ(panics_.only(), "");
}

// The two candidates lie on different axes, both 20 away, so their squared distances are an equal
// 400. Moving the tuff to 19 makes its square 361, and it wins.
TEST_F(EnemyFuncTest, ATuffAtTheCaptainsDistanceLeavesTheCaptainChosen) {
  Game::Navi* navi = captain(0, Vector3f(0, 0, 20));
  Game::Tuff* t = tuff(Vector3f(20, 0, 0));
  float best = -1.0f;
  EXPECT_EQ(Func::getNearestTuffOrNavi(enemy_, 180.0f, 100.0f, nullptr), navi) << "a tie: the captain";
  t->setPosition(Vector3f(19.0f, 0.0f, 0.0f), false);
  // A starting value this large leaves the range of 100 as the effective bound, and the value read
  // back is then the winner's squared distance.
  best = 1.0e9f;
  EXPECT_EQ(Func::getNearestTuffOrNavi(enemy_, 180.0f, 100.0f, &best), t) << "strictly nearer: the tuff";
  EXPECT_FLOAT_EQ(best, 361.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyFuncTest, FlickingStuckTuffsDrawsOncePerPassingTuffAndSparesThoseInAMouth) {
  Game::Tuff* free1 = tuff(Vector3f(1, 0, 0));
  Game::Tuff* free2 = tuff(Vector3f(2, 0, 0));
  Game::Tuff* inMouth = tuff(Vector3f(3, 0, 0));
  Game::Navi* navi = captain(0, Vector3f(4, 0, 0));
  // Each stick goes to the head, so the list now runs captain, tuff in the mouth, second free
  // tuff, first free tuff.
  stick(free1);
  stick(free2);
  stick(inMouth, &mouth_);
  stick(navi);
  // The tuff in the mouth uses up a draw although it is not let go, which makes three draws for
  // three tuffs. A change to that count would shift every later value taken from the shared random
  // source.
  markDraws();
  Func::flickStickTuff(enemy_, 0.0f, 10.0f, 1.0f, 0.0f);
  EXPECT_EQ(draws(), 3) << "one draw a stuck tuff, none for the captain";
  EXPECT_EQ(enemy_->mStickerHead != nullptr, true);
  for (Game::Creature* c : {static_cast<Game::Creature*>(free1), static_cast<Game::Creature*>(free2),
                            static_cast<Game::Creature*>(inMouth)}) {
    EXPECT_EQ(c->mStickTarget, enemy_) << "chance 0 flicks nothing";
  }
  Func::flickStickTuff(enemy_, 1.0f, 10.0f, 1.0f, 0.0f);
  EXPECT_EQ(free1->mStickTarget, nullptr);
  EXPECT_EQ(free2->mStickTarget, nullptr);
  EXPECT_EQ(inMouth->mStickTarget, enemy_) << "a tuff in a mouth stays";
  EXPECT_EQ(navi->mStickTarget, enemy_) << "only tuffs";
  // The colour count includes a tuff held in a mouth; it is the one tuff left on the enemy here.
  EXPECT_EQ(Func::getStickTuffColorNum(enemy_, inMouth->mColourKind), 1);
  // The chance is strict: at 0.5 a draw of one half keeps the tufflet on,
  // one just under it flicks it.
  Game::Tuff* last = tuff(Vector3f(5, 0, 0));
  stick(last);
  // The scripted value has to fall to this tuff, which was just pushed at the head, ahead of the
  // captain and the tuff still in the mouth. 16384 gives one half, which is not below 0.5, and
  // 16383 is one step lower and passes.
  scriptNextDraw(16384);
  Func::flickStickTuff(enemy_, 0.5f, 10.0f, 1.0f, 0.0f);
  EXPECT_EQ(last->mStickTarget, enemy_) << "a draw at the chance";
  scriptNextDraw(16383);
  Func::flickStickTuff(enemy_, 0.5f, 10.0f, 1.0f, 0.0f);
  EXPECT_EQ(last->mStickTarget, nullptr) << "a draw just under it";
  EXPECT_EQ(panics_.only(), "");
}

// The shake-off flicks: tuffs and captains strictly within the range in
// space, never a tuff stuck to the enemy itself.
TEST_F(EnemyFuncTest, TheNearbyFlicksReachTuffsAndCaptainsStrictlyWithinTheRangeButNoneStuckToTheEnemy) {
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  // The range is 10, measured in all three axes. (0, 8, 8) is only 8 away on the ground but about
  // 11.3 in space, so it is spared, while (0, -6, -6) is about 8.5 away and is blown although it
  // lies below the enemy.
  const struct {
    Vector3f at;
    bool flicked;
  } tuffs[] = {{{9, 0, 0}, true}, {{10, 0, 0}, false}, {{0, 8, 8}, false}, {{0, -6, -6}, true}};
  std::vector<Game::Tuff*> born;
  for (const auto& c : tuffs) born.push_back(tuff(c.at));
  // At 5 units this tuff is well inside the range, so the stick link is the one thing that spares
  // it.
  Game::Tuff* stuck = tuff(Vector3f(5, 0, 0));
  stick(stuck);
  Func::flickNearbyTuff(enemy_, 10.0f, 100.0f, 0.0f, 0.0f);
  for (std::size_t i = 0; i < born.size(); ++i) {
    const Vector3f& at = tuffs[i].at;
    EXPECT_EQ(born[i]->getStateID() == Game::TUFF_Blow, tuffs[i].flicked) << at.x << " " << at.y << " " << at.z;
  }
  EXPECT_NE(stuck->getStateID(), Game::TUFF_Blow) << "stuck to the enemy";
  EXPECT_EQ(stuck->mStickTarget, enemy_);

  Game::Navi* near = captain(0, Vector3f(0, 6, -6));
  Game::Navi* edge = captain(1, Vector3f(0, 0, 10));
  // Both captains start from Walk, so a Flick state afterwards can only come from the call under
  // test.
  near->transit(Game::NSID_Walk, nullptr);
  edge->transit(Game::NSID_Walk, nullptr);
  Func::flickNearbyNavi(enemy_, 10.0f, 100.0f, 0.0f, 0.0f);
  EXPECT_EQ(near->getStateID(), Game::NSID_Flick);
  EXPECT_EQ(edge->getStateID(), Game::NSID_Walk) << "at the range";
  // The first captain is put back to Walk and moved out to 50, which leaves the other as the one
  // being tested: 8 away across the ground, about 11.3 in space.
  near->transit(Game::NSID_Walk, nullptr);
  near->setPosition(Vector3f(0, 0, 50), false);
  edge->setPosition(Vector3f(0, 8, 8), false);
  Func::flickNearbyNavi(enemy_, 10.0f, 100.0f, 0.0f, 0.0f);
  EXPECT_EQ(edge->getStateID(), Game::NSID_Walk) << "within the range across, beyond it in space";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyFuncTest, AnAttackAtExactlyItsRangeMissesAndThePresenceOfCaptainsCountsTheDead) {
  captain(0, Vector3f(0, 0, 50));
  // Straight behind the enemy, this captain is at an angle of exactly 180 degrees. The angle test
  // is strict, so 180 leaves it out and 181 takes it in, and the count of 2 shows that the attack
  // hits dead captains too.
  captain(1, Vector3f(0, 0, -10), false);
  EXPECT_EQ(Func::attackNavi(enemy_, 50.0f, 90.0f, 5.0f, nullptr), 0) << "exactly at the range";
  EXPECT_EQ(Func::attackNavi(enemy_, 50.5f, 90.0f, 5.0f, nullptr), 1) << "the one behind is outside the angle";
  EXPECT_EQ(Func::attackNavi(enemy_, 50.5f, 180.0f, 5.0f, nullptr), 1) << "180 is the whole circle only strictly";
  EXPECT_EQ(Func::attackNavi(enemy_, 50.5f, 181.0f, 5.0f, nullptr), 2);
  // The living captain is 50 away, so a yes at 11 can only come from the dead one at 10.
  EXPECT_TRUE(Func::isThereNavi(enemy_, 11.0f)) << "the dead captain counts";
  EXPECT_FALSE(Func::isThereNavi(enemy_, 10.0f)) << "strictly within";
  tuff(Vector3f(0, 0, 5), false);
  EXPECT_FALSE(Func::isThereTuff(enemy_, 20.0f)) << "a dead tuff does not";
  // Sides of 3 and 4 put this tuff exactly 5 away, which makes the range of 5 below an exact
  // boundary.
  tuff(Vector3f(3, 0, 4));
  EXPECT_EQ(Func::countTuffInRange(enemy_, 20.0f), 1);
  EXPECT_EQ(Func::countTuffInRange(enemy_, 5.0f), 0) << "strictly within: 5 away";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyFuncTest, TheWalkTurnsByTheFactorUpToTheMaximumAndSetsTheTargetSpeed) {
  const struct {
    // The maximum turn is in degrees and the expected facing in radians. The turn is the angle to
    // the target times the factor, then clamped: 90 degrees times 0.1 is 9, under the limit of 30.
    // A negative facing wraps into the range from 0 to two pi, so -90 degrees is expected as 270.
    float targetX, targetZ, factor, maxTurn, face;
  } cases[] = {
      {100.0f, 0.0f, 0.5f, 30.0f, kPi / 6.0f},      // wants 45 degrees, clamped to 30
      {100.0f, 0.0f, 0.1f, 30.0f, kPi / 20.0f},     // 9 degrees
      {-100.0f, 0.0f, 1.0f, 180.0f, 1.5f * kPi},  // the left turn, wrapped
      {-100.0f, 0.0f, 0.5f, 30.0f, kTwoPi - kPi / 6.0f},  // wants 45 to the left, clamped to 30
  };
  Game::Navi* target = captain(0, Vector3f(0, 0, 0));
  for (const auto& c : cases) {
    // The turn starts from the current facing, so without this reset each row would build on the
    // one before.
    enemy_->mFaceDir = 0.0f;
    target->setPosition(Vector3f(c.targetX, 0.0f, c.targetZ), false);
    const float z = enemy_->walkToTarget(target, 80.0f, c.factor, c.maxTurn);
    EXPECT_NEAR(enemy_->mFaceDir, c.face, 1e-3f) << c.factor;
    EXPECT_EQ(enemy_->mRotation.y, enemy_->mFaceDir);
    EXPECT_FLOAT_EQ(z, enemy_->mTargetVelocity.z);
    // Taking the length of the x and z parts checks the speed whatever the heading.
    EXPECT_NEAR(std::hypot(enemy_->mTargetVelocity.x, enemy_->mTargetVelocity.z), 80.0f, 0.5f);
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

TEST_F(EnemyFuncTest, EatingFillsMouthsThatReachATuffAndAWhiteTuffKilledInAMouthPoisons) {
  Game::MouthSlots mouths;
  mouths.alloc(2);
  // The radii decide who is reached: 5 lies within 10, 20 lies only within 30, and 40 lies outside
  // both. The two stuck tuffs at 2 and 3 are nearer than any of these and must still be passed
  // over, which gives a result of 2.
  mouths.getSlot(0)->mRadius = 10.0f;
  mouths.getSlot(1)->mRadius = 30.0f;
  auto* probe = static_cast<Probe::Obj*>(enemy_);
  EXPECT_EQ(Func::eatTuff(enemy_), 0) << "no mouth slots";
  probe->mMouths = &mouths;
  tuff(Vector3f(0, 0, 5));   // the first slot reaches it
  tuff(Vector3f(0, 0, 20));  // only the second
  tuff(Vector3f(0, 0, 40));  // neither
  stick(tuff(Vector3f(0, 0, 2)));                 // stuck to the enemy
  Game::Tuff* otherMouth = tuff(Vector3f(0, 0, 3));  // in some mouth
  stick(otherMouth, &mouth_);
  EXPECT_EQ(Func::eatTuff(enemy_), 2);
  EXPECT_EQ(Func::eatTuff(enemy_), 0) << "the swallowed tuffs fill both slots: a full slot takes nobody";

  // Killing in a mouth: only a white tuff poisons, once, with its cut-scene
  // once per save while the day runs.
  Game::MoviePlayer movie;
  Game::moviePlayer = &movie;
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  otherMouth->mColourKind = Game::Tuff::kRed;
  Func::killStickTuff(enemy_, 2.0f);
  EXPECT_EQ(enemy_->mFlagsA & Game::EnemyFlagA::kWhitePoison, 0u);
  EXPECT_FALSE(otherMouth->isAlive()) << "the kill reaches the tuffs in mouths";
  // Each kill takes a living white tuff in a mouth.
  auto whiteInMouth = [&] {
    Game::Tuff* white = tuff(Vector3f(0, 0, 3));
    white->mColourKind = Game::Tuff::kWhite;
    stick(white, &mouth_);
  };
  whiteInMouth();
  Func::killStickTuff(enemy_, 2.0f);
  EXPECT_NE(enemy_->mFlagsA & Game::EnemyFlagA::kWhitePoison, 0u);
  // A total of exactly 2 also shows that the earlier kill of the red tuff added no damage. The
  // second white tuff brings it to 4, while the sound count stays at 1.
  EXPECT_FLOAT_EQ(enemy_->mDamageThisFrame, 2.0f);
  EXPECT_EQ(enemy_->mSoundObj->countOf(22535), 1);
  EXPECT_TRUE(Game::playData->isDemoFlag(12));
  whiteInMouth();
  Func::killStickTuff(enemy_, 2.0f);
  EXPECT_EQ(enemy_->mSoundObj->countOf(22535), 1) << "already poisoned: the damage only";
  EXPECT_FLOAT_EQ(enemy_->mDamageThisFrame, 4.0f);
  // Both pointers refer to locals of this test, and TearDown runs after those are destroyed, so
  // they have to be cleared here.
  probe->mMouths = nullptr;
  Game::moviePlayer = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
