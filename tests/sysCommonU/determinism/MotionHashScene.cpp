// The moving scene of the determinism check.
#include "sysCommonU/determinism/MotionHashScene.h"

#include "Quarto/Q3D/Q3DAnm.h"
#include "support/fnv1a.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/OBBTree.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeAnimation.h"

namespace motion_hash {

namespace {

struct Hasher {
  std::uint64_t value = test_support::kFnv1a64Basis;
  void add(const void* data, std::size_t size) { value = test_support::fnv1a64(value, data, size); }
  void add(float f) { add(&f, sizeof f); }
  void add(int i) { add(&i, sizeof i); }
  void add(const Vector3f& v) {
    add(v.x);
    add(v.y);
    add(v.z);
  }
};

// The scene uses only the animation's frame numbers, so the transform is left unwritten.
struct StandInAnm : Q3DAnmTransform {
  void getTransform(std::uint16_t, Q3DTransformInfo*) const override {}
};

// Hashes each key event as it fires, which makes the order and timing of events count. The hash
// pointer starts null and has to be set before the animation starts.
struct Events : SysShape::MotionListener {
  void onKeyEvent(const SysShape::KeyEvent& e) override {
    hash->add(e.mType);
    hash->add(e.mFrame);
  }
  Hasher* hash = nullptr;
};

template <typename Table>
struct Owned : Table {
  ~Owned() override { QKRHeap::freeFromAnyHeap(this->mObjects); }
};

}  // namespace

std::uint64_t runScene() {
  Hasher h;
  // A rolling floor of 24 x 24 cells, two triangles each.
  Owned<Sys::VertexTable> vertices;
  Owned<Sys::TriangleTable> triangles;
  const int n = 24;
  // 24 cells need 25 points a side, so 625 vertices in all.
  vertices.alloc((n + 1) * (n + 1));
  for (int i = 0; i <= n; ++i) {
    for (int k = 0; k <= n; ++k) {
      Vector3f v(i * 10.0f, 6.0f * sinByTable(i * 0.4f) * cosByTable(k * 0.3f), k * 10.0f);
      vertices.addOne(v);
    }
  }
  triangles.alloc(2 * n * n);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) {
      // The corners of a cell: b is one step on in i, c one in k, d one in both. For i = 1, k = 2
      // they are a = 27, b = 52, c = 28, d = 53.
      const int a = i * (n + 1) + k, b = a + n + 1, c = a + 1, d = b + 1;
      Sys::Triangle t;
      t.mVertices[0] = a, t.mVertices[1] = b, t.mVertices[2] = c;
      triangles.addOne(t);
      // Wound the same way round as the first, so both normals point to the same side of the
      // floor.
      t.mVertices[0] = b, t.mVertices[1] = d, t.mVertices[2] = c;
      triangles.addOne(t);
    }
  }
  for (int t = 0; t < triangles.mCount; ++t) {
    triangles.mObjects[t].createPlanes(vertices);
    triangles.mObjects[t].createSphere(vertices);
  }
  Sys::OBBTree tree;
  tree.create(&vertices, &triangles, 8, 8);

  char list[] = "1\nloop loop.bck 3 5 10 0 40 1 55 6 -1\n";
  // The size leaves out the literal's closing null, which is not part of the text.
  RamStream stream(list, sizeof list - 1);
  stream.setTextMode();
  SysShape::AnimMgr mgr;
  mgr.read(stream);
  StandInAnm anm;
  anm.mFrameMax = 60;
  // Entry 0 exists only once the list has been read, and it needs its animation before startAnim.
  mgr.getAnimInfo(0)->mAnm = &anm;
  Events events;
  events.hash = &h;
  SysShape::Animator animator;
  animator.mMgr = &mgr;
  animator.startAnim(0, &events);

  const Matrix34 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  Sys::Sphere sphere(Vector3f(20.0f, 30.0f, 20.0f), 4.0f);
  Vector3f velocity(0.7f, 0.0f, 0.45f);
  for (int frame = 0; frame < 600; ++frame) {
    // The time is computed from the frame number instead of summed, so rounding does not build up
    // over the 600 frames.
    const float t = frame * (1.0f / 60.0f);
    Matrix34 m;
    m.makeSRT(Vector3f(1.0f + 0.1f * t, 1.0f, 0.5f + t), Vector3f(t * 1.3f, -t * 0.7f, t * 2.9f),
              Vector3f(t, -2.0f * t, 3.0f));
    for (const auto& row : m.mMatrix) h.add(row, sizeof row);
    m.makeBasisFromDirection(Vector3f(sinByTable(t), 0.5f, cosByTable(t * 0.8f)), t * 0.3f);
    for (const auto& row : m.mMatrix) h.add(row, sizeof row);

    // The step varies between about 0.25 and 1.25 frames, so it is uneven but always forward.
    animator.animate(0.75f + 0.5f * sinByTable(t));
    h.add(animator.mFrame);
    h.add(anm.getFrame());

    velocity.y -= 0.5f;
    sphere.mPosition += velocity;
    // The floor spans 0 to 240, and the sphere turns back 10 short of each side to stay over it.
    if (sphere.mPosition.x > 230.0f || sphere.mPosition.x < 10.0f) velocity.x = -velocity.x;
    if (sphere.mPosition.z > 230.0f || sphere.mPosition.z < 10.0f) velocity.z = -velocity.z;
    // The move holds pointers to the sphere and the velocity, so corrections made by the trace
    // land in both and carry into the next frame.
    MoveInfo info(&sphere, &velocity, 0.2f);
    info.mFloorThreshold = 0.6f;
    info.mWallThreshold = 0.3f;
    tree.traceMove(identity, identity, info);
    h.add(sphere.mPosition);
    h.add(velocity);
    // The triangle's index is hashed, not its address, which could differ between runs. -1 means
    // no floor was found.
    h.add(info.mFloorTriangle != nullptr ? static_cast<int>(info.mFloorTriangle - triangles.mObjects)
                                         : -1);
  }
  return h.value;
}

}  // namespace motion_hash
