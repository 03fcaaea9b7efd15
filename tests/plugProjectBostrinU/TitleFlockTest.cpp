// The title scene's flock: goals between destination and centre, settling
// and easing, reactions to the two creatures and their limits, eaten units,
// scales by language and the boid parameter sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "bos/TTitleMgr.h"
#include "bos/bosT2TitleTufflet.h"
#include "qstl/os/rng.h"
#include "sysVTU/SystemFixture.h"

namespace {

using bos::title::Tufflet::TBoidParamMgr;
using bos::title::Tufflet::TMgr;
using bos::title::Tufflet::TUnit;

// A creature reduced to what the flock's reactions need: a kind, a place and a reaction radius. In
// the cases below kind 5 is followed and kind 6 is fled from.
struct Creature : bos::title::TObjBase {
  Creature(int kind, float x, float y, float reaction) : mKind(kind) {
    mPosition[0] = x, mPosition[1] = y;
    mReactionRadius = reaction;
    mCollisionRadius = 20.0f;
  }
  int kind() override { return mKind; }
  bool isActive() override { return mActive; }
  int mKind;
  bool mActive = true;
};

// Fixture with a flock and bare scene parameters, without the title scene's manager. The fixed
// seed and the 1/60 s step make each run repeat.
class TitleFlock : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    sys->mDeltaTime = 1.0f / 60.0f;
    qstl::rng::set_sim_state(4321);
    flock_ = new TMgr();
    // The flock works with the fixture's own scene_, so a test can change a parameter there
    // between updates. TearDown deletes the flock while scene_ still exists.
    flock_->setScene(&scene_);
    flock_->initUnits();
    // Every unit hidden off screen except those a test places.
    for (TUnit& u : flock_->mUnits) {
      // Position and destination are the same, so these units have no way to walk and do not hold
      // up isAllSettled.
      u.mPosition[0] = u.mDestination[0] = -900.0f;
      u.mPosition[1] = u.mDestination[1] = -900.0f;
    }
  }
  void TearDown() override {
    delete flock_;
    SystemTest::TearDown();
  }
  // Sets only position and destination. State, speed, direction and goal stay as they were, so a
  // test can call it between updates to pin a unit in place.
  TUnit& place(int i, float x, float y, float dx, float dy) {
    TUnit& u = flock_->mUnits[i];
    u.mPosition[0] = x, u.mPosition[1] = y;
    u.mDestination[0] = dx, u.mDestination[1] = dy;
    return u;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) flock_->update();
  }

  bos::title::TTitleParameters scene_;
  TMgr* flock_ = nullptr;
};

TEST_F(TitleFlock, FlockingGoalsLieBetweenTheDestinationAndTheFlockCentre) {
  const struct {
    float share;
    float goalX, goalY;
  } cases[] = {{0.0f, 100.0f, 50.0f}, {1.0f, -20.0f, 10.0f}, {0.25f, 70.0f, 40.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.share);
    // Every set gets the share, so the result does not depend on which set is in force.
    for (int s = 0; s < TBoidParamMgr::kSets; ++s) flock_->mBoidParams.mSets[s].tsp9.mValue = c.share;
    place(0, -60.0f, 0.0f, 100.0f, 50.0f);
    place(1, 20.0f, 20.0f, -50.0f, -50.0f);
    flock_->startFlocking(2, 0.0f);
    // Hidden after startFlocking, so that only units 0 and 1 make up the centre: ((-60 + 20) / 2,
    // (0 + 20) / 2) = (-20, 10).
    for (int i = 2; i < TMgr::kUnits; ++i) flock_->mUnits[i].mState = TUnit::kHidden;
    flock_->mBoidParams.update();
    // Ten frames: the centre is taken on the tenth and every unit's goal
    // was refreshed once; hold the positions still for the check.
    for (int i = 0; i < 10; ++i) {
      // The step is forced through 9, 0, 1 and so on to 8, each value once, wherever the previous
      // case left it.
      flock_->mNeighbourStep = i == 0 ? 9 : i - 1;
      flock_->update();
      place(0, -60.0f, 0.0f, 100.0f, 50.0f);
      place(1, 20.0f, 20.0f, -50.0f, -50.0f);
    }
    // The goal is destination + share x (centre - destination). For share 0.25, x is 100 + 0.25 x
    // (-120) = 70 and y is 50 + 0.25 x (-40) = 40.
    EXPECT_NEAR(flock_->mUnits[0].mGoal[0], c.goalX, 1e-3f);
    EXPECT_NEAR(flock_->mUnits[0].mGoal[1], c.goalY, 1e-3f);
  }
}

