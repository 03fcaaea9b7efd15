// The formation action with a real plate and a scripted captain: slots
// and their refusal, falling behind, the touch delay, the resting squad,
// the sidestep, the following AI captain, the approach speed, tripping
// and the sorting event's cut scene and timer.
#include <gtest/gtest.h>

#include "Game/BaseGameSection.h"
#include "Game/GameStat.h"
#include "Game/NaviState.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/TuffAI.h"
#include "Game/UpdateMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/SysMath.h"

namespace {

using namespace Game;

// join runs a tuff through brain action 0, whose init argument carries the captain, whether the
// slot is a must and whether the touch delay applies. The tests then call exec by hand, one call
// per tick, and read the action's fields between calls. The old position is written along with the
// position because the trip test shows the difference between them being counted as distance
// walked.
class TuffFormationTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  // A tuff at the position in the captain's formation; the plate's slots
  // all lie on its origin.
  TuffAI::ActFormation* join(Navi* navi, const Vector3f& at, std::uint8_t slotRequired = 0,
                             std::uint8_t resumeDelay = 0, int colour = 0) {
    Tuff* tuff = born(colour);
    tuff->setPosition(at, false);
    tuff->mOldPosition = at;
    tuff->mNavi = navi;
    TuffAI::ActFormationInitArg arg(navi, slotRequired, resumeDelay);
    tuff->mBrain->start(0, &arg);
    return static_cast<TuffAI::ActFormation*>(tuff->getCurrAction());
  }
  static void place(Tuff* tuff, const Vector3f& at) {
    tuff->setPosition(at, false);
    tuff->mOldPosition = at;
  }
};

TEST_F(TuffFormationTest, ARefusedRequiredSlotStopsAndAFullPlateFreesTheTuffAtOnce) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  // Takes every slot with no tuff behind it, so that the next request finds none and the slot id
  // stays at -1.
  for (int i = 0; i < Navi::kPlateCapacity; ++i) navi->mPlate->requestSlot(nullptr, nullptr, true);
  {
    // The inner block limits the capture to the required join. The free join after it is refused
    // without the capture, its failure showing only in exec's result.
    common_test::PanicCapture panics;
    join(navi, Vector3f(0.0f, 0.0f, 0.0f), 1);
    ASSERT_FALSE(panics.messages().empty());
    EXPECT_EQ(panics.messages().back(), "slot id is -1");
  }
  TuffAI::ActFormation* free = join(navi, Vector3f(0.0f, 0.0f, 0.0f), 0);
  EXPECT_EQ(free->mSlotID, -1);
  EXPECT_EQ(free->exec(), TuffAI::Action::kFailed);
}

