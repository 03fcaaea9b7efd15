// Table trigonometry, angles, distances and the small solvers.
#include "sysCommonU/SysMath.h"

#include "Quarto/math/QMath.h"
#include "musl_math.h"
#include "sysCommonU/IntConversion.h"

float length(const Vector3f& v) { return sqrtfSafe(v.sqrMagnitude()); }

// Returns the length from before the division. A zero vector is left as it is, so callers can test
// the result for 0 instead of meeting a division by zero.
float normalise(Vector3f& v) {
  const float len = length(v);
  if (len > 0.0f) {
    v.x /= len;
    v.y /= len;
    v.z /= len;
  }
  return len;
}

namespace {

// 2048 / 2 pi, truncated as the table index wants it.
constexpr float kSinCosScale = 325.9493f;

int sinCosIndex(float angle) {
  const float a = (angle < 0.0f ? -angle : angle) * kSinCosScale;
  // An angle read from a file may be infinite or not a number.
  return toIntSaturated(a) & (QMath::kSinCosCount - 1);
}

}  // namespace

// Sine is odd, so the sign taken off in sinCosIndex is put back. Cosine is even and needs no such
// step.
float sinByTable(float angle) {
  const float s = QMath::sinCosTable[sinCosIndex(angle)][0];
  return angle < 0.0f ? -s : s;
}

float cosByTable(float angle) { return QMath::sinCosTable[sinCosIndex(angle)][1]; }

float acosByTable(float x) { return QMath::acosByTable(x); }

float atan2ByTable(float a, float b) {
  if (a == 0.0f && b == 0.0f) return 0.0f;
  const float absA = a < 0.0f ? -a : a;
  const float absB = b < 0.0f ? -b : b;
  // Both infinite or one not a number: the ratio is not a number, and its
  // index is the smallest int, which the console's address arithmetic
  // wraps round to the table's first entry.
  auto entry = [](float ratio) {
    // Adding a half rounds to the nearest entry: a ratio of 0.5 gives 512.5 and so entry 512.
    const float index = ratio * 1024.0f + 0.5f;
    return QMath::atanTable[index == index ? static_cast<int>(index) : 0];
  };
  float base;
  // Dividing the smaller magnitude by the larger keeps the ratio within 0 to 1, the span the table
  // index is built for. The other half of the quadrant is the complement to a right angle.
  if (absA <= absB) {
    base = entry(absA / absB);
  } else {
    base = kHalfPi - entry(absB / absA);
  }
  // Moves the first-quadrant angle into the right quadrant. For a = 1, b = -1 the base of pi/4
  // becomes 3pi/4; for a = -1, b = -1 it becomes -3pi/4.
  if (a >= 0.0f) return b >= 0.0f ? base : kPi - base;
  return b < 0.0f ? base - kPi : -base;
}

float atan2Radian(float a, float b) { return atan2ByTable(a, b); }

// Zero and negative input come back unchanged, so a slightly negative sum from rounding does not
// turn into a NaN.
float sqrtfSafe(float x) { return x > 0.0f ? musl_sqrtf(x) : x; }

float distance2D(float x1, float y1, float x2, float y2) {
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  return sqrtfSafe(dx * dx + dy * dy);
}

float distance3D(float x1, float y1, float z1, float x2, float y2, float z2) {
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  const float dz = z2 - z1;
  return sqrtfSafe(dx * dx + dy * dy + dz * dz);
}

// Corrects by one turn at most, so the input must be less than one turn outside the range.
float wrapAngle(float a) {
  if (a < 0.0f) return a + kTwoPi;
  if (a >= kTwoPi) return a - kTwoPi;
  return a;
}

// Signed shortest way from b to a, for angles within one turn: 0.1 and 6.2 differ by -6.1, which
// becomes about 0.18.
float angleDifference(float a, float b) {
  float d = a - b;
  if (d >= kPi) {
    d -= kTwoPi;
  } else if (d < -kPi) {
    d += kTwoPi;
  }
  return d;
}

// Derivative of the spline between p1 and p2. At t = 0 the weights are -0.5, 0, 0.5, 0, giving
// half of p2 - p0; at t = 1 they give half of p3 - p1.
void catmullRomTangent(Vector3f& out, float t, const Vector3f& p0, const Vector3f& p1,
                       const Vector3f& p2, const Vector3f& p3) {
  const float tt = t * t;
  const float k0 = 2.0f * t - 1.5f * tt - 0.5f;
  const float k1 = 4.5f * tt - 5.0f * t;
  const float k2 = 4.0f * t - 4.5f * tt + 0.5f;
  const float k3 = 1.5f * tt - t;
  out = p0 * k0 + p1 * k1 + p2 * k2 + p3 * k3;
}

float quadraticLagrange(float t, const Vector3f p[3], Vector3f& out) {
  // The curve passes through p[0], p[1] and p[2] at t = 0, 1 and 2. The middle weight is built
  // with its sign reversed, -1 at t = 1, which is why it is subtracted.
  const float k0 = 0.5f * (t - 1.0f) * (t - 2.0f);
  const float k1 = t * (t - 2.0f);
  const float k2 = 0.5f * t * (t - 1.0f);
  out = p[0] * k0 - p[1] * k1 + p[2] * k2;
  return out.z;
}

Vector3f solveTwoSphereJoint(const Vector3f& a, const Vector3f& b, float ra, float rb,
                             Vector3f& hint) {
  const Vector3f d = b - a;
  const float dd = d.sqrMagnitude();
  if (dd >= 1e-6f) {
    // Fraction along d of the plane where the two spheres meet. With radii 5 and 5 and centres 6
    // apart it is 0.5, r2 is 25 - 9 = 16, and the joint lies 4 off the line.
    const float h = (ra * ra - rb * rb + dd) * 0.5f / dd;
    const Vector3f m = a + d * h;
    const float r2 = ra * ra - (m - a).sqrMagnitude();
    if (r2 > 0.0f) {
      // The part of hint perpendicular to d, scaled by dd. It picks which point of the meeting
      // circle is returned, and is handed back through hint without being normalised.
      const Vector3f w = d.cross(hint.cross(d));
      hint = w;
      const float ww = w.sqrMagnitude();
      if (ww != 0.0f) return m + w * sqrtfSafe(r2 / ww);
    }
  }
  // Centres almost together, spheres that do not meet, or a hint along d: the joint goes on the
  // line between the centres, split in proportion to the radii.
  return a + d * ra / (ra + rb);
}
