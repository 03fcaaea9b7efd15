// Carrying a pellet: the walk to a free carry slot, the lift once the
// carriers are strong enough, and the lead carrier's route home; the
// carriers fail together when too few are left.
#include <cstdio>

#include "Game/Interaction.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffState.h"
#include "TSM/Tuff.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace TuffAI {

namespace {

// Carriers go through three phases: walk to a slot, lift, and move. Each tuff runs its own copy of
// the action, and they cooperate through the pellet's list of stuck creatures, where the first
// tuff is the lead. A lift succeeds once the carriers that have reached the lifting point of their
// motion are strong enough together. From then on the lead alone steps the route, while the others
// stay stuck and watch the carry power. The lead is looked up again on each step, so another
// carrier can take over the route.
constexpr int kLiftMotion = 40;
constexpr int kCarryMotion = 41;
constexpr int kLiftSound = 10284;
constexpr int kCarryStartSound = 10285;
constexpr int kCarryStepSound = 10286;

float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

// The horizontal unit direction and distance from a to b.
float flatDirection(const Vector3f& a, const Vector3f& b, Vector3f& out) {
  out = Vector3f(b.x - a.x, 0.0f, b.z - a.z);
  const float d = sqrtfSafe(out.x * out.x + out.z * out.z);
  // When the points coincide on the ground, the direction stays zero instead of dividing by zero.
  if (d > 0.0f) out = out * (1.0f / d);
  return d;
}

}  // namespace

// ---- The walk to a slot ----

void ActGotoSlot::resetCounters() {
  // Both limits belong to one slot, so each new choice starts them afresh.
  mNearCount = 0;
  mSideTime = 3.0f;
}

bool ActGotoSlot::repick() {
  Vector3f at = mTuff->getPosition();
  mSlot = mPellet->getNearestFreeStickSlot(at);
  resetCounters();
  return mSlot != -1;
}

void ActGotoSlot::init(ActionArg* arg) {
  auto* go = static_cast<GotoSlotArg*>(checkArg(arg, ArgKind::GotoSlot, "GotoSlotArg", "aiPrimitives", 529));
  if (go == nullptr) return;
  mTuff->startMotion(Game::FakeTuff::kMotionWalk, Game::FakeTuff::kMotionWalk, nullptr, nullptr);
  mPellet = go->mPellet;
  mFirstCarrier = false;
  if (go->mNearest != 0) {
    Vector3f at = mTuff->getPosition();
    mSlot = mPellet->getNearestFreeStickSlot(at);
  } else {
    mSlot = mPellet->getRandomFreeStickSlot();
  }
  // Overrides the slot chosen above: with no carriers yet, slot 0 is used and the pellet's slots
  // are later turned to suit this tuff.
  if (mPellet->getTotalCarriers() == 0) {
    mSlot = 0;
    mFirstCarrier = true;
  }
  resetCounters();
  mWallHits = 0;
}

int ActGotoSlot::exec() {
  if (mSlot == -1 || mPellet == nullptr || !mPellet->isAlive()) return kFailed;
  const Vector3f position = mTuff->getPosition();
  if (mFirstCarrier) {
    // Someone else took hold first, so turning the slots now would shift that carrier. This tuff
    // goes on as an ordinary one with the nearest free slot.
    if (mPellet->getTotalCarriers() != 0) {
      mFirstCarrier = false;
      return repick() ? kRunning : kFailed;
    }
    const Vector3f centre = mPellet->getPosition();
    Vector3f d;
    flatDirection(position, centre, d);
    // The point on the pellet's edge facing the tuff.
    const Vector3f rim = centre - d * mPellet->getConfigPRadius();
    Vector3f toRim;
    const float w = flatDirection(position, rim, toRim);
    if (w > 6.0f) {
      mTuff->setSpeed(1.0f, d);
      // Steps within 40 units of the rim are counted, and the sixtieth gives up, so a blocked tuff
      // does not push for ever.
      if (w < 40.0f && ++mNearCount > 59) {
        resetCounters();
        return kFailed;
      }
      return kRunning;
    }
    // Compares the tuff's height with the pellet's underside, half its height below the centre.
    const float dy = position.y - (centre.y - mPellet->getConfigHeight() * 0.5f);
    if (dy < 20.0f && dy > -20.0f) {
      // Slot 0 turned toward the first carrier.
      mPellet->mSlotAngleOffset = atan2Radian(-d.x, -d.z);
      mTuff->startStickSlot(mPellet, 0);
      return kFinished;
    }
    if (++mNearCount > 59) {
      resetCounters();
      return kFailed;
    }
    mTuff->setSpeed(0.2f, d);
    return kRunning;
  }

  Vector3f slotPos;
  mPellet->calcStickSlotGlobal(mSlot, slotPos);
  Vector3f u;
  const float f = flatDirection(position, slotPos, u);
  const float dy = slotPos.y - position.y;
  // Counts steps within 100 units, not time. On the sixtieth the tuff tries another slot, and
  // fails if the nearest free one is the same or there is none.
  if (f < 100.0f) ++mNearCount;
  if (mNearCount > 59) {
    const std::int16_t old = mSlot;
    mPellet->incStuckCounter();
    Vector3f at = position;
    const std::int16_t next = mPellet->getNearestFreeStickSlot(at);
    if (next == old || next == -1) return kFailed;
    mSlot = next;
    resetCounters();
    return kRunning;
  }
  if (f > 6.0f) {
    mTuff->setSpeed(1.0f, u);
  } else if (f < 6.0f && dy < 20.0f && dy > -20.0f) {
    if (mPellet->isSlotFree(mSlot)) {
      mTuff->startStickSlot(mPellet, mSlot);
      return kFinished;
    }
    // The result can be ignored: if no slot is free, mSlot is -1 and the next step fails on its
    // first test.
    repick();
  } else {
    Vector3f toCentre;
    const float h = flatDirection(position, mPellet->getPosition(), toCentre);
    // A slot farther away than the pellet's centre lies on the far side, so the tuff sidesteps
    // instead of walking into the pellet.
    if (f <= h) {
      mTuff->setSpeed(0.2f, u);
    } else {
      // At right angles to the way to the centre: (z, -x) dotted with (x, z) is zero. After three
      // seconds of this in total, another slot is picked.
      Vector3f side(toCentre.z, 0.0f, -toCentre.x);
      mTuff->setSpeed(0.2f, side);
      mSideTime -= frameTime();
      if (mSideTime < 0.0f) repick();
    }
  }
  return kRunning;
}