// A formation ends when its captain died, and, unless the slot was a must,
// when he lies as a pellet that tuffs carry away.
TEST_F(TuffFormationTest, ADeadCaptainEndsTheFormationAndOneLyingAsAPelletEndsTheFreeOnes) {
  Pellet carried;
  struct Case {
    const char* name;
    bool alive;
    bool pellet;
    std::uint8_t slotRequired;
    int result;
  };
  const Case cases[] = {
      {"standing, free slot", true, false, 0, TuffAI::Action::kRunning},
      {"lying as a pellet, free slot", true, true, 0, TuffAI::Action::kFailed},
      {"lying as a pellet, slot a must", true, true, 1, TuffAI::Action::kRunning},
      {"dead, free slot", false, false, 0, TuffAI::Action::kFailed},
      {"dead, slot a must", false, false, 1, TuffAI::Action::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
    TuffAI::ActFormation* action = join(navi, Vector3f(0.0f, 0.0f, 30.0f), c.slotRequired);
    navi->setAlive(c.alive);
    navi->mPellet = c.pellet ? &carried : nullptr;
    EXPECT_EQ(action->exec(), c.result);
    // The pellet is a local of this test, so the captain must not keep its address. Both settings
    // are undone in every pass, and the tuff then leaves the formation for action 1.
    navi->mPellet = nullptr;
    navi->setAlive(true);
    action->mTuff->mBrain->start(1, nullptr);
  }
}

TEST_F(TuffFormationTest, FallingBehindFailsAtOnceBeyondAThousandAndAfterTenSecondsBeyondSixHundred) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  const float dt = sys->mDeltaTime;
  for (std::uint8_t required = 0; required < 2; ++required) {
    TuffAI::ActFormation* action = join(navi, Vector3f(1000.0f, 0.0f, 0.0f), required);
    Tuff* tuff = action->mTuff;
    // A start value other than zero tells a lost time that is left alone from one that is reset or
    // counted on.
    action->mLostTime = 2.0f;
    EXPECT_EQ(action->exec(), required ? TuffAI::Action::kRunning : TuffAI::Action::kFailed) << int(required);
    EXPECT_FLOAT_EQ(action->mLostTime, 2.0f) << "beyond 1000 the lost time keeps its value";

    // From here both kinds of slot are expected to end. A required slot outlasts the distance
    // limit above but not the ten seconds.
    place(tuff, Vector3f(700.0f, 0.0f, 0.0f));
    action->mLostTime = 0.0f;
    int ticks = 0;
    // The cap on ticks keeps a formation that never fails from hanging the test.
    while (action->exec() == TuffAI::Action::kRunning && ticks < 1000) {
      ++ticks;
      // Put back every tick, the tuff stays between the two limits of 600 and 1000 however exec
      // would steer it, and has no distance walked to its name.
      place(tuff, Vector3f(700.0f, 0.0f, 0.0f));
      if (ticks == 100) {
        // Back below 600 once: the lost time starts again.
        EXPECT_TRUE(action->mReslotted);
        place(tuff, Vector3f(590.0f, 0.0f, 0.0f));
        EXPECT_EQ(action->exec(), TuffAI::Action::kRunning);
        EXPECT_FLOAT_EQ(action->mLostTime, 0.0f);
        EXPECT_FALSE(action->mReslotted);
        place(tuff, Vector3f(700.0f, 0.0f, 0.0f));
      }
    }
    EXPECT_GT(action->mLostTime, 10.0f) << int(required);
    // The check comes once per tick, so the time may pass ten seconds by one tick; the extra half
    // tick covers rounding of the sum. With a tick of 0.04 s the limit is 10.06.
    EXPECT_LE(action->mLostTime, 10.0f + dt * 1.5f) << int(required);
    // The slot id and the slot's own tuff pointer must agree. After a re-slot the id may name
    // another slot, so the pointer is looked up through the current id.
    EXPECT_EQ(navi->mPlate->mSlots[action->mSlotID].mTuff, tuff) << "the re-slot points back";
    tuff->mBrain->start(1, nullptr);
  }
}

TEST_F(TuffFormationTest, AResumedFormationWaitsFortyFiveTicksAndAFollowingAICaptainHandsItsTuffsOver) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  TuffAI::ActFormation* resumed = join(navi, Vector3f(0.0f, 0.0f, 100.0f), 0, 1);
  TuffAI::ActFormation* fresh = join(navi, Vector3f(0.0f, 0.0f, 100.0f), 0, 0);
  EXPECT_EQ(resumed->mTouchDelay, 45);
  EXPECT_EQ(fresh->mTouchDelay, 0);
  // The delay drops by one per exec: 44 calls bring 45 down to 1, and the next one ends it.
  for (int t = 0; t < 44; ++t) resumed->exec();
  EXPECT_EQ(resumed->mTouchDelay, 1);
  resumed->exec();
  EXPECT_EQ(resumed->mTouchDelay, 0);

  navi->mController = nullptr;
  navi->transit(NSID_Follow, nullptr);
  EXPECT_EQ(fresh->exec(), TuffAI::Action::kFailed);
  EXPECT_EQ(fresh->getEndPolicy(), 0) << "to the nearest captain's formation";
  TuffAI::ActFormation* required = join(navi, Vector3f(0.0f, 0.0f, 100.0f), 1, 0);
  EXPECT_EQ(required->exec(), TuffAI::Action::kRunning) << "a required slot stays";
}

