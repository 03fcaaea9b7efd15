// The collision grid over a floor of 20,000 triangles in 48 x 48 cells:
// build time, then sphere queries (the cell chain and the triangles in it
// that reach the sphere) beside a test of every triangle for the same
// spheres. Prints the heap bytes the query loop allocated (none expected).
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Quarto/math/QMath.h"
#include "sysCommonU/GridDivider.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int queries = argc > 1 ? std::atoi(argv[1]) : 10000;
  QMath::buildTables();
  // 100 x 100 squares of 48 units, two triangles each, gently rolling.
  const int n = 100;
  Sys::VertexTable vertices;
  Sys::TriangleTable triangles;
  vertices.alloc((n + 1) * (n + 1));
  for (int i = 0; i <= n; ++i) {
    for (int k = 0; k <= n; ++k) {
      // Heights are whole numbers from 0 to 10, for example (7 + 13) % 11 = 9 at i = 1, k = 1. The
      // floor spans 0 to 4800 in x and z.
      Vector3f v(i * 48.0f, static_cast<float>((i * 7 + k * 13) % 11), k * 48.0f);
      vertices.addOne(v);
    }
  }
  triangles.alloc(2 * n * n);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) {
      // Vertices lie in rows of n + 1, so a step in i adds 101 and a step in k adds 1. For i = 1,
      // k = 2 this gives a = 103, b = 204, c = 104, d = 205.
      const int a = i * (n + 1) + k, b = a + n + 1, c = a + 1, d = b + 1;
      Sys::Triangle t;
      t.mVertices[0] = a, t.mVertices[1] = b, t.mVertices[2] = c;
      triangles.addOne(t);
      // Shares the edge from b to c with the first triangle and keeps the same winding, so both
      // face the same way.
      t.mVertices[0] = b, t.mVertices[1] = d, t.mVertices[2] = c;
      triangles.addOne(t);
    }
  }
  // Both passes read vertex positions, so they come after the vertex table is full.
  triangles.makeSpheres(vertices);
  for (int t = 0; t < triangles.mCount; ++t) triangles.mObjects[t].createPlanes(vertices);
  BoundBox box;
  box.mMin = vertices.mMin;
  box.mMax = vertices.mMax;

  const Clock::time_point buildStart = Clock::now();
  Sys::GridDivider grid;
  grid.create(box, 48, 48, &vertices, &triangles);
  const double buildSeconds = secondsSince(buildStart);

  std::vector<Sys::Sphere> spheres;
  std::uint32_t state = 12345;
  // The state wraps modulo 2^32, and its upper 24 bits, which a float holds exactly, are scaled to
  // run from 0 up to span. The fixed seed repeats the same sequence on every run.
  auto next = [&state](float span) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f * span;
  };
  for (int q = 0; q < queries; ++q) {
    spheres.emplace_back(Vector3f(next(4800.0f), 5.0f, next(4800.0f)), 10.0f + next(60.0f));
  }

  // Sized once, ahead of the first heap reading, so that storing hits allocates nothing inside the
  // measured loop.
  std::vector<int> found(4096);
  long gridHits = 0;
  const std::size_t heapBefore = mallinfo2().uordblks;
  const Clock::time_point queryStart = Clock::now();
  for (Sys::Sphere& s : spheres) {
    int count = 0;
    for (CNode* node = grid.findTriangleLists(s); node != nullptr; node = node->getNext()) {
      auto* list = static_cast<Sys::TriIndexList*>(node);
      // Once 4096 hits are stored for a sphere, the rest of the chain is walked without adding
      // more.
      for (int i = 0; i < list->mCount && count < static_cast<int>(found.size()); ++i) {
        if (triangles.mObjects[list->mObjects[i]].overlapsSphere(s)) found[count++] = list->mObjects[i];
      }
    }
    // A triangle listed more than once in the chain counts each time, so this total can exceed the
    // brute force one.
    gridHits += count;
  }
  const double gridSeconds = secondsSince(queryStart);
  const std::size_t heapAfter = mallinfo2().uordblks;

  long bruteHits = 0;
  const Clock::time_point bruteStart = Clock::now();
  for (Sys::Sphere& s : spheres) {
    for (int t = 0; t < triangles.mCount; ++t) bruteHits += triangles.mObjects[t].overlapsSphere(s);
  }
  const double bruteSeconds = secondsSince(bruteStart);

  std::printf("grid: %d triangles, 48 x 48 cells, built in %.1f ms\n", triangles.mCount,
              buildSeconds * 1e3);
  std::printf("grid queries:  %d spheres, %.3f us per query (%ld hits, duplicates included)\n",
              queries, gridSeconds * 1e6 / queries, gridHits);
  std::printf("brute force:   %d spheres, %.3f us per query (%ld hits)\n", queries,
              bruteSeconds * 1e6 / queries, bruteHits);
  // Subtracted as signed values, so a heap that shrank prints a negative number instead of a huge
  // one.
  std::printf("heap bytes allocated by the query loop: %zd\n",
              static_cast<std::ptrdiff_t>(heapAfter) - static_cast<std::ptrdiff_t>(heapBefore));
  QKRHeap::freeFromAnyHeap(vertices.mObjects);
  QKRHeap::freeFromAnyHeap(triangles.mObjects);
  return 0;
}
