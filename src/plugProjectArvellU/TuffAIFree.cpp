// The free tuff: gathering at its group's point, idling while it looks
// for work, boredom (rest and one-shot motions by turns) and being taken
// back by a captain who walks into it.
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "Game/RumbleMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "TSM/SceneMgr.h"
#include "TSM/Tuff.h"
#include "qstl/game/navi_rules.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace TuffAI {

namespace {

constexpr int kSitMotion = 56;
constexpr int kLieMotion = 57;

// Scaling by 1/32768 keeps the result below 1 while the generator stays within 0 to 32767; 16384,
// for example, gives 0.5. ActBore relies on 1.0 not coming out when it turns the draw into an
// index of 0 or 1.
float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

// Whether the current sound scene lets a voice cue of the tuff play.
bool voicePermitted(Game::Tuff* tuff, int id) {
  TSM::SceneBase* scene = TSM::getCurrentScene();
  // With no sound scene running the cue is allowed, and the scene is not asked.
  return scene == nullptr || scene->isSoundAllowed(tuff->mSoundObject, static_cast<std::uint32_t>(id));
}

// The one-shot motions of boredom by weight; a draw beyond the sum gives
// the last. The sums run in f32 in table order.
struct WeightedMotion {
  int mMotion;
  float mWeight;
};
// The weights add up to 0.9, so motion 21 also gets the draws from there up to 1 and comes out
// about twice in ten. A draw of 0.5 passes the sums 0.05 and 0.4, falls below 0.8 and gives motion
// 54.
constexpr WeightedMotion kOneshots[] = {{0, 0.05f}, {3, 0.35f}, {54, 0.4f}, {21, 0.1f}};

int pickOneshot() {
  const float r = random01();
  float sum = 0.0f;
  for (const WeightedMotion& entry : kOneshots) {
    sum += entry.mWeight;
    if (r < sum) return entry.mMotion;
  }
  return kOneshots[sizeof(kOneshots) / sizeof(kOneshots[0]) - 1].mMotion;
}

}  // namespace

// ---- Free ----

ActFree::ActFree(Game::Tuff* tuff)
    : Action(tuff, "Free"), mGatherAct(new ActGather(tuff)), mBore(new ActBore(tuff)) {}

// Both sub-actions are created in the constructor and belong to this action.
ActFree::~ActFree() {
  delete mGatherAct;
  delete mBore;
}

void ActFree::init(ActionArg* arg) {
  mTuff->mNavi = nullptr;
  // A freed tufflet holds its voices back for a while.
  if (mTuff->mSoundObject != nullptr) mTuff->mSoundObject->resetVoiceGate();
  // Idle is set before the argument is looked at, so a null argument, or one with mGather at 0,
  // leaves the tuff standing idle.
  mMode = kIdle;
  auto* free = arg != nullptr ? static_cast<ActFreeArg*>(checkArg(arg, ArgKind::Free, "ActFreeArg", "aiFree", 119))
                              : nullptr;
  if (free != nullptr && free->mGather != 0) {
    mMode = kGathering;
    GatherActionArg gather(free->mPoint, free->mDistance);
    mGatherAct->init(&gather);
  } else {
    mTuff->startMotion(Game::FakeTuff::kMotionStand, Game::FakeTuff::kMotionStand, nullptr, nullptr);
    mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  }
  mTuff->setFreeGlow(true);
  mTuff->attachRadar();
  // At 0 the countdown holds nothing back, so a tuff freed without gathering may draw boredom on
  // its first idle tick. After gathering or boredom exec() sets a longer wait.
  mIdleTicks = 0;
}

// Only the idle mode can end the action, when invokeAI() reports success. Gathering and boredom
// return kRunning whatever their sub-action says and fall back to idle first.
int ActFree::exec() {
  switch (mMode) {
    case kBored: {
      const int result = mBore->exec();
      // Success here only asks the boredom to wind down. The result was taken before the request,
      // so the mode changes on a later tick, once ActBore reports its end.
      if (invokeAI(mTuff, false, true)) mBore->finish();
      if (result == kFinished || result == kFailed) {
        mMode = kIdle;
        mIdleTicks = 90;
      }
      break;
    }
    case kGathering:
      if (mGatherAct->exec() == kFinished) {
        mMode = kIdle;
        // The cast drops the fraction, so the wait is 150 to 179 ticks.
        mIdleTicks = static_cast<std::int16_t>(150 + static_cast<int>(30.0f * random01()));
      }
      break;
    default:
      mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      if (invokeAI(mTuff, false, false)) return kFinished;
      // The countdown stops at 0, so that boredom may start on every idle
      // tick from then on.
      if (mIdleTicks > 0) --mIdleTicks;
      // The countdown is lowered just above, so a wait of 90 gives its first draw on the 90th idle
      // tick. Each draw has about an even chance.
      if (mIdleTicks == 0 && random01() > 0.5f) {
        mBore->init(nullptr);
        mMode = kBored;
      }
      break;
  }
  return kRunning;
}

