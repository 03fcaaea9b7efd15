// The captain's special and scripted moves: lying as a pellet to be
// carried home, carrying a bomb and throwing it, walking into the ship,
// jumping into a hole, walking the route network to a point, and the
// retired climb.
#include "Game/NaviStateScripted.h"

#include "Game/BaseItem.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/Onyon.h"
#include "Game/Pathfinder.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/Route.h"
#include "TSM/Navi.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

constexpr const char* kFile = "naviStateScripted";
constexpr std::uint32_t kGetUpButtons = Navi::kButtonA | Navi::kButtonB | Navi::kButtonX | 0x000F;

bool moviePlays() { return moviePlayer != nullptr && moviePlayer->mState != MoviePlayer::kIdle; }

bool pressed(const Navi* navi, std::uint32_t bits) {
  return navi->mController != nullptr && (navi->mController->mButton.mTrigger & bits) != 0;
}

void motion(Navi* navi, int id, SysShape::MotionListener* listener) { navi->startMotion(id, id, listener, nullptr); }

void stopAll(Navi* navi) {
  navi->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  navi->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

// 0 the first captain, 1 the second, 2 the second played by the president
// (by kind: further captains speak as the captain of their kind): the voice
// kind the captain's sound object was given at his birth.
int voiceVariant(Navi* navi) { return navi->mSoundObj != nullptr ? navi->mSoundObj->getVoiceKind() : 0; }

// The caller gives one sound for each voice kind. Kind 0 takes the first, 1 the second and any
// other the third, so a captain of kind 1 who lies down plays 2200.
void voice(Navi* navi, int first, int second, int president) {
  const int v = voiceVariant(navi);
  if (navi->mSoundObj != nullptr) navi->mSoundObj->startSound(v == 0 ? first : v == 1 ? second : president, 0);
}

float halfSpeed(Navi* navi) { return navi->getParms()->mNaviParms.mWalkSpeed() * 0.5f; }

// The ground-plane direction to a point and its length.
Vector3f groundTo(Navi* navi, const Vector3f& point, float& length) {
  Vector3f d(point.x - navi->mPosition.x, 0.0f, point.z - navi->mPosition.z);
  // The height difference is ignored. An offset of 3 in x and 4 in z gives length 5 and direction
  // (0.6, 0, 0.8); at the point itself the direction stays zero and nothing is divided by zero.
  length = musl_sqrtf(d.x * d.x + d.z * d.z);
  if (length > 0.0f) d = d * (1.0f / length);
  return d;
}

}  // namespace

// ---- Pellet ----

void NaviPelletState::init(Navi* navi, StateArg*) {
  // Phase 0 is lying down, 1 lying still, 2 getting up and 3 up again. Key events make the steps 0
  // to 1 and 2 to 3, and a button press in exec leads to 2.
  mPhase = 0;
  motion(navi, 23, navi);
  voice(navi, 2199, 2200, 2205);
  PelletViewArg arg;
  arg.mConfigName = "vesk";
  arg.mPosition = navi->mPosition + Vector3f(0.0f, 5.0f, 0.0f);
  // The pellet gets a pointer to his own base matrix, not a copy.
  arg.mMatrix = &navi->mBaseTrMatrix;
  arg.mView = navi;
  if (Pellet* pellet = navi->becomePellet(arg)) {
    const float s = navi->getModelScale();
    pellet->mScale = Vector3f(s, s, s);
  }
  navi->setCollisionActive(false);
}

