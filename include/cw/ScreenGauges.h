// File: cw/ScreenGauges.h
//
// Gauges and meters of the field HUD: each captain's circular life gauge,
// which turns over when the other captain takes control, the sun moving
// along its track with the time of day, the icon of the creature the
// captain throws next, and the pendulum signboards of the menus. Pane
// callbacks updated and drawn with their screen, and the two tuned screens
// that carry the life gauge and the sun meter. Game thread.
#pragma once

#include <cstdint>

#include "Game/LifeGaugeDrawer.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/ScreenAnimators.h"

class QKRArchive;
class Q2DPicture;

namespace cw::Screen {

// A damped turn toward a target angle (radians, kept in 0 ... 2π).
class AngleMover {
 public:
  enum State : int { kIdle = 0, kMoving = 1, kArrived = 2 };

  void set(float angle, float bounce, float snap) {
    mAngle = angle;
    mBounce = bounce;
    mSnap = snap;
  }
  void moveTo(float target, float speed);
  float calc();

  float mAngle = 0.0f;
  float mVelocity = 0.0f;
  float mTarget = 0.0f;
  float mBounce = 0.3f;
  float mSnap = 1.0f;
  int mMoverState = kIdle;
};

// One captain as the field HUDs show him.
struct NaviStatus {
  float mLife = 1.0f;
  std::int32_t mSquad = 1;
  std::int32_t mHeldKind = 2;
  std::int32_t mSpray0 = 10;
  std::int32_t mSpray1 = 10;
  std::uint8_t mActive = 1;
};

class CallBack_LifeGauge : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  void setup(T2DScreen::Mgr* screen, const NaviStatus* status, int faceType);
  // 1 the second face set, 2 the third; other values change nothing.
  void setFaceType(int faceType);
  void setCenter(float x, float y);
  void update() override;
  void draw(Graphics& graphics, Q2DGrafContext& context) override;

  const NaviStatus* mData = nullptr;
  float mLife = 1.0f;
  float mRadius = 17.0f;
  float mCentreX = 0.0f, mCentreY = 0.0f;
  float mFlipAngle = 0.0f;
  float mOffsetX = 0.0f, mOffsetY = 0.0f;
  float mFaceHomeX = 0.0f, mFaceHomeY = 0.0f;
  float mIconHomeX = 0.0f, mIconHomeY = 0.0f;
  Game::LifeGaugeDrawer mGauge;
  std::uint8_t mActive = 1;
  std::uint8_t mWasActive = 1;
  float mPulseTimer = 0.0f;
  float mPulseSpeed = 1.0f;
  T2DScreen::Mgr* mScreen = nullptr;
  Q2DPane* mPin1 = nullptr;
  Q2DPane* mPin2 = nullptr;
  Q2DPane* mFace = nullptr;  // "na_i"
  Q2DPane* mIcon = nullptr;  // "li_i"
  Q2DPane* mFacePanes[6] = {};  // "i_navi", "i_2navi", "i_3navi", "navi", "2navi", "3navi"
  AngleMover mMover;
  ScaleMgr mScale;
  int mFaceType = 0;
  bool mFlipPending = false;
  float mFlipDelay = 0.0f;

 private:
  void flip();
};

// A pane drawn once more after the screen and its earlier callbacks.
class CallBack_DrawAfter : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  void draw(Graphics& graphics, Q2DGrafContext& context) override;

  Q2DPane* mSource = nullptr;
  Q2DPicture* mCopy = nullptr;
  std::uint8_t mEnabled = 1;
};
CallBack_DrawAfter* setCallBackDrawAfter(T2DScreen::Mgr* screen, std::uint64_t tag);

class NaviLifeGauge : public T2DScreen::Mgr_tuning {
 public:
  // Once: the gauge on "life", the frame "mete" drawn over it.
  void setup(const NaviStatus* status, int faceType);
  void setFaceType(int faceType) {
    if (mGauge != nullptr) mGauge->setFaceType(faceType);
  }
  void update() override;

  CallBack_LifeGauge* mGauge = nullptr;
  CallBack_DrawAfter* mDrawAfter = nullptr;
  const NaviStatus* mStatus = nullptr;
};

class CallBack_SunMeter : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  static constexpr int kMaxWidePanes = 24;

  void update() override;

  const float* mDayTime = nullptr;
  Q2DPane* mStart = nullptr;  // "stat"
  Q2DPane* mGoal = nullptr;   // "goal"
  Q2DPane* mSun = nullptr;    // "suni"
  Q2DPane* mRays = nullptr;   // "sun1"
  bool mChimed[3] = {};
  float mFrames = 0.0f;
  ScaleMgr mScale;
  T2DScreen::Mgr_tuning* mScreen = nullptr;
  Q2DPane* mWidePanes[kMaxWidePanes] = {};
  float mWideHomeX[kMaxWidePanes] = {};
  int mWideCount = -1;
  float mStartCentre = 0.0f, mGoalCentre = 0.0f;
  float mAppliedOffset = 0.0f;

 private:
  void stretch();
};

class SunMeter : public T2DScreen::Mgr_tuning {
 public:
  void setup();

  CallBack_SunMeter* mMeter = nullptr;
  float mDayTime = 0.0f;
};

// The held creature's icon; 19 icons, index 0 for nothing held.
class CallBack_CatchTuff : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  static constexpr int kIconCount = 19;
  void setup(T2DScreen::Mgr* screen, std::uint64_t tag, const std::int32_t* watched, QKRArchive* archive);
  void update() override;

  const std::int32_t* mWatched = nullptr;
  Q2DPane* mIcon = nullptr;
  int mShown = 0;
  ScaleMgr mScale;
  static const void* sTextures[kIconCount];
};

// A pendulum: the pane swings from its anchor as a damped spring.
class CallBack_Furiko : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  // On the pane with the tag ("NULL pane.\n" when it is missing).
  static CallBack_Furiko* create(T2DScreen::Mgr* screen, std::uint64_t tag);
  static CallBack_Furiko* get(T2DScreen::Mgr* screen, std::uint64_t tag);
  // Pendulums on every "furiko00" ... "furiko99" that exists.
  static void createAll(T2DScreen::Mgr* screen);

  void set(float length, float damping, float gravity) {
    mLength = length;
    mDamping = damping;
    mGravity = gravity;
  }
  void reset();
  void update() override;
  void draw(Graphics& graphics, Q2DGrafContext& context) override;

  bool mNeedsStep = false;
  bool mReanchor = true;
  float mAnchorX = 0.0f, mAnchorY = 0.0f;
  float mLength = 230.0f;
  float mGravity = 57.5f;
  float mDamping = 0.43f;
  float mBobX = 0.0f, mBobY = 230.0f;
  float mVelocityX = 0.0f, mVelocityY = 0.0f;
  float mAngle = 0.0f;
};

}  // namespace cw::Screen