void ActGotoSlot::onWallHit(Game::WallEvent&) {
  if (mWallHits < 100) ++mWallHits;
}

// ---- Carrying ----

ActTransport::ActTransport(Game::Tuff* tuff)
    : Action(tuff, "Carry"), mGotoSlot(new ActGotoSlot(tuff)), mPathMove(new ActPathMove(tuff)) {}

ActTransport::~ActTransport() {
  delete mGotoSlot;
  delete mPathMove;
}

Game::Tuff* ActTransport::getLead(Game::Pellet* pellet) {
  for (Game::Creature* c = pellet->mStickerHead; c != nullptr; c = c->mNextStick) {
    if (c->isTuff()) return static_cast<Game::Tuff*>(c);
  }
  return nullptr;
}

// The stick test matters because a tuff that has let go must not steer the pellet.
bool ActTransport::isLead() { return mTuff->mStickTarget == mPellet && getLead(mPellet) == mTuff; }

void ActTransport::init(ActionArg* arg) {
  auto* carry = static_cast<ActTransportArg*>(checkArg(arg, ArgKind::Transport, "ActTransportArg", "aiTransport", 175));
  if (carry == nullptr) return;
  // Paired with the lower call in cleanup.
  mWorker.raise(mTuff);
  mPellet = static_cast<Game::Pellet*>(carry->mPellet);
  mGoal = nullptr;
  mRouteA = carry->mRouteA;
  mRouteB = carry->mRouteB;
  mRouteC = carry->mRouteC;
  mRouteD = carry->mRouteD;
  mTuff->startMotion(Game::FakeTuff::kMotionStand, Game::FakeTuff::kMotionStand, nullptr, nullptr);
  mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mPhase = kSlot;
  GotoSlotArg slot(mPellet, true);
  mGotoSlot->init(&slot);
  mLifted = false;
  mPathRan = false;
  mWasHeld = true;
  mPathStarted = false;
}

void ActTransport::startLift() {
  mPhase = kLift;
  mTuff->startMotion(kLiftMotion, kLiftMotion, this, nullptr);
  mLifted = false;
  // Gives 5 to 7 tries for draws below 1; 0.5 gives 5 + 1 = 6.
  mLiftTries = static_cast<std::int16_t>(5 + static_cast<int>(3.0f * random01()));
  mTuff->playSoundWith(mPellet, kLiftSound, false);
}

void ActTransport::startPath() {
  PathMoveArg arg(mPellet);
  arg.mRouteA = mRouteA;
  arg.mRouteB = mRouteB;
  arg.mRouteC = mRouteC;
  arg.mRouteD = mRouteD;
  mPathMove->init(&arg);
  mPathStarted = true;
}

void ActTransport::cleanupPath() {
  // The flag guards against cleaning up a path that was not started, so calling this twice is
  // harmless.
  if (mPathStarted) mPathMove->cleanup();
  mPathStarted = false;
}

