// The attack and free actions and boredom, with target stand-ins and the
// generator set before each decisive draw: the jump variant's share, the
// height check, a burrowing target, the mode texts; the free tuff's
// boredom chance from its first idle tick, the waits after boredom and a
// captain taking it back with its pad's rumble; the freed tuff's voice
// gate and the voice kinds' repeat guards; boredom's one-shots and their
// weights.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/Navi.h"
#include "Game/RumbleMgr.h"
#include "Game/TuffAI.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "qstl/os/rng.h"
#include "TSM/Tuff.h"

namespace {

using namespace Game;

// Steers tuff actions by choosing the random draws they will meet: stateForDraw searches for a
// generator state whose coming draw has a wanted value, srand installs it, and the next init or
// exec consumes it. Seeding therefore comes right before the decisive call, since a draw in
// between would shift the result. Some tests take an action from the brain's table and call it
// directly, others start it through the brain and step exec by hand. Key events, bounces and
// collisions are also delivered by hand, so an action moves on without an animation or physics
// running.
struct Foe : public world_test::TestCreature {
  explicit Foe(const Vector3f& at) {
    mObjectTypeID = 2;
    mPos = at;
    setAlive(true);
  }
  // Both answers read plain fields at the time of the call, so a test can change them between two
  // exec calls and the running attack meets the new answer on its next tick.
  bool isUntouchable() override { return mUntouchable; }
  bool isUnderground() override { return mUnderground; }
  bool mUntouchable = false;
  bool mUnderground = false;
};

SysShape::KeyEvent key(int type) {
  SysShape::KeyEvent event;
  event.mType = type;
  return event;
}

// Mirrors the step of the game's generator, wrapping modulo 2^32. If the two ever differ, the
// states found below no longer give the draws the tests ask for.
std::uint32_t lcg(std::uint32_t s) { return s * 1103515245u + 12345u; }
// A draw is 15 bits wide, 0 to 32767, and the tests compare it as a fraction of 32768: 16384 is
// exactly 0.5.
int valueOf(std::uint32_t s) { return static_cast<int>((s >> 16) & 0x7FFF); }

// A generator state whose draw number `index` (0 the next) gives v.
std::uint32_t stateForDraw(int v, int index = 0) {
  for (std::uint32_t s = 1;; ++s) {
    std::uint32_t t = s;
    // Skips the draws that come before the wanted one. With index 1 the state advances once here,
    // and the value tested below is that of the second draw.
    for (int i = 0; i < index; ++i) t = lcg(t);
    if (valueOf(lcg(t)) == v) return s;
  }
}

class TuffAttackFreeTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  // The tuff stands at the origin, so a foe's position is also its offset from the tuff: (0, 0,
  // 80) is 80 units away along z.
  Tuff* standing() {
    Tuff* tuff = born(Tuff::kRed);
    tuff->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
    return tuff;
  }
};

TEST_F(TuffAttackFreeTest, AboutOneAttackInFiveStartsWithTheJumpDecidedByADrawAbovePointEight) {
  Tuff* tuff = standing();
  Foe foe(Vector3f(0.0f, 0.0f, 80.0f));
  // Taken from its slot without being started, so init can be repeated thousands of times on the
  // same tuff.
  auto* attack = static_cast<TuffAI::ActAttack*>(tuff->mBrain->mActions[5]);
  TuffAI::ActAttackArg arg(&foe, nullptr);
  // The limit 0.8 lies at 26214.4 of 32768, so 26214 and 26215 are the two draws on either side of
  // it.
  qstl::rng::srand(stateForDraw(26214));  // 0.79998
  attack->init(&arg);
  EXPECT_EQ(attack->mMode, TuffAI::ActAttack::kAJ);
  EXPECT_LT(attack->mApproach->mTimeLimit, 0.0f) << "no time limit";
  qstl::rng::srand(stateForDraw(26215));  // 0.80002
  attack->init(&arg);
  EXPECT_EQ(attack->mMode, TuffAI::ActAttack::kJA);
  EXPECT_FLOAT_EQ(attack->mApproach->mTimeLimit, 2.0f);
  int jumps = 0;
  for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
    // The seeds are fixed, so the count is the same on each run and the test cannot fail by
    // chance.
    qstl::rng::srand(seed * 7919u);
    attack->init(&arg);
    jumps += attack->mMode == TuffAI::ActAttack::kJA;
  }
  // A share of 0.2 of 2000 gives 400. The standard deviation is about 18, so 60 leaves more than
  // three of them on each side.
  EXPECT_NEAR(jumps, 400, 60);
}

