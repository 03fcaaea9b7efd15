// Table trigonometry against tables made here from their definitions,
// angle helpers, quaternions, the Jacobi solver and the small solvers.
#include "sysCommonU/SysMath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "musl_math.h"
#include "sysCommonU/BoundBox.h"
#include "sysCommonU/IntConversion.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Matrix3f.h"
#include "sysCommonU/Quat.h"

namespace {

std::uint32_t bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// The tables as defined: 2048 (sine, cosine) pairs of i x 2 pi / 2048 (2 pi
// the float 6.2831855), arctangent k / 1024 and arcsine k / 1024 (the last
// entries pi / 4 and pi / 2).
struct Tables {
  Tables() : sine(2048), cosine(2048), atan(1025), asin(1025) {
    const double twoPi = static_cast<double>(6.2831855f);
    for (int i = 0; i < 2048; ++i) {
      sine[i] = static_cast<float>(musl_sin(i * twoPi / 2048));
      cosine[i] = static_cast<float>(musl_cos(i * twoPi / 2048));
    }
    for (int k = 0; k < 1025; ++k) {
      atan[k] = static_cast<float>(musl_atan(k / 1024.0));
      asin[k] = static_cast<float>(musl_asin(k / 1024.0));
    }
    atan[1024] = 0.7853982f;
    asin[1024] = 1.5707964f;
  }
  std::vector<float> sine, cosine, atan, asin;
};

const Tables& tables() {
  static const Tables t;
  return t;
}

TEST(SysMath, PiConstants) {
  EXPECT_EQ(bits(kPi), bits(3.1415927f));
  EXPECT_EQ(bits(kTwoPi), bits(6.2831855f));
  EXPECT_EQ(bits(kPi), 0x40490FDBu);
  EXPECT_EQ(bits(kTwoPi), 0x40C90FDBu);
}

TEST(SysMath, SineAndCosineFollowTheTableIndexRule) {
  const Tables& t = tables();
  for (int i = 0; i < 4096; ++i) {
    // Angles inside entry i (and one turn on), both signs.
    for (float a : {(i + 0.25f) / 325.9493f, -(i + 0.75f) / 325.9493f}) {
      const float magnitude = a < 0.0f ? -a : a;
      const int index = static_cast<int>(magnitude * 325.9493f) & 2047;
      ASSERT_EQ(bits(sinByTable(a)), bits(a < 0.0f ? -t.sine[index] : t.sine[index])) << a;
      ASSERT_EQ(bits(cosByTable(a)), bits(t.cosine[index])) << a;
    }
  }
}

TEST(SysMath, FloatsPastTheIntsRangeSaturateAndNotANumberGivesTheSmallest) {
  const struct {
    float in;
    int out;
  } table[] = {{1.9f, 1},
               {-1.9f, -1},
               {2147483520.0f, 2147483520},
               {2147483648.0f, INT_MAX},
               {1.65e19f, INT_MAX},
               {INFINITY, INT_MAX},
               {-2147483648.0f, INT_MIN},
               {-2147483904.0f, INT_MIN},
               {-INFINITY, INT_MIN},
               {NAN, INT_MIN}};
  for (const auto& row : table) EXPECT_EQ(toIntSaturated(row.in), row.out) << row.in;
  // Table angles go through it: an infinite angle takes the largest int's
  // index, not a number the smallest's.
  const Tables& t = tables();
  EXPECT_EQ(bits(cosByTable(INFINITY)), bits(t.cosine[INT_MAX & 2047]));
  EXPECT_EQ(bits(cosByTable(NAN)), bits(t.cosine[0]));
  // The arctangent of two infinities or of not a number has a ratio that is
  // not a number: its index wraps to the first entry, whatever the quadrant.
  const struct {
    float a, b, want;
  } atan2s[] = {{NAN, 1.0f, -(kHalfPi - t.atan[0])},
                {1.0f, NAN, kPi - (kHalfPi - t.atan[0])},
                {INFINITY, -INFINITY, kPi - t.atan[0]},
                {-INFINITY, -INFINITY, t.atan[0] - kPi}};
  for (const auto& row : atan2s) EXPECT_EQ(bits(atan2ByTable(row.a, row.b)), bits(row.want)) << row.a << " " << row.b;
}

TEST(SysMath, ArccosineFollowsTheArcsineTable) {
  const Tables& t = tables();
  for (int i = 0; i < 1024; ++i) {
    const float x = (i + 0.5f) / 1023.5f;
    if (!(x < 1.0f)) continue;
    const int index = static_cast<int>(x * 1023.5f);
    ASSERT_EQ(bits(acosByTable(x)), bits(1.5707964f - t.asin[index])) << x;
    ASSERT_EQ(bits(acosByTable(-x)), bits(1.5707964f + t.asin[index])) << x;
  }
  struct Case {
    float x, want;
  };
  for (const Case& c : {Case{1.2f, 0.0f}, Case{1.0f, 0.0f}, Case{-1.0f, kPi}, Case{-3.0f, kPi},
                        Case{0.0f, kHalfPi}}) {
    EXPECT_EQ(acosByTable(c.x), c.want) << c.x;
  }
}

TEST(SysMath, Atan2FollowsTheArctangentTableInEveryQuadrant) {
  const Tables& t = tables();
  for (int k = 0; k <= 1024; ++k) {
    const float small = k / 1024.0f * 3.0f;  // |a| <= |b| = 3
    const float base = t.atan[static_cast<int>(small / 3.0f * 1024.0f + 0.5f)];
    ASSERT_EQ(bits(atan2Radian(small, 3.0f)), bits(base)) << k;
    ASSERT_EQ(bits(atan2Radian(small, -3.0f)), bits(kPi - base)) << k;
    // -0 counts as non-negative: k = 0 is the first two rows' case.
    if (k > 0) {
      ASSERT_EQ(bits(atan2Radian(-small, -3.0f)), bits(base - kPi)) << k;
      ASSERT_EQ(bits(atan2Radian(-small, 3.0f)), bits(-base)) << k;
      const float steep = kHalfPi - t.atan[static_cast<int>(small / 3.0f * 1024.0f + 0.5f)];
      ASSERT_EQ(bits(atan2Radian(3.0f, small)), bits(steep)) << k;
    }
  }
  struct Case {
    float a, b, want;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, kHalfPi}, Case{0, -1, kPi}, Case{-1, 0, -kHalfPi}}) {
    EXPECT_EQ(atan2Radian(c.a, c.b), c.want) << c.a << "," << c.b;
  }
}

