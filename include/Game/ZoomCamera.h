// File: Game/ZoomCamera.h
//
// The camera of the appraisal zoom view: it orbits the enlarged subject
// at three quarters of its viewing distance, turned with the C-stick of
// its pad (yaw freely, pitch within 0.5340708 of where it started), and
// sounds the turn sound every frame the stick turns it. Owned by the
// section. Game thread only.
#pragma once

#include "Game/BaseGameSection.h"
#include "sysCommonU/Camera.h"

class Controller;

namespace Game {

class BaseGameSection::ZoomCamera : public LookAtCamera {
 public:
  static constexpr float kYawStep = 0.12566371f;    // 2π/50 a frame at full tilt
  static constexpr float kPitchStep = 0.06283186f;  // 2π/100
  static constexpr float kPitchRange = 0.5340708f;
  static constexpr float kDeadZone = 0.2f;
  static constexpr std::uint32_t kTurnSound = 4228;

  ~ZoomCamera() override;
  // Orbit the point at distance d, from the height h above it (the pitch
  // is asin(h / d) from the vertical), with the pad's C-stick.
  void start(float distance, float height, const Vector3f& lookAt, Controller* pad);
  // The eye and up vector from the yaw, pitch and orbit radius.
  void updatePosition();
  // The C-stick's turn, then the position.
  void doUpdate() override;
  // The distance at which a sphere of radius r fills `percent` of the
  // view's height (a radius below 0.01 counts as 100).
  float calcProperDistance(float percent, float radius) const;

  float mYaw = 0.0f;
  float mPitch = 0.0f;
  float mOrbitRadius = 0.0f;
  float mDistance = 0.0f;
  float mBasePitch = 0.0f;
  Controller* mPad = nullptr;
  // Turn sounds asked for (the system sound plays when a sound system
  // runs).
  int mTurnSounds = 0;
};

}  // namespace Game
