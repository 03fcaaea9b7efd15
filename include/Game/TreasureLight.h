// File: Game/TreasureLight.h
//
// The light set the game sections light treasures with: a main light and
// a specular light placed on a sphere of radius 3000 by a yaw and a pitch
// (300 and 330 degrees), both aimed at the centre, and a dark grey
// ambient colour. Game thread.
#pragma once

#include "sysVTU/Light.h"

namespace TreasureLight {

class Mgr : public LightMgr {
 public:
  static constexpr float kRadius = 3000.0f;

  Mgr();
  ~Mgr() override;

  // The placement, then the lights as the base sets them.
  void set(const Matrix34& viewMatrix) override;
  void setFor(Graphics& graphics) override;
  // The position and direction from the two angles.
  void updateLights();

  LightObj mMainLight;
  LightObj mSpecLight;
  float mYaw = 300.0f;
  float mPitch = 330.0f;
  // The main light's mode byte.
  std::uint8_t mMainMode = 3;
};

}  // namespace TreasureLight
