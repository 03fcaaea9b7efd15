// Battles and following a leading enemy: the pairing through the call to
// fight, a fighter whose opponent fights someone else, the bystanders
// blown aside, the draws of a fight in their written order with the fall
// after the drawn number of swings and the winner's emotion, the votes for
// the versus music's battle group; the follower
// points, the trail of a leader that keeps one, a leader with neither,
// the leader's death counted once with the startled tuff, the whistling
// enemy's release with emotion 2.
#include <gtest/gtest.h>

#include "Game/CellPyramid.h"
#include "Game/GameStat.h"
#include "Game/PositionHistory.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffState.h"
#include "TSM/DirectorMgr.h"
#include "TSM/Directors.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "qstl/os/rng.h"

namespace {

using namespace Game;

float drawAt(std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return static_cast<float>((state >> 16) & 0x7FFF) * (1.0f / 32768.0f);
}

void key(TuffAI::Action* action, int type) {
  SysShape::KeyEvent event;
  event.mType = type;
  dynamic_cast<SysShape::MotionListener*>(action)->onKeyEvent(event);
}

class TuffBattleTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
    cells_ = new CellPyramid();
    cells_->create(rect, 100.0f);
    cellMgr = cells_;
  }
  void TearDown() override {
    // The tuffs leave their cells before the cells go.
    delete tuffs_;
    tuffs_ = nullptr;
    Game::tuffMgr = nullptr;
    delete cells_;
    cellMgr = nullptr;
    TuffWorldTest::TearDown();
  }
  bool withModels() override { return false; }

  Tuff* fighter(int colour, const Vector3f& at) {
    Tuff* tuff = born(colour);
    tuff->setPosition(at, false);
    tuff->mFaceDir = 0.0f;
    tuff->updateCell();
    return tuff;
  }
  static TuffAI::ActBattle* battleOf(Tuff* tuff) {
    return tuff->getCurrActionID() == 13 ? static_cast<TuffAI::ActBattle*>(tuff->getCurrAction()) : nullptr;
  }
  static void fight(Tuff* tuff, Tuff* opponent) {
    TuffAI::ActBattleArg arg(opponent);
    tuff->mBrain->start(13, &arg);
  }

  CellPyramid* cells_ = nullptr;
};

TEST_F(TuffBattleTest, TheCallToFightPairsBothFightersAndAThirdOneIsLeftOut) {
  Tuff* red = fighter(Tuff::kRed, Vector3f(0.0f, 0.0f, 0.0f));
  Tuff* blue = fighter(Tuff::kBlue, Vector3f(0.0f, 0.0f, 40.0f));
  fight(red, blue);
  TuffAI::ActBattle* first = battleOf(red);
  TuffAI::ActBattle* answer = battleOf(blue);
  ASSERT_NE(answer, nullptr) << "the call started the opponent's own battle";
  EXPECT_EQ(answer->mTarget, red);
  EXPECT_NE(answer->mFlags & TuffAI::ActBattle::kPaired, 0) << "paired by the call";
  EXPECT_NE(first->mFlags & TuffAI::ActBattle::kPaired, 0) << "paired: the opponent points back";
  EXPECT_EQ(first->exec(), TuffAI::Action::kRunning);
  EXPECT_EQ(answer->exec(), TuffAI::Action::kRunning);
  // A third fighter on the blue one: not answered, not paired, over at once.
  Tuff* late = fighter(Tuff::kRed, Vector3f(60.0f, 0.0f, 40.0f));
  fight(late, blue);
  TuffAI::ActBattle* third = battleOf(late);
  EXPECT_EQ(third->mFlags & TuffAI::ActBattle::kPaired, 0);
  EXPECT_EQ(battleOf(blue)->mTarget, red) << "the blue one keeps its fight";
  EXPECT_NE(third->exec(), TuffAI::Action::kRunning);
  // Without a pairing but pointing at each other: the fight fails.
  answer->mFlags = 0;
  EXPECT_EQ(answer->exec(), TuffAI::Action::kFailed);
}

