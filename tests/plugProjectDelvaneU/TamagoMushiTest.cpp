// The TamagoMushi groups as the game runs them: groups born by the
// manager on the flat floor, tuffs and captains near them, and test
// motions whose emergence reports key 2 on its fifth frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/ItemHoney.h"
#include "Game/TamagoMushi.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace TM = Game::TamagoMushi;
namespace ID = Game::TamagoMushi::StateID;

// Puts TamagoMushi groups on a flat floor and follows them from hiding in the ground through
// emerging, walking, being hit and burrowing away. SetUp() makes the manager with its whole pool
// for every test. placed() gives one still hidden in the ground, while walker() skips the
// emergence for tests about attacks and life time. The group test lets frames run and records what
// happens in each pool slot; the attack tests call the callbacks directly without a tick. Thrown
// groups bypass both helpers and come from birthGroup().
constexpr const char* kMotions =
    "6\ndead d.bck -1\nhide h.bck -1\nwalk w.bck 0 0 19 1 -1\nappear a.bck 5 2 -1\nturn t.bck 0 0 9 1 -1\n"
    "carcass c.bck -1\n";

class TamagoMushiTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"TamagoMushi", {"root", "koshijnt"}}});
    // Has to come before make(), since the 30 objects checked below belong to a cave floor.
    Game::gameSystem->mIsInCave = 1;
    mgr_ = static_cast<TM::Mgr*>(make(TM::kType, 1));
    ASSERT_NE(mgr_, nullptr);
    ASSERT_EQ(mgr_->getMaxObjects(), 30);
    animate(mgr_, motions_);
  }
  // A generator's placement: born, initialised and its own leader.
  TM::Obj* placed(const Vector3f& at, float faceDir = 0.0f) {
    Game::EnemyBirthArg arg;
    arg.mPosition = at;
    arg.mFaceDir = faceDir;
    return static_cast<TM::Obj*>(mgr_->birth(arg));
  }
  // One out of the ground and walking.
  TM::Obj* walker(const Vector3f& at, float faceDir = 0.0f) {
    TM::Obj* t = placed(at, faceDir);
    // A newly placed one waits in the ground without collision. As the emergence is skipped, its
    // mass has to be restored by hand before it is sent walking.
    t->restoreMass();
    t->mFsm->transit(t, ID::kWalk, nullptr);
    return t;
  }
  // Returned in slot order, which is not necessarily the order of birth once objects have been
  // freed and used again.
  std::vector<TM::Obj*> inUse() {
    std::vector<TM::Obj*> out;
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) {
      auto* o = static_cast<TM::Obj*>(mgr_->getEnemy(i));
      if (o->isEvent(Game::EnemyFlagA::kInUse)) out.push_back(o);
    }
    return out;
  }
  void occupy(int n) {
    // Sets them 60 apart in a row at z 2000, far from the origin where the group under test is
    // born.
    for (int i = 0; i < n; ++i) ASSERT_NE(placed(Vector3f(-2000.0f + 60.0f * i, 0.0f, 2000.0f)), nullptr);
  }

  // One length for each motion in the order of the table: dead 10, hide 10, walk 20, appear 20,
  // turn 10, carcass 10.
  MotionSet motions_{kMotions, {10, 10, 20, 20, 10, 10}};
  TM::Mgr* mgr_ = nullptr;
};

