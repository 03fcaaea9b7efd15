// File: TSM/WorldMapRocket.h
//
// The world map's rocket engine sound: pan and surround follow the
// rocket's place on the screen, and a state (0..7, set by the world-map
// screen) gives its volume and pitch: silent, rising to lift-off, cruising,
// idling, ducked and restored. A duck saves the volume it will restore on
// each entry into the ducked state. One per world-map sound scene. Game
// thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class QAISound;

namespace TSM {

class WorldMapRocket : public QKRHeapObject {
 public:
  enum State : std::int32_t { kSilent = 0, kLiftOff1, kLiftOff2, kBoost, kCruise, kIdle, kDucked, kRestore };

  WorldMapRocket() = default;
  virtual ~WorldMapRocket() = default;

  void setState(std::int32_t state);
  std::int32_t getState() const { return mState; }
  // Every frame with the rocket's screen position; the sound or null.
  QAISound* update(float x, float y);
  // Pan and surround of a screen position.
  float panAt(float x) const;
  float surroundAt(float y) const;

  // System sound 4129, the running one re-used.
  virtual QAISound* startEngineSound();

  std::int32_t mState = kSilent;
  float mRangeX[2] = {0.0f, 608.0f};
  float mCurveX = 4.0f;
  float mRangeY[2] = {100.0f, 260.0f};
  float mCurveY = 4.0f;
  // The volume a duck restores, taken at the first ducked frame after
  // each entry into the ducked state.
  float mSavedVolume = 0.0f;
  bool mSavePending = false;
};

// The current scene's rocket (null without a world-map scene).
WorldMapRocket* getWorldMapRocket();

}  // namespace TSM