TEST_F(TuffBattleTest, BystandersNearTheMidpointAreBlownAsideOnceAtTheStartOfEachBattle) {
  Tuff* red = fighter(Tuff::kRed, Vector3f(0.0f, 0.0f, 0.0f));
  Tuff* blue = fighter(Tuff::kBlue, Vector3f(0.0f, 0.0f, 10.0f));
  Tuff* near = fighter(Tuff::kYellow, Vector3f(3.0f, 0.0f, 5.0f));
  Tuff* far = fighter(Tuff::kYellow, Vector3f(40.0f, 0.0f, 5.0f));
  fight(red, blue);
  ASSERT_EQ(near->getStateID(), TUFF_Blow) << "blown";
  const TuffBlowInitArg& push = static_cast<TuffBlowState*>(near->mCurrentState)->mArg;
  EXPECT_FLOAT_EQ(push.mVelocityX, 50.0f) << "straight away from the midpoint";
  EXPECT_FLOAT_EQ(push.mVerticalSpeed, 100.0f);
  EXPECT_FLOAT_EQ(push.mVelocityZ, 0.0f);
  EXPECT_EQ(far->getStateID(), TUFF_Walk);
  EXPECT_EQ(red->getStateID(), TUFF_Walk) << "the fighters themselves stay";
  EXPECT_EQ(blue->getStateID(), TUFF_Walk);
}

TEST_F(TuffBattleTest, TheDrawsComeInTheirWrittenOrderAndTheWinnerFinishesTheTickAfterTheFall) {
  Tuff* red = fighter(Tuff::kRed, Vector3f(0.0f, 0.0f, 0.0f));
  Tuff* blue = fighter(Tuff::kBlue, Vector3f(0.0f, 0.0f, 13.0f));
  fight(red, blue);
  TuffAI::ActBattle* winner = battleOf(red);
  TuffAI::ActBattle* loser = battleOf(blue);
  const std::uint32_t seed = 777u;
  qstl::rng::set_sim_state(seed);
  std::uint32_t state = seed;
  // The arrival: one draw for the swing.
  ASSERT_EQ(winner->exec(), TuffAI::Action::kRunning);
  ASSERT_EQ(winner->mPhase, TuffAI::ActBattle::kAttack);
  EXPECT_TRUE(red->isMotion(drawAt(state) > 0.5f ? 64 : 65));
  EXPECT_EQ(qstl::rng::get_sim_state(), state);
  // Blows: the knock-back chance, then (above it) the flick chance.
  loser->mPhase = TuffAI::ActBattle::kAttack;
  for (int blow = 0; blow < 6; ++blow) {
    loser->mPhase = TuffAI::ActBattle::kAttack;
    key(winner, 2);
    const bool knocked = drawAt(state) > 0.5f;
    if (knocked) drawAt(state);
    EXPECT_EQ(qstl::rng::get_sim_state(), state) << blow;
    EXPECT_EQ(loser->mPhase, knocked ? TuffAI::ActBattle::kApproach : TuffAI::ActBattle::kAttack) << blow;
  }
  // Swings end: a threshold each, the extra draw when it is reached.
  int swings = 0;
  while (blue->getStateID() != TUFF_Dying && swings < 10) {
    winner->mPhase = TuffAI::ActBattle::kAttack;
    key(winner, SysShape::KeyEvent::kAnimationEnd);
    ++swings;
    const int threshold = 6 + static_cast<int>(drawAt(state) * 2.2f);
    if (swings >= threshold) {
      drawAt(state);
      EXPECT_EQ(blue->getStateID(), TUFF_Dying) << swings;
    } else {
      EXPECT_NE(blue->getStateID(), TUFF_Dying) << swings;
    }
    EXPECT_EQ(qstl::rng::get_sim_state(), state) << swings;
  }
  EXPECT_GE(swings, 6);
  EXPECT_LE(swings, 8);
  EXPECT_EQ(winner->mHitCount, swings);
  // The fallen one is no longer alive: the winner ends on its next tick.
  red->mBrain->exec();
  EXPECT_EQ(red->getStateID(), TUFF_Emotion);
  EXPECT_EQ(static_cast<TuffEmotionState*>(red->mCurrentState)->mKind, 1);
}

