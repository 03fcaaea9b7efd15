// Fuzz target: an object collision tree read from its stream (tables and
// pre-order nodes) in either mode, then heights, probes, sphere lists, a
// local trace move and a ray. List counts, indices past the table, child
// flags without children and nesting deeper than the limit are refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/common/common_fuzz_kit.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/OBBTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  common_fuzz::Input input(data, size);
  Sys::OBBTree tree;
  tree.read(input.stream());
  const Matrix34 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  const Vector3f c = tree.mRoot.mSphere.mPosition;
  const Vector3f points[] = {c, Vector3f(0, 0, 0), Vector3f(c.x + 1.0f, c.y, c.z - 2.0f)};
  for (const Vector3f& point : points) {
    Vector3f p = point;
    tree.findHeight(p);
    TriangleProbe probe;
    probe.mPosition = point;
    probe.mMinHeight = 128000.0f;
    probe.mMaxHeight = -128000.0f;
    tree.probeTriangle(probe);
    Sys::Sphere sphere(point, 5.0f);
    tree.findTriangleLists(sphere);
    Vector3f velocity(0.0f, -3.0f, 1.0f);
    MoveInfo info(&sphere, &velocity, 0.5f);
    info.mFloorThreshold = 0.5f;
    tree.traceMoveLocal(info);
    Sys::Sphere moving(point, 5.0f);
    MoveInfo world(&moving, &velocity, 0.0f);
    tree.traceMove(identity, identity, world);
    RayProbe ray;
    ray.mStart = point - Vector3f(0.0f, 10.0f, 0.0f);
    ray.mEnd = point + Vector3f(0.0f, 10.0f, 0.0f);
    ray.mRadius = 1.0f;
    ray.mBestDistance2 = 1e9f;
    tree.findRayIntersection(ray, identity, identity);
  }
  return 0;
}
