// Fuzz target: particle containers come from the user's disc. Reading any
// bytes must stay inside the buffer and give either an empty manager or
// resources whose blocks and tables can all be walked, and whose emitters
// can be calculated and drawn for a few frames. Everything lives on a kit
// heap that is dropped after each input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRTestHooks.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QPA/QPAField.h"
#include "vesper/mtx/mtx.h"
#include "vesper/os/memory.h"
#include "vesper/vx/display_list.h"

namespace {

volatile std::uint32_t gSink;

void readAll(const QPAResourceManager& m) {
  for (std::uint32_t i = 0; i < m.getResourceCount(); ++i) {
    const QPAResource* r = m.mResources[i];
    const QPAShapeBlock* s = r->mBaseShape;
    gSink = gSink + r->mEmitter->mData->userWord + s->mData->flags;
    const std::int32_t last = s->mData->colourLastFrame;
    for (std::int32_t f = 0; f <= last; ++f) {
      if (s->mPrmTable) gSink = gSink + s->mPrmTable[f][3];
      if (s->mEnvTable) gSink = gSink + s->mEnvTable[f][3];
    }
    if (s->mTexIndices) {
      for (std::uint32_t k = 0; k < s->mData->texKeyCount; ++k) gSink = gSink + s->mTexIndices[k];
    }
    for (std::uint32_t k = 0; k < r->mKeyCount; ++k) {
      for (float frame : {-1.0f, 0.0f, 3.5f, 1.0e6f}) gSink = gSink + static_cast<std::uint32_t>(r->mKeys[k]->calc(frame) != 0);
    }
    for (std::uint32_t k = 0; k < r->mFieldCount; ++k) gSink = gSink + r->mFields[k]->kind();
    for (std::uint32_t k = 0; k < 4; ++k) gSink = gSink + (m.getTexture(r, k) != nullptr);
  }
}

// Runs an emitter of every resource for a few frames, drawing each frame.
void runAll(QPAResourceManager* resources) {
  auto* manager = new (nullptr, 4) QPAEmitterManager(64, 4, nullptr, 1, 1);
  if (manager == nullptr || !manager->ok()) return;
  manager->registerResourceManager(resources, 0);
  static std::uint8_t stream[64 * 1024];
  Mtx view;
  vesper::mtx::identity(view);
  for (std::uint32_t i = 0; i < resources->getResourceCount(); ++i) {
    const float at[3] = {1, 2, 3};
    if (QPAEmitter* e = manager->createEmitter(at, static_cast<std::uint16_t>(resources->mResources[i]->mId), 0, 0,
                                               nullptr, nullptr)) {
      e->mDrawTimes = 2;
    }
    for (int frame = 0; frame < 6; ++frame) {
      manager->calc();
      vesper::vx::begin_display_list(stream, sizeof stream);
      manager->draw(view, view, 0);
      vesper::vx::end_display_list();
    }
    manager->deleteAllEmitters();
  }
}

constexpr std::uint32_t kArena = 16u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static char* arena = static_cast<char*>(std::aligned_alloc(4096, kArena));
  QKRTestHooks::resetProcessState();
  vesper::os::set_arena_lo(arena);
  vesper::os::set_arena_hi(arena + kArena);
  if (QKRExpHeap::createRoot(2, false) == nullptr) return 0;
  const auto length = static_cast<std::uint32_t>(size);
  auto* file = static_cast<std::uint8_t*>(QKRHeap::alloc(length == 0 ? 32 : length, 32, nullptr));
  if (file == nullptr) return 0;
  if (size != 0) std::memcpy(file, data, size);
  auto* resources = new (nullptr, 4) QPAResourceManager(file, length, QKRHeap::getCurrentHeap());
  if (resources != nullptr) {
    readAll(*resources);
    runAll(resources);
  }
  QKRTestHooks::resetProcessState();
  return 0;
}