int ActTransport::liftStep() {
  if (!mTuff->isMotion(kLiftMotion)) return kFailed;
  int lifting = 0;
  for (Game::Creature* c = mPellet->mStickerHead; c != nullptr; c = c->mNextStick) {
    if (!c->isTuff()) continue;
    auto* carrier = static_cast<Game::Tuff*>(c);
    // The action ID has to be checked before the cast below, since a stuck tuff may be doing
    // something else.
    if (carrier->getCurrActionID() != 4) continue;
    if (!static_cast<ActTransport*>(carrier->getCurrAction())->mLifted) continue;
    // A black tuff counts as ten: one black and two others make 12. mLifted stays set after a
    // carrier moves on, so those still in this phase reach the same sum.
    lifting += carrier->mColourKind == Game::Tuff::kBlack ? 10 : 1;
  }
  if (!mLifted || lifting < mPellet->getMinCarry()) return kRunning;
  mTuff->startMotion(kCarryMotion, kCarryMotion, this, nullptr);
  mTuff->resetSecondaryMotion();
  mTuff->mPrimaryAnimator.setCurrFrame(11.0f);
  mTuff->mSecondaryAnimator.setCurrFrame(11.0f);
  mPhase = kMove;
  if (isLead()) {
    // A pellet that is already up makes no start sound.
    if (!mPellet->isLifted()) mTuff->playSoundWith(mPellet, kCarryStartSound, false);
    mPellet->startCarryMotion();
    startPath();
  }
  return kRunning;
}

int ActTransport::exec() {
  if (mPellet == nullptr || !mPellet->isAlive()) return kFinished;
  const bool held = mPellet->mCaptureMatrix != nullptr;
  switch (mPhase) {
    case kSlot: {
      if (held) {
        mWasHeld = true;
        return kFailed;
      }
      const int result = mGotoSlot->exec();
      if (result == kFailed) return kFailed;
      if (result == kFinished) startLift();
      return kRunning;
    }
    case kLift: {
      // The lift waits while the pellet is captured, whereas a tuff still walking to its slot
      // fails.
      if (held) {
        mWasHeld = true;
        return kRunning;
      }
      mWasHeld = false;
      const int result = liftStep();
      if (result != kRunning) return result;
      break;
    }
    default: {
      if (held) {
        if (mTuff->mStickTarget == mPellet) {
          mWasHeld = true;
          return kRunning;
        }
        cleanupPath();
        mTuff->finishMotion();
        mWasHeld = true;
        return kFinished;
      }
      // The pellet may have been moved while it was held, so the old route is dropped and the lead
      // starts a new one below.
      if (mWasHeld && mPathStarted) cleanupPath();
      // Each carrier makes this test for itself, so when too few are left they all fail, not just
      // the lead.
      if (mPellet->getCarryPower() < mPellet->getMinCarry()) {
        mPellet->endCarryMotion(false);
        mPellet->setVelocity(Vector3f(0.0f, 0.0f, 0.0f));
        mWasHeld = false;
        return kFailed;
      }
      if (isLead()) {
        // Also covers a tuff that became lead during the carry and has no route yet.
        if (!mPathStarted) startPath();
        const int result = mPathMove->exec();
        mPathRan = true;
        if (result == kFailed) {
          // No route: the pellet is put down and the carry fails.
          mPellet->endCarryMotion(false);
          mWasHeld = false;
          return kFailed;
        }
        if (result == kFinished) {
          mGoal = mPathMove->mGoal;
          mPellet->endCarryMotion(true);
          if (mGoal != nullptr) {
            // Delivers the pellet by having the goal act on it, after the carry motion has ended.
            Game::InteractSuck suck(mGoal);
            mPellet->stimulate(suck);
          }
          mWasHeld = false;
          return kFinished;
        }
      } else if (mTuff->mStickTarget != mPellet) {
        cleanupPath();
        mTuff->finishMotion();
        return kFinished;
      } else if (mPathStarted) {
        // This tuff is still carrying but no longer leads, so it gives up its route.
        cleanupPath();
      }
      break;
    }
  }
  mWasHeld = held;
  return kRunning;
}

void ActTransport::onKeyEvent(const SysShape::KeyEvent& event) {
  switch (event.mType) {
    case 1:
      if (mPellet->isLifted()) mTuff->playSoundWith(mPellet, kCarryStepSound, false);
      // Each such event while the carriers are too weak uses up a try. Starting from 6, the
      // seventh event finishes the motion.
      if (mPhase == kLift && mPellet->getCarryPower() < mPellet->getMinCarry()) {
        if (--mLiftTries < 0) mTuff->finishMotion();
      }
      break;
    case 2:
      // The carry motion reports to this listener too, so the motion is checked first.
      if (mTuff->isMotion(kLiftMotion)) mLifted = true;
      break;
    case 1000:
      // Starts the lift again with mLifted cleared and a new number of tries.
      if (mPhase == kLift) startLift();
      break;
    default:
      break;
  }
}

void ActTransport::cleanup() {
  cleanupPath();
  mWorker.lower(mTuff);
  mTuff->endStick();
}

void ActTransport::onFinished() {
  Game::EmotionStateArg arg(1);
  mTuff->mFsm->transit(mTuff, Game::TUFF_Emotion, &arg);
}

void ActTransport::getInfo(char* buffer) {
  static const char* const kPhases[] = {"SLOT", "LIFT", "MOVE"};
  // The buffer must hold 64 bytes. A phase outside the table prints as question marks.
  std::snprintf(buffer, 64, "CARRY %s", mPhase >= 0 && mPhase <= kMove ? kPhases[mPhase] : "??");
}

}  // namespace TuffAI
