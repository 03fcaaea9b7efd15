// The Qurione as the game runs it: its manager made by the factory beside
// the Egg's, on the flat floor, with captains and tuffs, and test motions
// (the flight loops; the knock-down drops the egg at 5).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Game/EnemyBaseFSM.h"
#include "Game/Egg.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/Qurione.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Qurione = Game::Qurione;
namespace ID = Game::Qurione::StateID;

// Bears a Qurione from its manager and ticks it, or forces a state, to check its hiding,
// knock-down, death and flight. SetUp registers only the models; makeManagers must run before
// qurione, since it makes the manager and gives it the motions. Tests that bear several let each
// go before the next, because the manager is made for two. Those that use a manager end by
// checking that nothing panicked; the parameter test needs none and reads text directly.
constexpr const char* kMotions =
    "5\nfly qf.bck 0 0 19 1 -1\ndown qd.bck 5 2 -1\ndead qx.bck -1\nfadein qa.bck -1\nfadeout qo.bck -1\n";

class QurioneTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // Each Qurione brings an Egg, each Egg ten TamagoMushi.
    insertModels({{"Qurione", {"root", "body_jnt2", "water"}}, {"Egg", {"root"}}, {"TamagoMushi", {"root", "koshijnt"}}});
  }
  // One test switches to the picture book, so the mode is put back while the game system still
  // exists. The null check covers a setup that ended without one.
  void TearDown() override {
    if (Game::gameSystem != nullptr) Game::gameSystem->mMode = Game::kModeStory;
    FamilyTest::TearDown();
  }
  // The managers (one Egg a Qurione); without eggs, every Egg is taken
  // first, so none is born with a Qurione.
  void makeManagers(bool eggs = true) {
    mgr_ = make(Qurione::kType, 2);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
    Game::EnemyMgrBase* eggMgr = general()->getEnemyMgr(Game::Egg::kType);
    ASSERT_NE(eggMgr, nullptr);
    animate(eggMgr, eggMotions_);
    if (eggs) return;
    // Takes every Egg slot at x 500, away from the Qurione at the origin. If one cannot be born,
    // the ASSERT ends the loop, as the test would no longer be one without eggs.
    for (int i = 0; i < eggMgr->getMaxObjects(); ++i) ASSERT_NE(bearAt(Game::Egg::kType, Vector3f(500.0f, 0.0f, 0.0f)), nullptr);
  }
  Qurione::Obj* qurione(float faceDir = 0.0f) {
    return static_cast<Qurione::Obj*>(bearAt(Qurione::kType, Vector3f(0.0f, 0.0f, 0.0f), faceDir));
  }
  // A tick with the Qurione seen by a camera (or not).
  void step(Qurione::Obj* q, bool onScreen) {
    // The two values differ only in bit 0x04, which is set for the on-screen case. mLod is written
    // before the tick for the Qurione to read and again after it, so whatever the tick leaves
    // there does not last.
    q->mLod = onScreen ? 0x14 : 0x10;
    tick();
    q->mLod = onScreen ? 0x14 : 0x10;
  }

  // Lengths in frames, in the order of kMotions. The knock-down has 10, so its key at frame 5
  // comes before it ends.
  MotionSet motions_{kMotions, {20, 10, 10, 20, 20}};
  MotionSet eggMotions_{"1\nwobble ew.bck -1\n", {10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

TEST_F(QurioneTest, WithNobodyInViewItStaysHiddenAndInThePictureBookItComesOutWithinTwoSeconds) {
  makeManagers();
  Qurione::Obj* q = qurione();
  EXPECT_STREQ(mgr_->getName(), "クリオネマネージャ");
  // 300 ticks are 10 seconds at 30 a second, five times as long as the picture book needs to bring
  // it out.
  for (int i = 0; i < 300; ++i) tick();
  EXPECT_EQ(q->getCurrStateID(), ID::kStay);
  EXPECT_TRUE(q->isEvent(Game::EnemyFlagA::kNotDrawn));
  EXPECT_FALSE(q->isCollisionActive());
  Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
  q->kill(&quiet);
  Game::gameSystem->mMode = Game::kModePictureBook;
  // Eight births sample the starting timer, which has to lie above -1 and at most at 1.
  for (int n = 0; n < 8; ++n) {
    Qurione::Obj* book = qurione();
    EXPECT_GT(book->mTimer, -1.0f);
    EXPECT_LE(book->mTimer, 1.0f);
    const int ticks = tickUntil(book, ID::kAppear, 90);
    EXPECT_GT(ticks, 0);
    // Two seconds are 60 ticks, and one more is allowed for the tick that changes the state.
    EXPECT_LE(ticks, 61) << "under 2 s at 30 ticks a second";
    book->kill(&quiet);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(QurioneTest, OnlyAFlyingQurioneIsKnockedDownAndOnlyByAThrownTuff) {
  makeManagers();
  Game::Tuff* t = tuff(Vector3f(0.0f, 60.0f, 0.0f));
  Game::Navi* n = captain(0, Vector3f(0.0f, 0.0f, 900.0f));
  // The tuff is tried in every listed state and the captain only in flight, so the state and the
  // kind of creature are tested apart. One row of the six is a knock-down.
  const struct {
    const char* what;
    int state;
    Game::Creature* thrown;
    bool down;
  } cases[] = {{"hidden", ID::kStay, t, false},         {"fading in", ID::kAppear, t, false},
               {"fading out", ID::kDisappear, t, false}, {"flying", ID::kMove, t, true},
               {"flying, a captain", ID::kMove, n, false}, {"dead", ID::kDead, t, false}};
  for (const auto& c : cases) {
    Qurione::Obj* q = qurione();
    // The newborn is put straight into the row's state, so no row depends on how the one before it
    // ended.
    q->mFsm->transit(q, c.state, nullptr);
    EXPECT_EQ(q->flyCollisionCallback(c.thrown, 1.0f, nullptr), c.down) << c.what;
    EXPECT_EQ(q->getCurrStateID() == ID::kDrop, c.down) << c.what;
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    q->kill(&quiet);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(QurioneTest, KnockedDownItDropsItsEggAndOneWithoutAnEggDiesAllTheSame) {
  for (const bool eggs : {true, false}) {
    makeManagers(eggs);
    Qurione::Obj* q = qurione();
    // Kept here because mHeldEgg is null after the drop, while the egg's own matrix must still be
    // checked.
    Game::Creature* egg = q->mHeldEgg;
    ASSERT_EQ(egg != nullptr, eggs);
    if (eggs) {
      EXPECT_EQ(static_cast<Game::EnemyBase*>(egg)->getEnemyTypeID(), Game::Egg::kType);
      EXPECT_NE(egg->mCaptureMatrix, nullptr) << "hanging from \"water\"";
    }
    q->mFsm->transit(q, ID::kMove, nullptr);
    Game::Tuff* t = tuff(q->mPosition);
    ASSERT_TRUE(q->flyCollisionCallback(t, 1.0f, nullptr));
    ASSERT_GT(tickUntil(q, ID::kDead, 30), 0);
    EXPECT_EQ(q->mHeldEgg, nullptr);
    if (eggs) {
      EXPECT_EQ(egg->mCaptureMatrix, nullptr) << "let go";
    }
    EXPECT_FALSE(q->isAlive());
    // Off screen it vanishes at once.
    step(q, false);
    EXPECT_FALSE(q->isEvent(Game::EnemyFlagA::kInUse)) << eggs;
    t->kill(nullptr);
    // The managers go too, so the second round can make new ones and use up the Eggs before its
    // Qurione is born.
    dropEnemies();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(QurioneTest, DeadOnScreenItStaysForItsDeathTimeAndOffScreenItVanishesAtOnce) {
  makeManagers();
  // On screen fp05 (1 s) at 30 ticks a second: gone on the tick its timer
  // passes 1; off screen on its first dead tick.
  const struct {
    bool onScreen;
    int ticks;
  } cases[] = {{true, 30}, {false, 1}};
  for (const auto& c : cases) {
    Qurione::Obj* q = qurione();
    q->mFsm->transit(q, ID::kDead, nullptr);
    int ticks = 0;
    // The limit ends the loop if the Qurione never vanishes; ticks would then be 100 and match
    // neither row.
    while (q->isEvent(Game::EnemyFlagA::kInUse) && ticks < 100) {
      step(q, c.onScreen);
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks) << c.onScreen;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(QurioneTest, ItFliesItsLaneOutAndBackAndASlideOfZeroKeepsBothFlightsOnOneLine) {
  makeManagers();
  Qurione::Obj* q = qurione(0.0f);
  // Hidden at its first point; the lane measured from the ground again.
  q->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
  Qurione::InitialSetting line{150.0f, 0.0f};
  q->setInitialSetting(&line);
  const float h = q->proper().mFlyHeight();
  EXPECT_EQ(q->mPoints[0], Vector3f(0.0f, h, 0.0f));
  EXPECT_NEAR(q->mPoints[1].x, 0.0f, 1e-3f);
  EXPECT_NEAR(q->mPoints[1].z, 150.0f, 1e-3f);
  // Facing +z, right is -x, so a slide of 30 moves the far point to x -30. Facing +x, right is +z,
  // and the same setting gives x 150 and z 30.
  Qurione::InitialSetting lanes{150.0f, 30.0f};
  q->setInitialSetting(&lanes);
  EXPECT_NEAR(q->mPoints[1].x, -30.0f, 1e-2f) << "slid to the right of +z";
  // Facing +x, the slide is to the right of +x.
  q->mFaceDir = kPi / 2.0f;
  q->setInitialSetting(&lanes);
  EXPECT_NEAR(q->mPoints[1].x, 150.0f, 1e-2f);
  EXPECT_NEAR(q->mPoints[1].z, 30.0f, 1e-2f) << "slid to the right of +x";
  q->mFaceDir = 0.0f;
  q->setInitialSetting(&line);
  // Hiding is entered afresh because the points were changed after birth.
  q->mFsm->transit(q, ID::kStay, nullptr);
  // A captain ahead: out at points[0], along +z, back from points[1].
  captain(0, Vector3f(0.0f, 0.0f, 100.0f));
  ASSERT_GT(tickUntil(q, ID::kMove, 200), 0);
  ASSERT_GT(tickUntil(q, ID::kDisappear, 300), 0);
  // It begins to fade out only once it has flown past the far point at 150.
  EXPECT_GT(q->mPosition.z, 150.0f);
  ASSERT_GT(tickUntil(q, ID::kStay, 100), 0);
  // The index now names the far point, and the face has turned by half a circle, so the next
  // flight starts there and leads back along -z.
  EXPECT_EQ(q->mPointIndex, 1);
  EXPECT_NEAR(angleDifference(q->mFaceDir, kPi), 0.0f, 1e-4f);
  // One more tick in the hidden state puts it at the point the index names.
  tick();
  EXPECT_NEAR(q->mPosition.z, 150.0f, 1e-3f) << "back at the other point";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(QurioneTest, InFlightTheBobSpringsTheVelocityAndLeavesTheTargetsVerticalPartAlone) {
  makeManagers();
  Qurione::Obj* q = qurione(0.0f);
  q->mFsm->transit(q, ID::kMove, nullptr);
  // The vertical part starts at 0, so a 0 after flightStep means it was left alone.
  ASSERT_EQ(q->mTargetVelocity, Vector3f(0.0f, 0.0f, 0.0f));
  // Below its flying height over the flat floor.
  q->setPosition(Vector3f(0.0f, 10.0f, 0.0f), false);
  const float ground = Game::mapMgr->getHeight(q->mPosition);
  q->mBobPhase = 1.0f;
  q->flightStep();
  const Qurione::Parms::ProperParms& p = q->proper();
  // flightStep moves the phase on before using it, so the expected value takes the phase one tick
  // after 1.
  const float phase = 1.0f + p.mBobSpeed() * sys->mDeltaTime;
  // The velocity is the gap to the wanted height times 2.5. With the ground at 0, a flying height
  // of 70 and no bob, for example, it would be (70 - 10) * 2.5 = 150.
  const float spring = (ground + p.mBobHeight() * sinByTable(phase) + p.mFlyHeight() - 10.0f) * 2.5f;
  EXPECT_FLOAT_EQ(q->mVelocity.y, spring);
  EXPECT_FLOAT_EQ(q->mTargetVelocity.y, 0.0f) << "the flying simulation eases the spring toward it";
  EXPECT_FLOAT_EQ(q->mTargetVelocity.z, q->parms()->mGeneral.mSpeed()) << "ahead along +z";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(QurioneTest, AFlyingSpeedNotAboveZeroIsRefusedAndTheDefaultKept) {
  testing::internal::CaptureStdout();
  // nan fails every ordered comparison, so a check for a speed at or below 0 would let it pass;
  // inf is above 0 and has to be refused as well.
  for (const char* speed : {"0.0", "-30.0", "nan", "inf"}) {
    // Three blocks, each closed by _eof: an empty one, the general parameters with fp06, and the
    // proper ones with fp01. The block after a refused speed is still to be read.
    const std::string text = std::string("_eof\nfp06 4 ") + speed + "\n_eof\nfp01 4 70.0\n_eof\n";
    Qurione::Parms parms;
    parms.readText(text.data(), static_cast<int>(text.size()));
    EXPECT_FLOAT_EQ(parms.mGeneral.mSpeed(), 80.0f) << speed;
    EXPECT_FLOAT_EQ(parms.mProperParms.mFlyHeight(), 70.0f) << speed;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("the flying speed fp06 is not above 0"), std::string::npos) << out;
  // Just above 0 it is taken, and nothing is said.
  Qurione::Parms kept;
  const std::string text = "_eof\nfp06 4 0.5\n_eof\nfp01 4 70.0\n_eof\n";
  testing::internal::CaptureStdout();
  kept.readText(text.data(), static_cast<int>(text.size()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FLOAT_EQ(kept.mGeneral.mSpeed(), 0.5f);
}

}  // namespace
