// The captain's stick, cursor and whistle.
#include "Game/BaseGameSection.h"
#include "Game/CellPyramid.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/NaviWhistle.h"
#include "Game/PlatMgr.h"
#include "Game/PlayData.h"
#include "TSM/Navi.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/TriDivider.h"
#include "sysVTU/Controller.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

constexpr const char* kFile = "naviControl";
constexpr float kPi = 3.1415927f;

// The first argument is 0 whichever captain asks, so both share one set of items. Without play
// data no item counts as owned.
bool hasItem(int item) { return playData != nullptr && playData->hasNaviItem(0, item); }

// Converting an out-of-range float to a byte is undefined in C++, so both ends are cut first; the
// fraction is dropped.
std::uint8_t clampByte(float value) {
  if (value < 0.0f) return 0;
  if (value > 255.0f) return 255;
  return static_cast<std::uint8_t>(value);
}

}  // namespace

// ---- The whistle ----

void NaviWhistle::init() {
  mState = kIdle;
  mRadius = kIdleRadius;
  mTime = 0.0f;
  mColour[0] = 255;
  mColour[1] = 150;
  mColour[2] = 0;
  mColour[3] = 120;
  // The cursor starts ahead of the captain at half its largest distance, or 50 units along +z when
  // there is no captain.
  const float f = mNavi != nullptr ? mNavi->mFaceDir : 0.0f;
  const float half = mNavi != nullptr ? mNavi->getParms()->mNaviParms.mCursorMaxRadius() * 0.5f : 50.0f;
  mOffset = Vector3f(sinByTable(f) * half, 0.0f, cosByTable(f) * half);
  updatePosition();
}

// A call while the whistle is already blowing leaves its time and radius alone, so holding the
// button doesn't restart the growth. A call during the fade starts again from the smallest radius.
void NaviWhistle::start() {
  mReleased = 0;
  if (mState == kIdle || mState == kFading) {
    mState = kBlowing;
    mTime = 0.0f;
    mRadius = mNavi != nullptr ? mNavi->getParms()->mNaviParms.mWhistleMinRadius() : 5.0f;
  }
}

// mReleased is set only here, which tells a whistle cut short from one that ran its full grow time
// and went to the fade by itself.
void NaviWhistle::stop() {
  if (mState == kBlowing) {
    mState = kFading;
    mTime = 0.0f;
    mReleased = 1;
  }
}

// Only the offset turns; mPosition keeps its old value until updatePosition runs.
void NaviWhistle::setDirectionKeepLength(float angle) {
  const float l = length(mOffset);
  mOffset = Vector3f(sinByTable(angle) * l, 0.0f, cosByTable(angle) * l);
}

void NaviWhistle::update(const Vector3f& stick, bool lock) {
  if (lock) {
    mOffset = Vector3f(0.0f, 0.0f, 0.0f);
  } else if (mNavi != nullptr) {
    const NaviParms::Parms& p = mNavi->getParms()->mNaviParms;
    Vector3f d = stick;
    // The length of the stick vector is dropped, so a slight tilt moves the cursor as fast as a
    // full one.
    normalise(d);
    Vector3f w = d * p.mCursorSpeed();
    const float dt = frameTime();
    Vector3f n = mOffset + w * dt;
    if (length(n) >= p.mCursorMaxRadius()) {
      Vector3f e = n;
      normalise(e);
      // At the rim the outward part of the velocity is taken out and the step redone from the old
      // offset, so the cursor slides round the circle instead of sticking. A push at 45 degrees to
      // the rim keeps about 71% of its speed.
      w = w - e * w.dot(e);
      n = mOffset + w * dt;
    }
    mOffset = n;
  }
  updatePosition();
  updateWhistle();
}

void NaviWhistle::updatePosition() {
  const Vector3f base = mNavi != nullptr ? mNavi->mPosition : Vector3f(0.0f, 0.0f, 0.0f);
  Vector3f point = base + mOffset;
  bool found = false;
  float height = 0.0f;
  Vector3f normal = mFloorOffset;
  if (mapMgr != nullptr) {
    TriangleProbe probe;
    probe.mPosition = point;
    probe.mMinHeight = 128000.0f;
    probe.mMaxHeight = -128000.0f;
    probe.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
    mapMgr->getGroundInfo(probe);
    if (probe.mFound != 0 || probe.mTriangle != nullptr) {
      found = true;
      height = probe.mMaxHeight;
      normal = probe.mNormal;
    }
  }
  if (platMgr != nullptr) {
    TriangleProbe probe;
    probe.mPosition = point;
    probe.mMinHeight = 128000.0f;
    probe.mMaxHeight = -128000.0f;
    probe.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
    platMgr->findFloor(probe);
    // A platform replaces the map's floor only when it is strictly higher; at equal heights the
    // map's normal stays.
    if (probe.mFound != 0 && (!found || probe.mMaxHeight > height)) {
      found = true;
      height = probe.mMaxHeight;
      normal = probe.mNormal;
    }
  }
  // Neither answers: the ground is at 0 and the normal keeps its value.
  mFloorOffset = normal;
  // The floor normal doubles as a small lift off the ground: flat ground at 20 with normal (0, 1,
  // 0) puts the cursor at 21. The captain's own height plays no part in the result.
  mPosition = Vector3f(point.x + mFloorOffset.x, height + mFloorOffset.y, point.z + mFloorOffset.z);
}

