// File: Game/TuffEffectSet.h
//
// A tuff's effect set: the flags of the effects that are on (the sign bit
// while the whole set is suspended, the previous flags beside it), its
// colour and the points it follows, over the plant creatures' shared
// emitters (`efx::TTuffEffectSet`): switching a flag starts or ends its
// effect, with the ending effect of the fire, gas and wet effects; the
// free glow shows only while the dope glow is off. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "efx/efxTuffSets.h"
#include "sysCommonU/Vector3.h"

namespace Game {

class TuffEffectSet : public QKRHeapObject {
 public:
  static constexpr std::uint32_t kFreeGlow = 0x01;
  static constexpr std::uint32_t kDopeGlow = 0x02;
  static constexpr std::uint32_t kFire = 0x04;
  static constexpr std::uint32_t kGas = 0x08;
  static constexpr std::uint32_t kWet = 0x10;
  static constexpr std::uint32_t kInWater = 0x20;
  // The thrown tuff's trail and blur, and the black tuff's dive trail.
  static constexpr std::uint32_t kThrowBlur = 0x40;
  static constexpr std::uint32_t kDiveTrail = 0x100;
  static constexpr std::uint32_t kSuspended = 0x80000000u;

  // Every effect ended; no flags, no colour.
  void init();
  // The leaf tip (glows), the leaf base, the body's position (fire, gas,
  // wet, ripples, splashes, the throw trail and the dive trail) and its
  // base transform (the throw blur).
  void bind(const Vector3f* tip, const Vector3f* base, const Vector3f* position, const Matrix34* body = nullptr);
  void setColour(int colour);
  // The shared emitters' per-tick work (burn-out smoke, ripples).
  void update() { mEffects.update(); }
  // Starts or ends the flag's effect; while suspended only the remembered
  // flags change.
  void setFlag(std::uint32_t flag, bool on);
  bool isFlag(std::uint32_t flag) const { return (mFlags & flag) != 0; }
  // The in-water effect, with its splash when it was off.
  void setInWater(bool on);
  void setWaterHeight(float height);
  // Remembers the flags and stops everything; restore starts what they
  // name again.
  void suspend();
  void restore();
  // Every effect stops; no flag stays on.
  void killAll();
  void createDeathEffect(const Vector3f& position, int colour);

  std::uint32_t mFlags = 0;
  std::uint32_t mSavedFlags = 0;
  int mColour = -1;
  const Vector3f* mLeafTip = nullptr;
  const Vector3f* mLeafBase = nullptr;
  const Vector3f* mPosition = nullptr;
  const Matrix34* mBody = nullptr;
  float mWaterHeight = 0.0f;
  efx::TTuffEffectSet mEffects;

 private:
  // Starts what `after` has on and `before` had not, ends the reverse.
  void apply(std::uint32_t before, std::uint32_t after);
};

}  // namespace Game