void NaviPelletState::exec(Navi* navi) {
  // Also the way out when init got no pellet: the first tick then sends him back to Walk.
  if (navi->mPellet == nullptr) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  if (navi->mController != nullptr && !moviePlays()) {
    switchCaptainFrom(navi, false, true);
    // The switch of captains may have changed his state, and the buttons below must then not be
    // read for this one.
    if (navi->getStateID() != NSID_Pellet) return;
    // A press counts even before the lying motion has ended, but not once he is getting up, so
    // motion 14 is not started again.
    if ((mPhase == 0 || mPhase == 1) && pressed(navi, kGetUpButtons)) {
      motion(navi, 14, navi);
      voice(navi, 2201, 2202, 2206);
      mPhase = 2;
    }
  }
  // This stands outside the pad test, so he finishes getting up even during a movie or without a
  // pad.
  if (mPhase == 3) {
    navi->mPellet->kill(nullptr);
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  // The pellet carries the captain.
  stopAll(navi);
}

void NaviPelletState::onKeyEvent(Navi*, const SysShape::KeyEvent& event) {
  if (event.mType != SysShape::KeyEvent::kAnimationEnd) return;
  if (mPhase == 0) {
    mPhase = 1;
  } else if (mPhase == 2) {
    mPhase = 3;
  }
}

void NaviPelletState::cleanup(Navi* navi) {
  // The state can also end from outside while the pellet still exists, so it is removed here too,
  // and collision comes back on.
  if (navi->mPellet != nullptr) navi->mPellet->kill(nullptr);
  navi->mPellet = nullptr;
  navi->setCollisionActive(true);
  stopAll(navi);
  // The push gathered while he was carried is dropped, so that it does not shove him on his first
  // tick back.
  navi->mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
}

// ---- CarryBomb ----

void NaviCarryBombState::buildHold(Navi* navi) {
  const float f = navi->mFaceDir;
  // The bomb is held 17 units ahead of him and 4.8 up. With mFaceDir 0 the offset is (0, 4.8, 17).
  const Vector3f at = navi->mPosition + Vector3f(sinByTable(f) * 17.0f, 4.8f, cosByTable(f) * 17.0f);
  mHoldMatrix.makeRT(at, Vector3f(0.0f, f, 0.0f));
}

void NaviCarryBombState::init(Navi* navi, StateArg* arg) {
  auto* bomb = static_cast<NaviCreatureArg*>(arg);
  mBomb = bomb != nullptr ? bomb->mCreature : nullptr;
  mThrowing = 0;
  // Without a creature there is nothing to hold, so he goes straight back to Walk.
  if (mBomb == nullptr) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  navi->startMotion(41, 41, navi, nullptr);
  // He walks on with the bomb over his head.
  navi->resetSecondaryMotion();
  if (navi->mSoundObj != nullptr) navi->mSoundObj->startSound(2217, 0);
  buildHold(navi);
  // The bomb receives the address of mHoldMatrix, so the matrix must be built before this call and
  // kept up to date by exec.
  mBomb->startCapture(&mHoldMatrix);
}

void NaviCarryBombState::exec(Navi* navi) {
  navi->controlStep();
  buildHold(navi);
  // The bomb can die or be released by something else while he holds it, so all three conditions
  // are tested again each tick.
  const bool captured = mBomb != nullptr && mBomb->mCaptureMatrix != nullptr && mBomb->isAlive();
  if (captured) {
    Matrix34 turn;
    turn.makeRT(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, navi->mFaceDir, 0.0f));
    mBomb->updateCapture(turn);
  }
  // Once the throw has begun, the buttons and the loss of the bomb no longer matter here; the key
  // events finish the state.
  if (mThrowing != 0) return;
  if (captured) {
    if (pressed(navi, Navi::kButtonA)) {
      navi->finishMotion();
      mThrowing = 1;
      return;
    }
    // Two cases reach the transit below: B was pressed, or the bomb is no longer held. With B,
    // cleanup lets go of the bomb without a throw.
    if (!pressed(navi, Navi::kButtonB)) return;
  }
  navi->transit(NSID_Walk, nullptr);
}

void NaviCarryBombState::onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) {
  if (event.mType == SysShape::KeyEvent::kAnimationEnd) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  if (event.mType == 1 && mThrowing != 0 && mBomb != nullptr) {
    if (navi->mSoundObj != nullptr) navi->mSoundObj->startSound(2054, 0);
    const float f = navi->mFaceDir;
    Creature* bomb = mBomb;
    // mBomb is cleared before the release so that cleanup does not end the capture a second time.
    mBomb = nullptr;
    bomb->endCapture();
    // The velocity is given after the capture has ended, when the bomb is free to move: 260 along
    // his facing and 340 upward.
    bomb->setVelocity(Vector3f(sinByTable(f) * 260.0f, 340.0f, cosByTable(f) * 260.0f));
  }
}

