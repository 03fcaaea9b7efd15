// The game's 3D particle manager: effect heap and file, emitter creation by
// user word, culling against the visible viewports, light tint, drawing by
// group, and the model effects' hooks.
#include "Game/ParticleMgr.h"

#include <cstdint>

#include "Game/GameLightMgr.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QPA/QPAResource.h"
#include "efx/TTfEffectMgr.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"

namespace {
// Owns one effect heap, the particle resource loaded into it and the emitter manager built on
// both, and routes emitter creation, culling and drawing through them. createHeap has to come
// before createMgr, because the resource and both managers are allocated inside that heap and go
// with it in deleteHeap. A resource's user word steers its group, tint and cull radius.
// setViewports stores the viewports and the visible count that create and the cull tests read
// later. Until createMgr has succeeded, creation returns null and update and draw skip the
// emitters.
constexpr const char* kFile = "particleMgr";
}  // namespace

ParticleMgr* ParticleMgr::sInstance = nullptr;

ParticleMgr::ParticleMgr() : CNode("ParticleMgr") { sInstance = this; }

ParticleMgr::~ParticleMgr() {
  deleteHeap();
  if (sInstance == this) sInstance = nullptr;
}

void ParticleMgr::createInstance() {
  // The constructor stores the new object in sInstance, so the result of new is not needed here.
  if (sInstance == nullptr) new ParticleMgr();
}

void ParticleMgr::deleteInstance() {
  delete sInstance;
  sInstance = nullptr;
}

void ParticleMgr::createHeap(std::uint32_t size) {
  if (mEffectHeap != nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  QKRHeap* current = QKRHeap::getCurrentHeap();
  mEffectHeap = QKRSolidHeap::create(size, current, false);
  // Leaves the caller's heap current, whatever creating the new one did to that setting.
  QKRHeap::makeCurrent(current);
}

// Both managers were allocated in the heap, so destroying it takes their memory along and the
// pointers are only cleared, not deleted. Once they are null, later calls such as create and draw
// return early.
void ParticleMgr::deleteHeap() {
  if (mEffectHeap == nullptr) return;
  mEffectHeap->destroy();
  mEffectHeap = nullptr;
  mEmitterManager = nullptr;
  mResourceManager = nullptr;
}

void ParticleMgr::createMgr(const char* path, std::int32_t particles, std::int32_t emitters) {
  if (mEffectHeap == nullptr) {
    Sys::panic(kFile, __LINE__, "effect heap not allocated !\n");
    return;
  }
  // The effect heap is current during loading and construction, so allocations that name no heap
  // land there too. Both exits below must put the previous heap back.
  QKRHeap* previous = QKRHeap::makeCurrent(mEffectHeap);
  std::uint32_t size = 0;
  void* data = QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, mEffectHeap, 1, 0, nullptr, &size);
  if (data == nullptr) {
    QKRHeap::makeCurrent(previous);
    Sys::panic(kFile, __LINE__, "ParticleResource (%s) not found\n", path);
    return;
  }
  mResourceManager = new (mEffectHeap, 4) QPAResourceManager(data, size, mEffectHeap);
  mEmitterManager = new (mEffectHeap, 4)
      QPAEmitterManager(static_cast<std::uint32_t>(particles), static_cast<std::uint32_t>(emitters), mEffectHeap,
                        kGroupCount, kSlotCount);
  // Slot 0 holds the resource loaded here; setDemoResource registers its own under kMovieSlot.
  if (mEmitterManager != nullptr) mEmitterManager->registerResourceManager(mResourceManager, 0);
  QKRHeap::makeCurrent(previous);
}

// Pairs with endUseHeap and does not nest: there is one saved pointer, so a second begin would
// overwrite the heap to return to.
void ParticleMgr::beginUseHeap() { mPreviousHeap = QKRHeap::makeCurrent(mEffectHeap); }

void ParticleMgr::endUseHeap() {
  QKRHeap::makeCurrent(mPreviousHeap);
  mPreviousHeap = nullptr;
}

void ParticleMgr::createTuffEffectMgr() { efx::TTfEffectMgr::createInstance(); }

void ParticleMgr::deleteTuffEffectMgr() { efx::TTfEffectMgr::deleteInstance(); }

void ParticleMgr::startTuffEffects() {
  if (efx::tfEffectMgr != nullptr) efx::tfEffectMgr->startEmitters();
}

void ParticleMgr::clearScene() {
  if (efx::tfEffectMgr != nullptr) efx::tfEffectMgr->killEmitters();
  // Only the list's nodes go: the effects live in a heap the floor's
  // teardown releases.
  while (CNode* node = mModelEffects.mNode.getChild()) {
    // Unlinking first lets getChild return the next node on the following pass, which is what ends
    // the loop.
    node->remove();
    delete static_cast<TObjectNode<ModelEffect>*>(node);
  }
  // With no light manager, setGlobalColor leaves new emitters untinted.
  mLightMgr = nullptr;
}

