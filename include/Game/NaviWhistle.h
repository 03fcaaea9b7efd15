// File: Game/NaviWhistle.h
//
// A captain's cursor and whistle: the cursor offset from the captain (on
// the ground plane, at most the cursor radius away; a push along the rim
// slides the cursor around it), the cursor point one unit above the
// ground under it, and the whistle circle around the cursor that grows
// while blowing (state 1) and fades (state 2) back to idle (state 0).
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Vector3.h"

namespace Game {

class Navi;

class NaviWhistle : public QKRHeapObject {
 public:
  enum State : std::uint16_t { kIdle = 0, kBlowing = 1, kFading = 2 };
  static constexpr float kIdleRadius = 10.0f;

  explicit NaviWhistle(Navi* navi) : mNavi(navi) {}

  // Idle, radius 10, colour (255, 150, 0, 120), the cursor half the
  // cursor radius ahead of the captain.
  void init();
  void start();
  void stop();
  bool isIdle() const { return mState == kIdle; }
  // Turns the offset to the angle, keeping its horizontal length.
  void setDirectionKeepLength(float angle);
  // Moves the cursor by the stick (lock: onto the captain), then the point
  // and the timer.
  void update(const Vector3f& stick, bool lock);
  void updatePosition();
  void updateWhistle();

  Vector3f mOffset{0.0f, 0.0f, 0.0f};
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  Vector3f mFloorOffset{0.0f, 1.0f, 0.0f};
  float mRadius = kIdleRadius;
  std::uint16_t mState = kIdle;
  float mTime = 0.0f;
  // Set when a blow ends, cleared when one starts.
  std::uint8_t mReleased = 0;
  Navi* mNavi;
  std::uint8_t mColour[4] = {255, 150, 0, 120};
};

}  // namespace Game