TEST_F(TuffBattleTest, EveryTickOfAPairedFightRaisesTheVersusMusicsBattleCounter) {
  sound_scene_test::SoundScene sound(7, [this](const auto& files) { kit().insertDisc(files); });
  ASSERT_TRUE(sound.ready());
  auto* counter = dynamic_cast<TSM::TrackOnDirector_Voting*>(TSM::getTufBattleDirector());
  ASSERT_NE(counter, nullptr);
  ASSERT_EQ(counter->mVotes, 0);
  Tuff* red = fighter(Tuff::kRed, Vector3f(0.0f, 0.0f, 0.0f));
  Tuff* blue = fighter(Tuff::kBlue, Vector3f(0.0f, 0.0f, 40.0f));
  fight(red, blue);
  for (int tick = 1; tick <= 3; ++tick) {
    ASSERT_EQ(battleOf(red)->exec(), TuffAI::Action::kRunning);
    ASSERT_EQ(battleOf(blue)->exec(), TuffAI::Action::kRunning);
    EXPECT_EQ(counter->mVotes, 2 * tick) << "one a fighter a tick";
  }
  // A fighter left out of a fight is over without a vote.
  Tuff* late = fighter(Tuff::kRed, Vector3f(60.0f, 0.0f, 40.0f));
  fight(late, blue);
  EXPECT_EQ(battleOf(late)->exec(), TuffAI::Action::kFinished);
  EXPECT_EQ(counter->mVotes, 6);
  EXPECT_EQ(panics_.only(), "");
}

// ---- Following a leading enemy ----

struct Leader : public Probe::Obj {
  explicit Leader(int type) {
    mKind = type;
    setAlive(true);
    mSpots.mCount = 3;
    mSpots.mPoints = mPoints;
  }
  AttackSpots* getAttackSpots() override { return &mSpots; }
  AttackSpots mSpots;
  Vector3f mPoints[3] = {{0.0f, 0.0f, 30.0f}, {20.0f, 0.0f, 0.0f}, {-120.0f, 0.0f, 0.0f}};
};

class TuffTekiTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  void TearDown() override {
    Tuff::sEnemyFollowSwitch = 1;
    TuffWorldTest::TearDown();
  }
  static TuffAI::ActTeki* tekiOf(Tuff* tuff) { return static_cast<TuffAI::ActTeki*>(tuff->getCurrAction()); }
};

TEST_F(TuffTekiTest, TheTuffGoesToTheNearestFollowerPointWalkingTheListFromItsEnd) {
  Leader leader(67);
  Tuff* tuff = born(0, -1, &leader);
  ASSERT_EQ(tuff->getCurrActionID(), 11);
  TuffAI::ActTeki* teki = tekiOf(tuff);
  EXPECT_EQ(teki->mCounted, 1);
  EXPECT_EQ(teki->mMode, TuffAI::ActTeki::kWaiting);
  tuff->mPosition = Vector3f(10.0f, 0.0f, 10.0f);
  teki->mWaitTimer = 0.0f;
  EXPECT_EQ(teki->exec(), TuffAI::Action::kRunning);
  // Points 2 (130 away) and 1 (14.1) are tried from the end: 1 qualifies.
  EXPECT_EQ(teki->mPointIndex, 1);
  EXPECT_EQ(teki->mMode, TuffAI::ActTeki::kGoing);
  EXPECT_GE(teki->mSpeedFactor, 0.5f) << "the leader is near: 0.5 to 1";
  // Arrived within 50: a wait of 0.3 to 0.45 s near the leader.
  EXPECT_EQ(teki->exec(), TuffAI::Action::kRunning);
  EXPECT_EQ(teki->mMode, TuffAI::ActTeki::kWaiting);
  EXPECT_GE(teki->mWaitTimer, 0.3f);
  EXPECT_LE(teki->mWaitTimer, 0.45f);
  // Far from everything: the first point stays the choice, at full speed.
  tuff->mPosition = Vector3f(400.0f, 0.0f, 400.0f);
  teki->exec();
  EXPECT_EQ(teki->mPointIndex, 0);
  EXPECT_FLOAT_EQ(teki->mSpeedFactor, 1.0f);
}

