// The common library's determinism scene.
#include "sysCommonU/determinism/CommonHashScene.h"

#include <cstring>
#include <vector>

#include "Quarto/QKernel/QKRHeap.h"
#include "support/fnv1a.h"
#include "sysCommonU/BoundBox.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Matrix3f.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/Quat.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/Triangle.h"

namespace common_hash {

namespace {

// Each add uses the running value as the seed for the next, so the order of the calls counts as
// much as the data. Moving, adding or dropping one changes the final hash.
struct Hasher {
  std::uint64_t value = test_support::kFnv1a64Basis;
  void add(const void* data, std::size_t size) { value = test_support::fnv1a64(value, data, size); }
  // The float's bits are hashed, not a rounded form, so a difference in the last bit shows, and so
  // does 0 against -0.
  void add(float f) { add(&f, sizeof f); }
  void add(int i) { add(&i, sizeof i); }
  // The bool is widened to an int, which selects the int overload and feeds four bytes.
  void add(bool b) { add(b ? 1 : 0); }
  void add(const Vector3f& v) {
    add(v.x);
    add(v.y);
    add(v.z);
  }
  void add(const Quat& q) {
    add(q.w);
    add(q.x);
    add(q.y);
    add(q.z);
  }
};

// A fixed generator of floats in [-span, span).
struct Values {
  // One state serves the whole scene, so an extra draw anywhere shifts the input of everything
  // after it.
  std::uint32_t state = 0x2545F491u;
  float next(float span) {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly. Divided by 2^24 they give [0, 1), then [-1, 1):
    // 0x800000 becomes 0.5 and then 0. The step above wraps modulo 2^32, which unsigned arithmetic
    // defines.
    return (static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f) * span;
  }
  Vector3f vector(float span) {
    // x and y are drawn in statements of their own because C++ leaves the order of evaluating
    // function arguments open, and two compilers could then swap the components.
    const float x = next(span);
    const float y = next(span);
    return Vector3f(x, y, next(span));
  }
};

void tableFunctions(Hasher& h, Values& v) {
  for (int i = 0; i < 2000; ++i) {
    const float a = v.next(20.0f);
    h.add(sinByTable(a));
    h.add(cosByTable(a));
    // A span of 1.1 goes a little past the arc cosine's domain of -1 to 1, so arguments outside it
    // are covered too.
    h.add(acosByTable(v.next(1.1f)));
    const float y = v.next(5.0f);
    h.add(atan2Radian(y, v.next(5.0f)));
    h.add(wrapAngle(a));
    h.add(angleDifference(a, v.next(7.0f)));
    // About half of these inputs are negative, where a plain square root would give NaN.
    h.add(sqrtfSafe(v.next(100.0f)));
    const float t = v.next(1.0f);
    const Vector3f p0 = v.vector(5), p1 = v.vector(5), p2 = v.vector(5), p3 = v.vector(5);
    Vector3f tangent;
    catmullRomTangent(tangent, t, p0, p1, p2, p3);
    h.add(tangent);
    Vector3f hint = v.vector(1.0f);
    const Vector3f a0 = v.vector(3), b0 = v.vector(3);
    // Both radii lie in [1, 3), while the centres can be over 10 apart, so pairs out of reach of
    // each other can occur as well.
    const float ra = 2.0f + v.next(1.0f);
    const float rb = 2.0f + v.next(1.0f);
    h.add(solveTwoSphereJoint(a0, b0, ra, rb, hint));
    // The hint is hashed after the call, so a change the solver makes to it counts.
    h.add(hint);
  }
}

void quaternionsAndJacobi(Hasher& h, Values& v) {
  for (int i = 0; i < 300; ++i) {
    Quat a;
    const float ax = v.next(3.0f), ay = v.next(3.0f), az = v.next(3.0f);
    a.fromEuler(ax, ay, az);
    Quat b;
    const float bx = v.next(3.0f), by = v.next(3.0f), bz = v.next(3.0f);
    b.fromEuler(bx, by, bz);
    Quat out;
    // Scaling and shifting the draw turns [-1, 1) into a blend factor in [0, 1).
    a.slerp(b, v.next(1.0f) * 0.5f + 0.5f, out);
    h.add(out);
    h.add(a * b);
    h.add(b.inverse());
    // A rotation matrix from a quaternion, back to a quaternion.
    a.normalise();
    const float w = a.w, x = a.x, y = a.y, z = a.z;
    // This formula gives a rotation only for a unit quaternion, hence the normalise first.
    const Matrix34 m{{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 0},
                      {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 0},
                      {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y), 0}}};
    Quat back;
    back.fromMatrix(m);
    h.add(back);
    // The drawn maximum x lies in [0, 4), above the minimum of -1, so the box is never inverted.
    BoundBox box{Vector3f(-1, -2, -3), Vector3f(v.next(2) + 2, 1, 4)};
    box.transform(m);
    h.add(box.mMin);
    h.add(box.mMax);

