// The Fuefuki as the game runs it: its manager made by the factory on the
// flat floor, tuffs and a captain about, test motions (the landing lands
// at 5 and is out at 10; the walk, turn, whistle and struggle loop; the
// leap is off at 6).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Fuefuki.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/PlayData.h"
#include "Game/TuffAI.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/FamilyFixture.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace FF = Game::Fuefuki;
namespace ID = Game::Fuefuki::StateID;

// Laid out as a count, then one motion to a line with pairs of frame and key type up to -1. "5 2
// 10 3" in the landings is the touchdown at 5 and the way out at 10; in the leap, key 3 at frame 6
// is the moment it is off.
constexpr const char* kMotions =
    "10\ndead fd.bck -1\nland fl.bck 5 2 10 3 -1\nland2 fm.bck 5 2 10 3 -1\nwalk fw.bck 0 0 19 1 -1\n"
    "turn ft.bck 0 0 9 1 -1\nwait fi.bck -1\nwhistle fh.bck 0 0 19 1 -1\nstruggle fs.bck 0 0 9 1 -1\n"
    "jump fj.bck 3 2 6 3 -1\ncarcass fc.bck -1\n";

class FuefukiTest : public FamilyTest {
 protected:
  // playData has to exist before make(), because births are counted in it. The cell pyramid covers
  // 3000 to each side of the origin, and creatures are found through it only once they are entered
  // in their cells.
  void SetUp() override {
    FamilyTest::SetUp();
    const float rect[4] = {-3000.0f, -3000.0f, 3000.0f, 3000.0f};
    cellPyramid(rect, 100.0f);
    insertModels({{"Fuefuki", {"root"}}});
    Game::playData = new Game::PlayData();
    mgr_ = make(FF::kType, 5);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  // The base goes first: ending a Fuefuki changes the count in playData, so playData must outlive
  // the enemies.
  void TearDown() override {
    FamilyTest::TearDown();
    delete Game::playData;
    Game::playData = nullptr;
  }
  FF::Obj* fuefuki(const Vector3f& at = Vector3f(0.0f, 0.0f, 0.0f)) {
    return static_cast<FF::Obj*>(bearAt(FF::kType, at));
  }
  static Game::EnemyParmsBase::Parms& g(FF::Obj* f) { return f->parms()->mGeneral; }
  // These are the Fuefuki's own values; g() gives the ones it shares with other enemies. Both may
  // have an entry of the same fp number, so the choice of helper matters.
  static FF::Parms::ProperParms& p(FF::Obj* f) { return f->fuefukiParms()->mProperParms; }
  // Without updateCell() the tuff would not be in the cell of its new place, and a search through
  // the cells could miss it.
  Game::Tuff* placedTuff(const Vector3f& at) {
    Game::Tuff* t = tuff(at);
    t->updateCell();
    return t;
  }
  // The enemy set down out on the ground, at the spot.
  static void out(FF::Obj* f, const Vector3f& at) {
    f->mPosition = at;
    f->mExposed = true;
  }

  // Lengths in frames, one for each motion of kMotions in the same order.
  MotionSet motions_{kMotions, {20, 15, 15, 20, 10, 20, 20, 10, 15, 10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

// whistleStep() is called directly, forty times and without ticks, so nobody walks and the radius
// alone decides who is called.
TEST_F(FuefukiTest, TheWhistleGrowsToFp22InASecondAndCallsOnlyTuffletsFollowingNoOne) {
  EXPECT_STREQ(mgr_->getName(), "フエフキムシマネージャ");
  FF::Obj* f = fuefuki();
  FF::Obj* other = fuefuki(Vector3f(500.0f, 0.0f, 500.0f));
  EXPECT_EQ(Game::playData->mFuefukiCount, 2) << "each birth counts";
  g(f).mAttackHitRange.mValue = 120.0f;  // fp22
  out(f, Vector3f(0.0f, 0.0f, 0.0f));
  Game::Tuff* nearTuff = placedTuff(Vector3f(20.0f, 0.0f, 0.0f));
  Game::Tuff* farTuff = placedTuff(Vector3f(0.0f, 0.0f, 90.0f));
  Game::Tuff* taken = placedTuff(Vector3f(-20.0f, 0.0f, 0.0f));
  // The tufflet is set to follow the other Fuefuki, which stands far outside the radius of 120,
  // and the assert below makes sure it does before the whistle starts.
  TuffAI::CreatureActionArg follow(other);
  taken->mBrain->start(11, &follow);
  ASSERT_TRUE(taken->isFollowing(other));
  f->mFsm->transit(f, ID::kWhisle, nullptr);
  const int whistlesBefore = Game::playData->mWhistleCount;
  int calledAt = -1;
  for (int frame = 1; frame <= 40; ++frame) {
    f->whistleStep();
    // The radius grows evenly over 30 frames and then stays: 60 at frame 15, 88 at 22, 92 at 23
    // and 120 from 30 on. The tufflet at 90 is therefore first inside at frame 23.
    const float want = std::fmin(1.0f, static_cast<float>(frame) / 30.0f) * 120.0f;
    EXPECT_NEAR(f->whistleRadius(), want, 0.01f) << frame;
    if (calledAt < 0 && farTuff->isFollowing(f)) calledAt = frame;
  }
  EXPECT_TRUE(nearTuff->isFollowing(f));
  // 90 of 120 is reached after three quarters of the second.
  EXPECT_EQ(calledAt, 23);
  EXPECT_TRUE(taken->isFollowing(other)) << "a tufflet following another is left alone";
  // Each step adds one to the count, also those after the radius is full.
  EXPECT_EQ(Game::playData->mWhistleCount - whistlesBefore, 40);
  other->kill(nullptr);
  f->kill(nullptr);
  EXPECT_EQ(Game::playData->mFuefukiCount, 0);
  EXPECT_EQ(panics_.only(), "");
}

// The two cases differ only in the hold of a follower, which sets mFollowerCountdown to 5. While
// it runs, a captain inside fp11 no longer drives the Fuefuki off, the longer whistle interval
// applies and a walk ends in a turn.
TEST_F(FuefukiTest, WithFollowersItStaysWhistlesEveryFp13AndTurnsInsteadOfWaiting) {
  FF::Obj* f = fuefuki();
  out(f, Vector3f(0.0f, 0.0f, 0.0f));
  g(f).mPrivateDistance.mValue = 80.0f;  // fp11
  p(f).mWhistleAlone.mValue = 5.0f;      // fp12
  p(f).mWhistleLeading.mValue = 10.0f;   // fp13
  // With the limit at 100 and the timer set back to 0, time cannot be the reason for an escape.
  // Only the captain, 30 away and inside 80, can.
  p(f).mAppearMax.mValue = 100.0f;
  f->mAppearTimer = 0.0f;
  Game::Navi* n = captain(0, Vector3f(30.0f, 0.0f, 0.0f));
  n->updateCell();
  // Only the Fuefuki takes its followers' hold.
  Game::InteractFuefukiTimerReset hold(nullptr);
  const struct {
    bool followers;
    bool escapes;
    bool whistlesAt7;
    int afterWalk;
  } cases[] = {{false, true, true, ID::kWait}, {true, false, false, ID::kTurn}};
  for (const auto& c : cases) {
    f->mFollowerCountdown = 0.0f;
    if (c.followers) {
      EXPECT_TRUE(f->stimulate(hold));
    }
    EXPECT_FLOAT_EQ(f->mFollowerCountdown, c.followers ? 5.0f : 0.0f);
    f->mAppearTimer = 0.0f;
    EXPECT_EQ(f->shouldEscape(), c.escapes) << c.followers;
    // 7 lies between the two intervals of 5 and 10, so only the one without followers is due. 10.5
    // is past both.
    f->mWhistleTimer = 7.0f;
    EXPECT_EQ(f->isWhistleTime(), c.whistlesAt7) << c.followers;
    f->mWhistleTimer = 10.5f;
    EXPECT_TRUE(f->isWhistleTime()) << c.followers;
    // A walk at its point ends in a wait, or with followers a turn.
    f->mAppearTimer = 0.0f;
    f->mWhistleTimer = 0.0f;
    // The captain is sent far off for the walk, or the case without followers could end in flight
    // instead of a wait.
    n->setPosition(Vector3f(2000.0f, 0.0f, 2000.0f), false);
    n->updateCell();
    f->mFsm->transit(f, ID::kWalk, nullptr);
    // The point is set after the transit, so that one chosen on entering the walk cannot replace
    // it. Being its own position, it counts as reached at once.
    f->mTargetPoint = f->mPosition;
    int next = -1;
    for (int i = 0; i < 40 && next < 0; ++i) {
      // Stands in for followers, which would renew their hold as they go.
      if (c.followers) f->mFollowerCountdown = 5.0f;
      f->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      tick();
      if (f->getCurrStateID() != ID::kWalk) next = f->getCurrStateID();
    }
    EXPECT_EQ(next, c.afterWalk) << c.followers;
    // Puts captain and Fuefuki back as they were, since the next case again needs him 30 away.
    n->setPosition(Vector3f(30.0f, 0.0f, 0.0f), false);
    n->updateCell();
    f->mPosition = Vector3f(0.0f, 0.0f, 0.0f);
  }
  EXPECT_EQ(panics_.only(), "");
}

// The whistle comes first, by direct steps, and the walk follows by ticks. The tufflets are moved
// by hand from the velocity their brains ask for, so their action is tested without their own
// physics.
TEST_F(FuefukiTest, FourWhistledTuffletsWalkAfterItAndACaptainInsideFp11DoesNotMakeItFleeMeanwhile) {
  FF::Obj* f = fuefuki();
  out(f, Vector3f(0.0f, 0.0f, 0.0f));
  g(f).mAttackHitRange.mValue = 150.0f;  // fp22
  g(f).mPrivateDistance.mValue = 80.0f;  // fp11
  p(f).mAppearMax.mValue = 100.0f;       // fp01
  std::vector<Game::Tuff*> called;
  // They stand at x -90, -30, 30 and 90, 100 behind it. The outer two are about 134.5 away and the
  // inner two about 104.4, all within the radius of 150 that the 30 steps reach.
  for (int i = 0; i < 4; ++i) called.push_back(placedTuff(Vector3f(-90.0f + 60.0f * i, 0.0f, -100.0f)));
  f->mFsm->transit(f, ID::kWhisle, nullptr);
  for (int frame = 0; frame < 30; ++frame) f->whistleStep();
  for (Game::Tuff* t : called) ASSERT_TRUE(t->isFollowing(f));
  std::vector<Vector3f> from;
  for (Game::Tuff* t : called) from.push_back(t->getPosition());
  // Off on a walk 300 ahead, a captain at its side all the way.
  f->mFsm->transit(f, ID::kWalk, nullptr);
  f->mTargetPoint = Vector3f(0.0f, 0.0f, 300.0f);
  f->mAppearTimer = 0.0f;
  f->mWhistleTimer = 0.0f;
  Game::Navi* n = captain(0, Vector3f(40.0f, 0.0f, 0.0f));
  n->updateCell();
  int ticks = 0;
  bool fled = false;
  while (f->getCurrStateID() == ID::kWalk && ticks++ < 200) {
    // The tuffs' own steering stands in: each runs its brain (which holds
    // the Fuefuki) and moves at the velocity it asks for.
    for (Game::Tuff* t : called) {
      t->mBrain->exec();
      t->setPosition(t->getPosition() + t->mTargetVelocity * sys->mDeltaTime, false);
      t->updateCell();
    }
    // The captain moves along 40 from it, well inside the 80 of fp11, so each tick of the walk
    // gives it a reason to flee that its followers must outweigh.
    n->setPosition(f->getPosition() + Vector3f(40.0f, 0.0f, 0.0f), false);
    n->updateCell();
    ++Game::gameSystem->mFrameCounter;
    f->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
    fled = fled || f->getCurrStateID() == ID::kJump;
  }
  EXPECT_FALSE(fled) << "its followers keep it";
  EXPECT_GT(f->getPosition().z, 200.0f) << "it walked off";
  for (std::size_t i = 0; i < called.size(); ++i) {
    Game::Tuff* t = called[i];
    EXPECT_TRUE(t->isFollowing(f)) << i;
    const Vector3f to = f->getPosition() - t->getPosition();
    const Vector3f was = f->getPosition() - from[i];
    // Measured against the Fuefuki's final place: each tufflet must be at least 100 nearer to it
    // than its starting point is.
    EXPECT_LT(std::hypot(to.x, to.z), std::hypot(was.x, was.z) - 100.0f) << "tufflet " << i << " walked after it";
    // On its trail.
    float nearest = 1e9f;
    // Only the first getCount() entries are read. The tufflet has to be within 100 of one of them,
    // so one that closed in far off the path would fail.
    for (int k = 0; k < f->mPositionHistory.getCount(); ++k) {
      const Vector3f d = f->mPositionHistory.get(k)->mPosition - t->getPosition();
      nearest = std::fmin(nearest, std::hypot(d.x, d.z));
    }
    EXPECT_LT(nearest, 100.0f) << "tufflet " << i;
  }
  EXPECT_EQ(panics_.only(), "");
}

// The panic state is entered before the whistle, and action and position are noted after it, so a
// later difference can come only from the whistle.
TEST_F(FuefukiTest, AWhistleATuffletRefusesChangesNothing) {
  FF::Obj* f = fuefuki();
  out(f, Vector3f(0.0f, 0.0f, 0.0f));
  g(f).mAttackHitRange.mValue = 150.0f;  // fp22
  // A tufflet in panic, inside the whistle's reach.
  Game::Tuff* t = placedTuff(Vector3f(30.0f, 0.0f, 0.0f));
  Game::PanicStateArg panic(Game::PanicStateArg::kStartled);
  t->mFsm->transit(t, Game::TUFF_Panic, &panic);
  ASSERT_EQ(t->getStateID(), Game::TUFF_Panic);
  const int action = t->getCurrActionID();
  const Vector3f at = t->getPosition();
  f->mFsm->transit(f, ID::kWhisle, nullptr);
  for (int frame = 0; frame < 40; ++frame) f->whistleStep();
  EXPECT_FALSE(t->isFollowing(f));
  EXPECT_EQ(t->getStateID(), Game::TUFF_Panic);
  EXPECT_EQ(t->getCurrActionID(), action);
  EXPECT_EQ(t->getPosition(), at);
  // The countdown is the hold that keeps the Fuefuki in place, so a tufflet that refuses must not
  // start it.
  EXPECT_FLOAT_EQ(f->mFollowerCountdown, 0.0f) << "no follower holds it";
  EXPECT_EQ(panics_.only(), "");
}

// In a cave the ring is fixed at 50 to 75, and the fp10 and fp09 set here, 200 and 400, have no
// effect. Home is away from the origin, so a point chosen around the origin would show up as a
// wrong distance.
TEST_F(FuefukiTest, InACaveItLandsFiftyToSeventyFiveFromHomeElsewhereBetweenFp10AndFp09) {
  FF::Obj* f = fuefuki(Vector3f(100.0f, 0.0f, -200.0f));
  g(f).mTerritory.mValue = 400.0f;  // fp09
  g(f).mHomeRange.mValue = 200.0f;  // fp10
  const struct {
    std::uint8_t cave;
    float low;
    float high;
  } cases[] = {{1, 50.0f, 75.0f}, {0, 200.0f, 400.0f}};
  for (const auto& c : cases) {
    Game::gameSystem->mIsInCave = c.cave;
    float least = 1e9f;
    float most = 0.0f;
    for (int i = 0; i < 200; ++i) {
      f->chooseTargetPoint(true);
      const float d = std::hypot(f->mTargetPoint.x - f->mHomePosition.x, f->mTargetPoint.z - f->mHomePosition.z);
      least = std::fmin(least, d);
      most = std::fmax(most, d);
    }
    EXPECT_GE(least, c.low - 0.01f) << int(c.cave);
    EXPECT_LE(most, c.high + 0.01f) << int(c.cave);
    // With 200 points the spread must reach four fifths of the ring: 20 of 25 in the cave, 160 of
    // 200 outside. A choice stuck at one distance would pass the two limits above but not this.
    EXPECT_GT(most - least, (c.high - c.low) * 0.8f) << int(c.cave) << ": over the whole ring";
  }
  Game::gameSystem->mIsInCave = 0;
  EXPECT_EQ(panics_.only(), "");
}

// The struggle lasts fp21, but no more than 3 seconds while nothing clings: fp21 at 5 gives 3, and
// fp21 at 4 with a tufflet on it gives the full 4.
TEST_F(FuefukiTest, APetrifiedOneIsNotMadeToStruggleAndAnExposedOneStrugglesAtMostFp21Or3WithNothingOnIt) {
  Game::Navi* n = captain(0, Vector3f(1500.0f, 0.0f, 1500.0f));
  const struct {
    const char* what;
    bool petrified;
    bool clinging;
    float fp21;
    float seconds;  // in struggle; < 0: never enters
  } cases[] = {
      {"petrified", true, false, 5.0f, -1.0f},
      {"nothing on it, fp21 5", false, false, 5.0f, 3.0f},
      {"a tufflet on it, fp21 4", false, true, 4.0f, 4.0f},
  };
  for (const auto& c : cases) {
    FF::Obj* f = fuefuki();
    out(f, Vector3f(0.0f, 0.0f, 0.0f));
    p(f).mStruggleTime.mValue = c.fp21;
    p(f).mAppearMax.mValue = 100.0f;
    if (c.petrified) f->mFlagsA |= Game::EnemyFlagA::kPetrified;
    // The count is set by hand, with no tufflet really attached, and is put back to 0 before the
    // kill so that it matches again.
    f->mStuckCount = c.clinging ? 1 : 0;
    // A return of true means that the press did not lead to a struggle. Otherwise the state
    // changes within the call, before any tick.
    const bool refused = f->pressCallback(n, 10.0f, nullptr);
    EXPECT_EQ(refused, c.seconds < 0.0f) << c.what;
    if (c.seconds < 0.0f) {
      EXPECT_NE(f->getCurrStateID(), ID::kStruggle) << c.what;
    } else {
      ASSERT_EQ(f->getCurrStateID(), ID::kStruggle) << c.what;
      int ticks = 0;
      while (f->getCurrStateID() == ID::kStruggle && ticks < 400) {
        f->mFlagsA &= ~Game::EnemyFlagA::kCulling;
        tick();
        ++ticks;
      }
      EXPECT_EQ(f->getCurrStateID(), ID::kJump) << c.what;
      // The loop plays out to its end (10 frames) once the time is up.
      EXPECT_GE(ticks, static_cast<int>(c.seconds * 30.0f)) << c.what;
      // At 30 ticks a second, 3 seconds must take from 90 to 102 ticks and 4 seconds from 120 to
      // 132: the 10-frame loop and two ticks to spare.
      EXPECT_LE(ticks, static_cast<int>(c.seconds * 30.0f) + 12) << c.what;
    }
    f->mStuckCount = 0;
    f->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
    f->kill(nullptr);
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
