// Mesh triangles: planes, spheres, heights, plane classification and the
// XZ rectangle test.
#include "sysCommonU/Triangle.h"

#include "sysCommonU/SysMath.h"

namespace Sys {

void Triangle::createPlanes(VertexTable& vertices) {
  const Vector3f& a = vertices.mObjects[mVertices[0]];
  const Vector3f& b = vertices.mObjects[mVertices[1]];
  const Vector3f& c = vertices.mObjects[mVertices[2]];
  const Vector3f u = b - a;
  const Vector3f w = c - a;
  // The order of the factors sets the facing: a = (0,0,0), b = (1,0,0), c = (0,0,1) gives a normal
  // of (0,1,0). Swapping two vertices turns the triangle over.
  Vector3f n = w.cross(u);
  normalise(n);
  mTrianglePlane.mNormal = n;
  mTrianglePlane.mOffset = n.dot(a);

  const Vector3f* from[3] = {&a, &b, &c};
  const Vector3f* to[3] = {&b, &c, &a};
  for (int i = 0; i < 3; ++i) {
    // Edge normals lie in the triangle's plane and point outwards, so a positive distance from an
    // edge plane means outside that edge. The inside tests depend on this.
    Vector3f m = (*from[i] - *to[i]).cross(n);
    normalise(m);
    mEdgePlanes[i].mNormal = m;
    mEdgePlanes[i].mOffset = m.dot(*from[i]);
  }
}

// Centred on the average of the corners and reaching to the farthest one. It encloses the triangle
// but need not be the smallest such sphere.
void Triangle::createSphere(VertexTable& vertices) {
  const Vector3f& a = vertices.mObjects[mVertices[0]];
  const Vector3f& b = vertices.mObjects[mVertices[1]];
  const Vector3f& c = vertices.mObjects[mVertices[2]];
  // The float nearest 1/3, multiplied per component.
  const Vector3f centre = (a + b + c) * 0.33333334f;
  float radius = 0.0f;
  const Vector3f* corners[3] = {&a, &b, &c};
  for (const Vector3f* corner : corners) {
    const float r = length(*corner - centre);
    if (r > radius) radius = r;
  }
  mSphere.mPosition = centre;
  mSphere.mRadius = radius;
}

bool Triangle::getHeightAt(Vector3f& point) {
  const Vector3f& n = mTrianglePlane.mNormal;
  if (!(n.y > 0.0f)) return false;
  point.y = (mTrianglePlane.mOffset - n.x * point.x - n.z * point.z) / n.y;
  for (const Plane& edge : mEdgePlanes) {
    if (edge.mNormal.dot(point) > edge.mOffset) return false;
  }
  return true;
}

float Triangle::classifyToPlane(const Plane& plane, VertexTable& vertices) {
  float lo = 0.0f;
  float hi = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float s = plane.calcDist(vertices.mObjects[mVertices[i]]);
    if (i == 0 || s < lo) lo = s;
    if (i == 0 || s > hi) hi = s;
  }
  // The product is positive only if all corners lie strictly on one side. Distances 2, 3, 5 give
  // 2, and -5, -3, -2 give -5; a triangle that crosses or touches the plane gives 0.
  return lo * hi > 0.0f ? lo : 0.0f;
}

bool Triangle::overlapsSphere(const Sphere& sphere) const {
  return length(sphere.mPosition - mSphere.mPosition) <= sphere.mRadius + mSphere.mRadius;
}

// Compares the rectangle with the triangle's XZ bounding box, so a slanted triangle can be
// reported although only a corner of its box overlaps. Shared borders count as overlap.
bool Triangle::overlapsRectXZ(VertexTable& vertices, float minX, float minZ, float maxX,
                              float maxZ) {
  float triMinX = 12800000.0f;
  float triMaxX = -12800000.0f;
  float triMinZ = 12800000.0f;
  float triMaxZ = -12800000.0f;
  for (int i = 0; i < 3; ++i) {
    const Vector3f& v = vertices.mObjects[mVertices[i]];
    if (v.x < triMinX) triMinX = v.x;
    if (v.x > triMaxX) triMaxX = v.x;
    if (v.z < triMinZ) triMinZ = v.z;
    if (v.z > triMaxZ) triMaxZ = v.z;
  }
  // Two ranges overlap exactly when one of them starts inside the other.
  const bool overlapX =
      (triMinX >= minX && triMinX <= maxX) || (minX >= triMinX && minX <= triMaxX);
  const bool overlapZ =
      (triMinZ >= minZ && triMinZ <= maxZ) || (minZ >= triMinZ && minZ <= triMaxZ);
  return overlapX && overlapZ;
}

}  // namespace Sys