TEST_F(TitleFlock, AUnitSettlesWithinTheStopDistanceThenEasesAndTurnsTowardPlusX) {
  TUnit& u = place(3, 0.0f, 0.0f, 100.0f, 100.0f);
  flock_->walkIn();
  EXPECT_EQ(u.mState, TUnit::kWalking);
  int walked = 0;
  float settling = 0.0f;  // the distance in the frame that settles it
  while (u.mState == TUnit::kWalking && walked < 1000) {
    // Measured before the update, because the same update both decides to settle and moves the
    // unit. After the loop it holds the distance that decision was made on. The limit of 1000
    // keeps a unit that never settles from hanging the test.
    settling = std::hypot(u.mDestination[0] - u.mPosition[0], u.mDestination[1] - u.mPosition[1]);
    flock_->update(), ++walked;
  }
  ASSERT_EQ(u.mState, TUnit::kSettled);
  EXPECT_LT(settling, 20.0f);  // within pk02
  const float left = std::hypot(u.mDestination[0] - u.mPosition[0], u.mDestination[1] - u.mPosition[1]);
  // The settling frame still takes its step: 0.2 x the distance, at most 2.
  EXPECT_FLOAT_EQ(u.mSpeed, std::min(0.2f * settling, 2.0f));
  // The tenth allowed here leaves room for a step that does not point exactly at the destination.
  EXPECT_LT(left, settling - 0.9f * u.mSpeed);
  const float speed = u.mSpeed;
  const float before = left;
  const float turnBefore = u.mDirection[0];
  flock_->update();
  const float after = std::hypot(u.mDestination[0] - u.mPosition[0], u.mDestination[1] - u.mPosition[1]);
  // Once settled, the distance shrinks by a fixed share and not by the speed: 18 left would become
  // 16.2.
  EXPECT_NEAR(after, before * 0.9f, 1e-3f) << "10 % of the rest a frame";
  EXPECT_GT(u.mDirection[0], turnBefore);
  EXPECT_FLOAT_EQ(u.mSpeed, speed) << "easing does not steer";
  EXPECT_TRUE(flock_->isAllSettled());
}

