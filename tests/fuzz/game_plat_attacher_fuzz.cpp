// Fuzz target: a platAttacher file (count, 16-bit joints, vertex count and
// vertices, OBB trees) read into an attacher, then every platform's
// queries, codes and clone, and instances placed from it traced and
// probed. Counts are bounded by the data left: the reader never allocates
// from a count alone, recurses only to the tree's depth limit and never
// reads past the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/PlatMgr.h"
#include "Game/Platform.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/TriDivider.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(6u << 20);
  {
    std::vector<uint8_t> bytes(data, data + size);
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    auto* attacher = new PlatAttacher();
    const bool read = attacher->read(stream);
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
    if (attacher->getCount() > PlatAttacher::kMaxCount) std::abort();
    if (read) {
      auto* mgr = new Game::PlatMgr();
      Matrix34 placed;
      placed.makeT(Vector3f(10.0f, -5.0f, 3.0f));
      std::vector<Game::PlatInstance*> instances;
      for (int i = 0; i < attacher->getCount(); ++i) {
        Platform* platform = attacher->getPlatform(i);
        attacher->getJointIndex(i);
        Sys::Sphere bound;
        platform->getBoundingSphere(bound);
        Platform* clone = platform->clone(placed);
        delete clone;
        Game::PlatAddInstanceArg arg;
        arg.mPlatform = platform;
        arg.mMatrix = &placed;
        instances.push_back(mgr->addInstance(arg));
      }
      attacher->setTriangleCode(3);
      Sys::Sphere sphere(Vector3f(10.0f, 0.0f, 3.0f), 8.0f);
      Vector3f velocity(1.0f, -20.0f, 0.5f);
      MoveInfo info(&sphere, &velocity, 0.2f);
      mgr->traceMove(info, 1.0f / 30.0f);
      TriangleProbe probe;
      probe.mPosition = Vector3f(10.0f, 0.0f, 3.0f);
      probe.mMinHeight = 128000.0f;
      probe.mMaxHeight = -128000.0f;
      mgr->findFloor(probe);
      RayProbe ray;
      ray.mStart = Vector3f(10.0f, 100.0f, 3.0f);
      ray.mEnd = Vector3f(10.0f, -100.0f, 3.0f);
      ray.mRadius = 1.0f;
      mgr->findRayIntersection(ray);
      for (Game::PlatInstance* instance : instances) {
        mgr->removeInstance(instance);
        delete instance;
      }
      delete mgr;
    }
    delete attacher;
  }
  return 0;
}