// Without a resource manager the word reads as 0, which means no tint, no culling and no
// single-view limit.
std::uint32_t ParticleMgr::getUserFlags(std::uint16_t id) const {
  return mResourceManager != nullptr ? mResourceManager->getUserWord(id) : 0;
}

QPAEmitter* ParticleMgr::create(std::uint16_t id, const Vector3f& position, std::uint8_t slot) {
  if (mEmitterManager == nullptr) return nullptr;
  const std::uint32_t flags = getUserFlags(id);
  // A single-view effect is refused as soon as two viewports are visible, by the count from the
  // last setViewports.
  if ((flags & kUserSingleView) && mVisibleViewportCount > 1) return nullptr;
  // Single-view effects go to group 0. For others the flag's own value is subtracted: a clear bit
  // gives group 2, and a set bit gives group 1 provided kUserGroup1 is the value 1.
  const std::uint8_t group = (flags & kUserSingleView) ? 0 : static_cast<std::uint8_t>(2 - (flags & kUserGroup1));
  const float at[3] = {position.x, position.y, position.z};
  QPAEmitter* emitter = mEmitterManager->createEmitter(at, id, group, slot, nullptr, nullptr);
  setGlobalColor(emitter);
  noteMade(emitter, id, position);
  return emitter;
}

// Takes the group from the caller, so neither the user word's group nor the single-view limit
// applies; tint and logging work as in create.
QPAEmitter* ParticleMgr::createInGroup(std::uint16_t id, const Vector3f& position, std::uint8_t group,
                                       std::uint8_t slot, QPAEmitterCallBack* callback) {
  if (mEmitterManager == nullptr) return nullptr;
  const float at[3] = {position.x, position.y, position.z};
  QPAEmitter* emitter = mEmitterManager->createEmitter(at, id, group, slot, callback, nullptr);
  setGlobalColor(emitter);
  noteMade(emitter, id, position);
  return emitter;
}

void ParticleMgr::noteMade(const QPAEmitter* emitter, std::uint16_t id, const Vector3f& position) {
  if (emitter == nullptr) return;
  if (mMadeCount < kMadeKept) mMade[mMadeCount] = MadeEmitter{id, position};
  // The count goes on rising after the array is full, so that takeMadeEmitters can report the true
  // total, and it stops at INT32_MAX to avoid signed overflow.
  if (mMadeCount < INT32_MAX) ++mMadeCount;
}

// Copies the kept entries, resets the log and returns how many emitters were made. The result can
// exceed kMadeKept: with kMadeKept + 3 made, only the first kMadeKept entries of out are filled,
// so callers must bound their loop by both.
int ParticleMgr::takeMadeEmitters(MadeEmitter (&out)[kMadeKept]) {
  const int count = mMadeCount;
  for (int i = 0; i < count && i < kMadeKept; ++i) out[i] = mMade[i];
  mMadeCount = 0;
  return count;
}

void ParticleMgr::forceKill(QPAEmitter* emitter) {
  if (emitter == nullptr || emitter->mManager == nullptr) return;
  emitter->mManager->forceDeleteEmitter(emitter);
}

// Unlike forceKill, this deletes nothing itself: it cuts the emitter's life to one frame, drops
// kImmortal and stops emission, leaving the rest to the emitter manager.
void ParticleMgr::fadeEmitter(QPAEmitter* emitter) {
  if (emitter == nullptr) return;
  emitter->mMaxFrame = 1;
  emitter->mFlags &= ~(QPAEmitter::kStopEmit | QPAEmitter::kImmortal);
  emitter->mFlags |= QPAEmitter::kStopEmit;
}

void ParticleMgr::killAll() {
  if (mEmitterManager != nullptr) mEmitterManager->deleteAllEmitters();
}

void ParticleMgr::update() {
  if (mEmitterManager != nullptr) mEmitterManager->calc();
  if (efx::tfEffectMgr != nullptr) efx::tfEffectMgr->clearRequests();
}

void ParticleMgr::doAnimation() {
  mModelEffects.forEach([](ModelEffect& e) { e.doAnimation(); });
}

void ParticleMgr::doEntry() {
  mModelEffects.forEach([](ModelEffect& e) { e.doEntry(); });
}

void ParticleMgr::doSetView(int viewport) {
  mModelEffects.forEach([viewport](ModelEffect& e) { e.doSetView(viewport); });
}

void ParticleMgr::doViewCalc() {
  mModelEffects.forEach([](ModelEffect& e) { e.doViewCalc(); });
}

void ParticleMgr::draw(Viewport* viewport, std::uint8_t group) {
  if (mEmitterManager == nullptr || viewport == nullptr || viewport->mCamera == nullptr) return;
  Matrix34* view = viewport->getMatrix(true);
  if (view == nullptr) return;
  Mtx projection;
  // The scale and offset of 0.5 map the projected range -1..1 to 0..1, as texture coordinates
  // need; the negative scale flips the vertical axis.
  vesper::mtx::light_perspective(projection, viewport->mCamera->mFieldOfView, viewport->mCamera->mAspect, 0.5f,
                                 -0.5f, 0.5f, 0.5f);
  mEmitterManager->draw(view->mMatrix, projection, group);
}