TEST_F(TitleFlock, UnitsFleeTheVodizoFollowTheRuzozeAndGiveUpFarFromHome) {
  const struct {
    int kind;
    float reaction;
    float creatureX;
    bool towards;
  } cases[] = {{6, 300.0f, 250.0f, false}, {5, 150.0f, 120.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Creature creature(c.kind, c.creatureX, 0.0f, c.reaction);
    TUnit& u = place(0, 0.0f, 0.0f, 0.0f, 0.0f);
    // The second case uses unit 0 again after the first left it walking, so target and state are
    // set back by hand.
    u.mTarget = nullptr;
    u.setState(TUnit::kHidden);
    u.setState(TUnit::kSettled);
    // Out of reach: nothing; within the reaction radius: state 5.
    creature.mPosition[0] = c.reaction + 10.0f;
    flock_->mAssignStep = 9;  // this frame's tenth holds unit 0
    flock_->assignTargets(c.kind == 5 ? &creature : nullptr, c.kind == 6 ? &creature : nullptr);
    // The target is given although the creature is 10 beyond its reaction radius. Distance matters
    // only later, in the update, which is why the unit is still settled after the first one.
    EXPECT_EQ(u.mTarget, &creature);
    flock_->update();
    EXPECT_EQ(u.mState, TUnit::kSettled);
    creature.mPosition[0] = c.creatureX;
    flock_->update();
    ASSERT_EQ(u.mState, TUnit::kCreature);
    // The creature stands still, so any change in the gap over the 30 frames comes from the unit.
    const float start = std::fabs(creature.mPosition[0] - u.mPosition[0]);
    frames(30);
    const float now = std::fabs(creature.mPosition[0] - u.mPosition[0]);
    if (c.towards) {
      EXPECT_LT(now, start);
    } else {
      EXPECT_GT(now, start);
    }
    // Farther than pk14 (400) from its destination: back to walking home.
    u.mPosition[0] = -450.0f;
    u.mPosition[1] = 0.0f;
    // The unit now stands at x = -450, 450 from its destination at 0. That is also below tp04's
    // usual -400, so tp04 is lowered for this update and put back for the next case.
    scene_.tp04.mValue = -1000.0f;
    flock_->update();
    EXPECT_EQ(u.mState, TUnit::kWalking);
    EXPECT_EQ(u.mTarget, nullptr);
    scene_.tp04.mValue = -400.0f;
  }
}

TEST_F(TitleFlock, AnEatenUnitStaysHiddenUntilTheSceneRestarts) {
  // Placed on its destination, so walkIn settles it without a frame being run.
  TUnit& u = place(7, 10.0f, 10.0f, 10.0f, 10.0f);
  flock_->walkIn();
  ASSERT_EQ(u.mState, TUnit::kSettled);
  // The two arguments are where the eaten unit is put.
  EXPECT_TRUE(u.eat(-800.0f, -500.0f));
  EXPECT_FALSE(u.eat(-800.0f, -500.0f)) << "never the same unit twice";
  EXPECT_EQ(u.mState, TUnit::kHidden);
  EXPECT_FLOAT_EQ(u.mPosition[0], -800.0f);
  // The box is wide enough to hold the unit at (-800, -500), so it is not spared by lying outside
  // the wind.
  bos::TBox everything{-2000, -2000, 2000, 2000};
  // Each of these calls sets units going; none may bring back one that was eaten. reviveAndWalkIn
  // below does, and clears mEaten too.
  flock_->blowWind(everything);
  flock_->startFlocking(3, 1.0f);
  flock_->regroup();
  flock_->walkIn();
  frames(5);
  EXPECT_EQ(u.mState, TUnit::kHidden);
  EXPECT_FALSE(u.isActive());
  flock_->reviveAndWalkIn();
  EXPECT_NE(u.mState, TUnit::kHidden);
  EXPECT_FALSE(u.mEaten);
}

TEST_F(TitleFlock, ScalesFollowTheLanguageAndTheBoidFileFillsOnlyItsBlocks) {
  const struct {
    std::uint32_t language;
    float scale;
  } scales[] = {{5, 2.6f}, {0, 2.4f}, {1, 2.4f}};
  for (const auto& s : scales) {
    sys->mLanguage = s.language;
    // The scale is set in initUnits, so it has to run again after each change of language.
    flock_->initUnits();
    EXPECT_FLOAT_EQ(flock_->mUnits[499].mScale, s.scale) << s.language;
  }
  sys->mLanguage = 0;
  // Each {_eof} closes the block of one set. Set 0 gets 5, set 1 gets 99, cut to 10, and a tsp9 of
  // 0.5. The text has no third block, so the later sets keep their default of 2.
  const std::string text = "{tsp2} 4 5.0\r\n{_eof}\r\n{tsp2} 4 99\r\n{tsp9} 4 0.5\r\n{_eof}\r\n";
  Parameters* sets[TBoidParamMgr::kSets];
  for (int i = 0; i < TBoidParamMgr::kSets; ++i) sets[i] = &flock_->mBoidParams.mSets[i];
  bos::title::readParmText(text.data(), static_cast<int>(text.size()), sets, TBoidParamMgr::kSets);
  EXPECT_FLOAT_EQ(flock_->mBoidParams.mSets[0].tsp2(), 5.0f);
  EXPECT_FLOAT_EQ(flock_->mBoidParams.mSets[1].tsp2(), 10.0f) << "held to its maximum";
  EXPECT_FLOAT_EQ(flock_->mBoidParams.mSets[1].tsp9(), 0.5f);
  for (int i = 2; i < 5; ++i) EXPECT_FLOAT_EQ(flock_->mBoidParams.mSets[i].tsp2(), 2.0f) << i;
  // A blend over one second reaches the new set's value on its last tick.
  flock_->mBoidParams.jumpTo(0);
  // Starts from set 0 and heads for set 1. At 1/60 s a tick the value is still short of 10 after
  // 58 updates and exactly there on the 59th.
  flock_->mBoidParams.blendTo(1, 1.0f);
  for (int i = 0; i < 58; ++i) flock_->mBoidParams.update();
  EXPECT_LT(flock_->mBoidParams.get(TBoidParamMgr::kTopSpeed), 10.0f);
  flock_->mBoidParams.update();
  EXPECT_FLOAT_EQ(flock_->mBoidParams.get(TBoidParamMgr::kTopSpeed), 10.0f);
}

}  // namespace