TEST_F(TuffAttackFreeTest, AnAimMoreThanTwentyAboveOrBelowIsNotStartedAndAStuckAttackerAlwaysIs) {
  Tuff* tuff = standing();
  for (const float dy : {19.0f, -19.0f, 21.0f, -21.0f}) {
    Foe foe(Vector3f(0.0f, dy, 40.0f));
    TuffAI::ActAttackArg arg(&foe, nullptr);
    const bool inBand = dy < 20.0f && dy > -20.0f;
    EXPECT_EQ(tuff->mBrain->start(5, &arg), inBand) << dy;
  }
  Foe holder(Vector3f(0.0f, 0.0f, 0.0f));
  Foe high(Vector3f(0.0f, 50.0f, 40.0f));
  // The stick has to be in place before the start: the aim is 50 above, far outside the band of
  // 20, and only being attached lets the attack begin.
  ASSERT_TRUE(tuff->startStick(&holder, nullptr));
  TuffAI::ActAttackArg arg(&high, nullptr);
  EXPECT_TRUE(tuff->mBrain->start(5, &arg));
  EXPECT_EQ(static_cast<TuffAI::ActAttack*>(tuff->getCurrAction())->mMode, TuffAI::ActAttack::kSA);
  // Holder is a local and dies before the fixture does, so the tuff must let go of it first.
  tuff->endStick();
}

TEST_F(TuffAttackFreeTest, ATargetThatBurrowsOrTurnsUntouchableLeavesTheAttackerLookingAndThenFailing) {
  struct Case {
    bool underground;
    int draw;
    int motion;
  };
  // The draw decides the looking motion around one half: 16383 is just below and gives 53, 16385
  // just above and gives 54. The third case shows that an untouchable target takes the same path
  // as a burrowed one.
  const Case cases[] = {{true, 16383, 53}, {true, 16385, 54}, {false, 16385, 54}};
  for (const Case& c : cases) {
    Tuff* tuff = standing();
    Foe foe(Vector3f(0.0f, 0.0f, 80.0f));
    TuffAI::ActAttackArg arg(&foe, nullptr);
    ASSERT_TRUE(tuff->mBrain->start(5, &arg));
    auto* attack = static_cast<TuffAI::ActAttack*>(tuff->getCurrAction());
    // One tick with the target in reach, so that the loss below happens in the middle of an attack
    // and not at its start.
    EXPECT_EQ(attack->exec(), TuffAI::Action::kRunning);
    foe.mUnderground = c.underground;
    foe.mUntouchable = !c.underground;
    qstl::rng::srand(stateForDraw(c.draw));
    EXPECT_EQ(attack->exec(), TuffAI::Action::kRunning);
    EXPECT_EQ(attack->mMode, TuffAI::ActAttack::kLT);
    EXPECT_TRUE(tuff->isMotion(c.motion)) << c.motion;
    attack->onKeyEvent(key(1000));
    // The failure is reported only after the key event. Until then the attacker is still looking,
    // and exec returned kRunning above.
    EXPECT_EQ(attack->exec(), TuffAI::Action::kFailed);
  }
}