void NaviCarryBombState::cleanup(Navi*) {
  if (mBomb != nullptr && mBomb->mCaptureMatrix != nullptr) mBomb->endCapture();
  mBomb = nullptr;
}

// ---- Demo_Ufo ----

void NaviDemo_UfoState::init(Navi* navi, StateArg*) {
  mSubState = 0;
  motion(navi, 30, nullptr);
}

void NaviDemo_UfoState::exec(Navi* navi) {
  if (mSubState == 2) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  if (mSubState == 0) {
    Onyon* ship = ItemOnyon::mgr != nullptr ? ItemOnyon::mgr->mSlots[4] : nullptr;
    // With no ship he stays in phase 0 and looks again on the next tick.
    if (ship == nullptr) return;
    float length = 0.0f;
    const Vector3f direction = groundTo(navi, ship->getDeliveryPos(), length);
    // Compared as a square, so he stops within 30 units of the delivery point on the ground plane.
    if (length * length < 900.0f) {
      stopAll(navi);
      mGoal = ship->getIntakePos();
      const Vector3f d = mGoal - navi->mPosition;
      mDistance = musl_sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
      // mProgress is the share of the straight line from mStart to mGoal already covered, from 0
      // to 1. Both ends are fixed now, since his position is overwritten on each later tick.
      mProgress = 0.0f;
      navi->mVelocity.y = 0.0f;
      mStartScale = 1.0f;
      mStart = navi->mPosition;
      mRiseSpeed = 0.0f;
      mSubState = 1;
    } else {
      navi->mTargetVelocity = direction * halfSpeed(navi);
    }
    return;
  }
  // Rising: pulled toward the goal, shrinking to a quarter.
  const Vector3f at = mStart + (mGoal - mStart) * mProgress;
  navi->setPosition(at, false);
  // Halfway up, at 0.5, the factor is 0.625; at 1 it is 0.25.
  const float s = (1.0f - 0.75f * mProgress) * mStartScale;
  navi->mScale = Vector3f(s, s, s);
  // A goal at the start leaves nothing to rise through.
  mProgress = mDistance > 0.0f ? mProgress + frameTime() * mRiseSpeed / mDistance : 1.0f;
  // The speed starts at 0 and grows by 720 a second, so the way covered is about 360 * t * t: a
  // rise of 90 units takes about half a second.
  mRiseSpeed += 720.0f * frameTime();
  if (mProgress >= 1.0f) {
    mProgress = 1.0f;
    mSubState = 2;
  }
}

// ---- Demo_HoleIn ----

void NaviDemo_HoleInState::init(Navi* navi, StateArg*) {
  mSubState = 0;
  mJump = 0;
  motion(navi, 30, nullptr);
  mHole = nullptr;
  // Only a cave or hole nearer than 12800 units is taken. Caves are looked at first and the
  // comparison is strict, so at equal distance the earlier one stays.
  float best = 12800.0f;
  auto consider = [&](BaseItem& item) {
    const Vector3f d = item.getPosition() - navi->mPosition;
    const float distance = musl_sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    if (distance < best) {
      best = distance;
      mHole = &item;
    }
  };
  if (ItemCave::mgr != nullptr) ItemCave::mgr->forEach([&](ItemCave::Item& item) { consider(item); });
  if (ItemHole::mgr != nullptr) ItemHole::mgr->forEach([&](ItemHole::Item& item) { consider(item); });
}

void NaviDemo_HoleInState::exec(Navi* navi) {
  // Nothing more is done without a target or after the leap; this state does not transit by
  // itself.
  if (mHole == nullptr || mSubState == 2) return;
  float length = 0.0f;
  const Vector3f direction = groundTo(navi, mHole->getPosition(), length);
  if (mSubState == 0) {
    // He walks until he is within 50 units on the ground plane, then stops and starts motion 53.
    if (length * length < 2500.0f) {
      stopAll(navi);
      motion(navi, 53, navi);
      mJump = 0;
      mSubState = 1;
    } else {
      navi->mTargetVelocity = direction * halfSpeed(navi);
    }
    return;
  }
  // He is held in place until mJump is set, so the leap does not start together with the motion.
  if (mJump == 0) {
    stopAll(navi);
    return;
  }
  const Vector3f jump(direction.x * 2.0f, 240.0f, direction.z * 2.0f);
  navi->mVelocity = jump;
  navi->mTargetVelocity = jump;
  // With map collision off the ground no longer stops him, and he can fall through into the hole.
  navi->setMapCollision(false);
  mSubState = 2;
}