// A leader that keeps a trail as well as its follower points.
struct TrailLeader : public Leader {
  explicit TrailLeader(int type) : Leader(type) {}
  PositionHistory* getPositionHistory() override { return &mTrail; }
  PositionHistory mTrail;
};

TEST_F(TuffTekiTest, ALeadersTrailIsWalkedInPlaceOfItsSpotsFromTheNewestPointInReach) {
  TrailLeader leader(41);
  leader.mTrail.alloc(10);
  // Kept oldest first: 0, 40, 80, 120 along z.
  for (int i = 0; i < 4; ++i) leader.mTrail.add(Vector3f(0.0f, 0.0f, 40.0f * static_cast<float>(i)));
  ASSERT_EQ(leader.mTrail.getCount(), 4);
  Tuff* tuff = born(0, -1, &leader);
  TuffAI::ActTeki* teki = tekiOf(tuff);
  tuff->mPosition = Vector3f(10.0f, 0.0f, 50.0f);
  teki->mWaitTimer = 0.0f;
  teki->exec();
  // From the newest: 120 lies 70.7 away, in reach (the spots' nearest,
  // (20, 0, 0), is not looked at).
  EXPECT_EQ(teki->mPointIndex, 3);
  ASSERT_NE(teki->mPoint, nullptr);
  EXPECT_EQ(*teki->mPoint, Vector3f(0.0f, 0.0f, 120.0f));
  EXPECT_EQ(teki->mPoint, &leader.mTrail.get(0)->mPosition) << "a point of the trail itself";
  // Out of reach of every point: the oldest.
  tuff->mPosition = Vector3f(400.0f, 0.0f, 400.0f);
  teki->exec();
  EXPECT_EQ(teki->mPointIndex, 0);
  EXPECT_EQ(*teki->mPoint, Vector3f(0.0f, 0.0f, 0.0f));
  // An empty trail leaves the spots to lead.
  TrailLeader blank(41);
  blank.mTrail.alloc(10);
  Tuff* other = born(0, -1, &blank);
  other->mPosition = Vector3f(10.0f, 0.0f, 10.0f);
  tekiOf(other)->mWaitTimer = 0.0f;
  tekiOf(other)->exec();
  EXPECT_EQ(tekiOf(other)->mPoint, &blank.mPoints[1]);
}

