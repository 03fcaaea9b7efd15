// Model effects and the particle manager's list of them.
#include "sysVTU/ModelEffect.h"

#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"

namespace {
constexpr const char* kFile = "src\\sysVTU\\modelEffect";
}  // namespace

ModelEffectData::~ModelEffectData() { QKRHeap::freeFromAnyHeap(mModelData); }

// init() runs before the manager is checked, so the data is set up even when there is no
// ParticleMgr and only the registration is left out.
void ModelEffectData::registerData() {
  init();
  if (ParticleMgr::sInstance == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  ParticleMgr::sInstance->mModelEffectData.add(this);
}

// Replaces the pointer array but leaves the models that the old one pointed at alone. The count
// and the array stay in step: a negative count becomes 0, and a failed allocation resets the count
// to 0, so a loop up to mModelDataCount does not run over a null array.
void ModelEffectData::allocModelData(int count) {
  QKRHeap::freeFromAnyHeap(mModelData);
  mModelData = nullptr;
  mModelDataCount = count < 0 ? 0 : count;
  if (mModelDataCount == 0) return;
  mModelData = static_cast<Q3DModelData**>(QKRHeap::alloc(
      static_cast<std::uint32_t>(sizeof(Q3DModelData*) * mModelDataCount), 4, nullptr));
  if (mModelData == nullptr) {
    mModelDataCount = 0;
    return;
  }
  for (int i = 0; i < mModelDataCount; ++i) mModelData[i] = nullptr;
}

// onCreate() runs once the effect is in the manager's list, and also when there is no manager to
// list it.
ModelEffect* ModelEffectData::create(ModelEffectCreateArg& arg) {
  ModelEffect* effect = make(arg);
  if (effect == nullptr) return nullptr;
  if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->mModelEffects.add(effect);
  effect->onCreate();
  return effect;
}

ModelEffect::~ModelEffect() = default;

void ModelEffect::doAnimation() {
  if (mModel != nullptr && mModel->mModel != nullptr) {
    vesper::mtx::copy(mWorldMatrix.mMatrix, mModel->mModel->mBaseMtx);
    mModel->mModel->calc();
  }
  // Cleared before the early returns below, so a hidden effect, or one without a current Graphics,
  // counts as visible nowhere instead of keeping last frame's answer.
  for (std::uint8_t& v : mVisible) v = 0;
  if (mHidden == 1) return;
  Sys::Sphere sphere;
  getBoundingSphere(sphere);
  Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
  if (graphics == nullptr) return;
  const int count = graphics->mViewportCount < kMaxViewports ? graphics->mViewportCount : kMaxViewports;
  for (int i = 0; i < count; ++i) {
    Viewport* viewport = graphics->getViewport(i);
    if (viewport == nullptr || !viewport->isVisible() || viewport->mCamera == nullptr) continue;
    bool visible;
    if (useCylinderCulling(i)) {
      Sys::Cylinder cylinder;
      getBoundingCylinder(cylinder);
      visible = viewport->mCamera->isCylinderVisible(cylinder);
    } else {
      visible = viewport->mCamera->isVisible(sphere);
    }
    mVisible[i] = visible ? 1 : 0;
  }
}

void ModelEffect::doEntry() {
  if (mModel == nullptr) return;
  // Uses the flags set by doAnimation(), which therefore has to run first. One viewport that sees
  // the effect is enough to show its shapes; doSetView() then sorts out each view. The model is
  // entered even when all its shapes are hidden.
  if (mVisible[0] || mVisible[1]) {
    mModel->showAll();
  } else {
    mModel->hideAll();
  }
  onEntry();
  if (mModel->mModel != nullptr) mModel->mModel->entry();
}

void ModelEffect::doSetView(int viewport) {
  if (mModel == nullptr) return;
  mModel->setCurrentViewNo(static_cast<std::uint32_t>(viewport));
  if (isVisibleIn(viewport)) {
    mModel->clearShapePacketFlag();
  } else {
    mModel->setShapePacketFlag();
  }
}

void ModelEffect::doViewCalc() {
  if (mModel != nullptr) mModel->viewCalc();
}
