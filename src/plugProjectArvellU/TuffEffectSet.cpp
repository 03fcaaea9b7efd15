// A tuff's effect set over the plant creatures' shared emitters.
#include "Game/TuffEffectSet.h"

namespace Game {

namespace {

// Turns a tuff's flags into running particle effects. setFlag works out the new flag word and
// apply compares it with the old one, starting what was switched on and fading what was switched
// off. While suspended, changes gather in mSavedFlags, and restore replays them through apply. The
// pointers given to bind are stored and not copied from, so what they point at must outlive their
// use here.
bool haloShown(std::uint32_t flags) {
  return (flags & TuffEffectSet::kFreeGlow) != 0 && (flags & TuffEffectSet::kDopeGlow) == 0;
}

}  // namespace

void TuffEffectSet::init() {
  mEffects.killAll();
  mEffects.init();
  mFlags = 0;
  mSavedFlags = 0;
  mColour = -1;
  mEffects.mPosition = mPosition;
}

void TuffEffectSet::bind(const Vector3f* tip, const Vector3f* base, const Vector3f* position, const Matrix34* body) {
  mLeafTip = tip;
  mLeafBase = base;
  mPosition = position;
  mBody = body;
  mEffects.mPosition = position;
}

void TuffEffectSet::setColour(int colour) {
  // A halo on shows the new colour.
  const bool halo = (mFlags & kSuspended) == 0 && haloShown(mFlags) && efx::tfEffectMgr != nullptr && mLeafTip != nullptr;
  // Faded before the colour changes and created after it, so that the new halo starts with the new
  // colour.
  if (halo) mEffects.fadeKourin();
  mColour = colour;
  mEffects.mColour = colour;
  if (halo) mEffects.createKourin(mLeafTip);
}

void TuffEffectSet::setFlag(std::uint32_t flag, bool on) {
  if ((mFlags & kSuspended) != 0) {
    // Nothing is shown while suspended. If fire was on at suspend and is cleared here, restore
    // starts no burn.
    mSavedFlags = on ? (mSavedFlags | flag) : (mSavedFlags & ~flag);
    return;
  }
  const std::uint32_t after = on ? (mFlags | flag) : (mFlags & ~flag);
  apply(mFlags, after);
  mFlags = after;
}

void TuffEffectSet::setInWater(bool on) {
  // Splashes only on the change from dry to wet, so the old flag must be read before setFlag
  // updates it.
  if (on && !isFlag(kInWater) && (mFlags & kSuspended) == 0 && mPosition != nullptr && efx::tfEffectMgr != nullptr) {
    efx::createTfWaterEnter(*mPosition);
  }
  setFlag(kInWater, on);
}

void TuffEffectSet::setWaterHeight(float height) {
  mWaterHeight = height;
  // Stores the address of this object's own member, so later heights are seen without another
  // call, but the set must not be moved while its effects are in use.
  mEffects.mWaterHeight = &mWaterHeight;
}

void TuffEffectSet::suspend() {
  // A second suspend would overwrite the saved flags with kSuspended alone.
  if ((mFlags & kSuspended) != 0) return;
  mSavedFlags = mFlags;
  mEffects.killAll();
  mEffects.mFlags &= ~efx::TTuffEffectSet::kRipples;
  mFlags = kSuspended;
}

void TuffEffectSet::restore() {
  if ((mFlags & kSuspended) == 0) return;
  mFlags = 0;
  // Comparing against 0 makes each saved flag count as newly started, which brings back the
  // emitters that suspend killed.
  apply(0, mSavedFlags);
  mFlags = mSavedFlags;
}

void TuffEffectSet::killAll() {
  mEffects.killAll();
  mEffects.mFlags &= ~efx::TTuffEffectSet::kRipples;
  // Clears kSuspended too, so a later restore does nothing.
  mFlags = 0;
  mSavedFlags = 0;
}

void TuffEffectSet::createDeathEffect(const Vector3f& position, int colour) {
  if (colour != 5 && efx::tfEffectMgr == nullptr) return;
  efx::createTfDead(position, colour);
}

void TuffEffectSet::apply(std::uint32_t before, std::uint32_t after) {
  // Without the shared emitters (a world with no particles) only the
  // flags change.
  if (efx::tfEffectMgr == nullptr) return;
  // Going from fire and gas to gas and wet starts wet, ends fire and leaves the gas running.
  const std::uint32_t started = after & ~before;
  const std::uint32_t ended = before & ~after;
  // The halo depends on two flags, so its shown state is compared and not a single bit: doping
  // fades it, and the end of doping brings it back if kFreeGlow is still set.
  if (haloShown(after) != haloShown(before) && mLeafTip != nullptr) {
    if (haloShown(after)) {
      mEffects.createKourin(mLeafTip);
    } else {
      mEffects.fadeKourin();
    }
  }
  if ((started & kDopeGlow) != 0 && mLeafTip != nullptr) mEffects.createDoping(mLeafTip);
  if ((ended & kDopeGlow) != 0) mEffects.fadeDoping();
  if (mPosition == nullptr) return;
  if ((started & kFire) != 0) mEffects.createBurn(mPosition);
  if ((ended & kFire) != 0) {
    mEffects.fadeBurn();
    mEffects.createBurnSmoke(mPosition);
    efx::createTfBurnEnd(*mPosition);
  }
  if ((started & kGas) != 0) mEffects.createGas(mPosition);
  if ((ended & kGas) != 0) {
    mEffects.fadeGas();
    efx::createTfGasEnd(*mPosition);
  }
  if ((started & kWet) != 0) mEffects.createWaterPanic(mPosition);
  if ((ended & kWet) != 0) {
    mEffects.fadeWaterPanic();
    efx::createTfWaterEnd(*mPosition);
  }
  if ((started & kThrowBlur) != 0 && mBody != nullptr) mEffects.createThrown(mPosition, mBody);
  if ((ended & kThrowBlur) != 0) mEffects.fadeThrown();
  if ((started & kDiveTrail) != 0) mEffects.createBlackDown(mPosition);
  if ((ended & kDiveTrail) != 0) mEffects.fadeBlackDown();
  if ((started & kInWater) != 0) mEffects.mFlags |= efx::TTuffEffectSet::kRipples;
  if ((ended & kInWater) != 0) {
    mEffects.mFlags &= ~efx::TTuffEffectSet::kRipples;
    // Dropping the ripple flag is not enough here; ripples already running are removed by hand.
    mEffects.mRippleNear.remove();
    mEffects.mRippleFar.remove();
  }
}

}  // namespace Game
