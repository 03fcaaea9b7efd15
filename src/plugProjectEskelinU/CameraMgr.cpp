// The play cameras: their parameter blocks, the controller input, the
// look-at centre on the captain's party, the map probe that keeps the view
// above the ground, the shakes and the view matrix; and the manager that
// owns them, switches single and split view and hands out shakes.
#include "Game/CameraMgr.h"

#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "TSSystem/SysIF.h"
#include "qstl/game/navi_rules.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/TriDivider.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"

namespace Game {

// Turns pad input and the captain's party into target values, eases the drawn view toward them and
// builds the view matrix from the result. CameraMgr owns the parameter blocks and runs the
// cameras: init loads the blocks and empties the slots, setViewport fills the slots, and
// initCameras then hands out captains and parameters, so the three must run in that order. In a
// PlayCamera the mTarget values are goals, which doUpdate changes first and approach then follows.
// While mTransition is set the pad is ignored, and a mode change's callback waits until it clears
// on every camera.
CameraMgr* cameraMgr = nullptr;

namespace {

constexpr const char* kFile = "CameraMgr.cpp";
constexpr const char* kGroundFile = "/user/Eskelin/Camera/groundCameraParms.txt";
constexpr const char* kCaveFile = "/user/Eskelin/Camera/caveCameraParms.txt";
constexpr float kDegToRad = 0.017453292f;

// Packs the first character into the top byte, so 'c', 'n', 'l', 'd' gives 0x636E6C64. The cast
// through an unsigned byte stops a negative char from spilling ones into the higher bytes.
std::uint32_t keyOf(char a, char b, char c, char d) {
  return (std::uint32_t{static_cast<std::uint8_t>(a)} << 24) | (std::uint32_t{static_cast<std::uint8_t>(b)} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(c)} << 8) | std::uint32_t{static_cast<std::uint8_t>(d)};
}

// Per view (Near Low, Mid Low, Far Low, Near High, Mid High, Far High).
struct ViewDefaults {
  // The two letters become part of the parameter keys, so they have to differ from row to row.
  char level;
  char height;
  const char* labels[8];
  float values[8];
};

// Labels and values share one column order, which the CameraViewParms constructor reads by index:
// distance, angle, field of view, offset, weight, detached, near, far. Moving a column in one list
// and not the other puts a number under the wrong name.
const ViewDefaults kViews[CameraParms::kViewCount] = {
    {'n', 'l',
     {"Near(Low)距離", "Near(Low)アングル", "Near(Low)ＦＯＶ", "Near(Low)オフセット", "Near(Low)ウェイト",
      "Near(Low)Detached", "Near(Low)Near", "Near(Low)Far"},
     {600, 20, 10, 25, 1000, 17.5f, 1, 12800}},
    {'m', 'l',
     {"Mid(Low)距離", "Mid(Low)アングル", "Mid(Low)ＦＯＶ", "Mid(Low)オフセット", "Mid(Low)ウェイト",
      "Mid(Low)Detached", "Mid(Low)Near", "Mid(Low)Far"},
     {600, 21, 23, 38, 500, 55, 1, 12800}},
    {'f', 'l',
     {"Far(Low)距離", "Far(Low)アングル", "Far(Low)ＦＯＶ", "Far(Low)オフセット", "Far(Low)ウェイト",
      "Far(Low)Detached", "Far(Low)Near", "Far(Low)Far"},
     {900, 25, 26, 33, 400, 130, 1, 12800}},
    {'n', 'h',
     {"Near(High)距離", "Near(High)アングル", "Near(High)ＦＯＶ", "Near(High)オフセット", "Near(High)ウェイト",
      "Near(High)Detached", "Near(High)Near", "Near(High)Far"},
     {900, 60, 10, 40, 1000, 27.5f, 1, 12800}},
    {'m', 'h',
     {"Mid(High)距離", "Mid(High)アングル", "Mid(High)ＦＯＶ", "Mid(High)オフセット", "Mid(High)ウェイト",
      "Mid(High)Detached", "Mid(High)Near", "Mid(High)Far"},
     {900, 60, 20, 70, 500, 75, 1, 12800}},
    {'f', 'h',
     {"Far(High)距離", "Far(High)アングル", "Far(High)ＦＯＶ", "Far(High)オフセット", "Far(High)ウェイト",
      "Far(High)Detached", "Far(High)Near", "Far(High)Far"},
     {1200, 60, 30, 100, 200, 165, 1, 12800}},
};

// Loads a text file whole; null when missing.
void* loadText(const char* path, std::uint32_t& size) {
  // Cleared first so that the caller has a defined size even when the load fails. The loaded
  // buffer is the caller's to free, as CameraMgr::init does.
  size = 0;
  return QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
}

// Moves a fixed share of the gap per call, not per second. From 600 toward 900 at 0.1 it gives
// 630, then 657; a factor of 1 jumps straight to the target.
float approachTo(float current, float target, float factor) { return target * factor + current * (1.0f - factor); }

float absf(float x) { return x < 0.0f ? -x : x; }

// The gap from yaw to target taken the shorter way round.
float shortTarget(float yaw, float target) {
  // The result is the target itself, shifted by a full turn where that is shorter. For a yaw of
  // 0.1 and a target of 6.2 the gap of 6.1 exceeds pi, so about -0.08 comes back. It can leave the
  // wrapped range, so approach wraps again after easing.
  const float gap = target - yaw;
  if (gap > kPi) return target - kTwoPi;
  if (gap < -kPi) return target + kTwoPi;
  return target;
}

}  // namespace

