// Material animations and their animators.
#include "sysVTU/MaterialAnim.h"

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DAnmLoader.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Sys {

namespace {
// Binds texture-pattern and TEV-register animations to a model's materials and moves them through
// their frames. An animation object is attached once to loaded data, which resolves material ids
// and builds its slot tables. An animator then points at that animation, binds it to the material
// table and advances mFrame, with the subclass's step deciding what happens at the ends. The frame
// is stored in the animation data itself, so animators sharing one animation overwrite each
// other's frame there.
constexpr const char* kFile = "src\\sysVTU\\sysMaterialAnim";
}  // namespace

void MatBaseAnimation::attachResource(void* file, std::uint32_t size, Q3DModelData* data) {
  // A second attach is refused and the first model kept, since applying and removing go through
  // mModelData.
  if (mModelData != nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mModelData = data;
  attach(file, size, data);
}

float MatBaseAnimation::getFrameMax() {
  Q3DAnmBase* anm = getAnimation();
  if (anm == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return 0.0f;
  }
  // Widened to float because animators compare it with a fractional mFrame.
  return static_cast<float>(anm->getFrameMax());
}

void MatTexAnimation::attach(void* file, std::uint32_t size, Q3DModelData* data) {
  if (mAnm != nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  Q3DAnmBase* anm = Q3DAnmLoader::load(file, size);
  // The kind has to be checked before the static_cast below, which would accept a file of another
  // kind unnoticed.
  if (anm == nullptr || anm->getKind() != Q3DAnmBase::kTexPattern) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mAnm = static_cast<Q3DAnmTexPattern*>(anm);
  if (data != nullptr && data->getMaterialTable().mMaterialName != nullptr) {
    // Material ids are matched through the model's name table, so this step is left out when there
    // is no model or no names.
    mAnm->searchUpdateMaterialID(*data->getMaterialTable().mMaterialName);
  }
  Q3DMaterialTable::makeTexNoAnmSlots(mAnm, &mEntries);
}

Q3DAnmBase* MatTexAnimation::getAnimation() { return mAnm; }

void MatTexAnimation::applyToMaterials() {
  // Without a model or loaded data there is nothing to bind, so an animation whose attach failed
  // is skipped quietly.
  if (mModelData != nullptr && mAnm != nullptr) {
    mModelData->getMaterialTable().bindTexNoAnimation(mAnm);
  }
}

void MatTexAnimation::removeFromMaterials() {
  if (mModelData != nullptr && mAnm != nullptr) {
    mModelData->getMaterialTable().unbindTexNoAnimation(mAnm);
  }
}

void MatTevRegAnimation::attach(void* file, std::uint32_t size, Q3DModelData* data) {
  if (mAnm != nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  Q3DAnmBase* anm = Q3DAnmLoader::load(file, size);
  if (anm == nullptr || anm->getKind() != Q3DAnmBase::kTevRegKey) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mAnm = static_cast<Q3DAnmTevRegKey*>(anm);
  if (data != nullptr) mAnm->searchUpdateMaterialID(data);
  // One animation fills two slot tables here, one for colour registers and one for konst
  // registers.
  Q3DMaterialTable::makeTevRegAnmSlots(mAnm, &mColorEntries, &mKonstEntries);
}

Q3DAnmBase* MatTevRegAnimation::getAnimation() { return mAnm; }

void MatTevRegAnimation::applyToMaterials() {
  if (mModelData != nullptr && mAnm != nullptr) {
    mModelData->getMaterialTable().bindTevRegAnimation(mAnm);
  }
}

void MatTevRegAnimation::removeFromMaterials() {
  if (mModelData != nullptr && mAnm != nullptr) {
    mModelData->getMaterialTable().unbindTevRegAnimation(mAnm);
  }
}

void MatBaseAnimator::start(MatBaseAnimation* animation) {
  // The old animation is unbound before the new one is bound; in the other order, restarting the
  // same animation would leave it unbound.
  if (mAnimation != nullptr) mAnimation->removeFromMaterials();
  mAnimation = animation;
  if (mAnimation != nullptr) mAnimation->applyToMaterials();
  mFrame = 0.0f;
}

void MatBaseAnimator::animate(float speed) {
  // Binding is repeated on every call, ahead of the step, so materials bound to something else in
  // between come back to this animation.
  if (mAnimation != nullptr) mAnimation->applyToMaterials();
  step(speed * frameTime());
}

// Adds delta, clamps to 0 through the frame maximum and reports which case occurred, leaving
// looping or turning to the caller. With a maximum of 30, going from 29.5 by 1 stores 30 and
// returns kReachedEnd. Landing exactly on the maximum counts as the end too.
std::uint32_t MatBaseAnimator::stepFrame(float delta) {
  if (mAnimation == nullptr || mAnimation->getAnimation() == nullptr) return kNoAnimation;
  const float frames = mAnimation->getFrameMax();
  std::uint32_t status = kRunning;
  mFrame += delta;
  if (mFrame < 0.0f) {
    mFrame = 0.0f;
    status = kClampedLow;
  } else if (mFrame >= frames) {
    mFrame = frames;
    status = kReachedEnd;
  }
  mAnimation->getAnimation()->setFrame(mFrame);
  return status;
}

void MatBaseAnimator::setCurrFrame(float frame) {
  if (mAnimation == nullptr || mAnimation->getAnimation() == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  const float frames = mAnimation->getFrameMax();
  if (frame < 0.0f) frame = 0.0f;
  if (frame > frames) frame = frames;
  // Only the animator's own frame changes; the animation data receives it at the next step or
  // hold.
  mFrame = frame;
}

// Rebinds and shows the current frame again without advancing it.
void MatBaseAnimator::hold() {
  if (mAnimation == nullptr || mAnimation->getAnimation() == nullptr) return;
  mAnimation->applyToMaterials();
  mAnimation->getAnimation()->setFrame(mFrame);
}

void MatLoopAnimator::step(float delta) {
  // The animation still shows its last frame for this step, as stepFrame has already set it. Only
  // mFrame returns to 0, and any overshoot is dropped.
  if (stepFrame(delta) == kReachedEnd) mFrame = 0.0f;
}

void MatRepeatAnimator::step(float delta) {
  if (mForward) {
    if (stepFrame(delta) == kReachedEnd) mForward = 0;
    return;
  }
  if (mAnimation == nullptr || mAnimation->getAnimation() == nullptr) return;
  const float frames = mAnimation->getFrameMax();
  // Going backward subtracts the same delta that going forward adds, so the caller passes a
  // positive speed in both directions.
  const float next = mFrame - delta;
  mFrame = next < 0.0f ? 0.0f : (next > frames ? frames : next);
  mAnimation->getAnimation()->setFrame(mFrame);
  // The turn needs a step below 0. From 0.5 with delta 1 it turns at once; from 1 it lands on 0,
  // and the following step turns it.
  if (next < 0.0f) mForward = 1;
}

}  // namespace Sys
