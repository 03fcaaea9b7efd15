// File: Game/IllustratedBookCamera.h
//
// The picture book's camera: it orbits a point of the book's stage at the
// distance and height the main stick changes, zooms with the D-pad,
// follows the shown creature with a smoothed look-at point, looks around
// with the C stick while the book allows it, stays out of the map and
// adds a small hand-held wobble and a damped shake. Its motion amount is
// the strength of the book's soft blur. The wobble and the shake draw
// their random numbers on the presentation stream: they never change the
// world. Also the book's tuning values that the parameter file does not
// hold. Game thread.
#pragma once

#include <cstdint>

#include "sysCommonU/Camera.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/Vector3.h"

class Controller;

namespace Game {

class Creature;

namespace IllustratedBook {

class Camera : public LookAtCamera {
 public:
  static constexpr int kHistory = 10;
  static constexpr std::uint32_t kDpadDown = 0x4;
  static constexpr std::uint32_t kDpadUp = 0x8;

  explicit Camera(Controller* pad);
  ~Camera() override = default;

  void setTargetPoint(const Vector3f& point);
  // Null looks at the origin.
  void setTarget(Creature* creature);
  void setTargetOffset(const Vector3f& offset) { mTargetOffset = offset; }
  // Everything at rest at the orbit position at once.
  void reset();
  // The frame's step.
  void doUpdate() override;
  // An impulse of strength / 29 x 10 in a random direction.
  void startEffect(int strength) override { shake(strength); }
  void shake(int strength);

  // The orbit position for the current yaw, distance and height.
  Vector3f orbitPosition();
  // The current soft-blur strength (at most 0.9).
  float getBlurAmount() const;

  Controller* mPad;
  Creature* mTargetCreature = nullptr;
  Vector3f mEye{0.0f, 0.0f, 0.0f};
  Vector3f mOrbitCentre{0.0f, 0.0f, 0.0f};
  float mYaw = 0.0f;
  float mDistance = 350.0f;
  float mHeight = 500.0f;
  float mHeightMin = 0.0f;
  float mHeightMax = 700.0f;
  Vector3f mSmoothedTarget{0.0f, 0.0f, 0.0f};
  Vector3f mTargetOffset{0.0f, 0.0f, 0.0f};
  Vector3f mTargetVelocity{0.0f, 0.0f, 0.0f};
  Vector3f mHistory[kHistory];
  int mHistoryIndex = 0;
  float mStickX = 0.0f, mStickRawX = 0.0f;
  float mStickY = 0.0f, mStickRawY = 0.0f;
  float mFovTarget = 45.0f;
  float mFovMin = 0.1f;
  float mFovMax = 90.0f;
  float mMotion = 0.0f;
  float mMotionRate = 0.0f;
  float mMotionDamping = 0.8f;
  float mWobble[2] = {0.0f, 0.0f};
  float mWobbleScalar = 0.0f, mWobbleScalarTarget = 0.0f;
  float mWobbleTarget[2] = {0.0f, 0.0f};
  float mWobbleVelocity[2] = {0.0f, 0.0f};
  float mWobbleScalarVelocity = 0.0f;
  // The look-at point before the shake.
  Vector3f mLookAt{0.0f, 0.0f, 0.0f};
  Vector3f mShakeOffset{0.0f, 0.0f, 0.0f};
  Vector3f mShakeVelocity{0.0f, 0.0f, 0.0f};

  // The book's 2D side, told by the picture-book state each frame: busy
  // (no camera input at all) and whether the C stick steers the view.
  bool mBookBusy = false;
  bool mBookCameraControl = false;

  // Tuning.
  float mWobbleChance = 0.5f;
  float mWobbleAmplitude = 0.5f;
  float mMotionKick = 0.05f;
  float mJoltChance = 0.008f;
  float mJoltExtra = 7.0f;
  float mWobbleStiffness = 0.12f;
  float mWobbleDamping = 0.95f;
  float mYawSpeed = 0.1f;
  float mHeightSpeed = 15.0f;
  float mEyeSmoothing = 0.3f;
  float mZoomSpeed = 0.8f;
  float mZoomSmoothing = 0.35f;
  float mStickSmoothingWide = 0.15f;
  float mStickSmoothingNarrow = 0.15f;
  float mShakeDamping = 0.63f;
  float mShakeSpringH = 0.5f;
  float mShakeSpringV = 0.77f;
  float mShakeSpringD = 0.5f;
  const char* mName = "図鑑カメラ";

 private:
  float groundHeight(const Vector3f& at);
};

// The book's tuning values outside the parameter file.
struct DebugParms {
  static constexpr std::int32_t kAlwaysReady = 2;
  float mHazeSmoothing = 0.05f;
  float mThrowSideOffset = 40.0f;
  float mThrowDrop = -100.0f;
  float mThrowScale = 1.0f;
  float mThrowHeight = 300.0f;
  float mThrowHeightRange = 100.0f;
  // Bit 1: the preview always counts as ready and selections do not
  // reload.
  std::int32_t mFlags = 0;
  const char* mName = "図鑑デバッグ";
};

}  // namespace IllustratedBook
}  // namespace Game