TEST_F(TuffFormationTest, AtRestATuffNearItsSlotWalksToTheCaptainThenFacesHim) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  navi->mSquadAtRest = 1;
  navi->mIdleTime = 0.0f;
  // The slot lies at z 60, the captain at 0 and the tuff at 45 between them. It is 15 from the
  // slot, and the two goals lie in opposite directions, so the sign of its z velocity tells which
  // one it chose.
  navi->mPlate->mOrigin = Vector3f(0.0f, 0.0f, 60.0f);
  TuffAI::ActFormation* action = join(navi, Vector3f(0.0f, 0.0f, 45.0f));
  Tuff* tuff = action->mTuff;
  ASSERT_EQ(action->exec(), TuffAI::Action::kRunning);
  EXPECT_EQ(action->mMoveMode, TuffAI::ActFormation::kToCaptain);
  EXPECT_LT(tuff->mTargetVelocity.z, 0.0f) << "toward the captain, not the slot";
  EXPECT_EQ(action->mSubState, 0);

  place(tuff, Vector3f(0.0f, 0.0f, 35.0f));
  action->exec();
  EXPECT_EQ(action->mSubState, 1) << "within 40 the sorting event";
  tuff->mFaceDir = 1.0f;
  action->exec();
  EXPECT_EQ(action->mMoveMode, TuffAI::ActFormation::kFaceCaptain);
  EXPECT_EQ(length(tuff->mTargetVelocity), 0.0f);
  // The tuff at z 35 sees the captain along -z, an angle of pi. Each tick turns it by three tenths
  // of what is left: from 1.0 the gap is 2.1416, the step 0.6425 and the new facing 1.6425.
  EXPECT_NEAR(tuff->mFaceDir, wrapAngle(1.0f + 0.3f * angleDifference(3.1415927f, 1.0f)), 1e-5f);

  // A captain idle for 8 s: the tuff loses patience first (p049 = 5 is at
  // most 8 - 2r for every draw).
  navi->mIdleTime = 8.0f;
  action->mSubState = 0;
  action->exec();
  EXPECT_TRUE(action->mImpatient);
  EXPECT_EQ(action->mMoveMode, TuffAI::ActFormation::kNone);
  // The captain's idle time is not touched in between, so impatience lasts a single tick here even
  // though he still stands idle.
  action->exec();
  EXPECT_FALSE(action->mImpatient) << "gathering again";
}

