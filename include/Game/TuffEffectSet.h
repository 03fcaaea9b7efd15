// File: Game/TuffEffectSet.h
//
// A tuff's effect set in its first form: the flags of the effects that are
// on (the sign bit while suspended, the previous flags beside it), its
// colour, the points it follows and what was asked of it last, so the
// world and its tests can read it back; the emitters behind it are the
// effect code's. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Vector3.h"

namespace Game {

// One tuff's effects: the flags of the effects that are on (the sign bit
// while suspended, the previous flags beside it), its colour and what
// was asked of it last.
class TuffEffectSet : public QKRHeapObject {
 public:
  static constexpr std::uint32_t kFreeGlow = 0x01;
  static constexpr std::uint32_t kDopeGlow = 0x02;
  static constexpr std::uint32_t kFire = 0x04;
  static constexpr std::uint32_t kGas = 0x08;
  static constexpr std::uint32_t kWet = 0x10;
  static constexpr std::uint32_t kInWater = 0x20;
  static constexpr std::uint32_t kSuspended = 0x80000000u;

  void init() {
    mFlags = 0;
    mSavedFlags = 0;
    mColour = -1;
  }
  void bind(const Vector3f* tip, const Vector3f* base) {
    mLeafTip = tip;
    mLeafBase = base;
  }
  void setColour(int colour) { mColour = colour; }
  void update() { ++mUpdates; }
  void setFlag(std::uint32_t flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
  bool isFlag(std::uint32_t flag) const { return (mFlags & flag) != 0; }
  // The in-water effect on, with its splash when it was off.
  void setInWater(bool on) {
    if (on && !isFlag(kInWater)) ++mSplashes;
    setFlag(kInWater, on);
  }
  void setWaterHeight(float height) { mWaterHeight = height; }
  // Remembers the flags and stops everything; restore starts what they
  // named again.
  void suspend() {
    if ((mFlags & kSuspended) != 0) return;
    mSavedFlags = mFlags;
    mFlags = kSuspended;
  }
  void restore() {
    if ((mFlags & kSuspended) == 0) return;
    mFlags = mSavedFlags;
  }
  void killAll() { mFlags = 0; }
  void createDeathEffect(const Vector3f& position, int colour) {
    ++mDeathEffects;
    mDeathPosition = position;
    mDeathColour = colour;
  }

  std::uint32_t mFlags = 0;
  std::uint32_t mSavedFlags = 0;
  int mColour = -1;
  const Vector3f* mLeafTip = nullptr;
  const Vector3f* mLeafBase = nullptr;
  float mWaterHeight = 0.0f;
  int mUpdates = 0;
  int mSplashes = 0;
  int mDeathEffects = 0;
  Vector3f mDeathPosition{0.0f, 0.0f, 0.0f};
  int mDeathColour = -1;
};

}  // namespace Game
