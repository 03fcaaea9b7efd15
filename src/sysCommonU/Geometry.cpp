// Sphere, segment, tube and cylinder tests.
#include "sysCommonU/Geometry.h"

#include "sysCommonU/SysMath.h"
#include "sysCommonU/Triangle.h"

namespace Sys {

// Tests spheres, segments, tubes and cylinders against each other and against planes and
// triangles. The round shapes share one method: project a centre onto an axis, then compare the
// distance left over with a radius. Plane tests instead measure the two ends of a cylinder along
// the plane's normal, widened by the radius as seen from that direction. The results come back
// through reference arguments beside a hit flag.
bool Sphere::overlaps(const Sphere& other) const {
  const float reach = mRadius + other.mRadius;
  // Comparing squares avoids a root, and exact contact counts: radii 1 and 2 at distance 3 give 9
  // - 9 = 0, an overlap.
  return reach * reach - (mPosition - other.mPosition).sqrMagnitude() >= 0.0f;
}

bool Sphere::collideSphere(const Sphere& other, Vector3f& out) const {
  Vector3f v = other.mPosition - mPosition;
  float dist = length(v);
  if (dist > 0.0f) {
    // Coinciding centres have no direction, so the division is skipped and v stays zero; the hit
    // is still reported, with a zero push.
    v = v / dist;
  } else {
    dist = 0.0f;
  }
  const float gap = dist - (mRadius + other.mRadius);
  if (gap <= 0.0f) {
    // The gap is negative here, so the result points away from the other sphere and is as long as
    // the penetration. Two spheres of radius 2 with the other one 3 units along +X give a gap of
    // -1 and a push of (-1, 0, 0). On a miss the caller gets the unit direction towards the other
    // sphere instead.
    out = v * gap;
    return true;
  }
  out = v;
  return false;
}

bool Sphere::touchesSegment(const Segment& segment, float& ratio) const {
  Vector3f point;
  return segmentContact(segment, ratio, point);
}

bool Sphere::segmentContact(const Segment& segment, float& ratio, Vector3f& point) const {
  const Vector3f& s = segment.mStart;
  const Vector3f& e = segment.mEnd;
  // The ends are tested before the inside of the segment, and the start wins when both lie in the
  // sphere.
  if (length(s - mPosition) <= mRadius) {
    ratio = 0.0f;
    point = s;
    return true;
  }
  if (length(e - mPosition) <= mRadius) {
    ratio = 1.0f;
    point = e;
    return true;
  }
  Vector3f u = e - s;
  const float len = normalise(u);
  const Vector3f toCentre = mPosition - s;
  const float t = u.dot(toCentre);
  ratio = t;
  // A projection beyond an end makes that end the nearest point, and both ends have already been
  // found outside the sphere.
  if (t < 0.0f || t > len) return false;
  point = s + u * t;
  return length(toCentre - u * t) <= mRadius;
}

bool Sphere::collideSegment(const Segment& segment, float& ratio, Vector3f& normal,
                            float& depth) const {
  const Vector3f& s = segment.mStart;
  const Vector3f& e = segment.mEnd;
  Vector3f u = e - s;
  const float len = normalise(u);
  const Vector3f toCentre = mPosition - s;
  const float t = u.dot(toCentre);
  ratio = t;
  // Beyond the ends the contact is with an end point. The normal runs from the segment towards the
  // sphere's centre, and the depth is how far the surface reaches past the contact.
  if (t < 0.0f || t > len) {
    Vector3f v;
    if (length(s - mPosition) <= mRadius) {
      ratio = 0.0f;
      v = mPosition - s;
    } else if (length(e - mPosition) <= mRadius) {
      ratio = 1.0f;
      v = mPosition - e;
    } else {
      return false;
    }
    const float vLen = length(v);
    if (vLen > 0.0f) {
      normal = v / vLen;
      depth = mRadius - vLen;
    } else {
      // With the centre exactly on the end point no direction exists, so callers must expect a
      // zero normal with the full radius as depth.
      normal = Vector3f(0.0f, 0.0f, 0.0f);
      depth = mRadius;
    }
    return true;
  }
  const Vector3f w = toCentre - u * t;
  const float dist = length(w);
  if (dist > 0.0f) {
    if (dist >= mRadius) return false;
    depth = mRadius - dist;
    normal = w / dist;
    return true;
  }
  if (!(mRadius > 0.0f)) return false;
  normal = Vector3f(0.0f, 0.0f, 0.0f);
  depth = mRadius;
  return true;
}

Vector3f Segment::getDirection() const {
  Vector3f d = mEnd - mStart;
  normalise(d);
  return d;
}

float Segment::length() const { return ::length(mEnd - mStart); }

bool Tube::collideSphere(const Sphere& sphere, Vector3f& push, float& ratio) const {
  const Vector3f axis = mEnd - mStart;
  const float len = length(axis);
  if (!(len > 0.0f)) return false;
  const float t = (sphere.mPosition - mStart).dot(axis / len) / len;
  const Vector3f onAxis = mStart + axis * t;
  const float dist = length(onAxis - sphere.mPosition);
  // The ends are flat: a centre that projects outside the axis misses, even if the sphere itself
  // reaches over the end.
  if (t < 0.0f || t > 1.0f) return false;
  // The radius tapers linearly, so end radii 1 and 3 give 2 halfway along.
  const float radius = (1.0f - t) * mStartRadius + t * mEndRadius;
  const float depth = radius + sphere.mRadius - dist;
  if (depth < 0.0f) return false;
  Vector3f out = sphere.mPosition - onAxis;
  normalise(out);
  push = out * depth;
  ratio = t;
  return true;
}

float Tube::getRatio(const Vector3f& point) const {
  const Vector3f axis = mEnd - mStart;
  const float len = length(axis);
  // A zero-length tube has no direction: every point lies at its start.
  if (!(len > 0.0f)) return 0.0f;
  // The ratio is not clamped: it is negative before the start and above 1 past the end.
  // getPosition extends the axis in the same way.
  return (point - mStart).dot(axis / len) / len;
}

Vector3f Tube::getPosition(float ratio) const { return mStart + (mEnd - mStart) * ratio; }

void Cylinder::set(const Vector3f& start, const Vector3f& end, float radius) {
  mCentre = (start + end) / 2.0f;
  Vector3f axis = end - start;
  mLength = normalise(axis);
  // A cylinder without length gets a zero axis, which makes effectiveRadius return the full radius
  // for every normal, so it behaves as a sphere in the plane tests.
  if (!(mLength > 0.0f)) {
    mLength = 0.0f;
    axis = Vector3f(0.0f, 0.0f, 0.0f);
  }
  mAxis = axis;
  mRadius = radius;
}

namespace {

// The cylinder's radius as seen along the plane's normal.
float effectiveRadius(const Cylinder& c, const Vector3f& normal) {
  // This is the radius times the sine of the angle between axis and normal: nothing when they are
  // parallel, the full radius when they are perpendicular. Both vectors must be of unit length.
  const float cosine = c.mAxis.dot(normal);
  return c.mRadius * sqrtfSafe(1.0f - cosine * cosine);
}

}  // namespace

bool Cylinder::isBehindPlane(const Plane& plane) const {
  const float half = mLength / 2.0f;
  const Vector3f top = mCentre + mAxis * half;
  const Vector3f bottom = mCentre - mAxis * half;
  const float q = effectiveRadius(*this, plane.mNormal);
  // Adding q takes the point of each end disc farthest along the normal. The body lies between the
  // discs, so both being behind the plane puts all of it behind.
  return plane.mNormal.dot(top) - plane.mOffset + q <= 0.0f &&
         plane.mNormal.dot(bottom) - plane.mOffset + q <= 0.0f;
}

bool Cylinder::collideTriangle(const Triangle& triangle, float& depth) const {
  const float half = mLength / 2.0f;
  const Vector3f top = mCentre + mAxis * half;
  const Vector3f bottom = mCentre - mAxis * half;
  for (const Plane& edge : triangle.mEdgePlanes) {
    const float q = effectiveRadius(*this, edge.mNormal);
    // One edge plane with both end discs wholly on its outer side separates the shapes, so no
    // other plane needs a look.
    if (edge.mNormal.dot(top) - edge.mOffset - q >= 0.0f &&
        edge.mNormal.dot(bottom) - edge.mOffset - q >= 0.0f) {
      return false;
    }
  }
  const Plane& plane = triangle.mTrianglePlane;
  const float q = effectiveRadius(*this, plane.mNormal);
  const float low = plane.mNormal.dot(bottom) - plane.mOffset - q;
  const float high = plane.mNormal.dot(top) - plane.mOffset + q;
  if (low * high > 0.0f) return false;
  depth = low < 0.0f ? -low : -high;
  return true;
}

}  // namespace Sys