TEST_F(TamagoMushiTest, AHiddenGroupEmergesOnceNoticedEachMemberAfterItsOwnDelayAndOnlyTheLeaderStartles) {
  TM::Obj* leader = placed(Vector3f(0.0f, 0.0f, 0.0f));
  for (int i = 0; i < 30; ++i) tick();
  EXPECT_EQ(inUse().size(), 1u) << "nobody near: no followers";
  EXPECT_FALSE(leader->isAlive());
  EXPECT_TRUE(leader->isMotionStopped()) << "waiting in the ground";
  EXPECT_FALSE(leader->isCollisionActive());

  Game::Tuff* noticer = tuff(Vector3f(70.0f, 0.0f, 0.0f));     // within fp02 (80)
  // At 140 this tuff is outside the 80 that wakes the group but inside the 150 that startles, so
  // the two ranges are told apart. The third tuff, at 160, is outside both.
  Game::Tuff* startled = tuff(Vector3f(0.0f, 0.0f, -140.0f));  // within 150
  Game::Tuff* beyond = tuff(Vector3f(0.0f, 0.0f, 160.0f));
  // Indexed by pool slot, with -1 for not yet, so that only the first frame of each event is kept.
  std::vector<int> noticed(mgr_->getMaxObjects(), -1);
  std::vector<int> emerged(mgr_->getMaxObjects(), -1);
  std::vector<Vector3f> born(mgr_->getMaxObjects());
  for (int frame = 1; frame <= 80; ++frame) {
    tick();
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) {
      auto* o = static_cast<TM::Obj*>(mgr_->getEnemy(i));
      if (!o->isEvent(Game::EnemyFlagA::kInUse)) continue;
      // The current state may be read as StateAppear only while the state id says so; in any other
      // state the pointer stays null.
      auto* appear = o->getCurrStateID() == ID::kAppear ? static_cast<TM::StateAppear*>(o->mCurrentState) : nullptr;
      if (noticed[i] < 0 && appear != nullptr && appear->mTriggered != 0) {
        noticed[i] = frame;
        // The position is taken at the moment of noticing, because later the member walks off and
        // its distance from the leader no longer tells where it was born.
        born[i] = o->mPosition;
      }
      // Having left Appear counts as emerged too, in case the motion started and the state changed
      // between two looks.
      if (emerged[i] < 0 && (appear == nullptr || !o->isMotionStopped())) emerged[i] = frame;
    }
  }
  const std::vector<TM::Obj*> group = inUse();
  ASSERT_EQ(group.size(), 10u) << "the leader calls nine followers";
  // Here i is a pool slot for noticed, emerged and born, but a place in the list for group. The
  // two agree because the ten members fill the first ten slots, with the leader in slot 0.
  for (int i = 0; i < 10; ++i) {
    ASSERT_GT(noticed[i], 0) << i;
    // Both end frames are counted: noticed on frame 3 and moving on frame 13 is a delay of 11.
    const int delay = emerged[i] - noticed[i] + 1;
    EXPECT_GE(delay, 11) << i;
    EXPECT_LE(delay, 50) << i;
    TM::Obj* o = group[i];
    EXPECT_EQ(o->root(), leader) << i;
    if (o != leader) {
      const Vector3f d = born[i] - born[0];
      const float r = std::sqrt(d.x * d.x + d.z * d.z);
      // Followers are born between a fifth of 45 and 45 from the leader, that is from 9 to 45. The
      // small margin allows for float rounding.
      EXPECT_GE(r, 45.0f * 0.2f - 1e-3f) << i;
      EXPECT_LE(r, 45.0f + 1e-3f) << i;
      EXPECT_EQ(o->mAstonished, 0) << "a follower's key 2 startles nobody";
    }
  }
  EXPECT_EQ(leader->mAstonished, 2) << "the two tuffs within 150";
  EXPECT_EQ(startled->getStateID(), Game::TUFF_Panic);
  EXPECT_EQ(noticer->getStateID(), Game::TUFF_Panic);
  EXPECT_NE(beyond->getStateID(), Game::TUFF_Panic);
  EXPECT_TRUE(leader->isAlive());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TamagoMushiTest, ItWalksAndTurnsForItsLifeThenHidesWithoutHoneyOrCarcass) {
  for (bool book : {false, true}) {
    Game::gameSystem->mMode = book ? Game::kModePictureBook : Game::kModeStory;
    // The picture book makes the life five times as long: 240 to 299 frames become 1200 to 1495.
    const int lo = book ? 1200 : 240;
    const int hi = book ? 1495 : 299;
    // The life differs from birth to birth, so the range is tried on twelve of them, each killed
    // at once to free its object.
    for (int i = 0; i < 12; ++i) {
      TM::Obj* t = placed(Vector3f(-1500.0f + 250.0f * i, 0.0f, book ? 1000.0f : -1000.0f));
      EXPECT_GE(t->mLifeFrames, lo) << book;
      EXPECT_LE(t->mLifeFrames, hi) << book;
      t->kill(nullptr);
    }
  }
  Game::gameSystem->mMode = Game::kModeStory;
  TM::Obj* t = walker(Vector3f(0.0f, 0.0f, 0.0f));
  int walked = 0;
  // The limit of 400 lies above the longest life in story mode, so it is reached only if the bug
  // never hides.
  while (walked < 400 && (t->getCurrStateID() == ID::kWalk || t->getCurrStateID() == ID::kTurn)) {
    tick();
    ++walked;
  }
  EXPECT_EQ(t->getCurrStateID(), ID::kHide);
  // The change to Hide comes one tick after the life has run out: a life of 240 frames gives 241
  // ticks, and 299 gives 300.
  EXPECT_EQ(walked, t->mLifeFrames + 1);
  EXPECT_GE(walked, 241);
  EXPECT_LE(walked, 300);
  // The hide motion lasts ten frames, so twenty ticks are ample for the object to be freed.
  for (int i = 0; i < 20 && t->isEvent(Game::EnemyFlagA::kInUse); ++i) tick();
  EXPECT_FALSE(t->isEvent(Game::EnemyFlagA::kInUse)) << "gone at the end of the burrowing";
  EXPECT_TRUE(honey().empty());
  EXPECT_EQ(t->mRecordStats, 0) << "not counted in the statistics";
  EXPECT_EQ(t->mHideEffects, 1);
}

