// File: cw/TreasureSensor.h
//
// The treasure sensor of the field HUDs: a meter whose needle swings
// toward its near end as the active captain nears the nearest treasure,
// beeping faster the closer it gets, with particle bursts, and a lamp with
// a fanfare when the treasure search reports its special state 0. It
// animates the body "Nsensor" and the needle "Nhari" of "sensor.blo".
// Game thread.
#pragma once

#include <cstdint>

#include "cw/ScreenAnimators.h"
#include "cw/ScreenGauges.h"
#include "efx2d/T2DEffects.h"

class Q2DPane;

namespace cw::Screen {

class OtakaraSensor {
 public:
  OtakaraSensor();
  ~OtakaraSensor();
  OtakaraSensor(const OtakaraSensor&) = delete;
  OtakaraSensor& operator=(const OtakaraSensor&) = delete;

  // A missing pane stops the game with "NULL pane.\n".
  void setup(Q2DPane* needle, Q2DPane* body, int state);
  // Every frame before `update`.
  void setState(float distance, int state, bool lamp, bool first);
  // Acts on its first call only.
  void startLamp();
  void show();
  void hide();
  void startFlyIn();
  void setFlyIn(float speed, float wait) {
    mFlySpeed = speed;
    mFlyWait = wait;
  }
  void setPosition(float x, float y);
  void setScale(float s) { mBodyScale = s; }
  void setEffectOffsets(float actX, float actY, float getX, float getY) {
    mActOffset[0] = actX, mActOffset[1] = actY;
    mGetOffset[0] = getX, mGetOffset[1] = getY;
  }
  void update();

  float mCloseness = 0.0f;
  float mSmoothedCloseness = 0.0f;
  Q2DPane* mNeedle = nullptr;
  Q2DPane* mBody = nullptr;
  float mBodyHomeX = 0.0f, mBodyHomeY = 0.0f;
  float mNeedleAngle = 0.0f;
  float mJitter = 0.0f;
  float mJitterSmoothing = 0.3f;
  float mJitterRange = 3.0f;
  bool mJitterEnabled = false;
  bool mRandomSwing = false;
  float mRandomTarget = 0.0f;
  float mActTimer = 0.0f;
  float mGetCooldown = 0.0f;
  float mBodyScale = 1.0f;
  ScaleMgr mWobble;
  bool mFlyIn = false;
  AngleMover mMover;
  float mFlyDelay = 0.0f;
  bool mFlyStage2 = false;
  float mFlyCountdown = 0.0f;
  float mFlySpeed = 0.2f;
  float mFlyWait = 0.25f;
  float mActOffset[2] = {};
  float mGetOffset[2] = {};
  bool mLampOn = false;
  bool mLampStarted = false;
  PictureColorSet* mColours = nullptr;
  float mLampBlend = 0.0f;
  bool mLampDelayActive = false;
  float mLampDelay = 3.2f;
  float mLampPhase = 0.0f;
  bool mLampPulsed = false;
  bool mCompletePending = false;
  float mCompleteDelay = 0.0f;
  int mState = 1;
  bool mLampArg = false;
  bool mFirstArg = true;
  efx2d::T2DSensorGet mGetBurst;
  efx2d::T2DSensorAct mActBurst;
  efx2d::T2DSensorComp mCompleteBurst;

 private:
  void burstAt(efx2d::TBaseIF& burst, const float offset[2]);
  float random01() const;
};

}  // namespace cw::Screen