TEST(SysMath, AnglesWrapOnceAndDifferencesFallInMinusPiToPi) {
  EXPECT_EQ(wrapAngle(-0.1f), kTwoPi + -0.1f);
  EXPECT_EQ(wrapAngle(kTwoPi), 0.0f);
  EXPECT_EQ(wrapAngle(7.0f * kPi), 7.0f * kPi - kTwoPi);  // 5 pi: one correction only
  EXPECT_EQ(wrapAngle(1.0f), 1.0f);
  EXPECT_EQ(angleDifference(0.0f, kPi), -kPi);
  EXPECT_EQ(angleDifference(kPi, 0.0f), -kPi);
  EXPECT_EQ(angleDifference(0.5f, 0.0f), 0.5f);
  EXPECT_EQ(angleDifference(-3.0f, 3.0f), -6.0f + kTwoPi);
}

TEST(SysMath, SqrtDistancesAndCurves) {
  EXPECT_EQ(sqrtfSafe(4.0f), 2.0f);
  EXPECT_EQ(sqrtfSafe(-4.0f), -4.0f);
  EXPECT_EQ(sqrtfSafe(0.0f), 0.0f);
  EXPECT_EQ(distance2D(1, 2, 4, 6), 5.0f);
  EXPECT_EQ(distance3D(1, 2, 3, 3, 5, 9), 7.0f);
  // The tangent at t = 0 is (p2 - p0) / 2, at t = 1 (p3 - p1) / 2.
  const Vector3f p0(0, 0, 0), p1(1, 2, 0), p2(3, 2, 1), p3(4, 0, 5);
  Vector3f tangent;
  catmullRomTangent(tangent, 0.0f, p0, p1, p2, p3);
  EXPECT_EQ(tangent, Vector3f(1.5f, 1.0f, 0.5f));
  catmullRomTangent(tangent, 1.0f, p0, p1, p2, p3);
  EXPECT_EQ(tangent, Vector3f(1.5f, -1.0f, 2.5f));
  const Vector3f points[3] = {Vector3f(0, 1, 2), Vector3f(1, 3, 0), Vector3f(4, 9, 6)};
  Vector3f out;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(quadraticLagrange(static_cast<float>(i), points, out), points[i].z);
    EXPECT_EQ(out, points[i]);
  }
}