TEST_F(TamagoMushiTest, AnAttackNeverHurtsAndStartlesTheTuffUnlessItPanicsFliesOrTheBugIsEmergingOrDead) {
  const struct {
    const char* name;
    int tuffState;  // -1: as born
    int bugState;
    bool startled;
  } cases[] = {{"walking tuff, walking bug", -1, ID::kWalk, true},
               {"panicking tuff", Game::TUFF_Panic, ID::kWalk, false},
               {"flying tuff", Game::TUFF_Flying, ID::kWalk, false},
               {"emerging bug", -1, ID::kAppear, false},
               {"dead bug", -1, ID::kDead, false}};
  float x = -1000.0f;
  for (const auto& c : cases) {
    TM::Obj* t = walker(Vector3f(x, 0.0f, 0.0f));
    Game::Tuff* attacker = tuff(Vector3f(x, 0.0f, 20.0f));
    x += 400.0f;
    if (c.tuffState == Game::TUFF_Panic) {
      // The change to Panic is given an argument with the kind of panic, while the change to
      // Flying takes none.
      Game::PanicStateArg arg(Game::PanicStateArg::kStartled);
      attacker->mFsm->transit(attacker, Game::TUFF_Panic, &arg);
    } else if (c.tuffState == Game::TUFF_Flying) {
      attacker->mFsm->transit(attacker, Game::TUFF_Flying, nullptr);
    }
    // walker() already leaves the bug in Walk, so just the emerging and dead rows need a change of
    // state.
    if (c.bugState != ID::kWalk) t->mFsm->transit(t, c.bugState, nullptr);
    const float life = t->mLife;
    EXPECT_FALSE(t->damageCallback(attacker, 40.0f, nullptr)) << c.name;
    EXPECT_FLOAT_EQ(t->mLife, life) << c.name;
    EXPECT_FLOAT_EQ(t->mDamageThisFrame, 0.0f) << c.name;
    // No tick runs in this test, so the count comes from the single callback above and can be no
    // more than 1.
    EXPECT_EQ(t->mAstonished, c.startled ? 1 : 0) << c.name;
  }
}

TEST_F(TamagoMushiTest, OnlyATuffsPressKillsItACaptainsDoesNothing) {
  TM::Obj* t = walker(Vector3f(0.0f, 0.0f, 0.0f));
  Game::Navi* navi = captain(0, Vector3f(0.0f, 10.0f, 0.0f));
  EXPECT_FALSE(t->pressCallback(navi, 10.0f, nullptr));
  EXPECT_FALSE(t->hipdropCallback(navi, 10.0f, nullptr));
  EXPECT_FALSE(t->earthquakeCallback(navi, 10.0f));
  EXPECT_EQ(t->getCurrStateID(), ID::kWalk);
  const struct {
    const char* name;
    int which;
  } kills[] = {{"press", 0}, {"hip drop", 1}, {"earthquake", 2}};
  float x = 300.0f;
  for (const auto& k : kills) {
    TM::Obj* bug = walker(Vector3f(x, 0.0f, 0.0f));
    Game::Tuff* presser = tuff(Vector3f(x, 10.0f, 0.0f));
    x += 300.0f;
    // All three attacks end alike for a tuff: they return true, set the life to 0 and change the
    // state to Dead at once. A captain gets false from the same three calls.
    const bool taken = k.which == 0   ? bug->pressCallback(presser, 10.0f, nullptr)
                       : k.which == 1 ? bug->hipdropCallback(presser, 10.0f, nullptr)
                                      : bug->earthquakeCallback(presser, 10.0f);
    EXPECT_TRUE(taken) << k.name;
    EXPECT_EQ(bug->getCurrStateID(), ID::kDead) << k.name;
    EXPECT_FLOAT_EQ(bug->mLife, 0.0f) << k.name;
    // A dead bug refuses a further press, so its death is not started a second time.
    EXPECT_FALSE(bug->pressCallback(presser, 10.0f, nullptr)) << k.name << ": dead already";
  }
}

