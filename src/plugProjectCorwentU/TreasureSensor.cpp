// The field HUD's treasure sensor.
#include "cw/TreasureSensor.h"

#include <algorithm>
#include <cmath>

#include "Quarto/Q2D/Q2DPane.h"
#include "TSM/SceneMgr.h"
#include "TSM/SensorSe.h"
#include "TSSystem/SceneMgr.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace cw::Screen {

namespace {
constexpr const char* kFile = "otakaraSensor";
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// What is left of a timer after its frames counts as run out.
constexpr float kRunOut = 1e-5f;

// The cast gives null both for no scene and for a scene of another kind, so callers must test the
// result.
TSM::Scene_Game* gameSoundScene() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  TSSystem::Scene* scene = scenes != nullptr ? scenes->getCurrentScene() : nullptr;
  return dynamic_cast<TSM::Scene_Game*>(scene);
}
}  // namespace

OtakaraSensor::OtakaraSensor() { mMover.set(0.0f, 0.3f, 0.0f); }

OtakaraSensor::~OtakaraSensor() {
  // The sensor owns the colour set and also frees it when setup() replaces it.
  if (mColours != nullptr) QKRDelete(mColours);
}

float OtakaraSensor::random01() const { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// Binds the panes and takes the body's present place as the home that setPosition() adds to. It
// may be called again. A null pane panics and leaves the earlier binding untouched.
void OtakaraSensor::setup(Q2DPane* needle, Q2DPane* body, int state) {
  if (needle == nullptr || body == nullptr) {
    Sys::panic(kFile, __LINE__, "NULL pane.\n");
    return;
  }
  mNeedle = needle;
  mBody = body;
  mCloseness = 0.0f;
  const PaneRect r = paneRect(body);
  mBodyHomeX = r.x;
  mBodyHomeY = r.y;
  mState = state;
  mLampStarted = false;
  if (mColours != nullptr) QKRDelete(mColours);
  mColours = PictureColorSet::create(body, 30);
  mFirstArg = true;
}

void OtakaraSensor::setState(float distance, int state, bool lamp, bool first) {
  // The values set ahead of the switch are the defaults; each case changes only what differs.
  mRandomSwing = false;
  mLampArg = lamp;
  mFirstArg = first;
  mJitterSmoothing = 0.3f;
  mJitterEnabled = true;
  mJitterRange = 12.0f;
  switch (state) {
    case 0:
      mJitterEnabled = false;
      mJitterRange = 0.0f;
      break;
    case 1:
    case 2: mJitterSmoothing = 1.0f; break;
    case 3:
      mJitterSmoothing = 0.4f;
      mJitterRange = 100.0f;
      break;
    case 4:
      mJitterSmoothing = 0.4f;
      mJitterRange = 100.0f;
      mRandomSwing = true;
      // A new target is drawn only on entering state 4, which works because mState still holds the
      // previous state here.
      if (mState != 4) mRandomTarget = random01() * 180.0f - 90.0f;
      break;
    default: break;
  }
  mState = state;
  if (state == 0) {
    mCloseness = 0.0f;
  } else {
    // Closeness grows with the square of nearness: 0 away gives 1, 450 gives 0.25 * 0.95 + 0.05 =
    // 0.2875, and 900 or more gives 0.05. Only state 0 gives 0.
    const float v = std::clamp(1.0f - distance / 900.0f, 0.0f, 1.0f);
    mCloseness = v * v * 0.95f + 0.05f;
  }
}

void OtakaraSensor::startLamp() {
  if (mLampStarted) return;
  // Set before the conditions are tested, so a refused call also counts and nothing more happens
  // until setup() clears the flag. setState() must therefore come first, since it supplies the
  // lamp argument and the state.
  mLampStarted = true;
  if (!mLampArg || mState != 0) return;
  mLampOn = true;
  if (mFirstArg) {
    // The first time, the lamp starts dark and update() lights it after the delay. Otherwise it is
    // fully lit at once.
    mLampBlend = 0.0f;
    mLampDelayActive = true;
    if (TSM::Scene_Game* scene = gameSoundScene()) scene->startTwinSe();
  } else {
    mLampBlend = 1.0f;
  }
}

void OtakaraSensor::show() {
  if (mBody != nullptr) mBody->show();
}

void OtakaraSensor::hide() {
  if (mBody != nullptr) mBody->hide();
}

void OtakaraSensor::startFlyIn() {
  mFlyIn = true;
  mFlyDelay = 0.3f;
}

void OtakaraSensor::setPosition(float x, float y) {
  if (mBody == nullptr) return;
  // During the fly-in the body sits lower by 100 at angle 0 and by nothing at a quarter turn,
  // which is the angle update() sends the mover to.
  const float drop = mFlyIn ? 100.0f * cosByTable(mMover.mAngle) : 0.0f;
  mBody->moveTo(mBodyHomeX + x, mBodyHomeY + y + drop);
}

// The burst appears at the needle's centre plus the offset; without a needle the offset alone is
// the position.
void OtakaraSensor::burstAt(efx2d::TBaseIF& burst, const float offset[2]) {
  efx2d::Arg at(0.0f, 0.0f);
  if (mNeedle != nullptr) getPaneCenter(mNeedle, &at.mPosition.x, &at.mPosition.y);
  at.mPosition.x += offset[0];
  at.mPosition.y += offset[1];
  burst.create(&at);
}

void OtakaraSensor::update() {
  const float dt = frameTime();
  if (mGetCooldown > 0.0f) mGetCooldown -= dt;

  // Fly-in: a damped bounce up from 100 below, then the find burst.
  if (mFlyIn) {
    if (mFlyDelay > 0.0f) {
      mFlyDelay -= dt;
      if (mFlyDelay < kRunOut) {
        mMover.set(mMover.mAngle, 0.3f, 0.0f);
        // When the delay ends the mover is sent towards a quarter turn, and the second countdown
        // to the wobble, burst and sound begins.
        mMover.moveTo(kPi / 2.0f, mFlySpeed);
        mFlyStage2 = true;
        mFlyCountdown = mFlyWait;
      }
    } else if (mFlyStage2) {
      mFlyCountdown -= dt;
      if (mFlyCountdown < kRunOut) {
        mFlyStage2 = false;
        mWobble.up(0.7f, 40.0f, 0.5f, 0.0f);
        mGetCooldown = 3.0f;
        burstAt(mGetBurst, mGetOffset);
        screenSound.sensorGet();
      }
    }
    mMover.calc();
    // The fly-in ends only when both the burst has been made and the mover has come to rest,
    // whichever is later.
    if (!mFlyStage2 && mFlyDelay <= 0.0f && mMover.mMoverState != AngleMover::kMoving) mFlyIn = false;
  }

  // State 5 freezes lamp and needle; the beep timer and the body's wobble below keep running.
  if (mState != 5) {
    bool armedNow = false;
    if (mLampDelayActive) {
      mLampDelay -= dt;
      if (mLampDelay < kRunOut) {
        mLampDelayActive = false;
        mLampOn = true;
        screenSound.sensorLamp();
        mCompletePending = true;
        mCompleteDelay = 1.5f;
        // Keeps the completion countdown from losing a frame in the same update that starts it.
        armedNow = true;
      }
    } else if (mLampOn) {
      // A full fade takes 20 updates. Leaving state 0 switches the lamp off, and later updates
      // fade it down again.
      mLampBlend = std::min(mLampBlend + 0.05f, 1.0f);
      if (mState != 0) mLampOn = false;
    } else {
      mLampBlend = std::max(mLampBlend - 0.05f, 0.0f);
    }
    if (mCompletePending && !armedNow) {
      mCompleteDelay -= dt;
      if (mCompleteDelay < kRunOut) {
        mCompletePending = false;
        screenSound.sensorComplete();
        burstAt(mCompleteBurst, mActOffset);
      }
    }
    std::uint32_t white = 0xFFFFFFFF;
    if (mState == 3 || mState == 4) {
      const float frequency = mState == 3 ? 2.5f : 5.0f, amplitude = mState == 3 ? 0.3f : 0.4f;
      white = 0xFF00C8FF;
      mLampPhase += dt * kTwoPi * frequency;
      if (mLampPhase > kTwoPi) mLampPhase -= kTwoPi;
      // Overrides the fade above with a pulse: state 3 swings between 0 and 0.3 at 2.5 cycles a
      // second, state 4 between 0 and 0.4 at 5.
      mLampBlend = (sinByTable(mLampPhase) + 1.0f) * amplitude * 0.5f;
      mLampPulsed = true;
    } else if (mState == 0 && mLampPulsed) {
      mLampPulsed = false;
      mLampOn = true;
    }
    if (mColours != nullptr) mColours->blend(white, 0x00000000, mLampBlend);

    if (mNeedle == nullptr) {
      mNeedleAngle = 0.0f;
    } else {
      mSmoothedCloseness += (mCloseness - mSmoothedCloseness) * 0.1f;
      // The needle angle runs from 90 at closeness 0 through 0 at one half to -90 at 1. The
      // smoothing above closes a tenth of the gap per update.
      const float base = mRandomSwing ? mNeedleAngle : 90.0f - 180.0f * mSmoothedCloseness;
      if (mJitterEnabled) {
        const float half = mJitterRange / 2.0f;
        float target = half * (2.0f * random01() - 1.0f);
        // Moves the jitter range back inside the dial. With base 88 and half 6 the top would be
        // 94, so the target drops by 4 and the needle stays at 90 or below.
        if (base - half < -90.0f) target += -90.0f - (base - half);
        if (base + half > 90.0f) target += 90.0f - (base + half);
        mJitter += (target - mJitter) * mJitterSmoothing;
      } else {
        mJitter += (0.0f - mJitter) * mJitterSmoothing;
      }
      float angle = base;
      if (mRandomSwing) {
        if (std::fabs(mNeedleAngle - mRandomTarget) < 15.0f) mRandomTarget = random01() * 180.0f - 90.0f;
        // Covers half of the remaining way, at most 30 degrees per update. Once within 15 degrees
        // a new target is drawn, so the needle never settles.
        angle = mNeedleAngle + std::clamp((mRandomTarget - mNeedleAngle) * 0.5f, -30.0f, 30.0f);
      }
      mNeedleAngle = angle;
      // Jitter is added only for display and isn't stored in mNeedleAngle; a lit lamp shows the
      // needle without it.
      const float shown = mNeedleAngle + (mLampOn ? 0.0f : mJitter);
      mNeedle->rotate(std::clamp(shown, -90.0f, 90.0f));
    }
  }

  if (mActTimer > 0.0f) {
    mActTimer -= dt;
    if (mActTimer < kRunOut) {
      // Exactly zero is what lets the test further down start the timer again.
      mActTimer = 0.0f;
      if (!isMoviePlaying()) {
        TSM::startSensorBeep(mCloseness);
        // Just after a find the beep still sounds, but wobble and burst are held back.
        if (mGetCooldown <= 0.0f) {
          mWobble.up(mCloseness * 0.1f, 30.0f, 0.8f, 0.0f);
          burstAt(mActBurst, mActOffset);
        }
      }
    }
  }
  // The beeps come faster when closer: closeness 0.5 waits 1.4 seconds, 1 waits 0.4. At 0.3 or
  // less no new beep is timed.
  if (mActTimer == 0.0f && mCloseness > 0.3f) mActTimer = (1.0f - mCloseness) * 2.0f + 0.4f;

  if (mBody != nullptr) {
    const float s = mWobble.calc() * mBodyScale;
    mBody->setBasePosition(4);
    mBody->setScale(s, s);
  }
  TSM::updateSensorPing(mState, mLampBlend, mCloseness);
}

}  // namespace cw::Screen
