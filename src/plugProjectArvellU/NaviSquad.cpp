// The captain's squad commands: the formation's steering, the pluck
// search, the next tuff to throw and the throw's launch, the disband into
// colour groups, the sprays and the cut-scene orders to the squad.
#include "Game/AIConstants.h"
#include "Game/BaseGameSection.h"
#include "Game/BaseItem.h"
#include "Game/CellPyramid.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/PlayData.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "TSM/Navi.h"
#include "TSM/Tuff.h"
#include "qstl/game/navi_rules.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Controller.h"

namespace Game {

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kGroups = 8;

// Falls back to the built-in default while aiConstants does not exist, so launchTuff has a value
// to work with either way.
float gravity() { return aiConstants != nullptr ? aiConstants->mParms.mGravity() : AIConstants::kDefaultGravity; }

// Height is left out: (0, 50, 0) and (3, 0, 4) are 5 apart.
float groundDistance(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return sqrtfSafe(dx * dx + dz * dz);
}

// Drops the height before normalising, so a tilted camera vector becomes a direction along the
// ground.
Vector3f flat(const Vector3f& v) {
  Vector3f out(v.x, 0.0f, v.z);
  normalise(out);
  return out;
}

bool versus() { return gameSystem != nullptr && gameSystem->isVersusMode(); }

// The result can be null, and callers also rule out their own captain before they act on it.
Navi* otherNavi(const Navi* navi) {
  return naviMgr != nullptr ? naviMgr->getAt(t2_navi_other(navi->mNaviIndex)) : nullptr;
}

// The nearest pluckable sprout within reach of the point on the ground
// and less than 25 apart in height; ties keep the first found.
ItemTuffhead::Item* nearestSprout(const Vector3f& from, float reach, int colour, ItemTuffhead::Item* except) {
  if (ItemTuffhead::mgr == nullptr) return nullptr;
  ItemTuffhead::Item* best = nullptr;
  // Starts at the reach and shrinks with each closer find, so the one strict comparison below
  // keeps both the limit and the nearest. A sprout exactly at the reach is left out.
  float bestDistance = reach;
  ItemTuffhead::mgr->forEach([&](ItemTuffhead::Item& sprout) {
    if (&sprout == except || !sprout.canPluck()) return;
    // A negative colour accepts sprouts of every colour.
    if (colour >= 0 && sprout.mColour != colour) return;
    const Vector3f at = sprout.getPosition();
    const float dy = at.y - from.y;
    if (dy >= 25.0f || dy <= -25.0f) return;
    const float d = groundDistance(at, from);
    if (d < bestDistance) {
      best = &sprout;
      bestDistance = d;
    }
  });
  return best;
}

// Moves the group centre c away from the point p until it lies 20 beyond
// the rim r + margin.
void pushAway(Vector3f& c, const Vector3f& p, float rim) {
  Vector3f d = c - p;
  float l = length(d);
  if (l <= 0.0f) l = 0.0f;
  // e is the gap left between the rim and p. With rim 35 and a distance of 40 it is 5, so c moves
  // 15 and ends 55 away, which is 35 + 20. At zero length there is no direction to push along, so
  // the division is skipped.
  const float e = l - rim;
  if (e < 20.0f) {
    if (l > 0.0f) d = d * (1.0f / l);
    c = c + d * (20.0f - e);
  }
}

}  // namespace

// Stick x runs along the camera's side vector and stick z along its forward vector, both laid flat
// on the ground. Without a camera the world's x and z axes stand in.
Vector3f Navi::stickToWorld(const Vector3f& s) {
  Vector3f side(1.0f, 0.0f, 0.0f);
  Vector3f forward(0.0f, 0.0f, 1.0f);
  if (mCamera != nullptr) {
    side = flat(mCamera->getSideVector());
    const Vector3f view = mCamera->getViewVector();
    const Vector3f up = mCamera->getUpVector();
    // Whichever vector has the smaller y supplies the forward direction; a tie takes the view
    // vector.
    forward = flat(up.y < view.y ? up : view);
  }
  return Vector3f(s.x * side.x + s.z * forward.x, 0.0f, s.x * side.z + s.z * forward.z);
}

// Reads what steerFormation left in mCStick, which is zero unless its last run found a plate and a
// stick beyond 0.05.
bool Navi::isCStickNeutral() { return length(mCStick) <= getParms()->mNaviParms.mNeutralStick(); }