TEST_F(TamagoMushiTest, PetrifiedItSurvivesFourHitsAndTheFifthRemovesItWithHoney) {
  TM::Obj* t = walker(Vector3f(0.0f, 0.0f, 0.0f), kPi / 2.0f);
  t->mFaceDir = kPi / 2.0f;
  // Being petrified turns the answer of damageCallback() around: a walking bug returns false and
  // takes nothing, a petrified one returns true.
  t->mFlagsA |= Game::EnemyFlagA::kPetrified;
  Game::Tuff* hitter = tuff(Vector3f(0.0f, 0.0f, 20.0f));
  for (int hit = 1; hit <= 4; ++hit) {
    EXPECT_TRUE(t->damageCallback(hitter, 5.0f, nullptr)) << hit;
    EXPECT_TRUE(t->isEvent(Game::EnemyFlagA::kInUse)) << hit;
  }
  EXPECT_TRUE(honey().empty());
  t->damageCallback(hitter, 5.0f, nullptr);
  EXPECT_FALSE(t->isEvent(Game::EnemyFlagA::kInUse)) << "the fifth hit";
  // Its own drop first (the base's petrified death may add one more).
  ASSERT_GE(honey().size(), 1u);
  // Looks at front() and not back(), because the bug's own drop comes first and another may follow
  // it. At a quarter turn the sine is 1, so 50 on both axes shows the sine in each.
  const Vector3f v = honey().front()->getVelocity();
  EXPECT_NEAR(v.x, 50.0f, 1e-3f);
  EXPECT_FLOAT_EQ(v.y, 200.0f);
  EXPECT_NEAR(v.z, 50.0f, 1e-3f) << "z is the sine too";
  EXPECT_EQ(honey().front()->mHoneyKind, 0);
  EXPECT_EQ(t->mRecordStats, 1);
}

TEST_F(TamagoMushiTest, AThrownGroupNeedsRoomForAllAndItsFollowersStartTenUnitsBehind) {
  // 30 - 21 leaves 9 free objects for a group of 10. The birth is refused as a whole, and the
  // unchanged count of 21 shows that no member was left behind. Killing one then makes the room
  // exactly enough.
  occupy(21);
  Game::EnemyBirthArg arg;
  arg.mPosition = Vector3f(0.0f, 100.0f, 0.0f);
  EXPECT_EQ(mgr_->birthGroup(arg, 10, Vector3f(0.0f, 200.0f, 0.0f)), nullptr) << "nine free";
  EXPECT_EQ(inUse().size(), 21u);
  mgr_->getEnemy(0)->kill(nullptr);
  TM::Obj* leader = mgr_->birthGroup(arg, 10, Vector3f(0.0f, 200.0f, 0.0f));
  ASSERT_NE(leader, nullptr);
  ASSERT_EQ(inUse().size(), 30u);
  EXPECT_EQ(leader->getCurrStateID(), ID::kWait);
  int followers = 0;
  for (TM::Obj* o : inUse()) {
    // The bugs placed to fill the pool are their own leaders, so comparing mLeader leaves them
    // out.
    if (o->mLeader != leader || o == leader) continue;
    ++followers;
    const Vector3f d = o->mPosition - leader->mPosition;
    const float a = o->mFaceDir;
    // 10 units out on the side opposite its angle, facing minus it.
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.z * d.z), 10.0f, 1e-3f);
    // The offset is negated to get back the angle from which it was made. The facing is minus that
    // angle, so their sum is 0 or a full turn; the cosine is 1 for both, where comparing the
    // angles themselves would fail across the wrap.
    const float angle = std::atan2(-d.x, -d.z);
    EXPECT_NEAR(std::cos(angle + a), 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(o->mVelocity.y, 200.0f) << "the leader's velocity";
    EXPECT_EQ(o->getCurrStateID(), ID::kWait);
  }
  EXPECT_EQ(followers, 9);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
