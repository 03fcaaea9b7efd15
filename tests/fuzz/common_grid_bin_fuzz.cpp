// Fuzz target: "grid.bin" read into a grid divider, then every query at
// points inside, on the edges of and outside its box. Bad counts, cell
// lists naming triangles past the table and over-full cells are refused;
// nothing reads outside the tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Quarto/QKernel/QKRHeap.h"
#include "fuzz/common/common_fuzz_kit.h"
#include "sysCommonU/GridDivider.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  common_fuzz::Input input(data, size);
  Sys::GridDivider grid;
  grid.read(input.stream());
  if (grid.mCells != nullptr && (grid.mCountX < 1 || grid.mCountZ < 1)) std::abort();
  const BoundBox& b = grid.mBox;
  const float xs[] = {b.mMin.x, b.mMax.x, (b.mMin.x + b.mMax.x) * 0.5f, b.mMin.x - 1.0f, 3.0f};
  const float zs[] = {b.mMin.z, b.mMax.z, (b.mMin.z + b.mMax.z) * 0.5f, b.mMax.z + 1.0f, -2.0f};
  for (float x : xs) {
    for (float z : zs) {
      Vector3f p(x, 0.0f, z);
      grid.findHeight(p);
      TriangleProbe probe;
      probe.mPosition = p;
      grid.probeTriangle(probe);
      probe.mWantLowest = 1;
      grid.probeTriangle(probe);
      TriangleGather gather;
      gather.mPosition = p;
      gather.mLift = 1.0f;
      grid.gatherTriangles(gather);
      if (gather.mTriangleCount > Sys::GridDivider::kMaxGatheredTriangles) std::abort();
      QKRHeap::freeFromAnyHeap(gather.mVertices);
      Sys::Sphere sphere(p, 4.0f);
      int lists = 0;
      for (CNode* n = grid.findTriangleLists(sphere); n != nullptr; n = n->getNext()) {
        if (++lists > grid.mCountX * grid.mCountZ) std::abort();
      }
    }
  }
  return 0;
}
