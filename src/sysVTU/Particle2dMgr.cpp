// The 2D particle manager: heap, common file, screen slot and swapped-in
// emitter managers, update in the presentation bracket, drawing per group.
#include "Game/Particle2dMgr.h"

#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QPA/QPAResource.h"
#include "qstl/os/rng.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vi/vi.h"

namespace {
// Keeps one particle manager behind sInstance and builds everything it owns inside a single solid
// heap. createHeap has to run before createMgr, which loads a resource file and places the
// resource and emitter managers in that heap. After that, creating, updating and drawing go
// through mEmitterManager and do nothing while it is null. A scene can lend its own emitter
// manager for a time; mSavedEmitterManager then holds the one it replaced until restoreEmitterMgr
// puts it back.
constexpr const char* kFile = "particle2dMgr";
}  // namespace

TParticle2dMgr* TParticle2dMgr::sInstance = nullptr;

TParticle2dMgr::TParticle2dMgr() : CNode("TParticle2dMgr") {}

TParticle2dMgr::~TParticle2dMgr() {
  // The managers get no delete of their own: createMgr places them and the loaded file in this
  // heap, so their storage goes with it.
  if (mHeap != nullptr) mHeap->destroy();
  mHeap = nullptr;
  if (sInstance == this) sInstance = nullptr;
}

void TParticle2dMgr::createInstance() {
  if (sInstance == nullptr) sInstance = new TParticle2dMgr();
}

void TParticle2dMgr::deleteInstance() {
  delete sInstance;
  sInstance = nullptr;
}

void TParticle2dMgr::createHeap(std::uint32_t size) {
  createInstance();
  if (sInstance == nullptr) return;
  // A second heap is refused and the first one stays, since the managers may already live in it.
  if (sInstance->mHeap != nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  QKRHeap* current = QKRHeap::getCurrentHeap();
  sInstance->mHeap = QKRSolidHeap::create(size, current, false);
  // Puts the caller's heap back as current, whatever create() did to that setting.
  QKRHeap::makeCurrent(current);
}

TParticle2dMgr* TParticle2dMgr::createMgr(const char* path, std::int32_t particles, std::int32_t emitters) {
  TParticle2dMgr* self = sInstance;
  if (self == nullptr || self->mHeap == nullptr) {
    Sys::panic(kFile, __LINE__, "effect heap not allocated !\n");
    // The instance is returned after a failure too, so a non-null result does not prove that the
    // file was loaded.
    return self;
  }
  QKRSolidHeap* heap = self->mHeap;
  // Made current so that allocations which name no heap also land here; each way out below has to
  // put the previous heap back.
  QKRHeap* previous = QKRHeap::makeCurrent(heap);
  std::uint32_t size = 0;
  void* data = QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, heap, 1, 0, nullptr, &size);
  if (data == nullptr) {
    QKRHeap::makeCurrent(previous);
    Sys::panic(kFile, __LINE__, "ParticleResource (%s) not found\n", path);
    return self;
  }
  self->mResourceManager = new (heap, 4) QPAResourceManager(data, size, heap);
  self->mEmitterManager = new (heap, 4) QPAEmitterManager(static_cast<std::uint32_t>(particles),
                                                          static_cast<std::uint32_t>(emitters), heap,
                                                          kGroupCount, kSlotCount);
  // Slot 0 is the common file's slot; setSceneEmitterMgr fills the same slot in a borrowed
  // manager, so common effect ids work there too.
  if (self->mEmitterManager != nullptr) self->mEmitterManager->registerResourceManager(self->mResourceManager, 0);
  heap->adjustSize();
  QKRHeap::makeCurrent(previous);
  return self;
}

QPAEmitter* TParticle2dMgr::create(std::uint16_t id, float x, float y, std::uint8_t group, std::uint8_t slot) {
  if (mEmitterManager == nullptr) return nullptr;
  const float at[3] = {x, y, 0.0f};
  return mEmitterManager->createEmitter(at, id, group, slot, nullptr, nullptr);
}

