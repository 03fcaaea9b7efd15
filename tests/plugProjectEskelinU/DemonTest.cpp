// The Demon as the game runs it: the Sarai's flight with the captains as
// prey. Its search waits and looks, its catch offers the free mouths to
// the captains they reach, and every tuff on it weighs it down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Demon.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysVTU/System.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Demon = Game::Demon;
namespace ID = Game::Sarai::StateID;

// The first line counts the rows. Each row is a name, its file, then pairs of frame and key type
// closed by -1, so "40 4" in the attack row raises key 4 at frame 40. Adding a row means raising
// the count and adding a length to motions_ below.
constexpr const char* kMotions =
    "12\n"
    "wait dw.bck 0 0 9 1 -1\n"
    "move dm.bck 0 0 9 1 -1\n"
    "attack da.bck 10 2 25 3 40 4 -1\n"
    "catchfly dc.bck 0 0 9 1 -1\n"
    "fallmeck df.bck 3 2 6 3 9 4 -1\n"
    "flick dk.bck 5 2 -1\n"
    "fall dl.bck 0 0 9 1 12 2 -1\n"
    "damage dd.bck 0 0 9 1 -1\n"
    "takeoff dt.bck 0 0 9 1 -1\n"
    "fail dx.bck -1\n"
    "dead dy.bck -1\n"
    "carcass dz.bck -1\n";

class DemonTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Demon", {"root", "bodyjnt", "rkamujnt", "lkamujnt"}}, {"Sarai", {"root", "bodyjnt", "rkamujnt", "lkamujnt"}}});
    // The numbers are registered before allocateEnemys. With room for only two Demons and one
    // Sarai, the tests that loop over cases have to remove their enemies at the end of each round.
    general()->addEnemyNum(Demon::kType, 2, nullptr);
    general()->addEnemyNum(Game::Sarai::kType, 1, nullptr);
    general()->allocateEnemys(0, -1);
    for (int type : {Demon::kType, Game::Sarai::kType}) {
      ASSERT_NE(general()->getEnemyMgr(type), nullptr) << type;
      animate(general()->getEnemyMgr(type), motions_);
    }
    Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  }
  // The play flag lives in the global gameSystem, so it is cleared while the base fixture still
  // stands.
  void TearDown() override {
    Game::gameSystem->resetFlag(Game::GameSystem::kPlayActive);
    FamilyTest::TearDown();
  }
  // Hovering 100 over its home, facing +z; sight 300 within 30 degrees,
  // territory 200.
  Demon::Obj* demon(const Vector3f& home = Vector3f(0.0f, 20.0f, 0.0f)) {
    auto* d = static_cast<Demon::Obj*>(bearAt(Demon::kType, home));
    if (d == nullptr) return nullptr;
    // Only the position is raised after birth. The home point stays on the floor, and that is what
    // the territory is measured from.
    d->mPosition = home + Vector3f(0.0f, 100.0f, 0.0f);
    d->mFaceDir = 0.0f;
    Game::EnemyParmsBase::Parms& g = d->parms()->mGeneral;
    g.mSightDistance.mValue = 300.0f;
    g.mSightAngle.mValue = 30.0f;
    g.mTerritory.mValue = 200.0f;
    return d;
  }
  // Takes a Sarai, but a Demon passes too because its class derives from the Sarai's. The answer
  // is the slot's position at this moment, so ask again once the enemy has moved.
  static Vector3f mouthAt(Game::Sarai::Obj* s, int i) {
    Vector3f at;
    s->getMouthSlots()->getSlot(i)->getPosition(at);
    return at;
  }
  static void remove(Game::EnemyBase* e) {
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    e->kill(&quiet);
  }

  // The lengths stand in the order of the rows in kMotions, and each must reach past the last key
  // of its row: attack has 45 frames for a key at 40, fall has 15 for a key at 12.
  MotionSet motions_{kMotions, {10, 10, 45, 10, 12, 10, 15, 10, 10, 10, 10, 10}};
};