void NaviWhistle::updateWhistle() {
  const float dt = frameTime();
  const NaviParms* parms = mNavi != nullptr ? mNavi->getParms() : nullptr;
  const float grow = parms != nullptr ? parms->mNaviParms.mWhistleGrowTime() : 0.45f;
  const float fade = parms != nullptr ? parms->mNaviParms.mCircleFadeTime() : 1.0f;
  switch (mState) {
    case kBlowing: {
      const float f = grow > 0.0f ? mTime / grow : 1.0f;
      // The colour uses the time before this frame's step, running from (255, 120, 0) at the start
      // towards (80, 10, 255) at full growth.
      mColour[0] = clampByte(255.0f - 175.0f * f);
      mColour[1] = clampByte(120.0f - 110.0f * f);
      mColour[2] = clampByte(255.0f * f);
      mColour[3] = 120;
      mTime += dt;
      if (mTime > grow) {
        mTime = 0.0f;
        mState = kFading;
      } else {
        const float low = parms != nullptr ? parms->mNaviParms.mWhistleMinRadius() : 5.0f;
        const float high = parms == nullptr  ? 90.0f
                           : hasItem(2)      ? parms->mNaviParms.mWideWhistleRadius()
                                             : parms->mNaviParms.mWhistleMaxRadius();
        // Growth is linear in time. With the fallback values, 0.225 s of 0.45 s gives 5 + 85 * 0.5
        // = 47.5.
        mRadius = low + (high - low) * mTime / grow;
      }
      break;
    }
    case kFading:
      // Only the alpha falls, from 120 to 0; the radius holds its last blown size until the state
      // returns to idle.
      mColour[3] = clampByte((1.0f - (fade > 0.0f ? mTime / fade : 1.0f)) * 120.0f);
      mTime += dt;
      if (mTime > fade) {
        mTime = 0.0f;
        mState = kIdle;
        mRadius = kIdleRadius;
      }
      break;
    default:
      mColour[0] = 255;
      mColour[1] = 120;
      mColour[2] = 0;
      mColour[3] = 120;
      break;
  }
}

// ---- The stick ----

void Navi::filterStick(const Vector3f& in, Vector3f& out) {
  const NaviParms::Parms& p = getParms()->mNaviParms;
  float m = sqrtfSafe(in.x * in.x + in.z * in.z);
  float a = atan2Radian(in.x, in.z);
  if (a < 0.0f) a += 2.0f * kPi;
  const float s = p.mSnapAngle() * (1.0f / 180.0f) * kPi;
  // Adding half a step before truncating rounds to the nearest multiple: with a 45 degree step,
  // 100 becomes 122.5 / 45, cut to 2, so 90. A step of 0 turns snapping off.
  if (s > 0.0f) a = static_cast<float>(static_cast<int>((a + s / 2.0f) / s)) * s;
  const float quarter = kPi / 4.0f;
  const int k = static_cast<int>(a / quarter);
  const float u = a - static_cast<float>(k) * quarter;
  // Evens out an eight-sided stick range. The factor is 1 at multiples of 45 degrees and about
  // 1.082 halfway between, where an octagon's edge lies at only 0.924 of its corner distance.
  m = m * (sinByTable(u) + sinByTable(quarter - u)) / sinByTable(quarter);
  if (m >= p.mClampStick()) m = 1.0f;
  if (m < p.mNeutralStick()) m = 0.0f;
  out = Vector3f(sinByTable(a) * m, 0.0f, cosByTable(a) * m);
}