TEST(SysMath, TwoSphereJoint) {
  const Vector3f a(1, 0, 0), b(11, 0, 0);
  Vector3f hint(0, 1, 0);
  // Too far apart: the ratio point on the segment.
  const Vector3f d = b - a;
  EXPECT_EQ(solveTwoSphereJoint(a, b, 2.0f, 3.0f, hint), a + d * 2.0f / 5.0f);
  // Coincident ends and a hint along the link take the same point.
  Vector3f along(1, 0, 0);
  EXPECT_EQ(solveTwoSphereJoint(a, Vector3f(3, 0, 0), 2.0f, 2.0f, along), Vector3f(2, 0, 0));
  EXPECT_EQ(solveTwoSphereJoint(a, a, 2.0f, 3.0f, hint), a);
  // Links of 5 and 5 over 6 meet 4 off the axis, towards the hint.
  Vector3f up(0, 3, 0);
  const Vector3f joint = solveTwoSphereJoint(Vector3f(0, 0, 0), Vector3f(6, 0, 0), 5.0f, 5.0f, up);
  EXPECT_FLOAT_EQ(joint.x, 3.0f);
  EXPECT_FLOAT_EQ(joint.y, 4.0f);
  EXPECT_EQ(up, Vector3f(0, 108, 0));  // the hint's perpendicular part times |d|^2
}

TEST(Quat, SlerpOfOppositeQuaternionsStaysAtTheFirst) {
  Quat q(0.5f, 0.5f, -0.5f, 0.5f);
  const Quat minus(-q.w, -q.x, -q.y, -q.z);
  for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
    Quat out;
    q.slerp(minus, t, out);
    EXPECT_FLOAT_EQ(out.w, q.w) << t;
    EXPECT_FLOAT_EQ(out.x, q.x) << t;
    EXPECT_FLOAT_EQ(out.y, q.y) << t;
    EXPECT_FLOAT_EQ(out.z, q.z) << t;
  }
  // Half way between identity and a quarter turn about z is an eighth.
  Quat out;
  Quat(1, 0, 0, 0).slerp(Quat(0.70710677f, 0, 0, 0.70710677f), 0.5f, out);
  EXPECT_NEAR(out.w, 0.9238795f, 2e-3f);
  EXPECT_NEAR(out.z, 0.38268343f, 2e-3f);
}

TEST(Quat, InverseNormaliseEulerAndMatrix) {
  const Quat q(1, 2, 3, 4);
  const Quat inv = q.inverse();
  EXPECT_EQ(inv.w, 1.0f / 30.0f);
  EXPECT_EQ(inv.x, -2.0f / 30.0f);
  const Quat zero(0, 0, 0, 0);
  EXPECT_EQ(zero.inverse().w, 0.0f);
  Quat n(0, 3, 0, 4);
  n.normalise();
  EXPECT_EQ(n.x, 0.6f);
  EXPECT_EQ(n.z, 0.8f);

  // A quarter turn about y, through Euler angles and through its matrix.
  Quat e;
  e.fromEuler(0.0f, kHalfPi, 0.0f);
  EXPECT_NEAR(e.w, 0.70710677f, 1e-3f);
  EXPECT_NEAR(e.y, 0.70710677f, 1e-3f);
  EXPECT_EQ(e.x, 0.0f);
  const Matrix34 m{{{0, 0, 1, 5}, {0, 1, 0, 6}, {-1, 0, 0, 7}}};
  Quat fromM;
  fromM.fromMatrix(m);
  EXPECT_FLOAT_EQ(fromM.w, 0.70710677f);
  EXPECT_FLOAT_EQ(fromM.y, 0.70710677f);
  EXPECT_EQ(fromM.x, 0.0f);
  EXPECT_EQ(fromM.z, 0.0f);
  // A half turn about x: x is the largest component.
  const Matrix34 half{{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}}};
  fromM.fromMatrix(half);
  EXPECT_EQ(fromM.x, 1.0f);
  EXPECT_EQ(fromM.w, 0.0f);
}