TEST_F(TuffFormationTest, TheFarSideSidestepNeedsANeutralCStickAndTheApproachBrakesByTheFormula) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  // The slot is at z -50 and the tuff at 30, with the captain between them: this is the far side.
  // A straight way to the slot has no x part, so any x velocity comes from the sidestep.
  navi->mPlate->mOrigin = Vector3f(0.0f, 0.0f, -50.0f);
  TuffAI::ActFormation* action = join(navi, Vector3f(0.0f, 0.0f, 30.0f));
  Tuff* tuff = action->mTuff;
  for (float stick : {0.0f, 0.5f}) {
    navi->mCStick = Vector3f(stick, 0.0f, 0.0f);
    action->exec();
    EXPECT_EQ(action->mMoveMode, TuffAI::ActFormation::kRun);
    const float speed = length(tuff->mTargetVelocity);
    EXPECT_NEAR(speed, tuff->getSpeed(1.0f), 1e-3f) << "the length stays";
    if (stick == 0.0f) {
      EXPECT_GT(tuff->mTargetVelocity.x, 1.0f) << "slot 0 turns to +x on the far side";
    } else {
      EXPECT_NEAR(tuff->mTargetVelocity.x, 0.0f, 1e-4f) << "no sidestep while the C-stick is tilted";
    }
  }

  // Between 7 and 15 from the slot, on the near side: the sixth tick
  // approaches with (v + 0.5 sqrt(8ad + v^2)) along the way to the slot.
  navi->mCStick = Vector3f(0.0f, 0.0f, 0.0f);
  navi->mIdleTime = 0.0f;
  place(tuff, Vector3f(0.0f, 0.0f, -40.0f));
  tuff->mVelocity = Vector3f(0.0f, 0.0f, -20.0f);
  const float a = 10.0f / Tuff::getTuffParms()->mProperty.mAccel();
  const float d = 10.0f;
  const float v = 20.0f;
  // These two conditions pin the case the formula is for. Braking from the present speed must fit
  // into the 10 left (400 / 2a, so a is at least 20), while braking from full speed must not.
  // Changed parameters stop the test here instead of failing it on the formula.
  ASSERT_LE(v * v / (2.0f * a), d);
  ASSERT_GT(tuff->getSpeed(1.0f) * tuff->getSpeed(1.0f) / (2.0f * a), d);
  // The first five ticks still count as standing at the slot. The value checked after the loop
  // uses the d and v from before it, so it relies on exec leaving position and velocity as they
  // were placed.
  for (int t = 1; t <= 6; ++t) {
    action->exec();
    EXPECT_EQ(action->mMoveMode, t < 6 ? TuffAI::ActFormation::kAtSlot : TuffAI::ActFormation::kApproach) << t;
  }
  EXPECT_NEAR(tuff->mTargetVelocity.z, -(v + 0.5f * sqrtfSafe(8.0f * a * d + v * v)), 1e-3f);
}

// The generator state whose next draws are r0 and r1 of the wanted kind.
std::uint32_t stateWithDraws(bool firstHigh, bool secondHigh) {
  // The search has no end of its own, so each wanted pair must be reachable; a high first draw
  // comes about once in a hundred states. State 1 draws 16838 and 5758 of 32768, about 0.51 and
  // 0.18, so neither is high.
  for (std::uint32_t s = 1;; ++s) {
    // This must match the generator's own step, including the wrap at 32 bits, or the chosen
    // states give other draws.
    const std::uint32_t n1 = s * 1103515245u + 12345u;
    const std::uint32_t n2 = n1 * 1103515245u + 12345u;
    const float r0 = static_cast<float>((n1 >> 16) & 0x7FFF) / 32768.0f;
    const float r1 = static_cast<float>((n2 >> 16) & 0x7FFF) / 32768.0f;
    if ((r0 >= 0.99f) == firstHigh && (r1 > 0.7f) == secondHigh) return s;
  }
}

TEST_F(TuffFormationTest, ATripNeedsAHundredWalkedAboveSpeedHundredTenAndTwoHighDraws) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  navi->mPlate->mOrigin = Vector3f(0.0f, 0.0f, -300.0f);
  struct Case {
    bool first, second;
    float walked, speed;
    bool trips;
    int draws;
  };
  // Both limits are tested at their edge: 100 walked is enough and 99 is not, while a speed of
  // exactly 110 is too slow. The second draw is made only after a high first one, and without
  // distance or speed nothing is drawn.
  const Case cases[] = {
      {true, true, 100.0f, 111.0f, true, 2},   {true, false, 100.0f, 111.0f, false, 2},
      {false, true, 100.0f, 111.0f, false, 1}, {true, true, 99.0f, 111.0f, false, 0},
      {true, true, 100.0f, 110.0f, false, 0},
  };
  for (const Case& c : cases) {
    TuffAI::ActFormation* action = join(navi, Vector3f(0.0f, 0.0f, 0.0f));
    Tuff* tuff = action->mTuff;
    // Set after join, which makes both positions equal. The tuff now seems to have walked this far
    // since the last tick.
    tuff->mOldPosition = Vector3f(0.0f, 0.0f, c.walked);
    tuff->mVelocity = Vector3f(0.0f, 0.0f, -c.speed);
    const std::uint32_t state = stateWithDraws(c.first, c.second);
    // Seeded right before exec, so that nothing drawn while the tuff was born or joined shifts the
    // sequence.
    qstl::rng::set_sim_state(state);
    action->exec();
    EXPECT_EQ(tuff->getStateID() == TUFF_Koke, c.trips) << c.first << c.second << " " << c.walked << " " << c.speed;
    if (!c.trips) {
      std::uint32_t expected = state;
      for (int k = 0; k < c.draws; ++k) expected = expected * 1103515245u + 12345u;
      EXPECT_EQ(qstl::rng::get_sim_state(), expected) << "draws " << c.draws;
      // A failed try uses up the distance, and the next one needs a new hundred. Where nothing was
      // drawn the distance is kept.
      EXPECT_EQ(action->mMovedDistance, c.draws > 0 ? 0.0f : c.walked);
    }
    tuff->mBrain->start(1, nullptr);
  }
}