void Navi::moveByStick() {
  const NaviParms::Parms& p = getParms()->mNaviParms;
  const float dt = frameTime();
  if (mController != nullptr && (mController->mButton.mButton & kIdleMask) != 0) {
    mIdleTime = 0.0f;
  } else {
    mIdleTime += dt;
  }
  Vector3f stick(0.0f, 0.0f, 0.0f);
  if (mController != nullptr) stick = Vector3f(-mController->mMainStick.mX, 0.0f, mController->mMainStick.mY);
  Vector3f s;
  filterStick(stick, s);

  const Vector3f v = stickToWorld(s);
  const float l = length(v);
  const float speed = hasItem(7) ? p.mDashSpeed() : p.mWalkSpeed();
  if (l > p.mNeutralStick()) mIdleTime = 0.0f;
  mTargetVelocity = v * speed;
  if (mController != nullptr) {
    // A small tilt, or a long enough idle time, makes the captain stand and turn to the cursor; a
    // tilt above mCursorMoveStick walks. The cursor moves in both cases.
    if ((mIdleTime >= p.mCursorLookTime() || l > p.mNeutralStick()) && l <= p.mCursorMoveStick()) {
      mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      const Vector3f offset = mWhistle != nullptr ? mWhistle->mOffset : Vector3f(0.0f, 0.0f, 1.0f);
      const float goal = atan2Radian(offset.x, offset.z);
      // Each call closes a fifth of the remaining angle whatever the frame time: 90 degrees off
      // becomes 72, then 57.6.
      mFaceDir = wrapAngle(mFaceDir + 0.2f * angleDifference(goal, mFaceDir));
      setAutoFacing(false);
    } else {
      setAutoFacing(true);
    }
  }
  // This runs after the turn above, so the captain faces the offset left by the previous update.
  if (mWhistle != nullptr) mWhistle->update(v, false);
  if (mWhistle != nullptr) mCursorPosition = mWhistle->mPosition;
}

// While a movie plays the stick step is skipped, so target velocity, idle time and cursor keep
// their last values, but the formation is still steered.
void Navi::controlStep() {
  const bool movie = moviePlayer != nullptr && moviePlayer->isPlaying();
  if (!movie) moveByStick();
  steerFormation();
  if (isInMovie()) return;
  // A missing game system counts as story mode, where only the active captain updates the
  // formation sound; in other modes each captain does.
  const bool story = gameSystem == nullptr || gameSystem->isMode(kModeStory);
  const bool active = naviMgr != nullptr && naviMgr->getActiveNavi() == this;
  if ((!story || active) && mSoundObj != nullptr) mSoundObj->updateFormationSound(mCStick.x, mCStick.z);
}

// The whistle's state isn't consulted, so a call stimulates whatever lies within the current
// radius even when it isn't blowing.
void Navi::sweepWhistle() {
  if (mWhistle == nullptr || cellMgr == nullptr) return;
  CellIteratorArg arg(Sys::Sphere(mWhistle->mPosition, mWhistle->mRadius));
  arg.mCellMgr = cellMgr;
  CellIterator it(arg);
  const float limit = 15.0f;
  float spent = 0.0f;
  CellObject* last = nullptr;
  for (it.first(); !it.isDone(); it.next()) {
    // One frame time is added per object visited, so this bounds the number of steps, not real
    // time: at 1/30 s the loop gives up after roughly 450 objects.
    spent += frameTime();
    if (spent > limit) {
      Sys::panic(kFile, __LINE__, "timeout %d,%d:%d\n%d,%d-%d,%d\n", it.mX, it.mZ, it.mLayer, it.mRect.mX0,
                 it.mRect.mZ0, it.mRect.mX1, it.mRect.mZ1);
      return;
    }
    CellObject* object = *it;
    // The same object twice running is taken as an iterator that no longer advances.
    if (object == last) {
      Sys::panic(kFile, __LINE__, "infloop %d,%d:%d\n%d,%d-%d,%d\n", it.mX, it.mZ, it.mLayer, it.mRect.mX0,
                 it.mRect.mZ0, it.mRect.mX1, it.mRect.mZ1);
      return;
    }
    last = object;
    auto* creature = static_cast<Creature*>(object);
    if (creature == this) continue;
    Sys::Sphere sphere;
    creature->getBoundingSphere(sphere);
    const Vector3f d = creature->getPosition() - mWhistle->mPosition;
    // Measured from the creature's position, squared to avoid a root; one exactly on the radius is
    // still called.
    if (d.sqrMagnitude() > mWhistle->mRadius * mWhistle->mRadius) continue;
    InteractFue fue(this, false, true);
    creature->stimulate(fue);
  }
}

void Navi::placeCursorModels() {
  if (mWhistle == nullptr) return;
  Vector3f direction = mWhistle->mPosition - mPosition;
  Vector3f normal = mWhistle->mFloorOffset;
  if (length(direction) > 0.0f) normalise(direction);
  if (length(normal) > 0.0f) normalise(normal);
  Vector3f across = normal.cross(direction);
  if (length(across) > 0.0f) normalise(across);
  // The second cross product makes the forward axis lie in the floor plane, so the model tilts
  // with slopes while pointing away from the captain. On flat ground with the cursor towards +z,
  // across is +x and along is +z.
  Vector3f along = across.cross(normal);
  if (length(along) > 0.0f) normalise(along);
  Matrix34 m;
  m.setColumn(0, across);
  m.setColumn(1, normal);
  m.setColumn(2, along);
  m.setColumn(3, mWhistle->mPosition);
  mCursorMatrix = m;
}

}  // namespace Game