// Keys come in two shapes: the first five start with 'c' and end in one letter, the last three
// drop the 'c' and end in two. The near low distance is "cnld", its detached limit "nldt".
CameraViewParms::CameraViewParms(Parameters* parms, int view)
    : mDistance(parms, keyOf('c', kViews[view].level, kViews[view].height, 'd'), kViews[view].labels[0],
                kViews[view].values[0], 10.0f, 5000.0f),
      mAngle(parms, keyOf('c', kViews[view].level, kViews[view].height, 'a'), kViews[view].labels[1],
             kViews[view].values[1], 0.0f, 90.0f),
      mFov(parms, keyOf('c', kViews[view].level, kViews[view].height, 'f'), kViews[view].labels[2],
           kViews[view].values[2], 1.0f, 60.0f),
      mOffset(parms, keyOf('c', kViews[view].level, kViews[view].height, 'o'), kViews[view].labels[3],
              kViews[view].values[3], 10.0f, 500.0f),
      mWeight(parms, keyOf('c', kViews[view].level, kViews[view].height, 'w'), kViews[view].labels[4],
              kViews[view].values[4], 10.0f, 5000.0f),
      mDetached(parms, keyOf(kViews[view].level, kViews[view].height, 'd', 't'), kViews[view].labels[5],
                kViews[view].values[5], 0.0f, 1000.0f),
      mNear(parms, keyOf(kViews[view].level, kViews[view].height, 'n', 'c'), kViews[view].labels[6],
            kViews[view].values[6], 1.0f, 12800.0f),
      mFar(parms, keyOf(kViews[view].level, kViews[view].height, 'f', 'c'), kViews[view].labels[7],
           kViews[view].values[7], 1.0f, 12800.0f) {}

// Units differ between these values. mCollisionSpeed is a step in radians per update, mApproach
// and mYawApproach are shares of the gap per update, and mTurnMaxSpeed is multiplied by the frame
// time, so only that one is a rate per second.
CameraParms::CameraParms()
    : Parameters("CameraParms"),
      mViews{CameraViewParms(this, 0), CameraViewParms(this, 1), CameraViewParms(this, 2),
             CameraViewParms(this, 3), CameraViewParms(this, 4), CameraViewParms(this, 5)},
      mZoomDistance(this, makeFourCharId("zmdt"), "ZOOM 距離", 250.0f, 10.0f, 5000.0f),
      mZoomAngle(this, makeFourCharId("zman"), "ZOOM アングル", 12.0f, 0.0f, 90.0f),
      mZoomFov(this, makeFourCharId("zmfv"), "ZOOM ＦＯＶ", 35.0f, 1.0f, 60.0f),
      mCollisionRadius(this, makeFourCharId("clcr"), "コリジョン半径", 300.0f, 0.0f, 500.0f),
      mCollisionSpeed(this, makeFourCharId("clms"), "コリジョン補間速度", 0.005f, 0.001f, 1.0f),
      mCollisionClearance(this, makeFourCharId("clmh"), "コリジョン補正高", 5.0f, 0.0f, 100.0f),
      mNoFloorClearance(this, makeFourCharId("clnh"), "コリジョン無し高", 25.0f, 0.0f, 500.0f),
      mApproach(this, makeFourCharId("cpmd"), "設定変更速度", 0.1f, 0.0f, 1.0f),
      mYawApproach(this, makeFourCharId("cmmt"), "回転速度", 0.2f, 0.0f, 1.0f),
      mFollowTime(this, makeFourCharId("cmft"), "回転追従時間", 0.6f, 0.0f, 3.0f),
      mTurnAcceleration(this, makeFourCharId("cmta"), "回転加速度", 0.005f, 0.0f, 1.0f),
      mTurnMaxSpeed(this, makeFourCharId("cmtm"), "回転最高速度", 0.9f, 0.0f, 5.0f),
      mTurnDamping(this, makeFourCharId("cmtb"), "回転減衰率", 0.85f, 0.0f, 1.0f) {}

// Three amplitudes, three speeds and three times combine into the 27 shake types 0 to 26; the
// quake, zoom and azimuth sets stand alone as types 27, 28 and 29. The azimuth amplitude is an
// angle in radians, the others are distances, because updateMatrix applies them differently.
VibrationParms::VibrationParms()
    : Parameters("VibrationParms"),
      mLightAmplitude(this, makeFourCharId("celv"), "ELEVATION_LIGHT(vib)", 1.0f, 0.0f, 10.0f),
      mMiddleAmplitude(this, makeFourCharId("cemv"), "ELEVATION_MIDDLE(vib)", 3.0f, 0.0f, 10.0f),
      mHardAmplitude(this, makeFourCharId("cehv"), "ELEVATION_HARD(vib)", 5.0f, 0.0f, 10.0f),
      mSlowSpeed(this, makeFourCharId("cess"), "ELEVATION_SLOW(speed)", 15.0f, 0.0f, 100.0f),
      mMiddleSpeed(this, makeFourCharId("cems"), "ELEVATION_MIDDLE(speed)", 25.0f, 0.0f, 100.0f),
      mFastSpeed(this, makeFourCharId("cefs"), "ELEVATION_FAST(speed)", 35.0f, 0.0f, 100.0f),
      mShortTime(this, makeFourCharId("cest"), "ELEVATION_SHORT(time)", 0.3f, 0.0f, 5.0f),
      mMiddleTime(this, makeFourCharId("cemt"), "ELEVATION_MIDDLE(time)", 0.75f, 0.0f, 5.0f),
      mLongTime(this, makeFourCharId("celt"), "ELEVATION_LONG(time)", 1.5f, 0.0f, 5.0f),
      mQuakeAmplitude(this, makeFourCharId("ceqv"), "ELEVATION_HARD(Vib)", 20.0f, 0.0f, 50.0f),
      mQuakeSpeed(this, makeFourCharId("ceqs"), "ELEVATION_HARD(Speed)", 35.0f, 0.0f, 100.0f),
      mQuakeTime(this, makeFourCharId("ceqt"), "ELEVATION_HARD(Time)", 0.25f, 0.0f, 5.0f),
      mZoomAmplitude(this, makeFourCharId("czsv"), "ZOOM_SHORT(Vib)", 25.0f, 0.0f, 100.0f),
      mZoomSpeed(this, makeFourCharId("czss"), "ZOOM_SHORT(Speed)", 35.0f, 0.0f, 50.0f),
      mZoomTime(this, makeFourCharId("czst"), "ZOOM_SHORT(Time)", 0.75f, 0.0f, 5.0f),
      mAzimuthAmplitude(this, makeFourCharId("casv"), "AZIMUTH_SHORT(Vib)", 0.06f, 0.0f, 1.0f),
      mAzimuthSpeed(this, makeFourCharId("cass"), "AZIMUTH_SHORT(Speed)", 40.0f, 0.0f, 50.0f),
      mAzimuthTime(this, makeFourCharId("cast"), "AZIMUTH_SHORT(Time)", 0.75f, 0.0f, 5.0f),
      mMaxDistance(this, makeFourCharId("cmdm"), "Vib Max Distance", 750.0f, 0.0f, 1000.0f) {}