// ---- Formation steering ----

void Navi::steerFormation() {
  Vector3f c(0.0f, 0.0f, 0.0f);
  // While a movie is active the stick is not read, so c stays zero and the squad is handled as if
  // the stick were released.
  const bool demo = moviePlayer != nullptr && moviePlayer->mState != 0;
  if (mController != nullptr && !demo) {
    c = stickToWorld(Vector3f(-mController->mSubStick.mX, 0.0f, mController->mSubStick.mY));
  }
  // Cleared before the plate check, so a captain without a plate keeps no old stick input.
  mCStick = Vector3f(0.0f, 0.0f, 0.0f);
  mCStickActive = 0;
  CPlate* plate = mPlate;
  if (plate == nullptr) {
    mLastCStick = c;
    return;
  }
  const NaviParms::Parms& p = getParms()->mNaviParms;
  const float m = length(c);
  if (m > 0.05f) {
    mCStickActive = 1;
    mIdleTime = 0.0f;
    mCStick = c;
    const float a = atan2Radian(c.x, c.z);
    const float current = plate->mAngle;
    float angle;
    // 2.0943952 radians is 120 degrees. A smaller turn is eased by 40% of the remaining difference
    // per call, so a goal 1.0 away leaves 0.6 and then 0.36; a wider one is taken at once.
    // Comparing cosines avoids having to wrap the difference first.
    if (cosByTable(a - current) > cosByTable(2.0943952f)) {
      angle = current + 0.4f * angleDifference(a, current);
    } else {
      angle = a;
    }
    mFormationAngle = wrapAngle(angle);
    // Stretches the range above the dead zone to start at 0. The shape then rises evenly to 0.6
    // and jumps to 1 from mm 0.9 on: m = 0.525 gives mm 0.5 and shape 0.33.
    const float mm = (m - 0.05f) / 0.95f;
    const float shape = mm < 0.9f ? mm / 0.9f * 0.6f : 1.0f;
    plate->setSlotNum(plate->mUsedCount, shape);
    // The count stops at 40. From the fortieth steered call in a row setPos gets 3 instead of 1,
    // and releasing the stick starts the count again.
    if (mCStickHoldTicks < 40) ++mCStickHoldTicks;
    plate->setPos(mPosition, mFormationAngle, mVelocity, mCStickHoldTicks >= 40 ? 3.0f : 1.0f);
    // With the latch cleared, a released stick first keeps the steered angle instead of swinging
    // the squad behind the captain.
    mFormationLatch = 0;
    mSquadAtRest = 0;
  } else {
    mCStickHoldTicks = 0;
    float a;
    // Once the captain moves off or enters ThrowWait, the latch sets the angle to the one behind
    // his back. It stays so, even if he stops again, until the stick is used.
    if (mFormationLatch != 0) {
      a = mFaceDir + kPi;
    } else {
      mSquadAtRest = 1;
      if (length(mTargetVelocity) < 50.0f && getStateID() != NSID_ThrowWait) {
        plate->setPos(mPosition, mFormationAngle, mVelocity, 1.0f);
        a = mFormationAngle;
      } else {
        a = mFaceDir + kPi;
        mFormationLatch = 1;
      }
    }
    plate->setSlotNum(plate->mUsedCount, 0.0f);
    // Becomes the distance to the nearest member. A plate without members keeps 12800.
    float d = 12800.0f;
    for (int i = 0; i < plate->mUsedCount; ++i) {
      Tuff* member = plate->mSlots[i].mTuff;
      if (member == nullptr) continue;
      const float l = length(member->getPosition() - mPosition);
      if (l < d) d = l;
    }
    int band;
    // The nearest member decides how the plate follows. In the wait band it is not moved here, in
    // the reform band it is moved but keeps its bearing from the captain, and farther out it is
    // placed afresh at angle a.
    if (d < p.mWaitBand()) {
      band = 0;
      mResortFlag = 1;
    } else if (d < p.mReformBand()) {
      band = 1;
      mResortFlag = 1;
      const Vector3f toCentre = plate->mCentre - mPosition;
      plate->setPosKeepAngle(mPosition, atan2Radian(toCentre.x, toCentre.z), mVelocity, 1.0f);
    } else {
      band = 2;
      mSquadAtRest = 0;
      // The two nearer bands raise this flag, so the members are sorted once on reaching the far
      // band and not on each tick spent there.
      if (mResortFlag != 0) {
        plate->sortByDistance(mPosition);
        mResortFlag = 0;
      }
      plate->setPos(mPosition, a, mVelocity, 1.0f);
    }
    // mBandTicks is 0 on the tick of a change and then counts how long the band has lasted.
    if (band != mDistanceBand) {
      mDistanceBand = band;
      mBandTicks = 0;
    } else {
      ++mBandTicks;
    }
  }
  // Keeps the raw stick vector, including values inside the dead zone that mCStick shows as zero.
  mLastCStick = c;
}

