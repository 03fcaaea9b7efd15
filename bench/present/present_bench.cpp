// The presentation between ticks beside the tick's own model work, in one
// run: 200 models of 40 joints each. Per tick the models calculate their
// joint matrices (the tick's cost); the capture copies them into a
// snapshot; a presented frame interpolates between two snapshots and puts
// every value back. Microseconds per tick and per presented frame.
//
//   present_bench [ticks]   (default 300)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "../host_arena.h"
#include "support/q3d_model_writer.h"
#include "sysVTU/SmoothPresent.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kModels = 200;
constexpr std::uint16_t kJoints = 40;

double micros(Clock::time_point since) {
  return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  // At least two ticks are needed, because the first has no earlier snapshot to present from and
  // the mean at the end divides by ticks - 1.
  const int ticks = argc > 1 ? std::max(2, std::atoi(argv[1])) : 300;
  bench::give_kit_arena(96u << 20);
  QKRExpHeap* root = QKRExpHeap::createRoot(2, false);
  QKRHeap::makeCurrent(root);
  test_support::Q3DModelWriter writer;
  writer.joints = kJoints;
  const std::vector<std::uint8_t> file = writer.build();
  // The loader is given a copy in the root heap, not the vector's own storage.
  auto* bytes = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, root));
  std::memcpy(bytes, file.data(), file.size());
  Q3DModelData* data = Q3DModelLoader::loadModel(bytes, static_cast<std::uint32_t>(file.size()), 0);
  if (data == nullptr) {
    std::fprintf(stderr, "present_bench: the model does not load: %s\n", Q3DModelLoader::lastError());
    return 1;
  }
  // All models share the one loaded data object, but each is an instance of its own to calculate.
  std::vector<Q3DModel*> models;
  for (int i = 0; i < kModels; ++i) {
    auto* m = new (4) Q3DModel;
    m->initialize();
    m->setModelData(data, 0, 1);
    models.push_back(m);
  }
  std::vector<const void*> entered(models.begin(), models.end());
  // The two snapshots take turns by the tick's lowest bit: tick 5 fills entry 1 and blends it with
  // entry 0, which tick 4 filled.
  SmoothPresent::Snapshot snapshots[2];
  SmoothPresent::RestoreLog log;
  double tick = 0, capture = 0, present = 0;
  int lerped = 0;
  for (int t = 0; t < ticks; ++t) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kModels; ++i) {
      // Moves every model by 0.5 a tick, so consecutive snapshots differ. Model 3 at tick 10
      // stands at 3 + 5 = 8.
      models[i]->mBaseMtx[0][3] = static_cast<float>(i) + 0.5f * static_cast<float>(t);
      models[i]->calc();
    }
    tick += micros(t0);
    SmoothPresent::Snapshot& current = snapshots[t & 1];
    const auto t1 = Clock::now();
    // The slot still holds the capture of two ticks ago.
    current.clear();
    SmoothPresent::captureModels(current, entered.data(), entered.size());
    capture += micros(t1);
    if (t == 0) continue;
    const auto t2 = Clock::now();
    SmoothPresent::Counters counters;
    SmoothPresent::interpolateModels(snapshots[(t & 1) ^ 1], current, 0.5f, log, counters);
    // The restore has to follow each interpolation before the next tick, so that calculation and
    // capture start from the tick's own values and not from blended ones. Its cost belongs to the
    // presented frame.
    log.restore();
    present += micros(t2);
    // Keeps the count of the latest frame only, as the counters are new each tick.
    lerped = counters.lerped;
  }
  std::printf("present_bench: %d models of %u joints, %d ticks\n", kModels, kJoints, ticks);
  std::printf("  tick (joint matrices)   %9.1f us\n", tick / ticks);
  std::printf("  capture                 %9.1f us\n", capture / ticks);
  std::printf("  present (lerp+restore)  %9.1f us  (%d models lerped)\n", present / (ticks - 1), lerped);
  return 0;
}