// Undoes what init() switched on: the glow goes off and the voice gate that init() reset is
// opened.
void ActFree::cleanup() {
  mTuff->setFreeGlow(false);
  mTuff->attachRadar();
  if (mTuff->mSoundObject != nullptr) mTuff->mSoundObject->openVoiceGate();
}

// Only a living captain counts. The cast to Navi rests on the isNavi() test, so that test has to
// stay ahead of it.
void ActFree::onCollision(Game::Tuff* tuff, Game::CollEvent& event) {
  Game::Creature* other = event.mCollidingCreature;
  if (other == nullptr || !other->isNavi() || !other->isAlive()) return;
  auto* navi = static_cast<Game::Navi*>(other);
  // The captain must also have a controller, be done with disbanding and pass the touch rule, so
  // that a tuff is not taken back while its captain is still letting the group go.
  if (navi->mController == nullptr || !navi->isDisbandDone() || !t2_navi_can_touch(tuff, navi)) return;
  if (Game::rumbleMgr != nullptr) Game::rumbleMgr->startRumble(2, t2_cam_id(navi->mNaviIndex));
  Game::InteractFue whistle(navi, true, false);
  tuff->stimulate(whistle);
}

// ---- Boredom ----

ActBore::ActBore(Game::Tuff* tuff) : Action(tuff), mRest(new ActRest(tuff)), mOneshot(new ActOneshot(tuff)) {}

ActBore::~ActBore() {
  delete mRest;
  delete mOneshot;
}

ActBoreBase* ActBore::current() {
  if (mIndex == 0) return mRest;
  if (mIndex == 1) return mOneshot;
  Sys::panic("aiBore", __LINE__, "T2Assert");
  return nullptr;
}

void ActBore::init(ActionArg*) {
  // Truncation gives 0, the rest, for draws below 0.5 and 1, the one-shot, for the others.
  mIndex = static_cast<std::uint8_t>(random01() * 2.0f);
  mRunTime = 0.0f;
  startSub();
  mFlags = 0;
}

void ActBore::startSub() {
  // During the first 2 seconds of boredom the choice is always a one-shot. As init() sets the time
  // to 0, boredom never opens with a rest.
  if (mRunTime < 2.0f) mIndex = 1;
  if (mIndex == 0) {
    mRest->init(nullptr);
  } else {
    ActOneshotArg arg(pickOneshot());
    mOneshot->init(&arg);
  }
  // The sub-action gets 6 to 12 seconds before exec() asks it to finish.
  mSubTime = 6.0f + 6.0f * random01();
}

int ActBore::exec() {
  // The time is only ever compared with 2 seconds, so it need not run on beyond that.
  if (mRunTime < 2.0f) mRunTime += frameTime();
  ActBoreBase* sub = current();
  if (sub == nullptr) return kFailed;
  const int result = sub->exec();
  if (result == kRunning) {
    mSubTime -= frameTime();
    // Running out of time is a request, not a stop: the sub-action goes on being run until it
    // reports its own end, and the request is repeated on each tick until then.
    if (mSubTime <= 0.0f) sub->finish();
    return kRunning;
  }
  if (result == kFinished || result == kFailed) {
    // A failed sub-action counts as an ended one. Without a finish request another is drawn at
    // once, so boredom goes on until finish() is called.
    if ((mFlags & kFinishRequested) != 0) return kFinished;
    mIndex = static_cast<std::uint8_t>(random01() * 2.0f);
    startSub();
  }
  return kRunning;
}

void ActBore::finish() {
  if (ActBoreBase* sub = current()) sub->finish();
  // Without this flag exec() would start a new sub-action as soon as the present one ended.
  mFlags |= kFinishRequested;
}

// ---- Rest ----

void ActRest::init(ActionArg*) {
  mPose = 0;
  // With the pose at 0 this sits the tuff down at once.
  advancePose();
  mPoseTimer = 5.0f + 4.0f * random01();
  mFlags = 0;
  mTuff->mMotionSpeed = 30.0f;
}

void ActRest::advancePose() {
  // The poses go from 0 (standing) to 1 (sitting) to 3 (lying). From 3 there is nothing further
  // and the call does nothing.
  if (mPose == 0) {
    mTuff->startMotion(kSitMotion, kSitMotion, this, nullptr);
    mPose = 1;
  } else if (mPose == 1) {
    mTuff->startMotion(kLieMotion, kLieMotion, this, nullptr);
    mPose = 3;
  }
}