// A section that keeps the story's one timer.
struct TimerSection : public BaseGameSection {
  explicit TimerSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
  int getTimerId() override { return mTimer; }
  void enableTimer(float seconds, int id) override {
    mTimer = id;
    mSeconds = seconds;
  }
  void disableTimer(int id) override {
    ++mDisabled;
    mDisabledId = id;
    // An id of 0 stands for no timer running. The count of calls is kept apart from it, so the
    // test can tell that the cut scene did not come a second time.
    mTimer = 0;
  }
  int mTimer = 0;
  float mSeconds = 0.0f;
  int mDisabled = 0;
  int mDisabledId = -1;
};

TEST_F(TuffFormationTest, TheFirstSortingSetsFlagThirtyFiveAndRedWithBlackStartTimerFive) {
  playData = new PlayData();
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  QKRExpHeap* heap = QKRExpHeap::create(1u << 20, previous, false);
  auto* section = new TimerSection(heap);
  // What is made from here on must not depend on the section's heap, which is destroyed at the end
  // of the test.
  QKRHeap::makeCurrent(previous);
  gameSystem->mSection = section;
  playData->setDemoFlag(13);
  gameSystem->setFlag(GameSystem::kPlayActive);

  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  navi->mPlate->mOrigin = Vector3f(0.0f, 0.0f, 0.0f);
  TuffAI::ActFormation* red = join(navi, Vector3f(0.0f, 0.0f, 3.0f), 0, 0, Tuff::kRed);
  red->exec();
  EXPECT_TRUE(playData->isDemoFlag(35));
  EXPECT_FALSE(red->mTuff->isMovieExtra()) << "no cut scene to watch: the plant creatures carry on";
  EXPECT_EQ(section->mDisabledId, 4);
  EXPECT_EQ(section->mTimer, 0) << "no black follower yet";

  TuffAI::ActFormation* black = join(navi, Vector3f(0.0f, 0.0f, 3.0f), 0, 0, Tuff::kBlack);
  black->exec();
  EXPECT_EQ(section->mDisabled, 1) << "the cut scene comes once";
  // Timer 5 needs both colours in the formation: red alone left it at 0, and the black tuff's
  // first tick starts it.
  EXPECT_EQ(section->mTimer, 5);
  EXPECT_FLOAT_EQ(section->mSeconds, 10.0f);

  // The game system must let go of the section before it is deleted, and the heap handed to the
  // section goes only after it.
  gameSystem->mSection = nullptr;
  // The section takes the managers along when it goes: these are the
  // fixture's.
  TuffMgr* tuffs = tuffMgr;
  NaviMgr* navis = naviMgr;
  UpdateMgr* updates = updateMgr;
  tuffMgr = nullptr;
  naviMgr = nullptr;
  updateMgr = nullptr;
  delete section;
  tuffMgr = tuffs;
  naviMgr = navis;
  updateMgr = updates;
  heap->destroy();
  delete playData;
  playData = nullptr;
}

}  // namespace
