// Fuzz target: "aiConstants.txt" read over the AI constants' defaults
// (cut files, values that are not numbers, keys without values, no "end").
// The reader never reads past the text and never loops; the values it
// takes are then used the way the world uses them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/AIConstants.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "fuzz/kit_arena.h"
#include "sysCommonU/SysPanic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QKRHeap* root = fuzz_kit::rootHeap();
  if (root == nullptr) std::abort();
  QKRExpHeap* heap = QKRExpHeap::create(1u << 20, root, false);
  if (heap == nullptr) std::abort();
  QKRHeap::makeCurrent(heap);
  const Sys::PanicHook previous = Sys::setPanicHook(&fuzz_kit::ignorePanic);
  {
    // No disc: the constructor keeps the defaults; the text comes after.
    auto* constants = new Game::AIConstants();
    std::vector<uint8_t> bytes(data, data + size);
    constants->read(bytes.data(), static_cast<int>(bytes.size()));
    volatile float angle = constants->startCameraAngle(90.0f);
    volatile float gravity = constants->mParms.mGravity();
    (void)angle;
    (void)gravity;
    delete constants;
    if (Game::aiConstants != nullptr) std::abort();
  }
  Sys::setPanicHook(previous);
  QKRHeap::makeCurrent(root);
  heap->destroy();
  return 0;
}