// Leaves the pose as it is and only lets the motion run out. The step down is made when the end of
// the motion is seen, in onKeyEvent() or in exec().
void ActRest::standUp() {
  if (mPose != 1 && mPose != 3) return;
  mTuff->finishMotion();
  mFlags |= kStandingUp;
}

// From lying back to sitting: the sitting motion again from its loop.
void ActRest::sitAgain() {
  mFlags &= static_cast<std::uint8_t>(~kStandingUp);
  mPose = 1;
  mTuff->startMotion(kSitMotion, kSitMotion, this, nullptr);
  mTuff->mPrimaryAnimator.setFrameByKeyType(0);
  mTuff->mSecondaryAnimator.setFrameByKeyType(0);
}

int ActRest::exec() {
  // Tested before the motion check below, so that a rest which ended by itself is reported as
  // finished and not as failed.
  if ((mFlags & kDone) != 0) return kFinished;
  mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  if (mTuff->mMotionSpeed == 0.0f) mTuff->mMotionSpeed = 30.0f;
  // Some other motion has taken over from the sitting or lying one, so the rest can't go on.
  if (!mTuff->isMotion(kSitMotion) && !mTuff->isMotion(kLieMotion)) return kFailed;
  if ((mFlags & kFinishRequested) != 0) {
    if ((mFlags & kStandingUp) == 0) {
      if (mPose == 0) return kFinished;
      standUp();
    } else if ((mTuff->mPrimaryAnimator.mFlags & SysShape::Animator::kEndReported) != 0) {
      // Getting up from lying passes through sitting, so a finish request made while lying needs
      // two motion ends before the tuff stands.
      if (mPose == 3) {
        sitAgain();
      } else {
        mFlags &= static_cast<std::uint8_t>(~kStandingUp);
      }
    }
    return kRunning;
  }
  mPoseTimer -= frameTime();
  if (mPoseTimer < 0.0f && (mFlags & kStandingUp) == 0) {
    // Lying always leads back to sitting. A sitting tuff lies down on about half of the draws and
    // gets up on the others.
    if (mPose == 3) {
      standUp();
    } else if (random01() > 0.5f) {
      advancePose();
    } else if (mPose == 1) {
      standUp();
    }
    mPoseTimer = 3.0f + 2.0f * random01();
  }
  return kRunning;
}

void ActRest::finish() {
  mFlags |= kFinishRequested;
  // Twice the speed set in init(), so that the tuff gets up faster when it is wanted.
  mTuff->mMotionSpeed = 60.0f;
}

void ActRest::onKeyEvent(const SysShape::KeyEvent& event) {
  // An end event counts only while the tuff is getting up; at other times the pose stays.
  if (event.mType == 1000 && (mFlags & kStandingUp) != 0) {
    if (mPose == 3) {
      sitAgain();
    } else if (mPose == 1) {
      mPose = 0;
      mFlags = static_cast<std::uint8_t>((mFlags | kDone) & ~kStandingUp);
    }
  } else if (event.mType == 200 && voicePermitted(mTuff, 10302)) {
    mTuff->playSound(10302, true);
  }
}

// ---- One-shot ----

void ActOneshot::init(ActionArg* arg) {
  auto* oneshot = static_cast<ActOneshotArg*>(checkArg(arg, ArgKind::Oneshot, "ActionArg", "aiBore", __LINE__));
  if (oneshot == nullptr) return;
  mMotion = oneshot->mMotion;
  mTuff->startMotion(mMotion, mMotion, this, nullptr);
  mFlags = 0;
}

int ActOneshot::exec() {
  mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  // The flags come before the motion check, so that a motion which has ended, and may already be
  // replaced, still gives kFinished.
  if ((mFlags & (kEnded | kFinishRequested)) != 0) return kFinished;
  return mTuff->isMotion(mMotion) ? kRunning : kFailed;
}

void ActOneshot::finish() {
  mTuff->mMotionSpeed = 60.0f;
  mTuff->finishMotion();
  // The next exec() reports the end without waiting for the motion's end event.
  mFlags |= kFinishRequested;
}

void ActOneshot::onKeyEvent(const SysShape::KeyEvent& event) {
  if (event.mType == 1000) {
    mFlags |= kEnded;
  } else if (event.mType == 200 && mMotion == 0 && voicePermitted(mTuff, 10292)) {
    if (mTuff->mSoundObject != nullptr) mTuff->mSoundObject->startSound(10292, 90, 0);
  }
}

}  // namespace TuffAI
