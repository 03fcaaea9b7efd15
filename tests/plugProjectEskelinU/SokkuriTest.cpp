// The Sokkuri as the game runs it: its manager made by the factory, on the
// flat floor, with captains and tuffs, and test motions (the run, the swim
// and the pause loop; the fold lands at 5, the shake-off lands at 3,
// shakes at 6 and ends its flag at 9).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Game/EnemyBaseFSM.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Sokkuri.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Sokkuri = Game::Sokkuri;
namespace ID = Game::Sokkuri::StateID;

// The first number is the count of motions. Each entry then gives a name, a file and pairs of
// frame and key type, closed by -1: "5 2" in the fold is key type 2 at frame 5. The entries stand
// in the same order as the nine lengths given to motions_, so both lists must change together.
constexpr const char* kMotions =
    "9\nrun sr.bck 0 0 9 1 -1\nunfold su.bck -1\npause sp.bck 0 0 9 1 -1\nfold sf.bck 5 2 -1\n"
    "dead sd.bck 5 2 -1\npress sq.bck 5 2 -1\nswim ss.bck 0 0 9 1 -1\nshake sk.bck 3 2 6 3 9 4 -1\n"
    "carcass sc.bck -1\n";

// Water standing well over the Sokkuri.
struct Pond : Game::WaterBox {
  float getSeaLevel() override { return 50.0f; }
};

class SokkuriTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Sokkuri", {"root", "leaf_joint1"}}});
    // Two places, because the pause test keeps one Sokkuri on land and another in water at the
    // same time.
    mgr_ = make(Sokkuri::kType, 2);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  void TearDown() override {
    // The picture-book check leaves the global mode changed. It is put back before the family's
    // teardown, so that the next test starts in story mode.
    if (Game::gameSystem != nullptr) Game::gameSystem->mMode = Game::kModeStory;
    FamilyTest::TearDown();
  }
  Sokkuri::Obj* sokkuri(float faceDir = 0.0f) {
    return static_cast<Sokkuri::Obj*>(bearAt(Sokkuri::kType, Vector3f(0.0f, 0.0f, 0.0f), faceDir));
  }
  static void remove(Game::EnemyBase* e) {
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    e->kill(&quiet);
  }

  MotionSet motions_{kMotions, {10, 10, 10, 10, 10, 10, 10, 12, 10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

TEST_F(SokkuriTest, HiddenItIsUndergroundShadowlessAndUnsprayableAndOnlyACaptainInSightWakesIt) {
  EXPECT_STREQ(mgr_->getName(), "ソックリマネージャ");
  Sokkuri::Obj* s = sokkuri();
  ASSERT_EQ(s->getCurrStateID(), ID::kStay);
  EXPECT_TRUE(s->isUnderground());
  EXPECT_TRUE(s->isEvent(Game::EnemyFlagA::kNoStone));
  Game::ShadowParam shadow;
  s->getShadowParam(shadow);
  EXPECT_FLOAT_EQ(shadow.mRadius, 0.1f);
  // A crowd of tuffs ahead, within fp12 and fp13: it stays hidden.
  for (int i = 0; i < 6; ++i) tuff(Vector3f(static_cast<float>(i) * 5.0f, 0.0f, 40.0f));
  // Ten ticks with six tuffs 40 ahead show that the crowd is ignored rather than merely not yet
  // noticed, since a single tick is enough for the captain below.
  for (int i = 0; i < 10; ++i) tick();
  EXPECT_EQ(s->getCurrStateID(), ID::kStay);
  // A captain ahead wakes it.
  captain(0, Vector3f(0.0f, 0.0f, 100.0f));
  tick();
  EXPECT_EQ(s->getCurrStateID(), ID::kAppear);
  EXPECT_FALSE(s->isUnderground());
  EXPECT_FALSE(s->isEvent(Game::EnemyFlagA::kNoStone));
  EXPECT_TRUE(s->isEvent(Game::EnemyFlagA::kLifeGauge));
  remove(s);
  // In the picture book the tuffs wake it.
  Game::gameSystem->mMode = Game::kModePictureBook;
  // The captain is taken out of play so that just the six tuffs still standing at z = 40 can wake
  // the second Sokkuri.
  Game::naviMgr->getAt(0)->setAlive(false);
  Sokkuri::Obj* book = sokkuri();
  tick();
  EXPECT_EQ(book->getCurrStateID(), ID::kAppear);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SokkuriTest, ARunLastsUnderItsLongestTimeAndFacingAlongZItAlwaysTurnsThe45To90DegreesTheSameWay) {
  Sokkuri::Obj* s = sokkuri(0.0f);
  for (int i = 0; i < 40; ++i) {
    // pickRun is called directly, without the state machine, forty times over, because the timer
    // and the direction are drawn at random and only their ranges can be checked.
    s->pickRun();
    EXPECT_GE(s->mStateTimer, 0.0f);
    EXPECT_LT(s->mStateTimer, 1.0f);
    // With x as the first argument, a heading of 0 points along +z and grows toward +x, the same
    // sense as mFaceDir.
    const float heading = std::atan2(s->mMoveTarget.x - s->mPosition.x, s->mMoveTarget.z - s->mPosition.z);
    EXPECT_GE(heading, 45.0f * kPi / 180.0f - 0.01f) << i;
    EXPECT_LE(heading, 90.0f * kPi / 180.0f + 0.01f) << i;
  }
  // Facing 60 degrees: either 60 or -60, plus the turn.
  s->mFaceDir = 60.0f * kPi / 180.0f;
  // Facing 60 degrees, the kept side gives 60 + 45 = 105 to 60 + 90 = 150 and the mirrored side
  // -60 + 45 = -15 to -60 + 90 = 30. Facing 0, both sides fall together, which is why the loop
  // above has a single range. The flags record that both sides turned up.
  bool mirrored = false;
  bool kept = false;
  for (int i = 0; i < 40; ++i) {
    s->pickRun();
    const float heading = std::atan2(s->mMoveTarget.x - s->mPosition.x, s->mMoveTarget.z - s->mPosition.z);
    const float degrees = heading * 180.0f / kPi;
    if (degrees >= 104.9f && degrees <= 150.1f) kept = true;
    else if (degrees >= -15.1f && degrees <= 30.1f) mirrored = true;
    else ADD_FAILURE() << degrees;
  }
  EXPECT_TRUE(kept && mirrored);
  // Within fp09 of home it keeps its run; beyond it a run heads home.
  s->mHomePosition = Vector3f(0.0f, 0.0f, 0.0f);
  s->setPosition(Vector3f(s->parms()->mGeneral.mTerritory() - 1.0f, 0.0f, 0.0f), false);
  // The target is saved after the move, so the comparison shows that moveStep itself leaves it
  // untouched one unit inside the territory.
  const Vector3f run = s->mMoveTarget;
  s->moveStep();
  EXPECT_EQ(s->mMoveTarget, run);
  s->setPosition(Vector3f(s->parms()->mGeneral.mTerritory() + 1.0f, 0.0f, 0.0f), false);
  s->moveStep();
  EXPECT_EQ(s->mMoveTarget, s->mHomePosition);
  // A sloping wall sends the run off along its level normal, 1000 away.
  MoveInfo info;
  // The normal has length 1 and a level part of length 0.8. Scaled back to 1, that part is (-0.6,
  // 0.8), and 1000 times it gives the -600 and +800 expected below.
  info.mWallNormal = Vector3f(-0.48f, 0.6f, 0.64f);
  s->wallCallback(info);
  EXPECT_NEAR(s->mMoveTarget.x, s->mPosition.x - 600.0f, 1e-2f);
  EXPECT_NEAR(s->mMoveTarget.z, s->mPosition.z + 800.0f, 1e-2f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SokkuriTest, ARunEndingOnLandPausesByItsChanceAndASwimNeverPauses) {
  auto& p = static_cast<Sokkuri::Parms*>(mgr_->mParms)->mProperParms;
  // A chance of 1, like the 0 further down, takes the luck out of the draw. The block belongs to
  // the manager, so the change reaches a Sokkuri born later too.
  p.mPauseChance.mValue = 1.0f;
  captain(0, Vector3f(0.0f, 0.0f, 100.0f));
  Sokkuri::Obj* land = sokkuri();
  land->mFsm->transit(land, ID::kMoveGround, nullptr);
  // A timer of 5 is past the longest run, so the next exec ends it.
  land->mStateTimer = 5.0f;
  land->mFsm->exec(land);
  // The pause is only queued in mNextState at this point, so the test reads that rather than the
  // current state.
  EXPECT_EQ(land->mNextState, ID::kWait);
  // A chance of 0: on to the next run.
  p.mPauseChance.mValue = 0.0f;
  land->mFsm->transit(land, ID::kMoveGround, nullptr);
  land->mStateTimer = 5.0f;
  land->mFsm->exec(land);
  EXPECT_EQ(land->mNextState, ID::kMoveGround);
  Pond pond;
  Sokkuri::Obj* water = sokkuri();
  water->mFsm->transit(water, ID::kMoveWater, nullptr);
  // The water box is put in by hand after the transit, so that exec finds the Sokkuri in water
  // without any pond being registered with the map.
  water->mWaterBox = &pond;
  water->mStateTimer = 5.0f;
  water->mFsm->exec(water);
  EXPECT_EQ(water->getCurrStateID(), ID::kMoveWater);
  EXPECT_EQ(water->mNextState, -1) << "a new swim, no pause";
  EXPECT_LT(water->mStateTimer, 1.5f) << "its timer restarted";
  // The pond lives on this function's stack while the Sokkuri outlives it in the manager, so the
  // pointer must be cleared before the test returns.
  water->mWaterBox = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SokkuriTest, ATuffLandingOnItKillsItAtFullLifeAndADeadOrSquashedOneRefuses) {
  Game::Tuff* t = tuff(Vector3f(0.0f, 30.0f, 0.0f));
  Game::Navi* n = captain(0, Vector3f(0.0f, 0.0f, 900.0f));
  const struct {
    const char* what;
    int state;
    Game::Creature* source;
    bool taken;
    bool petrified = false;
  } cases[] = {{"hidden, by a tuff", ID::kStay, t, true},
               {"running, by a tuff", ID::kMoveGround, t, true},
               {"by a captain", ID::kMoveGround, n, false},
               {"dead", ID::kDead, t, false},
               {"squashed", ID::kPress, t, false},
               {"petrified, by a tuff", ID::kMoveGround, t, false, true}};
  for (const auto& c : cases) {
    Sokkuri::Obj* s = sokkuri();
    ASSERT_GT(s->mLife, 0.0f);
    // A newborn is already in kStay, so the hidden case needs no transit.
    if (c.state != ID::kStay) s->mFsm->transit(s, c.state, nullptr);
    if (c.petrified) s->mFlagsA |= Game::EnemyFlagA::kPetrified;
    EXPECT_EQ(s->pressCallback(c.source, 1.0f, nullptr), c.taken) << c.what;
    if (c.taken) {
      EXPECT_EQ(s->getCurrStateID(), ID::kPress) << c.what;
      EXPECT_FLOAT_EQ(s->mLife, 0.0f) << c.what;
      // The first blow has put it in the pressed state, and a second one of the other kind must be
      // refused there.
      EXPECT_FALSE(s->hipdropCallback(c.source, 1.0f, nullptr)) << c.what;
    }
    s->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
    remove(s);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SokkuriTest, ItsBlockFollowsTheEnemyBlock) {
  // The entries are a tag, a size of 4 and a value, and "_eof" closes a block. The first block is
  // empty, the second holds fp09 for the general parameters, and the third holds the Sokkuri's
  // own. Dropping a marker would hand the tags to the wrong block.
  const std::string text =
      "_eof\nfp09 4 150.0\n_eof\nfp01 4 2.0\nfp02 4 0.5\nfp03 4 80.0\nfp04 4 30.0\nfp11 4 0.4\n"
      "fp12 4 3.0\nfp13 4 1.5\nfp21 4 30.0\nfp22 4 0.1\nfp23 4 2.0\n_eof\n";
  Sokkuri::Parms parms;
  parms.readText(text.data(), static_cast<int>(text.size()));
  const auto& p = parms.mProperParms;
  EXPECT_FLOAT_EQ(parms.mGeneral.mTerritory(), 150.0f);
  // The values are read in the order in which their tags stand in the text, so that index i
  // matches want[i].
  const float got[] = {p.mRunTimeMax(),   p.mRunTimeMin(),   p.mRunTurnMax(),    p.mRunTurnMin(),
                       p.mPauseChance(),  p.mPauseTimeMax(), p.mPauseTimeMin(),  p.mWaterSpeed(),
                       p.mWaterTurnRate(), p.mWaterMaxTurn()};
  const float want[] = {2.0f, 0.5f, 80.0f, 30.0f, 0.4f, 3.0f, 1.5f, 30.0f, 0.1f, 2.0f};
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << i;
}

}  // namespace
