// File: sysCommonU/Geometry.h
//
// The collision primitives: spheres, segments, tubes (segments whose
// radius changes linearly from start to end) and cylinders, with their
// tests against each other and against planes. Lengths go through
// sqrtfSafe; to normalise means to divide by the length only when it is
// positive. Plain values; any thread.
#pragma once

#include "sysCommonU/Vector3.h"

namespace Sys {

struct Segment;

struct Sphere {
  Sphere() = default;
  Sphere(const Vector3f& centre, float radius) : mPosition(centre), mRadius(radius) {}

  // (r1 + r2)^2 - |c1 - c2|^2 >= 0: touching spheres overlap.
  bool overlaps(const Sphere& other) const;
  // On overlap true with out = the unit direction to the other centre
  // times (distance - (r1 + r2)): this sphere's way out (zero when they
  // just touch). Otherwise false with out = the unit direction.
  bool collideSphere(const Sphere& other, Vector3f& out) const;
  // Whether the segment reaches into the sphere; ratio: 0 (start inside),
  // 1 (end inside) or the distance of the closest point along the segment.
  bool touchesSegment(const Segment& segment, float& ratio) const;
  // The same tests; point: the start, the end or the closest point.
  bool segmentContact(const Segment& segment, float& ratio, Vector3f& point) const;
  // Contact with the segment: the normal points from the segment to the
  // centre, depth is how far the sphere reaches past it (the full radius
  // with a zero normal when the centre lies on it).
  bool collideSegment(const Segment& segment, float& ratio, Vector3f& normal, float& depth) const;

  Vector3f mPosition;
  float mRadius;
};

struct Segment {
  Segment() = default;
  Segment(const Vector3f& start, const Vector3f& end) : mStart(start), mEnd(end) {}
  // end - start, normalised.
  Vector3f getDirection() const;
  float length() const;

  Vector3f mStart;
  Vector3f mEnd;
};

struct Tube {
  Tube() = default;
  Tube(const Vector3f& start, const Vector3f& end, float startRadius, float endRadius)
      : mStart(start), mEnd(end), mStartRadius(startRadius), mEndRadius(endRadius) {}

  // On contact true with push = the sphere's way out and ratio = where
  // along the tube (0 .. 1) it touches. A zero-length tube and a sphere
  // beyond either end miss.
  bool collideSphere(const Sphere& sphere, Vector3f& push, float& ratio) const;
  // (p - start) . axis / length^2; 0 for a zero-length tube.
  float getRatio(const Vector3f& point) const;
  Vector3f getPosition(float ratio) const;

  Vector3f mStart;
  Vector3f mEnd;
  float mStartRadius;
  float mEndRadius;
};

struct Triangle;

struct Cylinder {
  Cylinder() = default;
  Cylinder(const Vector3f& centre, const Vector3f& axis, float length, float radius)
      : mCentre(centre), mAxis(axis), mLength(length), mRadius(radius) {}

  // From the two end points (the axis stays zero when they are equal).
  void set(const Vector3f& start, const Vector3f& end, float radius);
  // Whether the whole cylinder, radius included, lies behind the plane.
  bool isBehindPlane(const Plane& plane) const;
  // Whether the cylinder crosses the triangle's plane inside its edges;
  // depth: how far it reaches through.
  bool collideTriangle(const Triangle& triangle, float& depth) const;

  Vector3f mCentre;
  Vector3f mAxis;
  float mLength;
  float mRadius;
};

}  // namespace Sys
