// Fuzz target: a model file that loads is instanced and run through a
// tick: the joint walk, envelopes, entry into the draw buffers, a view
// calculation in every calc mode and the draw. Whatever the file's
// joints, envelopes and draw-matrix tables say, the instance must stay
// inside its matrices and packets.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRTestHooks.h"
#include "vesper/os/memory.h"

namespace {

constexpr std::uint32_t kArena = 16u << 20;

void runTick(Q3DModelData* data, std::uint32_t packetFlags) {
  auto* model = new (4) Q3DModel;
  if (model == nullptr) return;
  model->initialize();
  if (model->setModelData(data, packetFlags, 2) != 0) return;
  Q3DDrawBuffer opa, xlu;
  opa.allocBuffer(8);
  xlu.allocBuffer(8);
  q3dSys.mDrawBuffer[0] = &opa;
  q3dSys.mDrawBuffer[1] = &xlu;
  model->mBaseScale[1] = 2.0f;
  for (std::uint32_t flags : {0u, 1u, 2u, 3u, 4u, 8u, 0xCu, 0x10u}) {
    model->mFlags = flags;
    model->calc();
    model->entry();
    for (std::uint32_t view = 0; view < 2; ++view) {
      model->mMtxBuffer->setCurrentViewNo(view);
      model->viewCalc();
    }
    model->calcMaterial();
    model->calcDiffTexMtx();
    opa.frameInit();
    xlu.frameInit();
  }
  q3dSys.mDrawBuffer[0] = q3dSys.mDrawBuffer[1] = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static char* arena = static_cast<char*>(std::aligned_alloc(4096, kArena));
  const auto length = static_cast<std::uint32_t>(size);
  for (std::uint32_t packetFlags : {0u, Q3DModel::kSharedDL | Q3DModel::kSingleDL}) {
    QKRTestHooks::resetProcessState();
    q3dSys.reset();
    vesper::os::set_arena_lo(arena);
    vesper::os::set_arena_hi(arena + kArena);
    if (QKRExpHeap::createRoot(2, false) == nullptr) return 0;
    auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(length == 0 ? 32 : length, 32, nullptr));
    if (image == nullptr) return 0;
    if (size != 0) std::memcpy(image, data, size);
    if (Q3DModelData* model = Q3DModelLoader::loadModel(image, length, 0)) runTick(model, packetFlags);
  }
  q3dSys.reset();
  QKRTestHooks::resetProcessState();
  return 0;
}
