// Weeding: the tuff takes one of a patch's worker places, walks to the
// nearest member and pulls or smashes it, then the next, until the patch is
// gone. One swing is the flock attack.
#include <cstdio>

#include "Game/FlockMgr.h"
#include "Game/ItemWeed.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "efx/efxTuff.h"
#include "sysCommonU/SysPanic.h"

namespace TuffAI {

namespace {

// Runs a weeding job as two nested actions. ActWeed claims a worker place, picks the nearest
// member and alternates between approaching and striking, each done by a child action it owns.
// ActFlockAttack plays one swing and lets animation key events open and close its hit window.
// After a swing the next member is chosen, until the patch is dead. cleanup has to follow init,
// because it gives the worker place back.
constexpr const char* kFile = "aiWeed";
constexpr int kPullSound = 10281;
constexpr int kStrikeSound = 10280;

}  // namespace

// ---- One swing ----

void ActFlockAttack::init(ActionArg* arg) {
  auto* attack =
      static_cast<FlockAttackActionArg*>(checkArg(arg, ArgKind::FlockAttack, "FlockAttackActionArg", kFile, 56));
  if (attack == nullptr) return;
  mPower = attack->mPower;
  mItem = attack->mItem;
  mIndex = attack->mIndex;
  mPull = attack->mPull;
  mMotion = mPull != 0 ? kPullMotion : kStrikeMotion;
  mTuff->startMotion(mMotion, mMotion, this, nullptr);
  mState = 0;
  mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

int ActFlockAttack::exec() {
  if (mItem == nullptr || !mItem->isAlive()) return kFinished;
  // An ended swing that never set kPulled reports kFailed; ActWeed answers by choosing a member
  // again, not by giving up.
  if ((mState & kEnded) != 0) return (mState & kPulled) != 0 ? kFinished : kFailed;
  if (!mTuff->isMotion(mMotion)) return kFailed;
  // One hit per window: once kHitDelivered is set, nothing more lands until key event 3 clears
  // both bits.
  if ((mState & kHitWindow) == 0 || (mState & kHitDelivered) != 0) return kRunning;
  Game::InteractFlockAttack hit(mTuff, mIndex, mPower);
  // A refused hit leaves kHitDelivered unset, so the next exec tries again while the window is
  // open.
  if (!mItem->stimulate(hit)) return kRunning;
  if (mPull != 0) {
    // The pull's own dust has no particle set of its own here.
    mTuff->playSoundWith(mItem, kPullSound, false);
  } else {
    mTuff->playSoundWith(mItem, kStrikeSound, false);
    efx::Arg at(mTuff->mLeafTip);
    if (mTuff->isDoped()) {
      efx::TTfAttackDP().create(&at);
    } else {
      efx::TuffDamage().create(&at);
    }
  }
  mState |= kHitDelivered;
  if (hit.mResult != 0) {
    mState |= kPulled;
  } else {
    mState &= static_cast<std::uint8_t>(~kPulled);
  }
  return kRunning;
}

void ActFlockAttack::onKeyEvent(const SysShape::KeyEvent& event) {
  switch (event.mType) {
    case SysShape::KeyEvent::kAnimationEnd:
      mState |= kEnded;
      break;
    case 2:
      mState |= kHitWindow;
      break;
    case 3:
      // kPulled is kept here, because exec reads it after the animation has ended.
      mState &= static_cast<std::uint8_t>(~(kHitWindow | kHitDelivered));
      break;
    default:
      break;
  }
}

// ---- The patch ----

ActWeed::ActWeed(Game::Tuff* tuff)
    : Action(tuff, "Weed"), mFlockAttack(new ActFlockAttack(tuff)), mApproach(new ActApproachPos(tuff)) {}

ActWeed::~ActWeed() {
  delete mFlockAttack;
  delete mApproach;
}

void ActWeed::init(ActionArg* arg) {
  // Reset before any check, so an early return leaves mWorker at 0 and exec answers kFailed.
  mWeed = nullptr;
  mFlockMgr = nullptr;
  mWorker = 0;
  mIndex = -1;
  mPhase = kApproach;
  if (arg == nullptr) {
    Sys::panic(kFile, 90, "T2Assert");
    Sys::panic(kFile, 90, "no actweedarg");
    return;
  }
  auto* weed = static_cast<ActWeedArg*>(checkArg(arg, ArgKind::Weed, "ActWeedArg", kFile, 92));
  if (weed == nullptr) return;
  if (weed->mWeed == nullptr) {
    Sys::panic(kFile, 96, "ActWeed:no target");
    return;
  }
  mWeed = weed->mWeed;
  mFlockMgr = mWeed->getFlockMgr();
  if (mFlockMgr == nullptr) {
    Sys::panic(kFile, 101, "no flockmgr");
    return;
  }
  // With no room mWorker stays 0: the approach is still set up, but the first exec fails.
  if (mFlockMgr->hasWorkerRoom()) {
    ++mFlockMgr->mWorkers;
    mWorker = 1;
  }
  chooseMember();
  approach();
}

void ActWeed::chooseMember() { mIndex = mFlockMgr->getNearestFlock(mTuff->getPosition()); }

void ActWeed::approach() {
  mPhase = kApproach;
  // With no member the phase stays kApproach, and exec chooses again on its next call.
  if (mIndex == -1) return;
  Game::TFlock* member = mFlockMgr->getFlockChecked(mIndex);
  if (member == nullptr) return;
  mMemberPos = *member;
  // Stops short of the member: a radius of 6 gives 10 for a weed and 16 for anything else.
  const float distance = member->getRadius() + (member->isWeed() ? 4.0f : 10.0f);
  ApproachPosActionArg arg(mMemberPos, distance, -1.0f, false, false);
  mApproach->init(&arg);
  mPhase = kApproach;
}

int ActWeed::exec() {
  if (mWorker == 0 || mWeed == nullptr || mFlockMgr == nullptr) return kFailed;
  if (mPhase == kApproach) {
    if (mIndex == -1) {
      chooseMember();
      approach();
    }
    if (!mWeed->isAlive()) return kFinished;
    if (mIndex == -1) return kRunning;
    Game::TFlock* member = mFlockMgr->getFlockChecked(mIndex);
    if (member == nullptr) return kFailed;
    mMemberPos = *member;
    // Copied on every call, so the running approach follows a member whose position changes.
    mApproach->mPosition = mMemberPos;
    if (mApproach->exec() == kFinished && mPhase == kApproach) {
      FlockAttackActionArg arg(mTuff->getAttackDamage(), mWeed, mIndex, member->isWeed() ? 1 : 0);
      mFlockAttack->init(&arg);
      mPhase = kStrike;
    }
    return kRunning;
  }
  const int result = mFlockAttack->exec();
  if (result == kRunning) return kRunning;
  if (result == kFinished && !mWeed->isAlive()) return kFinished;
  chooseMember();
  approach();
  return kRunning;
}

void ActWeed::cleanup() {
  if (mPhase == kStrike) mFlockAttack->cleanup();
  if (mWorker != 0 && mFlockMgr != nullptr) --mFlockMgr->mWorkers;
  // Zeroed so that a second cleanup cannot take another worker off the count.
  mWorker = 0;
}

// The buffer must hold at least 64 characters.
void ActWeed::getInfo(char* buffer) { std::snprintf(buffer, 64, "Weed %s", mPhase == kStrike ? "SA" : "AJ"); }

}  // namespace TuffAI