// ---- Plucking ----

bool Navi::searchSprout() {
  const NaviParms::Parms& p = getParms()->mNaviParms;
  const float reach = mPluckingInRow != 0 ? p.mPluckReachInRow() : p.mPluckReach();
  // In versus only sprouts of the colour 1 minus the captain's team are considered; elsewhere -1
  // lifts the filter.
  const int colour = versus() ? 1 - t2_navi_team(mNaviIndex) : -1;
  ItemTuffhead::Item* sprout = nearestSprout(mPosition, reach, colour, nullptr);
  if (sprout == nullptr) return false;
  NaviNukuAdjustArg arg(sprout, 0);
  transit(NSID_NukuAdjust, &arg);
  Navi* other = otherNavi(this);
  // Only a living captain who is following gets sent along; one in another state is not
  // interrupted. The second search starts from this captain's position and excludes his sprout, so
  // the two never go for the same one.
  if (other != nullptr && other != this && other->isAlive() && other->getStateID() == NSID_Follow) {
    if (ItemTuffhead::Item* second = nearestSprout(mPosition, p.mPluckReachInRow(), -1, sprout)) {
      NaviNukuAdjustArg sent(second, 1);
      other->transit(NSID_NukuAdjust, &sent);
    }
  }
  return true;
}

// ---- Throwing ----

void Navi::pickNextTuff() {
  // Cleared first, so a null afterwards means that no member qualified.
  mNextTuff = nullptr;
  if (mPlate == nullptr) return;
  // Members 200 or more away on the ground are not picked. Between equal distances the lower slot
  // wins.
  float best = 200.0f;
  for (int i = 0; i < mPlate->mUsedCount; ++i) {
    Tuff* tuff = mPlate->mSlots[i].mTuff;
    if (tuff == nullptr || tuff->mNavi != this || tuff->getStateID() != TUFF_Walk || !tuff->canBeHeld()) continue;
    const float d = groundDistance(tuff->getPosition(), mPosition);
    if (d < best) {
      best = d;
      mNextTuff = tuff;
    }
  }
}

void Navi::launchTuff(Tuff* tuff, const Vector3f& target) {
  if (tuff == nullptr) return;
  if (mSoundObj != nullptr) mSoundObj->startSound(2054, 0);
  const float f = mFaceDir;
  // Places the tuff 15 behind the captain and 10 above him. Heading and distance are measured from
  // this spot, so the move has to come first.
  tuff->setPosition(Vector3f(mPosition.x - 15.0f * sinByTable(f), mPosition.y + 10.0f,
                             mPosition.z - 15.0f * cosByTable(f)),
                    false);
  const Vector3f at = tuff->getPosition();
  const float facing = wrapAngle(atan2Radian(target.x - at.x, target.z - at.z));
  tuff->mFaceDir = facing;
  const float h = groundDistance(at, target);
  const bool black = tuff->mColourKind == Tuff::kBlack;
  float t = getParms()->mNaviParms.mLandingTime() * 0.5f;
  if (black) t *= 0.5f;
  const float height = tuff->getThrowHeight();
  const float g = gravity();
  // This upward speed brings the tuff exactly height up after t. With height 50, t 0.5 and g 100
  // it is 100 + 25 = 125, and 125 * 0.5 - 12.5 = 50.
  const float vy = height / t + g * 0.5f * t;
  // 2 * vy / g is the time until the tuff is back at its launch height, and the ground distance is
  // spread over it. Black covers the distance in half that time, so its ground speed is doubled
  // for the same vy.
  const float hs = black ? h / (vy / g) : h / (2.0f * vy / g);
  Vector3f velocity(sinByTable(facing) * hs, vy, cosByTable(facing) * hs);
  // An mIdleTime of zero adds the captain's own ground velocity to the throw. normalise returns
  // the former length, so own * l restores the full vector.
  if (mIdleTime == 0.0f) {
    Vector3f own(mVelocity.x, 0.0f, mVelocity.z);
    const float l = normalise(own);
    velocity = velocity + own * l;
  }
  tuff->mVelocity = velocity;
  tuff->mTargetVelocity = velocity;
}

