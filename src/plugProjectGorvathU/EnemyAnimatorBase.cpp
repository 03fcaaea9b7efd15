// The enemy animators' steps.
#include "Game/EnemyAnimatorBase.h"

namespace Game {

// Advances the rate by one step per call, so the speed of the change depends on the call rate.
// False means already stopped; the call that reaches the stop still returns true, with a
// multiplier of 0. Slowing down wins if both flags are set.
bool EnemyAnimatorBase::applyModes() {
  if ((mFlags & kStopped) != 0) return false;
  if ((mFlags & kSlowingDown) != 0) {
    mRateMultiplier *= 0.9f;
    // From 1.0 the multiplier falls below 0.1 on the 22nd call (0.9 to the 22nd is about 0.098)
    // and then snaps to 0.
    if (mRateMultiplier < 0.1f) {
      mRateMultiplier = 0.0f;
      mFlags |= kStopped;
      mFlags &= ~kSpeedingUp;
    }
  } else if ((mFlags & kSpeedingUp) != 0) {
    // Growth is by a factor, so it needs a multiplier above zero to start from.
    mRateMultiplier *= 1.1f;
    if (mRateMultiplier > 1.0f) mRateMultiplier = 1.0f;
  }
  return true;
}

void EnemyAnimatorBase::animate(int index, float step) {
  if (!applyModes()) {
    getAnimator().animate(0.0f);
    return;
  }
  getAnimator(index).animate(step * mRateMultiplier);
}

void EnemyAnimatorBase::animate(float step) {
  if (!applyModes()) {
    getAnimator().animate(0.0f);
    return;
  }
  getAnimator().animate(step * mRateMultiplier);
}

void EnemyBlendAnimatorBase::animate(float step) {
  // One function object shared by all blending enemies.
  static SysShape::BlendLinearFun linear;
  if (isStopped()) step = 0.0f;
  mBlend.animate(&linear, step, step, step);
}

// The single animators get no listener; the one passed in goes to the blend.
void EnemyBlendAnimatorBase::startBlend(int animA, int animB, SysShape::BlendFunction* function, float blendTime,
                                        SysShape::MotionListener* listener) {
  mBlend.mAnimatorA.startAnim(animA, nullptr);
  mBlend.mAnimatorB.startAnim(animB, nullptr);
  mBlend.startBlend(function, blendTime, listener);
}

void EnemyBlendAnimatorBase::animate(SysShape::BlendFunction* function, float blendStep, float rateA, float rateB) {
  if (isStopped()) {
    blendStep = 0.0f;
    rateA = 0.0f;
    rateB = 0.0f;
  }
  mBlend.animate(function, blendStep, rateA, rateB);
}

}  // namespace Game