TEST(Matrix3f, JacobiOfADiagonalMatrixChangesNothing) {
  const Matrix3f a{{{3, 0, 0}, {0, -2, 0}, {0, 0, 7}}};
  Matrix3f d, v;
  a.jacobi(d, v);
  Matrix3f identity;
  identity.makeIdentity();
  EXPECT_EQ(std::memcmp(&d, &a, sizeof a), 0);
  EXPECT_EQ(std::memcmp(&v, &identity, sizeof v), 0);
}

TEST(Matrix3f, JacobiRotatesOnlyPositiveElementsAway) {
  // The signed comparison: a negative off-diagonal element stays, with V
  // the identity, whatever the sweeps.
  const Matrix3f negative{{{2, -0.5f, 0}, {-0.5f, 1, 0}, {0, 0, 4}}};
  Matrix3f d, v;
  negative.jacobi(d, v);
  EXPECT_EQ(std::memcmp(&d, &negative, sizeof d), 0);
  EXPECT_EQ(v.mMatrix[0][0], 1.0f);
  EXPECT_EQ(v.mMatrix[0][1], 0.0f);

  // A positive one is rotated away: A v = lambda v for every column.
  const Matrix3f positive{{{2, 0.5f, 0.25f}, {0.5f, 1, 0.125f}, {0.25f, 0.125f, 4}}};
  positive.jacobi(d, v);
  for (int col = 0; col < 3; ++col) {
    const float lambda = d.mMatrix[col][col];
    for (int row = 0; row < 3; ++row) {
      float av = 0.0f;
      for (int k = 0; k < 3; ++k) av += positive.mMatrix[row][k] * v.mMatrix[k][col];
      EXPECT_NEAR(av, lambda * v.mMatrix[row][col], 0.02f) << row << "," << col;
    }
  }
  EXPECT_NEAR(d.mMatrix[0][0] + d.mMatrix[1][1] + d.mMatrix[2][2], 7.0f, 1e-4f);
}

TEST(Matrix3f, NearlyDiagonalSumsSigned) {
  Matrix3f m{{{1, 0.004f, 0}, {-0.002f, 1, 0}, {0, 0, 1}}};
  EXPECT_TRUE(m.isNearlyDiagonal(0.01f));
  EXPECT_EQ(m.mMatrix[0][1], 0.0f);  // cleared
  // Large elements that cancel count as diagonal, and are cleared too.
  Matrix3f cancel{{{1, 5, 0}, {-5, 1, 0}, {0, 0, 1}}};
  EXPECT_TRUE(cancel.isNearlyDiagonal(0.01f));
  EXPECT_EQ(cancel.mMatrix[0][1], 5.0f);  // s = 0 exactly: left as it is
  Matrix3f off{{{1, 0.02f, 0}, {0, 1, 0}, {0, 0, 1}}};
  EXPECT_FALSE(off.isNearlyDiagonal(0.01f));
  EXPECT_EQ(off.mMatrix[0][1], 0.02f);
}

TEST(BoundBox, SphereAndTransform) {
  BoundBox box{Vector3f(-1, 0, 2), Vector3f(3, 4, 6)};
  Sys::Sphere sphere;
  box.getBoundingSphere(sphere);
  EXPECT_EQ(sphere.mPosition, Vector3f(1, 2, 4));
  EXPECT_EQ(sphere.mRadius, sqrtfSafe(12.0f));
  // A quarter turn about y plus a translation.
  const Matrix34 m{{{0, 0, 1, 10}, {0, 1, 0, 20}, {-1, 0, 0, 30}}};
  box.transform(m);
  EXPECT_EQ(box.mMin, Vector3f(12, 20, 27));
  EXPECT_EQ(box.mMax, Vector3f(16, 24, 31));
}

}  // namespace
