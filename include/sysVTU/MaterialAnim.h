// File: sysVTU/MaterialAnim.h
//
// Material animations of models: a `Sys::MatBaseAnimation` binds one kit
// texture-pattern or TEV-register animation file to a model data's
// materials (which must have their animation slots, see the shape model),
// and a `Sys::MatBaseAnimator` plays it: `Sys::MatLoopAnimator` loops it,
// `Sys::MatRepeatAnimator` plays it forward and backward in turn.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class Q3DAnmBase;
class Q3DAnmTexPattern;
class Q3DAnmTevRegKey;
class Q3DModelData;
class Q3DTexNoAnm;
template <typename T>
struct Q3DMaterialAnmEntry;

namespace Sys {

class MatBaseAnimation : public QKRHeapObject {
 public:
  virtual ~MatBaseAnimation() = default;
  virtual void attach(void* file, std::uint32_t size, Q3DModelData* data) = 0;
  virtual Q3DAnmBase* getAnimation() = 0;
  virtual void applyToMaterials() = 0;
  virtual void removeFromMaterials() = 0;

  // Binds once ("T2Assert" for a second binding), then attach.
  void attachResource(void* file, std::uint32_t size, Q3DModelData* data);
  // The kit animation's frame count ("T2Assert" without one).
  float getFrameMax();

  Q3DModelData* mModelData = nullptr;
};

class MatTexAnimation : public MatBaseAnimation {
 public:
  void attach(void* file, std::uint32_t size, Q3DModelData* data) override;
  Q3DAnmBase* getAnimation() override;
  void applyToMaterials() override;
  void removeFromMaterials() override;

  Q3DAnmTexPattern* mAnm = nullptr;
  Q3DTexNoAnm* mEntries = nullptr;
};

class MatTevRegAnimation : public MatBaseAnimation {
 public:
  void attach(void* file, std::uint32_t size, Q3DModelData* data) override;
  Q3DAnmBase* getAnimation() override;
  void applyToMaterials() override;
  void removeFromMaterials() override;

  Q3DAnmTevRegKey* mAnm = nullptr;
  Q3DMaterialAnmEntry<Q3DAnmTevRegKey>* mColorEntries = nullptr;
  Q3DMaterialAnmEntry<Q3DAnmTevRegKey>* mKonstEntries = nullptr;
};

class MatBaseAnimator {
 public:
  enum Status : std::uint32_t { kRunning = 0, kClampedLow = 1, kReachedEnd = 2, kNoAnimation = 0x8000 };

  virtual ~MatBaseAnimator() = default;
  // Takes the previous animation off the materials, puts this one on, frame 0.
  virtual void start(MatBaseAnimation* animation);
  virtual void restart() {}
  virtual void step(float delta) {}

  // Applies the animation again (materials may be shared), then steps by
  // speed (animation frames a second) x the System frame time.
  void animate(float speed);
  std::uint32_t stepFrame(float delta);
  // Clamped to [0, frame count]; "T2Assert" without an animation.
  void setCurrFrame(float frame);
  // Applies the animation at its current frame without stepping.
  void hold();

  MatBaseAnimation* mAnimation = nullptr;
  float mFrame = 0.0f;
};

class MatLoopAnimator : public MatBaseAnimator {
 public:
  // At the end the frame goes back to 0 for the next step.
  void step(float delta) override;
};

class MatRepeatAnimator : public MatBaseAnimator {
 public:
  void restart() override { mForward = 1; }
  void step(float delta) override;

  std::uint8_t mForward = 1;
};

}  // namespace Sys
