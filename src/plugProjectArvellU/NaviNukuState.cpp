// The captain's walk up to a sprout and its pull.
#include "Game/NaviNukuState.h"

#include "Game/BaseItem.h"
#include "Game/ItemTuffhead.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/NaviParms.h"
#include "Game/PlayData.h"
#include "TSM/Navi.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

// Walks a captain to a sprout and has him pull it. The adjust state steers him to a point just
// short of the sprout, turns the sprout into a tufflet and enters the pull state, whose motion end
// either starts the walk to another sprout or leaves. Two values link the states: mPluckingInRow,
// kept on the captain and cleared when the row ends, and mSentAlong, which picks Follow or Walk as
// the way out. Both states set the captain's mass to 0 and their cleanup puts back 1.
constexpr const char* kFile = "naviStateNuku";
constexpr int kNestType = 1026;
constexpr int kPullSound = 2051;
constexpr int kLoopSound = 10273;
// Ticks of the action cooldown after a pull.
constexpr std::uint8_t kCooldown = 10;

bool moviePlays() { return moviePlayer != nullptr && moviePlayer->isPlaying(); }

// One of the given bits is enough, and a captain without a controller holds nothing.
bool held(const Navi* navi, std::uint32_t bits) {
  return navi->mController != nullptr && (navi->mController->mButton.mButton & bits) != 0;
}

void naviSound(Navi* navi, int id) {
  if (navi->mSoundObj != nullptr) navi->mSoundObj->startSound(static_cast<std::uint32_t>(id), 0);
}

// The captain's own velocity and its steering target alike.
void setBothVelocities(Navi* navi, const Vector3f& velocity) {
  navi->mVelocity = velocity;
  navi->mTargetVelocity = velocity;
}

// The shared way out of both states. Clearing the count here makes the next pull start as the
// first of a new row.
void leaveFor(Navi* navi, bool sentAlong) {
  navi->mPluckingInRow = 0;
  if (sentAlong) {
    NaviFlagArg arg(false);
    navi->transit(NSID_Follow, &arg);
  } else {
    navi->transit(NSID_Walk, nullptr);
  }
}

}  // namespace

// ---- NukuAdjust ----