    Matrix3f s;
    for (int r = 0; r < 3; ++r) {
      // Only the upper triangle is drawn, six values, and each is mirrored, because the Jacobi
      // method needs a symmetric matrix.
      for (int c = r; c < 3; ++c) s.mMatrix[r][c] = s.mMatrix[c][r] = v.next(4.0f);
    }
    Matrix3f d, e;
    s.jacobi(d, e);
    // The whole object is hashed as bytes, so padding or a pointer in Matrix3f would make the
    // result vary.
    h.add(&d, sizeof d);
    h.add(&e, sizeof e);
  }
}

void collisions(Hasher& h, Values& v) {
  Sys::VertexTable vertices;
  vertices.alloc(30);
  for (int i = 0; i < 30; ++i) {
    Vector3f p = v.vector(10.0f);
    vertices.addOne(p);
  }
  Sys::TriangleTable triangles;
  triangles.alloc(10);
  for (int i = 0; i < 10; ++i) {
    Sys::Triangle t;
    // No vertices are shared: triangle i owns 3i to 3i + 2, so triangle 4 uses 12, 13 and 14.
    for (int k = 0; k < 3; ++k) t.mVertices[k] = 3 * i + k;
    t.createPlanes(vertices);
    t.createSphere(vertices);
    triangles.addOne(t);
  }
  for (int i = 0; i < 2000; ++i) {
    // The triangle changes with i % 10 and the mode with i % 3, so all 30 pairs come round every
    // 30 steps.
    Sys::Triangle& t = triangles.mObjects[i % 10];
    const Vector3f centre = t.mSphere.mPosition + v.vector(3.0f);
    const float radius = 0.5f + v.next(0.4f);
    // Zeroed, because the outputs are hashed on a miss as well and would otherwise hold
    // indeterminate values.
    Sys::SphereTriangleHit hit{};
    hit.mOldPosition = centre + v.vector(1.0f);
    hit.mNewPosition = centre;
    hit.mRadius = radius;
    hit.mMode = static_cast<std::uint8_t>(i % 3);
    h.add(t.collideSphere(vertices, hit));
    h.add(hit.mNormal);
    h.add(hit.mDepth);
    h.add(hit.mContactPoint);
    const Sys::Sphere sphere(centre, radius);
    // One point serves three calls and starts at zero, so what is hashed is defined even when none
    // of them writes it.
    Vector3f point(0, 0, 0);
    h.add(t.touchesSphere(vertices, sphere));
    h.add(t.sphereContact(vertices, sphere, point));
    h.add(t.sphereContactOneSided(vertices, sphere, point));
    h.add(point);
    float depth = 0.0f;
    h.add(t.collideThickSegment(Sys::Segment(centre, hit.mOldPosition), radius, point, depth));
    h.add(depth);
    Vector3f height = centre;
    h.add(t.getHeightAt(height));
    h.add(height);
    h.add(t.classifyToPlane(t.mEdgePlanes[i % 3], vertices));

    const Sys::Sphere other(centre + v.vector(2.0f), radius);
    Vector3f push(0, 0, 0);
    h.add(sphere.collideSphere(other, push));
    h.add(push);
    float ratio = 0.0f;
    Vector3f normal(0, 0, 0);
    // Cleared again, as the thick segment test above may have left its depth here.
    depth = 0.0f;
    h.add(sphere.collideSegment(Sys::Segment(hit.mOldPosition, other.mPosition), ratio, normal, depth));
    h.add(ratio);
    h.add(normal);
    h.add(depth);
    const Sys::Tube tube(hit.mOldPosition, other.mPosition, radius, 0.5f);
    // push and ratio still hold the results of the sphere tests above, so a call that leaves push
    // alone hashes the earlier value again.
    h.add(tube.collideSphere(sphere, push, ratio));
    h.add(push);
    Sys::Cylinder cylinder;
    cylinder.set(centre, other.mPosition, radius);
    h.add(cylinder.collideTriangle(t, depth));
    h.add(depth);
    h.add(cylinder.isBehindPlane(t.mTrianglePlane));
  }
  // These are plain tables, which do not release their buffers, so it is done by hand.
  QKRHeap::freeFromAnyHeap(vertices.mObjects);
  QKRHeap::freeFromAnyHeap(triangles.mObjects);
}

