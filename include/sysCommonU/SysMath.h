// File: sysCommonU/SysMath.h
//
// The game's math helpers: table sine, cosine, arccosine and arctangent
// over the kit's lookup tables, angle wrapping, distances, the Catmull-Rom
// tangent, the quadratic Lagrange point and the two-sphere joint solver.
// Game logic relies on the exact values: the tables and their index rules
// are part of the contract (no interpolation). Pure functions; any thread
// once the kit's tables are built.
#pragma once

#include "sysCommonU/Vector3.h"

inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kHalfPi = 1.5707964f;

// Degrees to radians as two products, 1/180 then pi, rounded one after the
// other (not one folded constant).
inline float degreesToRadians(float degrees) { return degrees * (1.0f / 180.0f) * kPi; }

// Sine and cosine from the 2,048-entry table: index (int)(|a| x 325.9493)
// & 2047; the sine takes the sign of the angle.
float sinByTable(float angle);
float cosByTable(float angle);
// Arccosine from the arcsine table; x >= 1 gives 0, x <= -1 gives pi.
float acosByTable(float x);
// The angle whose tangent is a / b in [-pi, pi] from the arctangent table;
// (0, 0) gives 0. The world's heading is atan2Radian(dx, dz).
float atan2ByTable(float a, float b);
float atan2Radian(float a, float b);

// sqrt(x) for x > 0, x itself otherwise.
float sqrtfSafe(float x);
float distance2D(float x1, float y1, float x2, float y2);
float distance3D(float x1, float y1, float z1, float x2, float y2, float z2);
// The square of the distance of two points on the floor plane (y left
// out).
inline float sqrDistanceXZ(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// a brought into [0, 2 pi) by adding or subtracting 2 pi once (7 pi gives
// 5 pi).
float wrapAngle(float a);
// a - b brought into [-pi, pi).
float angleDifference(float a, float b);

// The tangent at t of the Catmull-Rom segment between p1 and p2.
void catmullRomTangent(Vector3f& out, float t, const Vector3f& p0, const Vector3f& p1,
                       const Vector3f& p2, const Vector3f& p3);
// The point at t of the parabola through p[0], p[1], p[2] at t = 0, 1, 2;
// returns its z.
float quadraticLagrange(float t, const Vector3f p[3], Vector3f& out);
// The joint of two links of lengths ra and rb between a and b, bent
// towards hint (which receives the part of it perpendicular to b - a,
// scaled by |b - a|^2). Ends too far apart, too close, or a hint along
// b - a give the point a + (b - a) x ra / (ra + rb).
Vector3f solveTwoSphereJoint(const Vector3f& a, const Vector3f& b, float ra, float rb,
                             Vector3f& hint);
