// The cave trace scene of the determinism check.
#include "plugProjectArvellU/determinism/CaveTraceScene.h"

#include "Game/MapTrace.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "support/fnv1a.h"
#include "sysCommonU/GridDivider.h"
#include "sysCommonU/Triangle.h"

namespace cave_trace_hash {

namespace {

// Builds a small triangle mesh, lays a collision grid over it and sends five spheres through it
// one after another, folding each frame's position, velocity and room index into one running hash.
// The hash takes raw bytes in a fixed order, so a difference in a float's last bit, or a reordered
// throw, changes the result. The tables free their own object arrays and must outlive the grid,
// which is given pointers to them.
template <typename Table>
struct Owned : Table {
  ~Owned() override { QKRHeap::freeFromAnyHeap(this->mObjects); }
};

struct Mesh {
  Mesh() {
    vertices.alloc(64);
    triangles.alloc(16);
  }
  // Vertices are not shared between triangles: the second call gets indices 3, 4 and 5. Planes and
  // sphere are computed on the stored triangle, once its vertices are in the table.
  void add(Vector3f a, Vector3f b, Vector3f c) {
    const int base = vertices.mCount;
    vertices.addOne(a);
    vertices.addOne(b);
    vertices.addOne(c);
    Sys::Triangle t;
    t.mVertices[0] = base;
    t.mVertices[1] = base + 1;
    t.mVertices[2] = base + 2;
    triangles.addOne(t);
    Sys::Triangle& added = triangles.mObjects[triangles.mCount - 1];
    added.createPlanes(vertices);
    added.createSphere(vertices);
  }
  Owned<Sys::VertexTable> vertices;
  Owned<Sys::TriangleTable> triangles;
};

}  // namespace

std::uint64_t runScene() {
  Mesh mesh;
  // A floor at 5 with a wall facing +x and a slope of normal y 0.5, and a
  // lower floor at 0 beyond x 340.
  mesh.add({0, 5, 0}, {340, 5, 0}, {0, 5, 340});
  mesh.add({340, 5, 0}, {340, 5, 340}, {0, 5, 340});
  mesh.add({330, 5, 100}, {330, 5, 240}, {330, 105, 100});
  // Rises 103.9 over a run of 60, a slope 120 long, so its normal's y is 60 / 120 = 0.5.
  mesh.add({80, 5, 250}, {80, 5, 300}, {20, 5 + 60 * 1.7320508f, 250});
  mesh.add({340, 0, 0}, {510, 0, 0}, {340, 0, 170});
  mesh.add({510, 0, 0}, {510, 0, 170}, {340, 0, 170});
  BoundBox box{mesh.vertices.mMin - Vector3f(10, 10, 10), mesh.vertices.mMax + Vector3f(10, 10, 10)};
  Sys::GridDivider grid;
  grid.create(box, 8, 6, &mesh.vertices, &mesh.triangles);
  // One entry per triangle in the order added; a new triangle needs its own entry and a larger
  // count in the trace call.
  const int rooms[6] = {0, 0, 0, 0, 1, 1};

  struct Throw {
    Vector3f start, velocity;
    float e;
    int frames;
  };
  const Throw throws[] = {{{170, 120, 170}, {0, 0, 0}, 0.0f, 240},
                          {{150, 200, 120}, {0, -50, 0}, 0.5f, 240},
                          {{50, 150, 275}, {20, 0, 0}, 0.9f, 240},
                          {{345, 40, 150}, {-60, 0, 0}, 0.3f, 120},
                          {{200, 300, 60}, {900, 0, 400}, 1.0f, 90}};
  std::uint64_t hash = test_support::kFnv1a64Basis;
  const float dt = 1.0f / 60.0f;
  for (const Throw& t : throws) {
    Sys::Sphere ball(t.start, 8.0f);
    Vector3f velocity = t.velocity;
    for (int frame = 0; frame < t.frames; ++frame) {
      velocity.y -= 600.0f * dt;
      MoveInfo move(&ball, &velocity, t.e);
      move.mFloorThreshold = 0.5f;
      move.mWallThreshold = 0.5f;
      // The last throw starts at about 985 units a second, 16.4 a frame against a radius of 8, so
      // a frame is divided into equal steps that add up to dt.
      const int steps = Game::traceSubStepCount(length(velocity), dt, ball.mRadius, 8);
      for (int i = 0; i < steps; ++i) Game::traceSphereStep(grid, rooms, 6, move, dt / static_cast<float>(steps));
      hash = test_support::fnv1a64(hash, &ball.mPosition, sizeof ball.mPosition);
      hash = test_support::fnv1a64(hash, &velocity, sizeof velocity);
      hash = test_support::fnv1a64(hash, &move.mRoomIndex, sizeof move.mRoomIndex);
    }
  }
  return hash;
}

}  // namespace cave_trace_hash
