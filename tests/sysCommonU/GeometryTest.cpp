// Collision primitives: a table of hand-computed contacts against a floor
// triangle, then symmetry and translation properties over generated cases.
#include "sysCommonU/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/Triangle.h"

namespace {

// The floor A = (0,0,0), B = (10,0,0), C = (0,0,10): normal up, the edge
// A->B along z = 0 (outside: -z), C->A along x = 0 (outside: -x).
struct Floor {
  explicit Floor(Vector3f offset = Vector3f(0, 0, 0)) {
    vertices.alloc(3);
    for (Vector3f p : {Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(0, 0, 10)}) {
      Vector3f q = p + offset;
      vertices.addOne(q);
    }
    triangle.mVertices[0] = 0, triangle.mVertices[1] = 1, triangle.mVertices[2] = 2;
    triangle.createPlanes(vertices);
    triangle.createSphere(vertices);
  }
  ~Floor() { QKRHeap::freeFromAnyHeap(vertices.mObjects); }
  Sys::SphereTriangleHit hit(Vector3f centre, float radius, int mode, Vector3f old = {0, 0, 0}) {
    Sys::SphereTriangleHit h{};
    h.mOldPosition = old;
    h.mNewPosition = centre;
    h.mRadius = radius;
    h.mMode = static_cast<std::uint8_t>(mode);
    return h;
  }
  Sys::VertexTable vertices;
  Sys::Triangle triangle;
};

TEST(Sphere, TouchingSpheresOverlapWithAZeroPush) {
  const Sys::Sphere a(Vector3f(0, 0, 0), 1.0f), b(Vector3f(3, 0, 0), 2.0f);
  EXPECT_TRUE(a.overlaps(b));
  Vector3f push;
  EXPECT_TRUE(a.collideSphere(b, push));
  EXPECT_EQ(push, Vector3f(0, 0, 0) * 1.0f);
  EXPECT_EQ(push.sqrMagnitude(), 0.0f);
  // Overlapping by 0.5: this sphere's way out, along -x.
  const Sys::Sphere c(Vector3f(2.5f, 0, 0), 2.0f);
  EXPECT_TRUE(a.collideSphere(c, push));
  EXPECT_EQ(push, Vector3f(-0.5f, 0, 0));
  // Apart: false with the unit direction.
  const Sys::Sphere far(Vector3f(0, 5, 0), 1.0f);
  EXPECT_FALSE(a.overlaps(far));
  EXPECT_FALSE(a.collideSphere(far, push));
  EXPECT_EQ(push, Vector3f(0, 1, 0));
}

TEST(Sphere, SegmentTestsAndContacts) {
  const Sys::Segment seg(Vector3f(0, 5, 5), Vector3f(10, 5, 5));
  struct Case {
    const char* name;
    Vector3f centre;
    float radius;
    bool touches;
    float ratio;
    Vector3f normal;
    float depth;
  };
  const Case cases[] = {
      {"centre on the segment: depth r, zero normal", {4, 5, 5}, 2.0f, true, 4.0f, {0, 0, 0}, 2.0f},
      {"beside the middle", {6, 6.5f, 5}, 2.0f, true, 6.0f, {0, 1, 0}, 0.5f},
      {"around the start", {-1, 5, 5}, 2.0f, true, 0.0f, {-1, 0, 0}, 1.0f},
      {"around the end", {11.5f, 5, 5}, 2.0f, true, 1.0f, {1, 0, 0}, 0.5f},
      {"too far", {5, 9, 5}, 2.0f, false, 5.0f, {0, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sys::Sphere sphere(c.centre, c.radius);
    float ratio = -7.0f;
    Vector3f normal(9, 9, 9);
    float depth = -7.0f;
    EXPECT_EQ(sphere.collideSegment(seg, ratio, normal, depth), c.touches);
    EXPECT_EQ(ratio, c.ratio);
    if (c.touches) {
      EXPECT_EQ(normal, c.normal);
      EXPECT_EQ(depth, c.depth);
    }
    float touchRatio;
    EXPECT_EQ(sphere.touchesSegment(seg, touchRatio), c.touches);
  }
  Vector3f point;
  float ratio;
  EXPECT_TRUE(Sys::Sphere(Vector3f(6, 6.5f, 5), 2.0f).segmentContact(seg, ratio, point));
  EXPECT_EQ(point, Vector3f(6, 5, 5));
  EXPECT_EQ(seg.getDirection(), Vector3f(1, 0, 0));
}

TEST(Tube, MissesBeyondEitherEndAndPushesOutInside) {
  const Sys::Tube tube(Vector3f(0, 0, 0), Vector3f(10, 0, 0), 1.0f, 3.0f);
  Vector3f push;
  float ratio;
  // Touching the end caps, but outside [0, 1].
  EXPECT_FALSE(tube.collideSphere(Sys::Sphere(Vector3f(-0.5f, 0, 0), 1.0f), push, ratio));
  EXPECT_FALSE(tube.collideSphere(Sys::Sphere(Vector3f(10.5f, 0, 0), 1.0f), push, ratio));
  // At 0.5 the radius is 2: a sphere of 1 at height 2.5 is 0.5 deep.
  EXPECT_TRUE(tube.collideSphere(Sys::Sphere(Vector3f(5, 2.5f, 0), 1.0f), push, ratio));
  EXPECT_EQ(ratio, 0.5f);
  EXPECT_EQ(push, Vector3f(0, 0.5f, 0));
  EXPECT_FALSE(tube.collideSphere(Sys::Sphere(Vector3f(5, 3.5f, 0), 1.0f), push, ratio));
  EXPECT_EQ(tube.getRatio(Vector3f(2.5f, 7, 0)), 0.25f);
  EXPECT_EQ(tube.getPosition(0.25f), Vector3f(2.5f, 0, 0));
  // A zero-length tube: no contact and a guarded ratio.
  const Sys::Tube dot(Vector3f(1, 1, 1), Vector3f(1, 1, 1), 1.0f, 1.0f);
  EXPECT_FALSE(dot.collideSphere(Sys::Sphere(Vector3f(1, 1, 1), 1.0f), push, ratio));
  EXPECT_EQ(dot.getRatio(Vector3f(4, 4, 4)), 0.0f);
}

TEST(Triangle, SphereContactsAgainstAFloor) {
  struct Case {
    const char* name;
    Vector3f centre;
    float radius;
    int mode;
    bool hit;
    Vector3f normal;
    float depth;
  };
  const Case cases[] = {
      {"resting on the face", {2, 0.5f, 2}, 1.0f, 0, true, {0, 1, 0}, 0.5f},
      {"3 below, mode 0", {2, -3, 2}, 1.0f, 0, false, {}, 0},
      {"3 below, mode 1 (3 < 1 + 5)", {2, -3, 2}, 1.0f, 1, true, {0, 1, 0}, 4.0f},
      {"7 below, mode 1", {2, -7, 2}, 1.0f, 1, false, {}, 0},
      {"over the A->B edge, outside the face", {5, 0, -0.5f}, 1.0f, 0, true, {0, 0, -1}, 0.5f},
      {"beyond the C->A edge", {-0.25f, 0, 5}, 1.0f, 0, true, {-1, 0, 0}, 0.75f},
      {"outside every edge's reach", {-3, 0, 5}, 1.0f, 0, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Floor floor;
    Sys::SphereTriangleHit hit = floor.hit(c.centre, c.radius, c.mode);
    EXPECT_EQ(floor.triangle.collideSphere(floor.vertices, hit), c.hit);
    if (!c.hit) continue;
    EXPECT_EQ(hit.mNormal, c.normal);
    EXPECT_EQ(hit.mDepth, c.depth);
    EXPECT_EQ(hit.mContactPoint, c.centre - c.normal * c.radius);
  }
}

TEST(Triangle, SweptSphereAndThickSegments) {
  Floor floor;
  // Mode 2 sweeps from the old centre through the plane.
  Sys::SphereTriangleHit hit = floor.hit({2, -1, 2}, 0.5f, 2, {2, 3, 2});
  EXPECT_TRUE(floor.triangle.collideSphere(floor.vertices, hit));
  EXPECT_EQ(hit.mNormal, Vector3f(0, 1, 0));
  EXPECT_EQ(hit.mContactPoint, Vector3f(2, 0, 2));
  EXPECT_EQ(hit.mDepth, 0.5f);
  // Mode 2 without movement falls back to the face test.
  hit = floor.hit({2, 0.25f, 2}, 0.5f, 2, {2, 0.25f, 2});
  EXPECT_TRUE(floor.triangle.collideSphere(floor.vertices, hit));
  EXPECT_EQ(hit.mDepth, 0.25f);

  Vector3f point;
  float depth;
  // A segment of zero length never hits.
  EXPECT_FALSE(floor.triangle.intersectThickSegment(
      Sys::Segment(Vector3f(2, 0, 2), Vector3f(2, 0, 2)), 1.0f, point));
  // Crossing outside the face by more than the radius.
  EXPECT_FALSE(floor.triangle.collideThickSegment(
      Sys::Segment(Vector3f(-2, 1, 5), Vector3f(-2, -1, 5)), 1.0f, point, depth));
  EXPECT_TRUE(floor.triangle.collideThickSegment(
      Sys::Segment(Vector3f(-0.5f, 1, 5), Vector3f(-0.5f, -1, 5)), 1.0f, point, depth));
  EXPECT_EQ(point, Vector3f(-0.5f, 0, 5));
}

TEST(Triangle, ThicknessThresholdsAreComparedInDouble) {
  Floor floor;
  Vector3f point;
  // |direction . normal| against 0.009999999310821295: the float 0.01 is
  // not below it (the crossing test: hit at the start), the next float
  // down is (the along-the-plane test: no edge in reach).
  const float belowPlaneLimit = std::nextafter(0.01f, 0.0f);
  const Vector3f start(2, 0, 2);
  EXPECT_TRUE(floor.triangle.intersectThickSegment(
      Sys::Segment(start, start + Vector3f(1, 0.01f, 0)), 0.1f, point));
  EXPECT_EQ(point, start);
  EXPECT_FALSE(floor.triangle.intersectThickSegment(
      Sys::Segment(start, start + Vector3f(1, belowPlaneLimit, 0)), 0.1f, point));
  // Along the plane, an edge is tried only when |direction . edge normal|
  // is above 0.01000000024214387: the float 0.01 is not. (The start is a
  // power of two, so end - start gives the direction back exactly.)
  const Vector3f outside(-0.0078125f, 0, 2);
  EXPECT_FALSE(floor.triangle.intersectThickSegment(
      Sys::Segment(outside, outside + Vector3f(0.01f, 0, 0)), 1.0f, point));
  const float aboveEdgeLimit = std::nextafter(0.01f, 1.0f);
  EXPECT_TRUE(floor.triangle.intersectThickSegment(
      Sys::Segment(outside, outside + Vector3f(aboveEdgeLimit, 0, 0)), 1.0f, point));
  EXPECT_NEAR(point.x, 0.0f, 1e-9f);
}

TEST(Triangle, TouchAndContactTests) {
  Floor floor;
  Vector3f point;
  EXPECT_TRUE(floor.triangle.touchesSphere(floor.vertices, Sys::Sphere(Vector3f(2, 0.5f, 2), 1)));
  EXPECT_FALSE(floor.triangle.touchesSphere(floor.vertices, Sys::Sphere(Vector3f(2, 1.5f, 2), 1)));
  EXPECT_TRUE(floor.triangle.touchesSphere(floor.vertices, Sys::Sphere(Vector3f(5, 0, -0.5f), 1)));
  EXPECT_FALSE(floor.triangle.touchesSphere(floor.vertices, Sys::Sphere(Vector3f(-3, 0, 5), 1)));

  EXPECT_TRUE(floor.triangle.sphereContact(floor.vertices, Sys::Sphere(Vector3f(2, -0.5f, 2), 1), point));
  EXPECT_EQ(point, Vector3f(2, -1.5f, 2));  // the centre less the normal times r
  EXPECT_TRUE(floor.triangle.sphereContact(floor.vertices, Sys::Sphere(Vector3f(5, 0.5f, 0), 1), point));
  EXPECT_EQ(point, Vector3f(5, 0, 0));  // the A->B edge's closest point
  // One-sided: a sphere far below still counts, one outside the edges not.
  EXPECT_FALSE(floor.triangle.sphereContact(floor.vertices, Sys::Sphere(Vector3f(2, -4, 2), 1), point));
  EXPECT_TRUE(floor.triangle.sphereContactOneSided(floor.vertices, Sys::Sphere(Vector3f(2, -4, 2), 1), point));
  EXPECT_EQ(point, Vector3f(2, -5, 2));
  EXPECT_FALSE(floor.triangle.sphereContactOneSided(floor.vertices, Sys::Sphere(Vector3f(2, 1.5f, 2), 1), point));
  EXPECT_FALSE(floor.triangle.sphereContactOneSided(floor.vertices, Sys::Sphere(Vector3f(-2, -4, 5), 1), point));
}

TEST(Cylinder, StandingOnAFloorAndBehindPlanes) {
  Floor floor;
  Sys::Cylinder upright;
  upright.set(Vector3f(2, -0.5f, 2), Vector3f(2, 1.5f, 2), 0.5f);
  EXPECT_EQ(upright.mCentre, Vector3f(2, 0.5f, 2));
  EXPECT_EQ(upright.mAxis, Vector3f(0, 1, 0));
  EXPECT_EQ(upright.mLength, 2.0f);
  float depth = 0.0f;
  // The lower end is 0.5 below the plane (the effective radius is 0 along
  // the normal).
  EXPECT_TRUE(upright.collideTriangle(floor.triangle, depth));
  EXPECT_EQ(depth, 0.5f);
  Sys::Cylinder above;
  above.set(Vector3f(2, 0.5f, 2), Vector3f(2, 2.5f, 2), 0.5f);
  EXPECT_FALSE(above.collideTriangle(floor.triangle, depth));
  Sys::Cylinder beside;
  beside.set(Vector3f(-3, -1, 5), Vector3f(-3, 1, 5), 0.5f);
  EXPECT_FALSE(beside.collideTriangle(floor.triangle, depth));
  // A lying cylinder: its radius counts fully against the floor's plane.
  Sys::Cylinder lying;
  lying.set(Vector3f(1, 0.25f, 2), Vector3f(5, 0.25f, 2), 0.5f);
  EXPECT_TRUE(lying.collideTriangle(floor.triangle, depth));
  EXPECT_EQ(depth, 0.25f);

  Plane up;  // y = 0, normal up
  Sys::Cylinder below;
  below.set(Vector3f(0, -3, 0), Vector3f(0, -1, 0), 5.0f);
  EXPECT_TRUE(below.isBehindPlane(up));
  Sys::Cylinder flatBelow;
  flatBelow.set(Vector3f(0, -1, 0), Vector3f(4, -1, 0), 1.5f);
  EXPECT_FALSE(flatBelow.isBehindPlane(up));  // its radius reaches through
  Sys::Cylinder point;
  point.set(Vector3f(1, 1, 1), Vector3f(1, 1, 1), 1.0f);
  EXPECT_EQ(point.mLength, 0.0f);
  EXPECT_EQ(point.mAxis, Vector3f(0, 0, 0));
}

// A small generator of test values on a grid of eighths.
struct Values {
  std::uint32_t state = 12345;
  float next(float span) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int>(state >> 16) % static_cast<int>(span * 16)) / 8.0f -
           span;
  }
};

TEST(Sphere, OverlapIsSymmetricAndPushesAreOpposite) {
  Values v;
  for (int i = 0; i < 500; ++i) {
    const Sys::Sphere a(Vector3f(v.next(4), v.next(4), v.next(4)), 0.125f + v.next(2) + 2.0f);
    const Sys::Sphere b(Vector3f(v.next(4), v.next(4), v.next(4)), 0.125f + v.next(2) + 2.0f);
    ASSERT_EQ(a.overlaps(b), b.overlaps(a));
    Vector3f ab, ba;
    ASSERT_EQ(a.collideSphere(b, ab), b.collideSphere(a, ba));
    ASSERT_EQ(ab, -ba);
  }
}

TEST(Triangle, CollisionDoesNotDependOnWhereTheMeshIs) {
  Values v;
  const Vector3f offset(96.0f, -32.0f, 64.0f);
  for (int i = 0; i < 500; ++i) {
    const Vector3f centre(v.next(12) + 4.0f, v.next(2), v.next(12) + 4.0f);
    const float radius = 0.5f + (v.next(1) + 1.0f);
    for (int mode = 0; mode < 2; ++mode) {
      Floor here, there(offset);
      Sys::SphereTriangleHit a = here.hit(centre, radius, mode);
      Sys::SphereTriangleHit b = there.hit(centre + offset, radius, mode);
      const bool hitHere = here.triangle.collideSphere(here.vertices, a);
      ASSERT_EQ(hitHere, there.triangle.collideSphere(there.vertices, b)) << i;
      if (!hitHere) continue;
      ASSERT_NEAR(a.mDepth, b.mDepth, 1e-4f) << i;
      ASSERT_NEAR(a.mNormal.x, b.mNormal.x, 1e-4f) << i;
      ASSERT_NEAR(a.mNormal.y, b.mNormal.y, 1e-4f) << i;
    }
  }
}

}  // namespace