TEST_F(TuffTekiTest, AFollowerOfALeaderWithNeitherTrailNorSpotsStaysWhereItIs) {
  struct Bare : public Probe::Obj {
    Bare() {
      mKind = 67;
      setAlive(true);
    }
  };
  struct EmptyTrail : public Bare {
    PositionHistory* getPositionHistory() override { return &mTrail; }
    PositionHistory mTrail;
  };
  Bare bare;
  EmptyTrail empty;
  empty.mTrail.alloc(10);
  Creature* leaders[] = {&bare, &empty};
  for (Creature* leader : leaders) {
    Tuff* tuff = born(0, -1, leader);
    TuffAI::ActTeki* teki = tekiOf(tuff);
    tuff->mPosition = Vector3f(300.0f, 0.0f, 0.0f);
    for (int i = 0; i < 60; ++i) {
      teki->mWaitTimer = 0.0f;
      EXPECT_EQ(teki->exec(), TuffAI::Action::kRunning);
    }
    EXPECT_EQ(teki->mPoint, nullptr) << (leader == &bare ? "bare" : "empty trail");
    EXPECT_EQ(teki->mMode, TuffAI::ActTeki::kWaiting);
    EXPECT_EQ(tuff->mTargetVelocity, Vector3f(0.0f, 0.0f, 0.0f));
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
}

TEST_F(TuffTekiTest, TheLeadersDeathCountsTheBornFollowerOnceAndStartlesIt) {
  for (const int followSwitch : {0, 1}) {
    Tuff::sEnemyFollowSwitch = followSwitch;
    GameStat::clear();
    Leader leader(67);
    Tuff* tuff = born(0, -1, &leader);
    const int before = GameStat::aliveTuffs.get(tuff->mColourKind);
    leader.setAlive(false);
    EXPECT_EQ(tekiOf(tuff)->exec(), TuffAI::Action::kRunning);
    EXPECT_EQ(tuff->getStateID(), TUFF_Panic);
    EXPECT_EQ(tekiOf(tuff)->exec(), TuffAI::Action::kRunning);
    EXPECT_EQ(GameStat::aliveTuffs.get(tuff->mColourKind) - before, followSwitch == 0 ? 1 : 0) << followSwitch;
    EXPECT_EQ(tekiOf(tuff)->mCounted, 0);
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
  // A leader of another type is not counted.
  Leader charmer(41);
  Tuff* tuff = born(0, -1, &charmer);
  EXPECT_EQ(tekiOf(tuff)->mCounted, 0);
}

// A tuff that follows an enemy is no prey; nor is one that still carries
// the born-following mark while the enemy-follow switch is 1. The mark
// alone, or the switch alone, leaves a free tuff a target.
TEST_F(TuffTekiTest, AFollowerAndAMarkedTuffUnderTheFollowSwitchAreNoPrey) {
  struct Case {
    int followSwitch;
    bool marked;
    bool targetable;
  };
  const Case cases[] = {{1, true, false}, {0, true, true}, {1, false, true}, {0, false, true}};
  for (const Case& c : cases) {
    Tuff::sEnemyFollowSwitch = c.followSwitch;
    Tuff* tuff = born(Tuff::kRed);
    ASSERT_NE(tuff->getCurrActionID(), 11);
    if (c.marked) tuff->mMoveFlags |= FakeTuff::kFollowsEnemy;
    EXPECT_EQ(tuff->isTargetable(), c.targetable) << c.followSwitch << "/" << c.marked;
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
  // Following an enemy, under either switch.
  for (const int followSwitch : {0, 1}) {
    Tuff::sEnemyFollowSwitch = followSwitch;
    Leader charmer(41);
    Tuff* tuff = born(Tuff::kRed, -1, &charmer);
    tuff->mMoveFlags &= ~FakeTuff::kFollowsEnemy;
    EXPECT_FALSE(tuff->isTargetable()) << followSwitch;
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
}

TEST_F(TuffTekiTest, TheWhistlersReleaseAndAnUntouchableLeaderEndTheFollowWithEmotionTwo) {
  struct Case {
    int type;
    std::uint32_t flagsA;
    std::uint32_t flagsB;
    bool released;
  };
  // Any leader in the air or away (the flying bit: it is untouchable) lets
  // its followers go; the whistler also while it is stone. A stunned
  // whistler (the fit bit of the second word) keeps them, and so does a
  // leader of another kind turned to stone.
  const Case cases[] = {{41, 0x200, 0x0, true}, {41, 0x4, 0x0, true},   {41, 0x0, 0x2, false}, {41, 0x8, 0x1, false},
                        {67, 0x4, 0x0, true},   {67, 0x200, 0x0, false}, {67, 0x0, 0x2, false}};
  for (const Case& c : cases) {
    Leader leader(c.type);
    leader.mFlagsA = c.flagsA;
    leader.mFlagsB = c.flagsB;
    Tuff* tuff = born(0, -1, &leader);
    tuff->mBrain->exec();
    EXPECT_EQ(tuff->getStateID(), c.released ? TUFF_Emotion : TUFF_Walk)
        << c.type << "/" << c.flagsA << "/" << c.flagsB;
    EXPECT_EQ(tuff->getCurrActionID(), c.released ? 1 : 11) << "the free action follows";
    if (c.released) {
      EXPECT_EQ(static_cast<TuffEmotionState*>(tuff->mCurrentState)->mKind, 2);
    }
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
  // A leader that answers it is untouchable lets go whatever its flags.
  struct Untouchable : public Leader {
    Untouchable() : Leader(67) {}
    bool isUntouchable() override { return true; }
  };
  Untouchable gone;
  gone.mFlagsA = 0;
  Tuff* tuff = born(0, -1, &gone);
  tuff->mBrain->exec();
  EXPECT_EQ(tuff->getStateID(), TUFF_Emotion);
  EXPECT_EQ(tuff->getCurrActionID(), 1);
  TuffKillArg quiet(1);
  tuff->kill(&quiet);
}

}  // namespace
