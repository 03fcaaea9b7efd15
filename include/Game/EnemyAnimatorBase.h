// File: Game/EnemyAnimatorBase.h
//
// The animators through which an enemy plays its model's motions: the
// abstract `Game::EnemyAnimatorBase` (frame rate, rate multiplier and the
// stop, slow-down and speed-up bits), the single-animator kind most
// families use (`Game::EnemyAnimator`, type tag "base") and the blending
// kind (`Game::EnemyBlendAnimatorBase`, two animators cross-faded, type
// tag "blnd"). Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysVTU/ShapeAnimation.h"

namespace Game {

class EnemyAnimatorBase : public QKRHeapObject {
 public:
  static constexpr std::uint32_t kStopped = 1u << 0;
  static constexpr std::uint32_t kSlowingDown = 1u << 1;
  static constexpr std::uint32_t kSpeedingUp = 1u << 2;
  // The character codes of "base" and "blnd" read as big-endian numbers.
  static constexpr std::uint32_t kTagBase = 0x62617365u;
  static constexpr std::uint32_t kTagBlend = 0x626C6E64u;

  virtual ~EnemyAnimatorBase() = default;
  virtual void setAnimMgr(SysShape::AnimMgr* mgr) = 0;
  virtual SysShape::Animator& getAnimator(int index) = 0;
  virtual SysShape::Animator& getAnimator() = 0;
  // Steps animator `index` (or the main one) by step x the multiplier,
  // which the slow-down and speed-up bits change once a call; a stopped
  // animator steps the main one by 0.
  virtual void animate(int index, float step);
  virtual void animate(float step);
  virtual void resetFrameRate() { mFrameRate = 30.0f; }
  virtual std::uint32_t getTypeTag() { return kTagBase; }
  // The pose calculator of the current animation (null when none plays),
  // which the model's root joint is given.
  virtual Q3DMtxCalc* getCalc() = 0;

  bool isStopped() const { return (mFlags & kStopped) != 0; }

  float mFrameRate = 30.0f;
  float mRateMultiplier = 1.0f;
  std::uint32_t mFlags = 0;

 private:
  // The multiplier's change of one call; false when stopped.
  bool applyModes();
};

// One embedded animator; the index is ignored.
class EnemyAnimator : public EnemyAnimatorBase {
 public:
  void setAnimMgr(SysShape::AnimMgr* mgr) override { mAnimator.mMgr = mgr; }
  SysShape::Animator& getAnimator(int) override { return mAnimator; }
  SysShape::Animator& getAnimator() override { return mAnimator; }
  Q3DMtxCalc* getCalc() override { return mAnimator.getCalc(); }

  SysShape::Animator mAnimator;
};

class EnemyBlendAnimatorBase : public EnemyAnimatorBase {
 public:
  void setAnimMgr(SysShape::AnimMgr* mgr) override { mBlend.setAnimMgr(mgr); }
  SysShape::Animator& getAnimator(int index) override { return index == 1 ? mBlend.mAnimatorB : mBlend.mAnimatorA; }
  SysShape::Animator& getAnimator() override { return mBlend.mAnimatorA; }
  // The linear blend with step as blend step and both rates (0 while
  // stopped); the multiplier and its modes do not apply.
  void animate(float step) override;
  using EnemyAnimatorBase::animate;
  std::uint32_t getTypeTag() override { return kTagBlend; }
  Q3DMtxCalc* getCalc() override { return mBlend.getCalc(); }

  // Animator 0 starts A and animator 1 B (no listeners), then the blend
  // starts with the function, time and listener.
  void startBlend(int animA, int animB, SysShape::BlendFunction* function, float blendTime,
                  SysShape::MotionListener* listener);
  void endBlend() { mBlend.endBlend(); }
  // The blend animator's step; three zeros while stopped.
  void animate(SysShape::BlendFunction* function, float blendStep, float rateA, float rateB);

  SysShape::BlendAnimator mBlend;
};

}  // namespace Game