TEST_F(TuffAttackFreeTest, AnEnemyWithItsFlyingBitIsUntouchableAndAnAttackOnFootGivesUpOnIt) {
  // Two enemies alike but for the flying bit of their first flag word: the
  // one in the air (or away, or lying broken) is out of reach.
  for (const bool flying : {true, false}) {
    Probe::Obj enemy;
    enemy.mPosition = Vector3f(0.0f, 0.0f, 80.0f);
    enemy.setAlive(true);
    // The damaged bit is set in both rounds, so the different answers can only come from the
    // flying bit.
    enemy.mFlagsA = EnemyFlagA::kDamaged | (flying ? EnemyFlagA::kFlying : 0u);
    EXPECT_EQ(enemy.isUntouchable(), flying);
    Tuff* tuff = standing();
    TuffAI::ActAttackArg arg(&enemy, nullptr);
    qstl::rng::srand(stateForDraw(16385));
    ASSERT_TRUE(tuff->mBrain->start(5, &arg));
    auto* attack = static_cast<TuffAI::ActAttack*>(tuff->getCurrAction());
    EXPECT_EQ(attack->exec(), TuffAI::Action::kRunning);
    // The start above succeeds for the flying enemy too. Its being out of reach shows in the first
    // exec, which changes the mode.
    EXPECT_EQ(attack->mMode == TuffAI::ActAttack::kLT, flying) << "flying " << flying;
    if (flying) {
      attack->onKeyEvent(key(1000));
      EXPECT_EQ(attack->exec(), TuffAI::Action::kFailed);
    }
    // The enemy lives only for this round of the loop, so the tuff that aims at it is removed
    // first.
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
}

TEST_F(TuffAttackFreeTest, TheAttackDescribesEachOfItsModes) {
  Tuff* tuff = standing();
  auto* attack = static_cast<TuffAI::ActAttack*>(tuff->mBrain->mActions[5]);
  // Indexed by the numeric value of the mode, so reordering the enum breaks this table. No init
  // runs here: the text must not need a target.
  const char* texts[] = {"attack SA", "attack AJ", "attack JA", "attack JP", "attack LT"};
  for (int mode = 0; mode <= 4; ++mode) {
    attack->mMode = static_cast<std::int16_t>(mode);
    char buffer[64] = {};
    attack->getInfo(buffer);
    EXPECT_STREQ(buffer, texts[mode]);
  }
}

TEST_F(TuffAttackFreeTest, AnApproachThatArrivesJumpsAtTheAimAndALandingApproachesAgain) {
  Tuff* tuff = standing();
  Foe foe(Vector3f(0.0f, 0.0f, 12.0f));
  foe.mRadius = 2.0f;
  TuffAI::ActAttackArg arg(&foe, nullptr);
  // 30000 of 32768 is about 0.92, above 0.8, so the attack starts in the variant that jumps on
  // arrival.
  qstl::rng::srand(stateForDraw(30000));
  ASSERT_TRUE(tuff->mBrain->start(5, &arg));
  auto* attack = static_cast<TuffAI::ActAttack*>(tuff->getCurrAction());
  ASSERT_EQ(attack->mMode, TuffAI::ActAttack::kJA);
  EXPECT_EQ(attack->exec(), TuffAI::Action::kRunning);
  EXPECT_EQ(attack->mMode, TuffAI::ActAttack::kJP);
  EXPECT_NEAR(tuff->mVelocity.x, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(tuff->mVelocity.y, 200.0f);
  EXPECT_NEAR(tuff->mVelocity.z, 100.0f, 1e-3f);
  // The landing is reported by hand. The attack goes on in kAJ, not in the kJA it started with.
  attack->onBounce(tuff, nullptr);
  EXPECT_EQ(attack->mMode, TuffAI::ActAttack::kAJ);
}

TEST_F(TuffAttackFreeTest, AFreeTuffMayGetBoredOnEveryIdleTickFromItsFirstAndWaitsNinetyAfterwards) {
  Tuff* tuff = standing();
  auto* free = static_cast<TuffAI::ActFree*>(tuff->mBrain->mActions[1]);
  tuff->mBrain->start(1, nullptr);
  // Draws of one half or below keep it idle, tick after tick, with the
  // countdown held at 0.
  for (int i = 0; i < 5; ++i) {
    // 16384 is exactly one half and does not count as above it; 16385 below is the first draw that
    // does. Seeding anew on each tick keeps the draw the same.
    qstl::rng::srand(stateForDraw(16384));
    EXPECT_EQ(free->exec(), TuffAI::Action::kRunning);
    EXPECT_EQ(free->mMode, TuffAI::ActFree::kIdle);
    EXPECT_EQ(free->mIdleTicks, 0) << "the countdown stops at 0";
  }
  qstl::rng::srand(stateForDraw(16385));
  free->exec();
  ASSERT_EQ(free->mMode, TuffAI::ActFree::kBored);
  // Asked to finish, boredom ends at the end of its one-shot.
  free->mBore->finish();
  // Using the one-shot is sound here because boredom that has just begun plays no rest. The event
  // ends the motion, and the exec after it returns to idle.
  free->mBore->mOneshot->onKeyEvent(key(1000));
  free->exec();
  EXPECT_EQ(free->mMode, TuffAI::ActFree::kIdle);
  EXPECT_EQ(free->mIdleTicks, 90);
  const std::uint32_t before = 12345u;
  qstl::rng::srand(before);
  free->exec();
  EXPECT_EQ(free->mIdleTicks, 89);
  // The test's own draw is still the first one after the seed. Had exec drawn as well, this would
  // be the second and differ.
  EXPECT_EQ(qstl::rng::rand(), valueOf(lcg(before))) << "no draw while counting down";
}

TEST_F(TuffAttackFreeTest, ACaptainWalkingIntoAFreeTuffTakesItBackButNotUnderTheDisbandLock) {
  // Rumble 2 has a curve; 0 and 1 have none.
  auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  kit().insertDisc({{"/user/Eskelin/Rumble/rumbleParms.txt", bytes("{_eof}\r\n")},
                    {"/user/Eskelin/Rumble/rumbleData.txt", bytes("3\r\n0\r\n0\r\n2 0.0 0.5 1.0 0.0\r\n")}});
  captain(0, Vector3f(10.0f, 0.0f, 0.0f));
  auto* rumble = new RumbleMgr();
  rumble->init();
  rumble->reset();
  rumbleMgr = rumble;
  for (const int lock : {0, 60}) {
    Tuff* tuff = standing();
    tuff->mBrain->start(1, nullptr);
    Navi* navi = captain(0, Vector3f(10.0f, 0.0f, 0.0f));
    // The controller and the lock are set after init, so whatever init leaves in them does not
    // matter.
    navi->init(nullptr);
    navi->mController = pad_;
    navi->mDisbandLock = static_cast<std::uint8_t>(lock);
    // Silences the rumble left from the round before, so a node found running below can only come
    // from this touch.
    rumble->stopAllRumble(RumbleMgr::kSelectBoth);
    CollEvent touch;
    touch.mCollidingCreature = navi;
    tuff->getCurrAction()->onCollision(tuff, touch);
    auto* running = static_cast<RumbleNode*>(rumble->mChannels[0]->mRunning.getChild());
    if (lock == 0) {
      EXPECT_EQ(tuff->mNavi, navi);
      EXPECT_NE(tuff->getCurrActionID(), 1);
      ASSERT_NE(running, nullptr) << "the captain's pad rumbles";
      EXPECT_EQ(running->mNumber, 2);
      EXPECT_EQ(rumble->mChannels[1]->getRunningCount(), 0) << "only the captain's own pad";
    } else {
      EXPECT_EQ(tuff->getCurrActionID(), 1) << "the lock runs";
      EXPECT_EQ(tuff->mNavi, nullptr);
      EXPECT_EQ(running, nullptr);
    }
    // Without a controller nobody is taken.
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
  Tuff* tuff = standing();
  tuff->mBrain->start(1, nullptr);
  Navi* navi = naviMgr->getAt(0);
  // With the lock at 0, the missing controller is the only thing left that can keep the tuff free.
  navi->mDisbandLock = 0;
  navi->mController = nullptr;
  CollEvent touch;
  touch.mCollidingCreature = navi;
  tuff->getCurrAction()->onCollision(tuff, touch);
  EXPECT_EQ(tuff->getCurrActionID(), 1);
  // The global is cleared before the manager is deleted, so the fixture's teardown does not meet a
  // dangling pointer.
  rumbleMgr = nullptr;
  delete rumble;
}

// A freed tufflet's voice gate counts from 0 (its voices wait out their
// minimum) until it leaves the free action, which opens it again; a voice
// of kind 0 to 7 goes through that repeat guard of the effect manager, any
// other kind plainly.
TEST_F(TuffAttackFreeTest, AFreedTuffletsVoiceGateCountsUntilItLeavesAndVoiceKindsAreRepeatGuards) {
  Tuff* tuff = standing();
  TSM::Tuff* voice = tuff->mSoundObject;
  ASSERT_NE(voice, nullptr);
  // Opened first, so that the 0 seen after the start proves a reset and is not just the gate's
  // earlier value.
  voice->openVoiceGate();
  tuff->mBrain->start(1, nullptr);
  ASSERT_EQ(tuff->getCurrActionID(), 1);
  EXPECT_EQ(voice->mVoiceGate, 0) << "reset as it is freed";
  voice->update();
  EXPECT_EQ(voice->mVoiceGate, 1);
  tuff->getCurrAction()->cleanup();
  EXPECT_EQ(voice->mVoiceGate, -1) << "open once it leaves";
  struct Case {
    int kind;
    int logged;  // the repeat guard, -1 for a plain start
  } cases[] = {{4, 4}, {0, 0}, {7, 7}, {8, -1}, {-1, -1}};
  for (const Case& c : cases) {
    // Each case plays the same sound, so without clearing, the count would include the earlier
    // cases.
    voice->clearLog();
    tuff->playVoice(10313, c.kind);
    EXPECT_EQ(voice->countOf(10313), 1) << c.kind;
    EXPECT_EQ(voice->mLastKind, c.logged) << c.kind;
  }
}

TEST_F(TuffAttackFreeTest, BoredomPlaysOnlyOneShotsForItsFirstTwoSecondsThenRestsToo) {
  Tuff* tuff = standing();
  TuffAI::ActBore bore(tuff);
  qstl::rng::srand(stateForDraw(0));  // the index draw asks for a rest
  bore.init(nullptr);
  EXPECT_EQ(bore.mIndex, 1) << "forced to a one-shot";
  int rests = 0;
  int restsEarly = 0;
  qstl::rng::srand(99);
  for (int tick = 0; tick < 600; ++tick) {
    bore.exec();
    const bool early = bore.mRunTime < 2.0f;
    if (bore.mIndex == 1) {
      // Ending each one-shot at once makes boredom choose again on the following ticks, which
      // packs many choices into the first two seconds.
      bore.mOneshot->onKeyEvent(key(1000));
    } else {
      ++rests;
      restsEarly += early;
      bore.mRest->mFlags |= TuffAI::ActRest::kDone;
    }
  }
  EXPECT_EQ(restsEarly, 0);
  EXPECT_GT(rests, 0);
}

TEST_F(TuffAttackFreeTest, TheOneShotMotionIsDrawnByWeightAndEveryDrawFromPointEightGivesTwentyOne) {
  struct Case {
    int draw;
    int motion;
  };
  // Weights 0.05, 0.35, 0.4 and 0.1 summed in order.
  const Case cases[] = {{0, 0},      {1637, 0},   {1639, 3},   {13106, 3},  {13108, 54},
                        {26213, 54}, {26215, 21}, {29491, 21}, {32767, 21}};
  Tuff* tuff = standing();
  TuffAI::ActBore bore(tuff);
  for (const Case& c : cases) {
    // The second draw of init picks the motion (after the index draw).
    qstl::rng::srand(stateForDraw(c.draw, 1));
    bore.init(nullptr);
    // The running sums are 0.05, 0.4, 0.8 and 0.9. 1639 of 32768 is 0.05002, past the first sum,
    // so it gives 3. 32767 lies beyond the last sum and still falls to 21, which so gets a share
    // of 0.2 and not 0.1.
    EXPECT_EQ(bore.mOneshot->mMotion, c.motion) << c.draw;
    EXPECT_TRUE(tuff->isMotion(c.motion)) << c.draw;
  }
}

TEST_F(TuffAttackFreeTest, ARestEndsAtOnceWhenAskedWhileStandingAndFailsWhenAnotherMotionPlays) {
  Tuff* tuff = standing();
  TuffAI::ActRest rest(tuff);
  rest.init(nullptr);
  EXPECT_EQ(rest.mPose, 1);
  EXPECT_TRUE(tuff->isMotion(56));
  EXPECT_EQ(rest.exec(), TuffAI::Action::kRunning);
  // The pose is set by hand because the immediate end belongs to pose 0, while init chose pose 1.
  rest.mPose = 0;
  rest.finish();
  EXPECT_FLOAT_EQ(tuff->mMotionSpeed, 60.0f);
  EXPECT_EQ(rest.exec(), TuffAI::Action::kFinished) << "pose 0 ends on the same tick";

  rest.init(nullptr);
  // Replaces the rest's own motion from outside. The next exec notices this and fails, where a
  // rest asked to finish reports kFinished.
  tuff->startMotion(3, 3, nullptr, nullptr);
  EXPECT_EQ(rest.exec(), TuffAI::Action::kFailed);
}

}  // namespace