// ---- Disbanding ----

bool Navi::disbandSquad() {
  if (gameSystem == nullptr || !gameSystem->isFlag(GameSystem::kPlayStarted)) return false;
  Navi* other = otherNavi(this);
  if (other == this) other = nullptr;
  bool otherFollowed = false;
  if (other != nullptr) {
    // Read before the stimulus below, which may change the other captain's state; the result still
    // has to tell whether he was following.
    otherFollowed = other->getStateID() == NSID_Follow;
    InteractKaisan kaisan(this);
    other->stimulate(kaisan);
  }
  // The members are gathered first, so the later loops do not depend on the plate while tuffs are
  // given new actions.
  Tuff* members[kPlateCapacity];
  int count = 0;
  if (mPlate != nullptr) {
    for (int i = 0; i < mPlate->mUsedCount && count < kPlateCapacity; ++i) {
      Tuff* tuff = mPlate->mSlots[i].mTuff;
      if (tuff == nullptr || !tuff->isAlive()) continue;
      if (tuff->mCurrentState != nullptr && !tuff->mCurrentState->canBeDisbanded()) continue;
      members[count++] = tuff;
    }
  }
  if ((count > 0 || otherFollowed) && mSoundObj != nullptr) mSoundObj->setDisbandVoice();
  // With no members to send, the result is true only if the other captain was following.
  if (count == 0) return otherFollowed;

  Vector3f centre[kGroups];
  float radius[kGroups] = {};
  int size[kGroups] = {};
  for (Vector3f& c : centre) c = Vector3f(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < count; ++i) {
    const int colour = members[i]->mColourKind;
    if (colour >= kGroups) continue;
    centre[colour] = centre[colour] + members[i]->getPosition();
    ++size[colour];
  }
  for (int k = 0; k < kGroups; ++k) {
    if (size[k] == 0) continue;
    centre[k] = centre[k] * (1.0f / static_cast<float>(size[k]));
    // The radius grows with the square root of the head count, which keeps the ground per tuff
    // equal: 4 tuffs get 12.5 and 16 get 25.
    radius[k] = 6.25f * sqrtfSafe(static_cast<float>(size[k]));
  }
  const bool otherAlive = other != nullptr && other->isAlive();
  // Moving a group away from one neighbour can bring it closer to another, so the pushes are
  // repeated over four passes.
  for (int pass = 0; pass < 4; ++pass) {
    for (int k = 0; k < kGroups; ++k) {
      if (size[k] == 0) continue;
      pushAway(centre[k], mPosition, radius[k] + 25.0f);
      if (otherAlive) pushAway(centre[k], other->mPosition, radius[k] + 25.0f);
      for (int j = k + 1; j < kGroups; ++j) {
        if (size[j] == 0) continue;
        // Each pair is handled once per pass. Both centres move by the whole shortfall, so a gap
        // of 10 between the rims becomes 30.
        Vector3f d = centre[k] - centre[j];
        const float l = length(d);
        const float e = l - radius[k] - radius[j];
        if (e < 20.0f) {
          if (l > 0.0f) d = d * (1.0f / l);
          centre[k] = centre[k] + d * (20.0f - e);
          centre[j] = centre[j] - d * (20.0f - e);
        }
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    Tuff* tuff = members[i];
    const int colour = tuff->mColourKind < kGroups ? tuff->mColourKind : 0;
    if (tuff->mSoundObject != nullptr) tuff->mSoundObject->startSound(10240, 90, 0);
    TuffAI::ActFreeArg arg(1, centre[colour], radius[colour]);
    tuff->mBrain->start(1, &arg);
  }
  // Reached only when at least one member was sent off.
  mDisbandLock = 60;
  return true;
}

// ---- Sprays ----

void Navi::sprayDope(int kind, const Vector3f& point) {
  // Kind 1 works on creatures found through the cells, kind 0 on the captain's own plate. Other
  // kinds do nothing.
  if (kind == 1) {
    if (cellMgr == nullptr) return;
    const Vector3f cursor = mWhistle != nullptr ? mWhistle->mPosition : mCursorPosition;
    Vector3f direction = cursor - mPosition;
    normalise(direction);
    // The aim lies 50 from the captain towards the cursor. A creature is hit only if the cell
    // query around point finds it and it also stands within 140 of this aim.
    const Vector3f aim = mPosition + direction * 50.0f;
    CellIteratorArg arg(Sys::Sphere(point, 140.0f));
    arg.mCellMgr = cellMgr;
    CellIterator it(arg);
    for (it.first(); !it.isDone(); it.next()) {
      auto* creature = static_cast<Creature*>(*it);
      if (length(creature->getPosition() - aim) > 140.0f) continue;
      InteractDope dope(this, 1);
      creature->stimulate(dope);
    }
  } else if (kind == 0 && mPlate != nullptr) {
    for (int i = 0; i < mPlate->mUsedCount; ++i) {
      Tuff* tuff = mPlate->mSlots[i].mTuff;
      if (tuff == nullptr || !tuff->isTuff()) continue;
      InteractDope dope(this, 0);
      tuff->stimulate(dope);
    }
  }
}

// ---- Cut-scene orders ----

void Navi::sendAllHome() {
  if (tuffMgr == nullptr) return;
  // Walks the whole manager and not the plate, so tuffs outside the squad are ordered too.
  for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) {
    Tuff* tuff = tuffMgr->get(at);
    if (tuff == nullptr || !tuff->isAlive()) continue;
    Onyon* home = nullptr;
    if (ItemOnyon::mgr != nullptr) {
      const int colour = tuff->mColourKind;
      ItemOnyon::mgr->forEach([&](Onyon& onyon) {
        // The first match is kept; later onyons return at once.
        if (home != nullptr) return;
        // Colours up to kYellow need the onyon of their own colour, and all others take the ship.
        if (colour <= Tuff::kYellow ? (onyon.mKind == Onyon::kOnyon && onyon.mColour == colour)
                                    : onyon.mKind == Onyon::kShip) {
          home = &onyon;
        }
      });
    }
    // A tuff without a matching home keeps its present action.
    if (home == nullptr) continue;
    TuffAI::CreatureActionArg arg(home);
    tuff->mBrain->start(2, &arg);
  }
}

namespace {

// Every alive plate member (but colour 5 when asked) first forced to WALK
// where the state would refuse the id, then sent to it.
void sendSquad(CPlate* plate, int id, StateArg* arg, bool skipKovodizo) {
  if (plate == nullptr) return;
  // Collected before any transit, because a new state may change the plate while it is being read.
  Tuff* members[Navi::kPlateCapacity];
  int count = 0;
  for (int i = 0; i < plate->mUsedCount && count < Navi::kPlateCapacity; ++i) {
    Tuff* tuff = plate->mSlots[i].mTuff;
    if (tuff == nullptr || !tuff->isAlive()) continue;
    if (skipKovodizo && tuff->mColourKind == Tuff::kKovodizo) continue;
    TuffState* state = tuff->mCurrentState;
    if (state != nullptr && (!state->allowsTransit(id) || !state->acceptsTransit(id))) {
      tuff->mFsm->forceTransit(tuff, TUFF_Walk, nullptr);
    }
    members[count++] = tuff;
  }
  // Every member gets the same arg, which lives on the caller's stack. A state has to take what it
  // needs while the transit runs and must not keep the pointer.
  for (int i = 0; i < count; ++i) members[i]->mFsm->transit(members[i], id, arg);
}

}  // namespace

void Navi::sendIntoHole(const Vector3f& target) {
  HoleinStateArg arg(target);
  sendSquad(mPlate, TUFF_Holein, &arg, false);
}

void Navi::sendOntoGeyser(const Vector3f& target) {
  FountainonStateArg arg(target);
  sendSquad(mPlate, TUFF_Fountainon, &arg, true);
}

void Navi::holdSquad() { sendSquad(mPlate, TUFF_DemoWait, nullptr, true); }

}  // namespace Game