void CameraVibration::stop() {
  mActive = 0;
  mOutput = 0.0f;
  mPhase = 0.0f;
  mElapsed = 0.0f;
}

void CameraVibration::update(float dt) {
  mPhase += mSpeed * dt;
  // One subtraction is enough only while a single step stays below a full turn: a speed of 35 at a
  // thirtieth of a second moves the phase about 1.17.
  if (mPhase > kTwoPi) mPhase -= kTwoPi;
  mElapsed += dt;
  float fade = 1.0f;
  // Full strength lasts for mDuration, then falls to nothing over half a second. With a duration
  // of 0.3, an elapsed time of 0.55 gives a fade of 0.5, and past 0.8 the channel stops itself.
  if (mElapsed > mDuration) fade = 1.0f - (mElapsed - mDuration) * 2.0f;
  if (fade < 0.0f) {
    stop();
    return;
  }
  mOutput = fade * mStrength * mAmplitude * sinByTable(mPhase);
}

PlayCamera::PlayCamera(Navi* captain) : mCaptain(captain) {}

PlayCamera::~PlayCamera() = default;

// True once R has been held for a full second, as readInput counts it, and only while the pad is
// accepted.
bool PlayCamera::isZoomMode() {
  return mZoomTime >= 1.0f && mTransition == 0 && mControllerEnabled != 0 && mCaptain != nullptr &&
         mCaptain->mController != nullptr;
}

void PlayCamera::applyLevelParms() {
  // Comes before the range check, so even an early return ends the zoom, and R has to be held for
  // a full second again.
  mZoomTime = 0.0f;
  if (mParms == nullptr || mHeight < 0 || mHeight > 1 || mLevel < 0 || mLevel > 2) return;
  CameraViewParms& v = mParms->view(mLevel, mHeight);
  // Only goals and look-at settings are written here. The drawn values stay where they are and
  // approach brings them over, so calling this alone never makes the picture jump.
  mTargetDistance = v.mDistance();
  mTargetElevation = v.mAngle() * kDegToRad;
  mTargetFov = v.mFov();
  mTargetNear = v.mNear();
  mTargetFar = v.mFar();
  mOffset = v.mOffset();
  mWeight = v.mWeight();
  mDetached = v.mDetached();
}

void PlayCamera::applyCloseView(int kind) {
  if (mParms == nullptr) return;
  // Kind 1 takes only distance, angle and field of view from the zoom block and leaves the planes
  // and look-at settings as they were. Other kinds load the near low view in full. mLevel and
  // mHeight are untouched, so applyLevelParms brings the player's own view back.
  if (kind == 1) {
    mTargetDistance = mParms->mZoomDistance();
    mTargetElevation = mParms->mZoomAngle() * kDegToRad;
    mTargetFov = mParms->mZoomFov();
    return;
  }
  CameraViewParms& v = mParms->view(0, 0);
  mTargetDistance = v.mDistance();
  mTargetElevation = v.mAngle() * kDegToRad;
  mTargetFov = v.mFov();
  mTargetNear = v.mNear();
  mTargetFar = v.mFar();
  mOffset = v.mOffset();
  mWeight = v.mWeight();
  mDetached = v.mDetached();
}

void PlayCamera::updateTarget() {
  if (mCaptain == nullptr) return;
  const Vector3f captain = mCaptain->getPosition();
  // The captain counts mWeight times and each party member once. With a weight of 500, a hundred
  // members averaging 60 units away pull the centre 100 * 60 / 600 = 10 units toward them. The
  // weight must stay above zero, or a captain without a party would divide by zero.
  Vector3f sum = captain * mWeight;
  float count = mWeight;
  for (int i = 0; i < mCaptain->mPartyCount; ++i) {
    sum = sum + mCaptain->mParty[i]->getPosition();
    count += 1.0f;
  }
  Vector3f centre = sum * (1.0f / count);
  const Vector3f away = centre - captain;
  const float d = length(away);
  // However far the party trails, the centre stays within mDetached of the captain, on the line
  // toward the party.
  if (d > mDetached && d > 0.0f) centre = captain + away * (mDetached / d);
  mTargetLookAt = centre;
  mTargetLookAt.y += mOffset;
}

