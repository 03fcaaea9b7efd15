// Mesh triangles against spheres and thick segments.
#include "sysCommonU/SysMath.h"
#include "sysCommonU/Triangle.h"

namespace Sys {

namespace {

// Below this |direction . normal| a segment runs along the plane; both
// thresholds are compared in double precision.
constexpr double kAlongPlane = 0.009999999310821295;
constexpr double kAlongEdge = 0.01000000024214387;

// Edge i runs from vertex i to the next, and edge 2 wraps back to vertex 0, the same numbering
// createPlanes gives the edge planes.
Segment edgeSegment(VertexTable& vertices, const Triangle& triangle, int edge) {
  return Segment(vertices.mObjects[triangle.mVertices[edge]],
                 vertices.mObjects[triangle.mVertices[(edge + 1) % 3]]);
}

double absDouble(float v) { return static_cast<double>(v < 0.0f ? -v : v); }

}  // namespace

// hit.mMode picks the plane test: 1 accepts the front side and a limited depth behind, 2 sweeps
// from the old position to the new one, and other values accept both sides equally. A sphere that
// passes is then tried against the face and after that the edges.
bool Triangle::collideSphere(VertexTable& vertices, SphereTriangleHit& hit) {
  const Vector3f& n = mTrianglePlane.mNormal;
  const Vector3f& centre = hit.mNewPosition;
  const float r = hit.mRadius;
  const float s = mTrianglePlane.calcDist(centre);
  if (hit.mMode == 1) {
    // A centre up to 5 units deeper than its radius still collides.
    if (s > r || s < -5.0f - r) return false;
  } else if (hit.mMode == 2) {
    const Vector3f moved = centre - hit.mOldPosition;
    // A sphere that has not moved has no path to sweep, so it falls through to the standing test,
    // limited only on the front side.
    if (length(moved) != 0.0f) {
      const bool result = collideThickSegment(Segment(hit.mOldPosition, centre), r,
                                              hit.mContactPoint, hit.mDepth);
      if (result) hit.mNormal = n;
      return result;
    }
    if (s > r) return false;
  } else {
    if ((s < 0.0f ? -s : s) > r) return false;
  }

  bool inside = true;
  for (const Plane& edge : mEdgePlanes) {
    if (edge.calcDist(centre) > 0.0f) {
      inside = false;
      break;
    }
  }
  if (inside) {
    // The centre is over the face, so the triangle's own normal is used. With radius 10 a distance
    // of 4 gives depth 6, and a distance of -3 gives 13. The contact point is the sphere's deepest
    // point, not its projection on the plane.
    hit.mNormal = n;
    hit.mDepth = r - s;
    hit.mContactPoint = centre - n * r;
    return true;
  }

  const Sphere sphere(centre, r);
  // The centre is outside at least one edge, so only the border can be touched. The first edge
  // that reports a hit wins, even if a later one is deeper.
  for (int edge = 0; edge < 3; ++edge) {
    float ratio;
    Vector3f normal;
    float depth;
    if (sphere.collideSegment(edgeSegment(vertices, *this, edge), ratio, normal, depth)) {
      hit.mNormal = normal;
      hit.mDepth = depth;
      hit.mContactPoint = centre - normal * r;
      return true;
    }
  }
  return false;
}

// Shared by the two public variants; depth may be null when the caller does not want it. point can
// be overwritten even if the result is false.
bool Triangle::thickSegment(const Segment& segment, float radius, Vector3f& point, float* depth) {
  const Vector3f& n = mTrianglePlane.mNormal;
  const Vector3f a = segment.mEnd - segment.mStart;
  const float len = length(a);
  if (len == 0.0f) return false;
  // The direction is not normalised, so f is the distance travelled along the normal over the
  // whole segment, and t below is a fraction of its length. k expresses the radius in that same
  // unit.
  const float f = a.dot(n);
  const float k = radius / len;

  if (absDouble(f) >= kAlongPlane) {
    const float t = (mTrianglePlane.mOffset - n.dot(segment.mStart)) / f;
    // Both ends are extended by the radius: radius 2 on a segment of length 10 allows t from -0.2
    // to 1.2.
    if (t < -k || t > 1.0f + k) return false;
    const Vector3f p = segment.mStart + a * t;
    point = p;
    for (const Plane& edge : mEdgePlanes) {
      // The crossing point may lie up to one radius outside an edge, which gives the segment its
      // thickness.
      if (radius < edge.calcDist(p)) return false;
    }
    if (depth != nullptr) *depth = radius - mTrianglePlane.calcDist(p);
    return true;
  }

  // Along the plane: only the edges can stop it.
  const float offset = mTrianglePlane.calcDist(segment.mStart);
  // The segment hardly changes its distance from the plane, so testing its start is enough.
  // Writing the test as a negated >= also rejects a NaN.
  if (!(radius >= (offset < 0.0f ? -offset : offset))) return false;
  for (const Plane& edge : mEdgePlanes) {
    const float g = a.dot(edge.mNormal);
    // An edge the segment runs along gives no usable crossing, and dividing by a tiny g would blow
    // up t.
    if (absDouble(g) > kAlongEdge) {
      const float t = (edge.mOffset - edge.mNormal.dot(segment.mStart)) / g;
      if (-k < t && t < 1.0f + k) {
        const Vector3f p = segment.mStart + a * t;
        point = p;
        const float h = mTrianglePlane.calcDist(p);
        if (radius > (h < 0.0f ? -h : h)) {
          // h is signed, so a point behind the plane counts as deeper: radius 3 with h = -1 gives
          // 4.
          if (depth != nullptr) *depth = radius - h;
          return true;
        }
      }
    }
  }
  return false;
}

bool Triangle::collideThickSegment(const Segment& segment, float radius, Vector3f& point,
                                   float& depth) {
  return thickSegment(segment, radius, point, &depth);
}

bool Triangle::intersectThickSegment(const Segment& segment, float radius, Vector3f& point) {
  return thickSegment(segment, radius, point, nullptr);
}

// Plain yes or no test on both sides of the plane. The plane and edge distances reject far spheres
// before the costlier segment tests.
bool Triangle::touchesSphere(VertexTable& vertices, const Sphere& sphere) {
  const float s = mTrianglePlane.calcDist(sphere.mPosition);
  if ((s < 0.0f ? -s : s) > sphere.mRadius) return false;
  for (const Plane& edge : mEdgePlanes) {
    if (edge.calcDist(sphere.mPosition) > sphere.mRadius) return false;
  }
  for (int edge = 0; edge < 3; ++edge) {
    float ratio;
    if (sphere.touchesSegment(edgeSegment(vertices, *this, edge), ratio)) return true;
  }
  // No edge is touched, so the sphere can only meet the triangle if its centre is over the face.
  for (const Plane& edge : mEdgePlanes) {
    if (edge.calcDist(sphere.mPosition) > 0.0f) return false;
  }
  return true;
}

// Edges are tried before the face, so near the border point comes from segmentContact. Only when
// no edge is touched does the projected centre decide.
bool Triangle::sphereContact(VertexTable& vertices, const Sphere& sphere, Vector3f& point) {
  const Vector3f& n = mTrianglePlane.mNormal;
  const float s = mTrianglePlane.calcDist(sphere.mPosition);
  if ((s < 0.0f ? -s : s) > sphere.mRadius) return false;
  for (int edge = 0; edge < 3; ++edge) {
    float ratio;
    if (sphere.segmentContact(edgeSegment(vertices, *this, edge), ratio, point)) return true;
  }
  const Vector3f projected = sphere.mPosition - n * s;
  for (const Plane& edge : mEdgePlanes) {
    if (edge.calcDist(projected) > 0.0f) return false;
  }
  point = sphere.mPosition - n * sphere.mRadius;
  return true;
}

// Like sphereContact, but a centre at any distance behind the plane still passes the first test.
// Only the front side is limited by the radius.
bool Triangle::sphereContactOneSided(VertexTable& vertices, const Sphere& sphere,
                                     Vector3f& point) {
  const Vector3f& n = mTrianglePlane.mNormal;
  if (mTrianglePlane.calcDist(sphere.mPosition) > sphere.mRadius) return false;
  for (const Plane& edge : mEdgePlanes) {
    if (edge.calcDist(sphere.mPosition) > sphere.mRadius) return false;
  }
  for (int edge = 0; edge < 3; ++edge) {
    float ratio;
    if (sphere.segmentContact(edgeSegment(vertices, *this, edge), ratio, point)) return true;
  }
  for (const Plane& edge : mEdgePlanes) {
    if (edge.calcDist(sphere.mPosition) > 0.0f) return false;
  }
  // The sphere's far point against the normal, so it lies on or behind the plane.
  point = sphere.mPosition - n * sphere.mRadius;
  return true;
}

}  // namespace Sys