TEST_F(DemonTest, ItSearchesAtOnceWhenBornAndThreeSecondsAfterAFallStruggle) {
  Demon::Obj* d = demon();
  ASSERT_NE(d, nullptr) << panics_.only();
  EXPECT_EQ(d->getEnemyTypeID(), 32);
  // The timer is born far above the 3 second threshold, which is why the very first search may
  // already look.
  EXPECT_FLOAT_EQ(d->mSearchTimer, 12800.0f);
  Game::Navi* navi = captain(0, Vector3f(0.0f, 20.0f, 150.0f));
  EXPECT_EQ(d->searchTarget(), navi) << "born a moment ago";
  // The struggle's end sets the wait going again.
  d->mFsm->transit(d, ID::kFallMeck, nullptr);
  // Leaving the fall struggle is what zeroes the timer, so the transition to kMove is the step
  // under test, not just a way back to a flying state.
  d->mFsm->transit(d, ID::kMove, nullptr);
  EXPECT_EQ(d->mSearchTimer, 0.0f);
  const float tick = sys->mDeltaTime;
  int calls = 0;
  Game::Creature* found = nullptr;
  // Nothing else runs in this loop, so searchTarget itself must advance the timer. The limit of
  // 400 calls ends the loop if no captain is ever found.
  while (found == nullptr && ++calls < 400) {
    found = d->searchTarget();
    if (found == nullptr) {
      EXPECT_LE(d->mSearchTimer, 3.0f) << calls;
    }
  }
  EXPECT_EQ(found, navi);
  EXPECT_GT(d->mSearchTimer, 3.0f);
  // The search fires on the first call that carries the timer past 3, so it can overshoot by one
  // tick at most. The extra hundredth of a tick absorbs float rounding.
  EXPECT_LE(d->mSearchTimer, 3.0f + tick * 1.01f);
  EXPECT_GT(calls, 60) << "three seconds of ticks";
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(DemonTest, TheFirstFreeCaptainInViewWinsInTheManagersOrder) {
  // Where the two captains stand (x, z) from a Demon at home facing +z.
  const struct {
    const char* what;
    float x0, z0, x1, z1;
    int found;  // captain index, -1 none
    // Shifts the Demon along x away from its home. The captains are shifted with it, so the view
    // stays the same and only the distance from home changes.
    float fromHome = 0.0f;
  } cases[] = {
      {"both in view: the first, not the nearest", 0.0f, 250.0f, 0.0f, 50.0f, 0},
      {"the first beside it, outside the sight angle however close", 40.0f, 5.0f, 0.0f, 290.0f, 1},
      {"the first on its other side, as far outside", -40.0f, 5.0f, 0.0f, 290.0f, 1},
      {"the first 28 degrees off, inside the sight angle of 30", 46.947f, 88.295f, 0.0f, 310.0f, 0},
      {"the first 32 degrees off, outside it", 52.992f, 84.805f, 0.0f, 310.0f, -1},
      {"the first behind it, the second beyond sight", 0.0f, -50.0f, 0.0f, 310.0f, -1},
      {"the Demon at its territory's edge", 0.0f, 150.0f, 0.0f, 50.0f, -1, 200.0f},
      {"the Demon just inside its territory", 0.0f, 150.0f, 0.0f, 50.0f, 0, 190.0f},
  };
  // Sight is measured on the ground plane. The Demon hangs 100 above the captains, so one 290
  // ahead is about 307 away in space, yet it is found with a sight of 300, while one at 310 is
  // not. The territory edge is strict: 200 from home finds nobody, 190 does.
  for (const auto& c : cases) {
    Demon::Obj* d = demon();
    ASSERT_NE(d, nullptr) << panics_.only();
    d->mPosition.x += c.fromHome;
    Game::Navi* navis[2] = {captain(0, Vector3f(c.x0 + c.fromHome, 20.0f, c.z0)),
                            captain(1, Vector3f(c.x1 + c.fromHome, 20.0f, c.z1))};
    EXPECT_EQ(d->searchTarget(), c.found < 0 ? nullptr : navis[c.found]) << c.what;
    remove(d);
  }
  // A captain in another enemy's mouth is neither hunted nor caught.
  auto* sarai = static_cast<Game::Sarai::Obj*>(bearAt(Game::Sarai::kType, Vector3f(500.0f, 20.0f, 0.0f)));
  ASSERT_NE(sarai, nullptr);
  Demon::Obj* d = demon();
  Game::Navi* held = captain(0, mouthAt(d, 0));
  // The second captain stands behind the Demon, outside its sight angle, so it cannot be found in
  // place of the held one.
  captain(1, Vector3f(0.0f, 20.0f, -100.0f));
  ASSERT_TRUE(held->startStick(sarai, sarai->getMouthSlots()->getSlot(0)));
  // Put back at the Demon's mouth after sticking to the Sarai 500 away, so distance is not what
  // keeps the captain from being caught.
  held->setPosition(mouthAt(d, 0), false);
  EXPECT_EQ(d->searchTarget(), nullptr);
  EXPECT_EQ(d->catchTarget(), 0);
  EXPECT_EQ(held->mStickTarget, sarai);
  held->endStick();
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(DemonTest, ACaptainWhoRefusesItsMouthStaysFreeCountsAsATriedCatchAndItDivesAgain) {
  Demon::Obj* d = demon();
  ASSERT_NE(d, nullptr) << panics_.only();
  Game::Navi* navi = captain(0, mouthAt(d, 0));
  // Out of play the captain does not take the mouth: the catch was tried.
  Game::gameSystem->resetFlag(Game::GameSystem::kPlayActive);
  // The result counts the captains a mouth was offered to, not those held: it is 1 here although
  // the slot stays empty.
  EXPECT_EQ(d->catchTarget(), 1);
  EXPECT_EQ(navi->mStickTarget, nullptr);
  EXPECT_EQ(d->getMouthSlots()->getSlot(0)->mStuckCreature, nullptr);
  // Its dive ends as a failed one and it hunts the captain again.
  d->mTargetCreature = navi;
  d->mFsm->transit(d, ID::kAttack, nullptr);
  d->mTargetCreature = navi;
  // Feeds the dive its key 4 by hand instead of playing the motion to frame 40. With no captain in
  // a mouth, the next exec must go to kFail.
  d->mKeyEvent->mType = 4;
  d->mKeyEvent->mPending = 1;
  d->mFsm->exec(d);
  EXPECT_EQ(d->getCurrStateID(), ID::kFail);
  d->mFaceDir = 0.0f;
  // Straight ahead and 100 below, well inside the sight of 300 and 0 degrees off its facing.
  navi->setPosition(d->mPosition + Vector3f(0.0f, -100.0f, 100.0f), false);
  EXPECT_EQ(d->searchTarget(), navi);
  navi->setPosition(mouthAt(d, 0), false);
  // In play the captain is caught by the first free mouth.
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  EXPECT_EQ(d->catchTarget(), 1);
  EXPECT_EQ(navi->mStickTarget, d);
  EXPECT_EQ(d->getHeldNum(), 1);
  EXPECT_EQ(d->searchTarget(), nullptr) << "a held captain is no prey";
  navi->endStick();
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(DemonTest, TuffsInItsMouthsWeighItDownAsClingingOnesDo) {
  const struct {
    int inMouths, clinging;
  } cases[] = {{2, 0}, {1, 2}, {0, 1}};
  for (const auto& c : cases) {
    Demon::Obj* d = demon();
    ASSERT_NE(d, nullptr) << panics_.only();
    auto* s = static_cast<Game::Sarai::Obj*>(bearAt(Game::Sarai::kType, Vector3f(500.0f, 20.0f, 0.0f)));
    ASSERT_NE(s, nullptr);
    // The same load is put on both enemies, so any difference in the counts comes from their own
    // getClingNum. For one in a mouth and two clinging, the Demon counts 3 and the Sarai 2.
    for (Game::Sarai::Obj* e : {static_cast<Game::Sarai::Obj*>(d), s}) {
      for (int i = 0; i < c.inMouths; ++i) {
        ASSERT_TRUE(tuff(mouthAt(e, i))->startStick(e, e->getMouthSlots()->getSlot(i)));
      }
      // Sticking without a slot is what makes a tuff a clinging one rather than one in a mouth.
      for (int i = 0; i < c.clinging; ++i) ASSERT_TRUE(tuff(e->mPosition)->startStick(e, nullptr));
    }
    EXPECT_EQ(d->getClingNum(), c.inMouths + c.clinging) << c.inMouths << " in its mouths";
    EXPECT_EQ(s->getClingNum(), c.clinging) << "the Sarai counts only those clinging";
    // Every stuck tuff lets go and is killed before its enemy is removed, so none stays attached
    // to a removed enemy or carries over into the next case.
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      Game::Tuff& t = Game::tuffMgr->mArray[i];
      if (!Game::tuffMgr->isLive(i) || !t.isStickTo()) continue;
      t.endStick();
      t.kill(nullptr);
    }
    remove(d);
    remove(s);
  }
  EXPECT_EQ(panics_.onlyWhere(), "");
}

}  // namespace