// The camera sits on the yaw direction seen from its target, so half a turn from the captain's
// facing puts it at his back. Without a captain the current yaw is kept.
float PlayCamera::yawBehindCaptain() const { return mCaptain != nullptr ? wrapAngle(mCaptain->getFaceDir() + kPi) : mYaw; }

void PlayCamera::init() {
  if (mCaptain == nullptr || mParms == nullptr || mVibrationParms == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mControllerEnabled = 1;
  mTransition = 0;
  mLevel = 1;
  mHeight = 0;
  // Has to precede updateTarget, which uses the weight, offset and detached limit loaded here.
  // After both, every drawn value is set equal to its goal, so the first picture is already
  // settled.
  applyLevelParms();
  updateTarget();
  mDistance = mTargetDistance;
  mTargetYaw = yawBehindCaptain();
  mYaw = mTargetYaw;
  mElevation = mTargetElevation;
  mFieldOfView = mTargetFov;
  mNear = mTargetNear;
  mFar = mTargetFar;
  mTarget = mTargetLookAt;
  updateMatrix();
}

std::uint32_t PlayCamera::readInput() {
  // Returns before touching mZoomTime, so a hold neither grows nor ends while the pad is refused.
  if (mCaptain == nullptr || mCaptain->mController == nullptr || mControllerEnabled == 0 || mTransition != 0) return 0;
  Controller& pad = *mCaptain->mController;
  const std::uint32_t held = pad.mButton.mButton;
  const std::uint32_t pressed = pad.mButton.mTrigger;
  const float trigger = static_cast<float>(pad.mButton.mAnalogL) / 150.0f;
  std::uint32_t press = 0;
  if ((pressed & kButtonR) != 0) press |= kNextLevel;
  if ((pressed & kButtonZ) != 0) press |= kToggleHeight;
  std::uint32_t flags;
  if ((held & kButtonR) != 0) {
    // Pressing R changes the level at once, and applyLevelParms then resets the timer, so the
    // second of holding is counted from the following update. The update that reaches 1 reports
    // kEnterZoom once and drops other presses; later ones report kZoom alone.
    if (mZoomTime < 1.0f) {
      mZoomTime += frameTime();
      flags = mZoomTime < 1.0f ? press : (kEnterZoom | kZoom);
    } else {
      flags = kZoom;
    }
  } else {
    const bool wasZoom = mZoomTime >= 1.0f;
    mZoomTime = 0.0f;
    flags = (wasZoom ? kLeaveZoom : 0u) | press;
  }
  // A full click of L wins over its analogue travel, so following and turning are not reported
  // together. Turning starts once the analogue value passes about 15, since it is divided by 150.
  if ((pressed & kButtonL) != 0) {
    flags |= kFollow;
  } else if (trigger > 0.1f) {
    flags |= kTurn;
  }
  return flags;
}

// Walks outward from the look-at goal in kCollisionSteps points and raises the elevation wherever
// a point lies too low. Later points already use the raised angle, and the result is never below
// the one given. It takes degrees but returns radians, and works from the goals, not the eased
// values.
float PlayCamera::getCollisionAngle(float elevationDegrees, float length) {
  float e = elevationDegrees * kDegToRad;
  if (mapMgr == nullptr || mParms == nullptr) return e;
  const float y = mTargetYaw;
  const bool inCave = gameSystem != nullptr && gameSystem->mIsInCave != 0;
  const float step = mParms->mCollisionClearance();
  for (int i = 1; i <= kCollisionSteps; ++i) {
    const float v = length / static_cast<float>(kCollisionSteps) * static_cast<float>(i);
    const float ce = cosByTable(e);
    TriangleProbe probe;
    probe.mPosition = Vector3f(mTargetLookAt.x + sinByTable(y) * ce * v, mTargetLookAt.y + sinByTable(e) * v,
                               mTargetLookAt.z + cosByTable(y) * ce * v);
    // The height range starts inverted. Outdoors, a probe that finds no ground and leaves -128000
    // in place cannot raise the camera.
    probe.mWantLowest = 0;
    probe.mMinHeight = 128000.0f;
    probe.mMaxHeight = -128000.0f;
    mapMgr->getGroundInfo(probe);
    const float fi = static_cast<float>(i);
    float required;
    // Caves measure from the lowest height the probe reports, open ground from the highest. With
    // no floor at all a cave asks for more than the point's own height, which pushes the view
    // upward. The clearance grows with the step: with 5 the third point needs 15.
    if (inCave) {
      required = probe.mTriangle != nullptr ? fi * step + probe.mMinHeight
                                            : probe.mPosition.y + mParms->mNoFloorClearance();
    } else {
      required = fi * step + probe.mMaxHeight;
    }
    if (probe.mPosition.y < required) {
      // A required rise of 100 at 200 along the line asks for about 0.46 radians, a little over 26
      // degrees.
      const float needed = atan2Radian(required - mTargetLookAt.y, v);
      if (needed > e) e = needed;
    }
  }
  return e;
}

// Goals are settled first, from input, yaw, look-at and ground; only then do approach, the shakes
// and settle run. Moving approach earlier would make the picture trail the input by an update, and
// settle has to see the values already eased.
void PlayCamera::doUpdate() {
  if (mParms == nullptr) return;
  const float dt = frameTime();
  const std::uint32_t flags = readInput();
  mLastInput = flags;
  if ((flags & kEnterZoom) != 0) {
    mTargetDistance = mParms->mZoomDistance();
    mTargetElevation = mParms->mZoomAngle() * kDegToRad;
    mTargetFov = mParms->mZoomFov();
    mTargetNear = 1.0f;
    mTargetFar = 12800.0f;
    mOffset = 10.0f;
    mWeight = 1000.0f;
    mDetached = 27.5f;
    TSSystem::playSystemSe(kSoundZoom);
  }
  // Compares by size rather than by bit, so it relies on the order of the flag values: kLeaveZoom
  // and anything above it restores the level's view.
  if (flags >= kLeaveZoom) applyLevelParms();
  if ((flags & (kNextLevel | kToggleHeight)) != 0) {
    if ((flags & kNextLevel) != 0) mLevel = (mLevel + 1) % 3;
    if ((flags & kToggleHeight) != 0) {
      mHeight = mHeight == 0 ? 1 : 0;
      // A new height moves the elevation goal a long way, so the ground correction pauses until
      // the drawn elevation comes within 0.1 radians of it.
      mCollisionSettled = 0;
    }
    TSSystem::playSystemSe(kSoundLevel);
    applyLevelParms();
  }
  if ((flags & kFollow) != 0) mFollowTime = mParms->mFollowTime();
  if ((flags & kTurn) != 0 && mCaptain != nullptr && mCaptain->mController != nullptr) {
    mYawSpeed += mCaptain->mController->mMainStick.mX * mParms->mTurnAcceleration();
    // mYawSpeed is radians per update, so the limit is scaled by the frame time: 0.9 at a
    // thirtieth of a second allows 0.03, which a fully tilted stick nears in steps of 0.005.
    const float limit = mParms->mTurnMaxSpeed() * dt;
    if (mYawSpeed > limit) mYawSpeed = limit;
    if (mYawSpeed < -limit) mYawSpeed = -limit;
  }
  // For the length of the timer the yaw goal lines the camera up behind the captain as seen from
  // his cursor, and the stick's turning is not applied. Afterwards the turn speed works on the
  // last goal.
  if (mFollowTime > 0.0f) {
    mFollowTime -= dt;
    if (mCaptain != nullptr) {
      const Vector3f captain = mCaptain->getPosition();
      const Vector3f cursor = mCaptain->mCursorPosition;
      mTargetYaw = wrapAngle(atan2Radian(captain.x - cursor.x, captain.z - cursor.z));
    }
  } else {
    mTargetYaw = wrapAngle(mTargetYaw - mYawSpeed);
  }
  // Runs on every update, turning or not, so the swing dies away by itself: at 0.85, four updates
  // leave about half.
  mYawSpeed *= mParms->mTurnDamping();
  updateTarget();
  // Zoom takes the ground angle at once, since the view is close. At the low height the goal moves
  // by at most mCollisionSpeed per update, so uneven ground does not jerk the picture, and it
  // sinks back toward the level's angle the same way. The high views are not corrected.
  if ((flags & kZoom) != 0) {
    mTargetElevation = getCollisionAngle(mParms->mZoomAngle(), mParms->mZoomDistance());
  } else if (mHeight == 0) {
    if (mCollisionSettled == 0) {
      if (absf(mElevation - mTargetElevation) < 0.1f) mCollisionSettled = 1;
    } else {
      const float low = mLevel <= 2 ? mParms->view(mLevel, 0).mAngle() : mParms->mZoomAngle();
      const float wanted = getCollisionAngle(low, mParms->mCollisionRadius());
      const float limit = mParms->mCollisionSpeed();
      float change = wanted - mTargetElevation;
      if (change > limit) change = limit;
      if (change < -limit) change = -limit;
      mTargetElevation += change;
    }
  }
  approach(flags);
  for (CameraVibration& channel : mVibrations) {
    if (channel.mActive != 0) channel.update(dt);
  }
  settle();
}

void PlayCamera::approach(std::uint32_t flags) {
  const float f = mParms->mApproach();
  mDistance = approachTo(mDistance, mTargetDistance, f);
  mElevation = approachTo(mElevation, mTargetElevation, f);
  mFieldOfView = approachTo(mFieldOfView, mTargetFov, f);
  mNear = approachTo(mNear, mTargetNear, f);
  mFar = approachTo(mFar, mTargetFar, f);
  // In zoom the look-at point gets a share of its own, so it does not depend on the parameter
  // block.
  const float lf = (flags & kZoom) != 0 ? 0.175f : f;
  mTarget.x = approachTo(mTarget.x, mTargetLookAt.x, lf);
  mTarget.y = approachTo(mTarget.y, mTargetLookAt.y, lf);
  mTarget.z = approachTo(mTarget.z, mTargetLookAt.z, lf);
  // The goal is first shifted to the shorter way round; easing from 6.2 to 0.1 directly would
  // swing the camera through almost a full turn.
  mYaw = wrapAngle(approachTo(mYaw, shortTarget(mYaw, mTargetYaw), mParms->mYawApproach()));
}

void PlayCamera::settle() {
  if (mTransition == 0) return;
  const float yawGap = shortTarget(mYaw, mTargetYaw) - mYaw;
  const Vector3f lookGap = mTarget - mTargetLookAt;
  // Distance, elevation, field of view, look-at and yaw must all be close in the same update. The
  // planes are not checked. Clearing mTransition gives the pad back and lets CameraMgr::update
  // fire the mode callback.
  if (absf(yawGap) < 0.1f && absf(mDistance - mTargetDistance) < 10.0f &&
      absf(mElevation - mTargetElevation) < 0.1f && absf(mFieldOfView - mTargetFov) < 1.0f &&
      length(lookGap) < 50.0f) {
    mTransition = 0;
  }
}

// Each concat appends on the right, so a world point is first moved relative to the target, then
// turned by yaw, elevation and roll, and last pushed back by the distance. Changing the order
// would make the camera turn around something other than its target.
void PlayCamera::updateMatrix() {
  Mtx view;
  Mtx step;
  // Channel 2 shakes the distance, channel 0 the roll and channel 1 the look-at height;
  // startVibration picks its channels to match.
  vesper::mtx::trans(view, 0.0f, 0.0f, mVibrations[2].mOutput - mDistance);
  vesper::mtx::rot_rad(step, 'z', mVibrations[0].mOutput);
  vesper::mtx::concat(view, step, view);
  vesper::mtx::rot_rad(step, 'x', mElevation);
  vesper::mtx::concat(view, step, view);
  vesper::mtx::rot_rad(step, 'y', -mYaw);
  vesper::mtx::concat(view, step, view);
  vesper::mtx::trans(step, -mTarget.x, -(mTarget.y + mVibrations[1].mOutput), -mTarget.z);
  vesper::mtx::concat(view, step, view);
  vesper::mtx::copy(view, mLookAtMatrix.mMatrix);
  const float ce = cosByTable(mElevation);
  // Worked out from the eased values without the shakes, so the position stays steady while the
  // picture trembles.
  mPosition = Vector3f(mTarget.x + mDistance * sinByTable(mYaw) * ce, mTarget.y + mDistance * sinByTable(mElevation),
                       mTarget.z + mDistance * cosByTable(mYaw) * ce);
}

void PlayCamera::getState(PlayCameraState& state) const {
  state.mDistance = mDistance;
  state.mYaw = mYaw;
  state.mElevation = mElevation;
  state.mFov = mFieldOfView;
  state.mNear = mNear;
  state.mFar = mFar;
  state.mLookAt = mTarget;
  state.mLevel = mLevel;
  state.mHeight = mHeight;
}

// Copies the drawn values, level and height but no goals. Unless the goals are set as well, as
// reset does, approach eases the view back to the old ones.
void PlayCamera::setState(const PlayCameraState& state) {
  mDistance = state.mDistance;
  mYaw = state.mYaw;
  mElevation = state.mElevation;
  mFieldOfView = state.mFov;
  mNear = state.mNear;
  mFar = state.mFar;
  mTarget = state.mLookAt;
  mLevel = state.mLevel;
  mHeight = state.mHeight;
}

void PlayCamera::reset(bool behindCaptain) {
  // Only the goals change below, so the view glides from where it is, and the pad stays refused
  // until settle finds it close enough.
  mTransition = 1;
  applyLevelParms();
  updateTarget();
  mTargetYaw = behindCaptain ? yawBehindCaptain() : mYaw;
  updateMatrix();
  setProjection();
}

void PlayCamera::setAngle(float yaw) {
  // Setting the goal too makes the turn immediate; otherwise approach would drift back to the
  // previous yaw.
  mYaw = yaw;
  mTargetYaw = yaw;
  updateMatrix();
}

void PlayCamera::startVibration(int type, float strength) {
  if (mVibrationParms == nullptr || type < 0 || type > 29) return;
  VibrationParms& p = *mVibrationParms;
  int index;
  float amplitude;
  float speed;
  float time;
  if (type == 29) {
    index = 0;
    amplitude = p.mAzimuthAmplitude();
    speed = p.mAzimuthSpeed();
    time = p.mAzimuthTime();
  } else if (type == 28) {
    index = 2;
    amplitude = p.mZoomAmplitude();
    speed = p.mZoomSpeed();
    time = p.mZoomTime();
  } else if (type == 27) {
    index = 1;
    amplitude = p.mQuakeAmplitude();
    speed = p.mQuakeSpeed();
    time = p.mQuakeTime();
  } else {
    index = 1;
    const float amplitudes[3] = {p.mLightAmplitude(), p.mMiddleAmplitude(), p.mHardAmplitude()};
    const float speeds[3] = {p.mSlowSpeed(), p.mMiddleSpeed(), p.mFastSpeed()};
    const float times[3] = {p.mShortTime(), p.mMiddleTime(), p.mLongTime()};
    // Types 0 to 26 are read as three digits in base three: amplitude, speed, time. Type 14 gives
    // 1, 1 and 2, that is middle amplitude, middle speed and long time, or 3.0, 25 and 1.5 seconds
    // with the constructor's values.
    amplitude = amplitudes[type / 9];
    speed = speeds[(type / 3) % 3];
    time = times[type % 3];
  }
  for (int i = 0; i < 3; ++i) {
    // Ages the other running channels far beyond their fade, so their next update stops them and
    // one kind of shake remains.
    if (i != index && mVibrations[i].mActive != 0) mVibrations[i].mElapsed += 12800.0f;
  }
  // The phase is left as it is, so a shake restarted on a running channel carries on along its
  // wave instead of jumping back to zero.
  CameraVibration& channel = mVibrations[index];
  channel.mActive = 1;
  channel.mAmplitude = amplitude;
  channel.mSpeed = speed;
  channel.mDuration = time;
  channel.mElapsed = 0.0f;
  channel.mStrength = strength;
}

bool PlayCamera::isVibrating() const {
  for (const CameraVibration& channel : mVibrations) {
    if (channel.mActive != 0) return true;
  }
  return false;
}

CameraMgr::CameraMgr() : CNode("CameraMgr") {}

CameraMgr::~CameraMgr() {
  delete mSingleParms;
  delete mSplitParms;
  delete mVibrationParms;
  // Cleared only when it still points here, so destroying an older manager does not drop a newer
  // one. The cameras and viewports are not deleted, since the manager only refers to them.
  if (cameraMgr == this) cameraMgr = nullptr;
}

void CameraMgr::init() {
  mMode = -1;
  const int count = t2_navi_count();
  // At least two slots are kept even for one captain, because update mirrors the leader into its
  // pair and changePlayerMode needs both.
  mCameraCount = count < 2 ? 2 : (count > kMaxCameras ? kMaxCameras : count);
  for (int i = 0; i < kMaxCameras; ++i) {
    mVibrationTypes[i] = 0;
    mViewports[i] = nullptr;
    mCameras[i] = nullptr;
  }
  // Freed first so that init can run again, for instance to load the other parameter file, without
  // leaking the old blocks. Cameras still hold pointers to those blocks until initCameras hands
  // out the new ones.
  delete mSingleParms;
  delete mSplitParms;
  delete mVibrationParms;
  mSingleParms = new CameraParms();
  mSplitParms = new CameraParms();
  mVibrationParms = new VibrationParms();
  const bool inCave = gameSystem != nullptr && gameSystem->mIsInCave != 0;
  std::uint32_t size = 0;
  void* text = loadText(inCave ? kCaveFile : kGroundFile, size);
  if (text == nullptr) {
    Sys::panic(kFile, __LINE__, "camera parameter none\n");
    return;
  }
  RamStream stream(text, static_cast<int>(size));
  stream.setTextMode();
  // One stream feeds all three blocks, so the text has to hold them in exactly this order: single
  // view, split view, shakes.
  mSingleParms->read(stream);
  mSplitParms->read(stream);
  mVibrationParms->read(stream);
  QKRHeap::freeFromAnyHeap(text);
}

void CameraMgr::setViewport(Viewport* viewport, int index) {
  // The index is checked against mCameraCount, which init sets. The viewport's camera must really
  // be a PlayCamera, as the cast below does not check it.
  if (viewport == nullptr || viewport->mCamera == nullptr || index < 0 || index >= mCameraCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mViewports[index] = viewport;
  mCameras[index] = static_cast<PlayCamera*>(viewport->mCamera);
}

void CameraMgr::initCameras(int mode) {
  if (mSingleParms == nullptr || mSplitParms == nullptr || mVibrationParms == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mMode = mode;
  mModeCallback = nullptr;
  mZukanCamera = nullptr;
  for (int i = 0; i < mCameraCount; ++i) {
    PlayCamera* camera = mCameras[i];
    // Every slot in use has to be filled by now. An empty one ends the loop, leaving the cameras
    // after it without parameters.
    if (camera == nullptr) {
      Sys::panic(kFile, __LINE__, "camera is none\n");
      return;
    }
    mVibrationTypes[i] = 0;
    // A captain assigned beforehand is kept; otherwise slot i gets captain i.
    if (camera->mCaptain == nullptr && naviMgr != nullptr) camera->mCaptain = naviMgr->getAt(i);
    camera->setParms(mode != 0 ? mSplitParms : mSingleParms);
    camera->setVibrationParms(mVibrationParms);
    camera->init();
  }
}

void CameraMgr::selectRange(int selector, int& first, int& end) const {
  int range[2];
  // The rule function is asked first and its end is cut to the number of cameras. Failing that,
  // the selectors cover slot 0, slot 1 or both, and an unknown selector gives an empty range, so
  // the callers' loops do nothing.
  if (t2_cam_range_n(range, selector, mCameraCount)) {
    first = range[0];
    end = range[1] < mCameraCount ? range[1] : mCameraCount;
    return;
  }
  first = 0;
  end = 0;
  if (selector == kSelectFirst) {
    end = 1;
  } else if (selector == kSelectSecond) {
    first = 1;
    end = 2;
  } else if (selector == kSelectAll) {
    end = 2;
  }
  if (end > mCameraCount) end = mCameraCount;
}

void CameraMgr::setCameraAngle(float angle, int selector) {
  int first;
  int end;
  selectRange(selector, first, end);
  for (int i = first; i < end; ++i) {
    if (mCameras[i] != nullptr) mCameras[i]->setAngle(angle);
  }
}

void CameraMgr::update() {
  // A frozen menu holds back everything here, including a waiting mode callback.
  if (gameSystem != nullptr && gameSystem->mIsMenuFreeze != 0) return;
  Navi* active = naviMgr != nullptr ? naviMgr->getActiveNavi() : nullptr;
  if (mMode == kModeSplit || active == nullptr) {
    for (int i = 0; i < mCameraCount; ++i) {
      if (mCameras[i] != nullptr) mCameras[i]->update();
    }
  } else {
    // In a single view only the active captain's camera runs. Its pair copies the drawn values,
    // matrix and position and then rebuilds its own scaling and planes. Cameras from slot 2 on
    // always run for themselves.
    const int own = active->mNaviIndex == 1 ? 1 : 0;
    PlayCamera* leader = mCameras[own];
    PlayCamera* other = mCameras[1 - own];
    if (leader != nullptr) {
      leader->update();
      if (other != nullptr) {
        PlayCameraState state;
        leader->getState(state);
        other->setState(state);
        vesper::mtx::copy(leader->mLookAtMatrix.mMatrix, other->mLookAtMatrix.mMatrix);
        other->mPosition = leader->mPosition;
        other->updateScaling();
        other->updatePlanes();
      }
    }
    for (int i = 2; i < mCameraCount; ++i) {
      if (mCameras[i] != nullptr) mCameras[i]->update();
    }
  }
  if (mModeCallback != nullptr) {
    for (int i = 0; i < mCameraCount; ++i) {
      if (mCameras[i] != nullptr && mCameras[i]->mTransition != 0) return;
    }
    IDelegate1<int>* callback = mModeCallback;
    // Cleared before the call, so a callback that starts another mode change can store a new one
    // without having it wiped.
    mModeCallback = nullptr;
    callback->invoke(mMode);
  }
}

bool CameraMgr::viewportActive(int index) const {
  return mViewports[index] != nullptr && (mViewports[index]->mFlags & Viewport::kDisabled) == 0;
}

bool CameraMgr::acceptsVibration(int index, int type) {
  PlayCamera* camera = mCameras[index];
  if (camera == nullptr || !viewportActive(index)) return false;
  // A running shake yields only to an equal or higher type: during type 14, 13 is refused, 14
  // starts over and 27 takes its place. A yes also records the type for the next comparison.
  if (camera->isVibrating() && type < mVibrationTypes[index]) return false;
  mVibrationTypes[index] = type;
  return true;
}

void CameraMgr::startVibration(int type, const Vector3f& position, int selector) {
  // While the picture book's camera is set it receives the shake alone, with position and selector
  // ignored.
  if (mZukanCamera != nullptr) {
    mZukanCamera->startEffect(type);
    return;
  }
  if (mVibrationParms == nullptr) return;
  const float max = mVibrationParms->mMaxDistance();
  int first;
  int end;
  selectRange(selector, first, end);
  for (int i = first; i < end; ++i) {
    if (!acceptsVibration(i, type)) continue;
    PlayCamera* camera = mCameras[i];
    if (camera->mCaptain == nullptr) continue;
    const float d = length(position - camera->mCaptain->getPosition());
    // Strength falls off evenly with the captain's distance, not the camera's: with a limit of
    // 750, a shake 250 away runs at two thirds, and at 750 or more nothing starts.
    if (d < max) camera->startVibration(type, (max - d) / max);
  }
}

void CameraMgr::startVibration(int type, int selector) {
  if (mZukanCamera != nullptr) {
    mZukanCamera->startEffect(type);
    return;
  }
  int first;
  int end;
  selectRange(selector, first, end);
  for (int i = first; i < end; ++i) {
    if (acceptsVibration(i, type)) mCameras[i]->startVibration(type, 1.0f);
  }
}

void CameraMgr::controllerLock(int selector) {
  int first;
  int end;
  selectRange(selector, first, end);
  for (int i = first; i < end; ++i) {
    // A value of 1 is what lets readInput accept the pad, so this call turns camera control on and
    // controllerUnLock turns it off.
    if (mCameras[i] != nullptr) mCameras[i]->mControllerEnabled = 1;
  }
}

void CameraMgr::controllerUnLock(int selector) {
  int first;
  int end;
  selectRange(selector, first, end);
  for (int i = first; i < end; ++i) {
    if (mCameras[i] != nullptr) mCameras[i]->mControllerEnabled = 0;
  }
}

void CameraMgr::applyCloseView(int selector, int kind) {
  int first;
  int end;
  selectRange(selector, first, end);
  for (int i = first; i < end; ++i) {
    if (mCameras[i] != nullptr) mCameras[i]->applyCloseView(kind);
  }
}

void CameraMgr::applyLevelView(int selector) {
  int first;
  int end;
  selectRange(selector, first, end);
  for (int i = first; i < end; ++i) {
    if (mCameras[i] != nullptr) mCameras[i]->applyLevelParms();
  }
}

// Starts the glide and returns; the callback runs from update once no camera is in transition. A
// callback still waiting from an earlier change is replaced without being called.
void CameraMgr::changePlayerMode(int mode, IDelegate1<int>* callback) {
  PlayCamera* a = mCameras[0];
  PlayCamera* b = mCameraCount > 1 ? mCameras[1] : nullptr;
  if (a == nullptr || b == nullptr) {
    Sys::panic(kFile, __LINE__, "camera is none\n");
    return;
  }
  const int old = mMode;
  PlayCameraState state;
  if (mode == kModeSplit) {
    for (int i = 0; i < mCameraCount; ++i) {
      if (mCameras[i] == nullptr) continue;
      mCameras[i]->setParms(mSplitParms);
      mCameras[i]->reset(false);
    }
  } else if (mode == kModeSecond) {
    // Between the two single views the incoming camera first takes over the outgoing one's
    // picture, then glides behind its own captain. Coming from the split view it starts from its
    // own picture and keeps its yaw.
    if (old == kModeFirst) {
      a->getState(state);
      b->setState(state);
    }
    // The block has to be set before reset, which reads the level's goals from it.
    b->setParms(mSingleParms);
    b->reset(old == kModeFirst);
  } else if (mode == kModeFirst) {
    if (old == kModeSecond) {
      b->getState(state);
      a->setState(state);
    }
    a->setParms(mSingleParms);
    a->reset(old == kModeSecond);
  }
  mMode = mode;
  mModeCallback = callback;
}

// A waiting callback counts as busy even when the cameras have settled, because update has yet to
// deliver it.
bool CameraMgr::isBusy() {
  if (mModeCallback != nullptr) return true;
  for (int i = 0; i < mCameraCount; ++i) {
    if (mCameras[i] != nullptr && mCameras[i]->mTransition != 0) return true;
  }
  return false;
}

void CameraMgr::setZukanCamera(LookAtCamera* camera) {
  if (gameSystem == nullptr || !gameSystem->isMode(kModePictureBook)) {
    Sys::panic(kFile, __LINE__, "not zukan mode\n");
    return;
  }
  // Null gives the shakes back to the play cameras, and initCameras clears it as well. The manager
  // does not own this camera.
  mZukanCamera = camera;
}

}  // namespace Game