// ---- PathMove ----

void NaviPathMoveState::init(Navi* navi, StateArg* arg) {
  // The handle is zeroed before any early return, because cleanup releases whatever handle it
  // finds.
  mHandle = 0;
  mNodeCount = 0;
  mCurrentNode = 0;
  auto* goal = static_cast<NaviPathMoveArg*>(arg);
  RouteMgr* route = mapMgr != nullptr ? mapMgr->mRouteMgr : nullptr;
  if (goal == nullptr || route == nullptr || pathfinder == nullptr) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  mGoal = goal->mGoal;
  WPEdgeSearchArg edge(navi->mPosition);
  edge.mRoomIndex = navi->mRoomIndex;
  if (navi->inWater()) edge.mFlags |= WPEdgeSearchArg::kSkipBridges;
  if (!route->getNearestEdge(edge) && !route->getNearestEdge(edge)) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  // The route starts at one end of the nearest edge, and a closed first end gives way to the
  // other.
  WayPoint* start = edge.mWayPointA;
  if (start != nullptr && start->isFlag(WayPoint::kClosed)) start = edge.mWayPointB;
  // mGoal only serves to choose the last waypoint: the walk ends there and not at the exact point
  // asked for.
  WPSearchArg near(mGoal, nullptr, false, 10.0f);
  WayPoint* end = route->getNearestWayPoint(near);
  if (start == nullptr || end == nullptr) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  mHandle = pathfinder->start(PathfindRequest(start->mIndex, end->mIndex, 0));
  mSubState = 0;
}

void NaviPathMoveState::exec(Navi* navi) {
  if (mSubState == 0) {
    if (mHandle == 0 || pathfinder == nullptr) {
      navi->transit(NSID_Walk, nullptr);
      return;
    }
    const std::uint8_t state = pathfinder->check(mHandle);
    // The search runs over several ticks. 2 means it is still going, 0 that the path is ready, and
    // with any other answer he gives up and walks.
    if (state == 2) return;
    if (state != 0) {
      navi->transit(NSID_Walk, nullptr);
      return;
    }
    PathNode* first = nullptr;
    const int count = pathfinder->makepath(mHandle, &first);
    mNodeCount = 0;
    // The indices are copied out of the linked list, up to count and kMaxNodes. A longer route is
    // cut there, and he walks to the last point that was stored.
    for (PathNode* node = first; node != nullptr && mNodeCount < count && mNodeCount < kMaxNodes; node = node->mNext) {
      mNodes[mNodeCount++] = node->mWpIndex;
    }
    mCurrentNode = 0;
    mSubState = 1;
  }
  RouteMgr* route = mapMgr != nullptr ? mapMgr->mRouteMgr : nullptr;
  WayPoint* point = route != nullptr && mCurrentNode < mNodeCount ? route->getWayPoint(mNodes[mCurrentNode]) : nullptr;
  if (point == nullptr) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  float length = 0.0f;
  const Vector3f direction = groundTo(navi, point->mPosition, length);
  // The index moves on only within 15 units of the point. On that tick he still heads for the old
  // point, and the next tick takes up the new one. With three points the state ends when the index
  // reaches 3.
  if (length < 15.0f && ++mCurrentNode >= mNodeCount) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  navi->controlStep();
  // Set after controlStep, so that the route's direction is the one that stands.
  navi->mTargetVelocity = direction * 150.0f;
}

void NaviPathMoveState::cleanup(Navi*) {
  // The handle is released here on every way out, also when he leaves in the middle of the search.
  if (mHandle != 0 && pathfinder != nullptr) pathfinder->release(mHandle);
  mHandle = 0;
}

// ---- Climb ----

void NaviClimbState::init(Navi*, StateArg*) { Sys::panic(kFile, __LINE__, "navi climb\n"); }

}  // namespace Game