struct Block {
  // Comes first because the entries below register with it through its address.
  Parameters mParameters{nullptr, "Scene"};
  Parm<int> mInt{&mParameters, makeFourCharId("s000"), "int", -5, -9, 9};
  Parm<float> mFloat{&mParameters, makeFourCharId("s001"), "float", 0.1f, 0.0f, 1.0f};
  Parm<std::uint8_t> mByte{&mParameters, makeFourCharId("s002"), "byte", 200, 0, 255};
  Parm<bool> mBool{&mParameters, makeFourCharId("s003"), "bool", true, false, true};
  ParmString mName{&mParameters, "scene", 16, makeFourCharId("s004"), "name"};
};

void streams(Hasher& h, Values& v) {
  // Mode 0 runs the round trip in binary, mode 1 in text.
  for (int mode = 0; mode < 2; ++mode) {
    std::vector<char> buffer(4096, 0);
    RamStream out(buffer.data(), static_cast<int>(buffer.size()));
    if (mode == 1) out.setTextMode();
    Block block;
    // The draw can lie far outside the 0 to 1 given for this entry, so the handling of such values
    // is part of the hash.
    block.mFloat.mValue = v.next(100.0f);
    block.mParameters.write(out);
    Sys::VertexTable table;
    table.setName("Vertices");
    table.alloc(8);
    for (int i = 0; i < 8; ++i) {
      Vector3f p = v.vector(1000.0f);
      table.addOne(p);
    }
    table.write(out);
    // Only the bytes written are hashed, not the unused rest of the buffer.
    h.add(buffer.data(), static_cast<std::size_t>(out.mPosition));

    // The reader ends where the writer stopped, and has to use the same mode and the same order:
    // parameters, then table.
    RamStream in(buffer.data(), out.mPosition);
    if (mode == 1) in.setTextMode();
    Block back;
    back.mParameters.read(in);
    Sys::VertexTable tableBack;
    tableBack.read(in);
    h.add(back.mInt());
    h.add(back.mFloat());
    h.add(static_cast<int>(back.mByte()));
    h.add(back.mBool());
    // Hashes the characters up to the null, as a pointer would differ between runs.
    h.add(back.mName.mValue, std::strlen(back.mName.mValue));
    for (int i = 0; i < tableBack.mCount; ++i) h.add(tableBack.mObjects[i]);
    QKRHeap::freeFromAnyHeap(table.mObjects);
    QKRHeap::freeFromAnyHeap(tableBack.mObjects);
  }
}

}  // namespace

// The stages share the hasher and the generator, so their order is part of the result.
std::uint64_t runScene() {
  Hasher h;
  Values v;
  tableFunctions(h, v);
  quaternionsAndJacobi(h, v);
  collisions(h, v);
  streams(h, v);
  return h.value;
}

}  // namespace common_hash