void TParticle2dMgr::forceKill(QPAEmitter* emitter) {
  if (emitter == nullptr || emitter->mManager == nullptr) return;
  // Goes through the emitter's own manager, not mEmitterManager, so an emitter made before a swap
  // is still deleted by the manager that holds it.
  emitter->mManager->forceDeleteEmitter(emitter);
}

// Deletes nothing, unlike forceKill: the emitter is stopped from emitting and its life is cut to
// one frame, and it ends in a later calc.
void TParticle2dMgr::fadeEmitter(QPAEmitter* emitter) {
  if (emitter == nullptr) return;
  emitter->mFlags |= QPAEmitter::kStopEmit;
  emitter->mMaxFrame = 1;
}

void TParticle2dMgr::killAll() {
  if (mEmitterManager != nullptr) mEmitterManager->deleteAllEmitters();
}

void TParticle2dMgr::killGroup(std::uint8_t group) {
  if (mEmitterManager != nullptr) mEmitterManager->deleteGroupEmitters(group);
}

void TParticle2dMgr::setSceneResource(QPAResourceManager* manager) {
  if (mEmitterManager == nullptr) return;
  // The slot's emitters go first, as they were built from the resource that is about to be
  // replaced.
  mEmitterManager->deleteEmittersOfResource(kSceneSlot);
  mEmitterManager->registerResourceManager(manager, kSceneSlot);
}

void TParticle2dMgr::clearSceneResource() {
  if (mEmitterManager != nullptr) mEmitterManager->deleteEmittersOfResource(kSceneSlot);
}

void TParticle2dMgr::setSceneEmitterMgr(QPAEmitterManager* emitters, QPAResourceManager* resources) {
  // A non-null mSavedEmitterManager means a swap is in force. Swaps do not nest: a second one
  // would overwrite the only pointer to the manager's own emitters.
  if (mSavedEmitterManager != nullptr || emitters == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mSavedEmitterManager = mEmitterManager;
  mEmitterManager = emitters;
  emitters->deleteEmittersOfResource(0);
  emitters->registerResourceManager(mResourceManager, 0);
  emitters->deleteEmittersOfResource(kSceneSlot);
  emitters->registerResourceManager(resources, kSceneSlot);
}

void TParticle2dMgr::restoreEmitterMgr() {
  if (mSavedEmitterManager == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  if (mEmitterManager != nullptr) {
    // The borrowed manager is emptied of both slots before it is let go, so no emitter in it still
    // draws on the common file.
    mEmitterManager->deleteEmittersOfResource(kSceneSlot);
    mEmitterManager->deleteEmittersOfResource(0);
  }
  mEmitterManager = mSavedEmitterManager;
  mSavedEmitterManager = nullptr;
}

void TParticle2dMgr::update() {
  if (mEmitterManager == nullptr) return;
  // Random numbers the particles draw are taken inside the presentation scope; enter and leave
  // must stay paired, so nothing may return between them.
  qstl::rng::pres_scope_enter();
  mEmitterManager->calc();
  qstl::rng::pres_scope_leave();
}

void TParticle2dMgr::draw(int group) {
  if (mEmitterManager == nullptr || sys == nullptr || sys->mCurrentGraphics == nullptr) return;
  const Q2DPerspGraph& graph = sys->mCurrentGraphics->mPerspGraph;
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  // Both sizes are cast before dividing to keep the fraction: 640 by 480 gives 1.333, which is
  // also the fallback without a usable mode.
  const float aspect = mode != nullptr && mode->efb_height != 0
                           ? static_cast<float>(mode->fb_width) / static_cast<float>(mode->efb_height)
                           : 4.0f / 3.0f;
  Mtx projection;
  // The scales and offsets turn the -1 to 1 screen range into 0 to 1 texture coordinates with y
  // flipped: x = -1 gives 0 and x = 1 gives 1, while y = 1 gives 0 and y = -1 gives 1.
  vesper::mtx::light_perspective(projection, graph.getFovy(), aspect, 0.5f, -0.5f, 0.5f, 0.5f);
  qstl::widescreen::begin_2d_particles();
  mEmitterManager->draw(graph.getViewMtx(), projection, static_cast<std::uint8_t>(group));
  qstl::widescreen::end_2d_particles();
}