void NaviNukuAdjustState::init(Navi* navi, StateArg* arg) {
  auto* nuku = static_cast<NaviNukuAdjustArg*>(arg);
  if (nuku == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  if (playData != nullptr) playData->setDemoFlag(0);
  mSprout = static_cast<ItemTuffhead::Item*>(nuku->mSprout);
  mSentAlong = nuku->mSentAlong;
  const Vector3f at = navi->getPosition();
  // Without a sprout the captain's own position stands in, and exec leaves on its first run.
  const Vector3f target = mSprout != nullptr ? mSprout->getPosition() : at;
  mFacingTarget = wrapAngle(atan2Radian(target.x - at.x, target.z - at.z));
  Vector3f toward = target - at;
  normalise(toward);
  // The point lies kStandOff short of the sprout on the line to it: with a distance of 10 and a
  // sprout 100 ahead, he stops at 90.
  mStandPoint = target - toward * kStandOff;
  navi->startMotion(FakeTuff::kMotionWalk, FakeTuff::kMotionWalk, navi, nullptr);
  navi->resetSecondaryMotion();
  // exec turns the captain itself, so the automatic facing is off until cleanup.
  navi->setAutoFacing(false);
  mAvoidCount = 0;
  navi->mMass = 0.0f;
  mWallHits = 0;
}

void NaviNukuAdjustState::exec(Navi* navi) {
  if (moviePlays() || mSprout == nullptr || !mSprout->isAlive()) {
    leave(navi);
    return;
  }
  // A captain sent along ignores the buttons; for the others B ends the walk and the row.
  if (mSentAlong == 0) {
    navi->steerFormation();
    if (held(navi, Navi::kButtonB)) {
      navi->mPluckingInRow = 0;
      navi->transit(NSID_Walk, nullptr);
      return;
    }
  }

  const Vector3f at = navi->getPosition();
  Vector3f to = mStandPoint - at;
  const float height = to.y;
  to.y = 0.0f;
  const float distance = length(to);
  const float facing = angleDifference(mFacingTarget, navi->getFaceDir());
  const float absHeight = height < 0.0f ? -height : height;
  const float absFacing = facing < 0.0f ? -facing : facing;
  // Height is tested apart from the flat distance, since to.y was zeroed above. Position and
  // facing must both be close before the pull starts.
  if (absHeight < kArriveHeight && distance < kArriveDistance && absFacing < kArriveFacing) {
    navi->setFaceDir(mFacingTarget);
    if (!pluck(navi)) leave(navi);
    return;
  }

  // Turns by a fifth of what is left: from 1.0 radian off, the first step turns 0.2 and the next
  // 0.16.
  navi->setFaceDir(wrapAngle(navi->getFaceDir() + facing * 0.2f));
  const float dt = frameTime();
  // Within one frame's walk of the point, the speed drops to half a unit per frame so he does not
  // overshoot: at dt = 1/30 it is 15, and 15 / 30 = 0.5.
  const float speed = distance < kWalkSpeed * dt ? 0.5f / dt : kWalkSpeed;
  // At distance 0 the vector is already zero, and the test avoids the division.
  if (distance > 0.0f) to = to * (1.0f / distance);
  setBothVelocities(navi, to * speed);

  if (mWallHits >= kWallHitLimit) {
    leave(navi);
    return;
  }
  // Has to come after the walking velocity is set, because the slide bends that velocity.
  if (mAvoidCount != 0) {
    --mAvoidCount;
    slidePastCreature(navi);
  }
}

void NaviNukuAdjustState::slidePastCreature(Navi* navi) {
  Vector3f v = navi->getVelocity();
  const float speed = length(v);
  if (speed <= 0.0f) return;
  Vector3f d = mAvoidPosition - navi->getPosition();
  d.y = 0.0f;
  normalise(d);
  // The perpendicular of d on the side the velocity points to.
  Vector3f side(d.z, 0.0f, -d.x);
  if (side.dot(v) < 0.0f) side = side * -1.0f;
  // Mostly sideways, then scaled back to the old speed: moving (0, 0, 10) at an obstacle straight
  // ahead gives (6.5, 0, 3.5), which becomes about (8.8, 0, 4.7).
  Vector3f bent = side * (speed * 0.65f) + v * 0.35f;
  const float bentLength = length(bent);
  if (bentLength > 0.0f) bent = bent * (speed / bentLength);
  setBothVelocities(navi, bent);
}

// False means that no tufflet came out and no state was entered, so the caller must leave by
// itself.
bool NaviNukuAdjustState::pluck(Navi* navi) {
  if (mSprout == nullptr) return false;
  const int kind = navi->mPluckingInRow != 0 ? 1 : 0;
  Tuff* tuff = mSprout->becomeTuff(navi, true, kind);
  if (tuff == nullptr) return false;
  NaviFlagArg arg(mSentAlong != 0);
  navi->transit(NSID_Nuku, &arg);
  return true;
}

void NaviNukuAdjustState::leave(Navi* navi) { leaveFor(navi, mSentAlong != 0); }

void NaviNukuAdjustState::cleanup(Navi* navi) {
  mWallHits = 0;
  navi->setAutoFacing(true);
  navi->mMass = 1.0f;
}

void NaviNukuAdjustState::onCollision(Navi* navi, CollEvent& event) {
  Creature* other = event.mCollidingCreature;
  if (other == nullptr || other->isTuff() || other->isNavi() || !other->isPushable()) return;
  (void)navi;
  // One collision bends the path for a single exec; contact that goes on sets the count again.
  mAvoidCount = 1;
  mAvoidPosition = other->getPosition();
}

void NaviNukuAdjustState::onWallHit(Navi*, WallEvent&) {
  // Stops at 255, since a wrap to 0 would forget the hits that make exec give up.
  if (mWallHits < 255) ++mWallHits;
}

bool NaviNukuAdjustState::ignoresCollisionWith(Navi*, Creature* other) {
  return other != nullptr && (other->isNavi() || other->mObjectTypeID == kNestType);
}

// ---- Nuku ----

void NaviNukuState::init(Navi* navi, StateArg* arg) {
  auto* flag = static_cast<NaviFlagArg*>(arg);
  mSentAlong = flag != nullptr ? flag->mFlag : 0;
  mMotion = static_cast<std::int16_t>(navi->mPluckingInRow != 0 ? kPullInRowMotion : kPullMotion);
  navi->startMotion(mMotion, mMotion, navi, nullptr);
  mLoopCount = static_cast<std::int16_t>(navi->getParms()->mNaviParms.mPluckLoopCount());
  naviSound(navi, kPullSound);
  mLoopDone = 0;
  mAHeld = 0;
  mContinue = 0;
  mPullSeen = 0;
  navi->mMass = 0.0f;
}

void NaviNukuState::exec(Navi* navi) {
  if (moviePlays()) {
    leave(navi);
    return;
  }
  setBothVelocities(navi, Vector3f(0.0f, 0.0f, 0.0f));
  // If something else has replaced the pull motion, its end event cannot be relied on, so the
  // state leaves here.
  if (!navi->isMotion(mMotion)) {
    leave(navi);
    return;
  }
  if (mSentAlong != 0) return;
  // Asking for the next sprout takes a press and a release. mAHeld stays set, so the row count
  // goes on rising while A is up; these states just test it for nonzero.
  if (held(navi, Navi::kButtonA)) {
    mAHeld = 1;
  } else if (mAHeld != 0) {
    mContinue = 1;
    // Kept at its top: a wrap to 0 would end a long pluck in a row.
    if (navi->mPluckingInRow < 255) ++navi->mPluckingInRow;
  }
}

void NaviNukuState::onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) {
  if (event.mType == kPullKey) {
    mPullSeen = 1;
    --mLoopCount;
    // A starting count of 3 plays the sound on the third pull key; a count of 0 goes to -1 and
    // plays none.
    if (mLoopCount == 0) {
      naviSound(navi, kLoopSound);
      mLoopDone = 1;
    }
    return;
  }
  if (event.mType != SysShape::KeyEvent::kAnimationEnd) return;
  if (mContinue != 0 && mSentAlong == 0) {
    // Already walking to the next sprout when the search found one.
    if (navi->searchSprout()) return;
    mContinue = 0;
  } else {
    mContinue = 0;
  }
  leave(navi);
}

void NaviNukuState::leave(Navi* navi) { leaveFor(navi, mSentAlong != 0); }

void NaviNukuState::cleanup(Navi* navi) {
  navi->mMass = 1.0f;
  // Set on each way out of the state, also when a movie cuts the pull short.
  navi->mActionCooldown = kCooldown;
}

}  // namespace Game