// Too many viewports panics before anything is written, so the earlier set stays in place.
void ParticleMgr::setViewports(Graphics& graphics) {
  if (graphics.mViewportCount > kMaxViewports) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mViewportCount = graphics.mViewportCount;
  mVisibleViewportCount = 0;
  for (int i = 0; i < kMaxViewports; ++i) {
    // Slots beyond the current count are set to null, so no pointer from a larger earlier layout
    // remains.
    mViewports[i] = i < mViewportCount ? graphics.getViewport(i) : nullptr;
    if (mViewports[i] != nullptr && mViewports[i]->isVisible()) ++mVisibleViewportCount;
  }
}

void ParticleMgr::setDummyTexture(const void* image) {
  if (mResourceManager != nullptr && image != nullptr) mResourceManager->swapTexture(image, "IT2_dummy");
}

void ParticleMgr::setDemoResource(QPAResourceManager* manager) {
  if (mEmitterManager != nullptr) mEmitterManager->registerResourceManager(manager, kMovieSlot);
}

void ParticleMgr::clearDemoResource() {
  if (mEmitterManager != nullptr) mEmitterManager->deleteEmittersOfResource(kMovieSlot);
}

void ParticleMgr::setGlobalColor(QPAEmitter* emitter) {
  if (emitter == nullptr || mLightMgr == nullptr || emitter->mResource == nullptr) return;
  if ((emitter->mResource->mEmitter->mData->userWord & kUserTint) == 0) return;
  for (int c = 0; c < 3; ++c) {
    // The sum is kept in an int and clamped before narrowing. Main 60 and ambient 40 give 200;
    // main 100 and ambient 50 give 300, stored as 255, where a bare cast would wrap to 44.
    const int v = 2 * (mLightMgr->mMainLightColor[c] + mLightMgr->mAmbientColor[c]);
    const auto tint = static_cast<std::uint8_t>(v > 255 ? 255 : v);
    emitter->mGlobalPrmColour[c] = tint;
    emitter->mGlobalEnvColour[c] = tint;
  }
}

// The two cull bits together select 100, not the sum of 10 and 30. A radius of 0 means the effect
// is not culled.
float ParticleMgr::cullRadius(std::uint32_t flags) {
  const std::uint32_t bits = flags & (kUserCull10 | kUserCull30);
  if (bits == (kUserCull10 | kUserCull30)) return 100.0f;
  if (bits == kUserCull30) return 30.0f;
  if (bits == kUserCull10) return 10.0f;
  return 0.0f;
}

// Returns true when no usable viewport sees the sphere. One camera that sees it is enough to keep
// it, and with no viewports everything counts as culled.
bool ParticleMgr::cullSphere(const Vector3f& centre, float radius) {
  if (mViewportCount == 0) return true;
  Sys::Sphere sphere(centre, radius);
  for (int i = 0; i < mViewportCount; ++i) {
    Viewport* viewport = mViewports[i];
    if (viewport == nullptr || !viewport->isVisible() || viewport->mCamera == nullptr) continue;
    if (viewport->mCamera->isVisible(sphere)) return false;
  }
  return true;
}

bool ParticleMgr::cullPoint(const Vector3f& point, std::uint16_t id) {
  const float radius = cullRadius(getUserFlags(id));
  return radius > 0.0f && cullSphere(point, radius);
}

// Switches emission and drawing off while out of view and on again when back. Both flags are
// rewritten on each call, so for an emitter with a cull radius kStopEmit follows visibility.
bool ParticleMgr::cullEmitter(QPAEmitter* emitter) {
  if (emitter == nullptr || emitter->mResource == nullptr) return false;
  const float radius = cullRadius(emitter->mResource->mEmitter->mData->userWord);
  if (radius == 0.0f) return false;
  const Vector3f at(emitter->mGlobalTranslate[0], emitter->mGlobalTranslate[1], emitter->mGlobalTranslate[2]);
  const bool culled = cullSphere(at, radius);
  if (culled) {
    emitter->mFlags |= QPAEmitter::kStopEmit | QPAEmitter::kNotDrawn;
  } else {
    emitter->mFlags &= ~(QPAEmitter::kStopEmit | QPAEmitter::kNotDrawn);
  }
  return culled;
}

// Linear search that returns the first match. The cast relies on every child of this list being a
// ModelEffectData.
ModelEffectData* ParticleMgr::findModelEffectData(std::uint64_t id) {
  for (CNode* n = mModelEffectData.getChild(); n != nullptr; n = n->getNext()) {
    auto* data = static_cast<ModelEffectData*>(n);
    if (data->getId() == id) return data;
  }
  return nullptr;
}

// Returns null when no data is registered under the argument's id.
ModelEffect* ParticleMgr::createModelEffect(ModelEffectCreateArg& arg) {
  ModelEffectData* data = findModelEffectData(arg.getId());
  return data != nullptr ? data->create(arg) : nullptr;
}
