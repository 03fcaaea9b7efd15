// File: sysCommonU/MoveInfo.h
//
// The moving-sphere record every trace-move query carries: the caller
// (a creature's move query) fills the sphere, velocity, factors, flags and
// thresholds and clears the results; the map and platform traces move the
// sphere, reflect the velocity and fill the floor, wall and ceiling
// contacts. The callback and the recorder are called synchronously from
// the query; their lifetime is the caller's. Game thread only.
#pragma once

#include <cstdint>

#include "sysCommonU/Geometry.h"
#include "sysCommonU/Vector3.h"

class TriangleHitRecorder;

namespace Game {
class Creature;
}
namespace Sys {
struct Triangle;
}

struct MoveInfo {
  // Called with the contact point and the normal of every hit.
  struct HitCallback {
    virtual ~HitCallback();
    virtual void invoke(Vector3f& point, Vector3f& normal) = 0;
  };

  MoveInfo() = default;
  MoveInfo(Sys::Sphere* sphere, Vector3f* velocity, float bounceFactor)
      : mMoveSphere(sphere), mVelocity(velocity), mBounceFactor(bounceFactor) {}

  Sys::Sphere* mMoveSphere = nullptr;
  Vector3f* mVelocity = nullptr;
  float mBounceFactor = 0.0f;
  HitCallback* mCallback = nullptr;
  // 1 selects the tolerant mode (1) of the sphere-triangle test.
  std::uint8_t mUseToleranceMode = 0;
  std::uint8_t mUseCylinder = 0;
  Vector3f mCylinderAxis{0.0f, 0.0f, 0.0f};
  float mCylinderLength = 0.0f;
  float mWallThreshold = 0.0f;
  float mFloorThreshold = 0.0f;
  Sys::Triangle* mFloorTriangle = nullptr;
  Sys::Triangle* mWallTriangle = nullptr;
  Sys::Triangle* mCeilingTriangle = nullptr;
  Vector3f mFloorNormal{0.0f, 0.0f, 0.0f};
  Vector3f mWallNormal{0.0f, 0.0f, 0.0f};
  Vector3f mCeilingNormal{0.0f, 0.0f, 0.0f};
  // Written only by a room map's hidden floor.
  Vector3f mHiddenFloorNormal{0.0f, 0.0f, 0.0f};
  Vector3f mHiddenFloorContact{0.0f, 0.0f, 0.0f};
  TriangleHitRecorder* mHitRecorder = nullptr;
  // The room of the last triangle hit in a cave.
  int mRoomIndex = -1;
  // The creature that moves (platform contacts are reported to it), or
  // null.
  Game::Creature* mCreature = nullptr;

  // Set while a dynamic creature's particle is traced through the map,
  // cleared for its platform trace.
  std::uint8_t mMapFlag = 0;
};
