// The 3 x 4 matrix builders.
#include <gtest/gtest.h>

#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Quat.h"
#include "sysCommonU/SysMath.h"

namespace {

// Builds matrices from scale, angles, translation, quaternion or direction and compares them
// column by column: columns 0 to 2 show where the x, y and z axes go, and column 3 holds the
// translation. A tolerance of 0 demands equality, used where the builder should only copy or
// multiply once; rounded trigonometry gets a small margin.
void expectColumn(const Matrix34& m, int c, const Vector3f& v, float eps) {
  EXPECT_NEAR(m.mMatrix[0][c], v.x, eps) << "column " << c;
  EXPECT_NEAR(m.mMatrix[1][c], v.y, eps) << "column " << c;
  EXPECT_NEAR(m.mMatrix[2][c], v.z, eps) << "column " << c;
}

TEST(MatrixBuilders, SRTUsesTheTableAndScalesColumns) {
  Matrix34 m;
  m.makeSRT(Vector3f(1, 1, 1), Vector3f(0, kHalfPi, 0), Vector3f(4, 5, 6));
  // x goes to -z, with the table's sine and cosine of pi/2.
  EXPECT_EQ(m.mMatrix[2][0], -sinByTable(kHalfPi));
  EXPECT_EQ(m.mMatrix[0][0], cosByTable(kHalfPi));
  expectColumn(m, 0, Vector3f(0, 0, -1), 2e-3f);
  expectColumn(m, 3, Vector3f(4, 5, 6), 0.0f);
  Matrix34 scaled;
  scaled.makeSRT(Vector3f(2, 3, 4), Vector3f(0.3f, -0.7f, 1.1f), Vector3f(0, 0, 0));
  Matrix34 unit;
  unit.makeSR(Vector3f(1, 1, 1), Vector3f(0.3f, -0.7f, 1.1f));
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      // Each column carries its own factor, so the scale acts along the object's axes before the
      // rotation turns them.
      EXPECT_EQ(scaled.mMatrix[r][c], unit.mMatrix[r][c] * (c == 0 ? 2.0f : c == 1 ? 3.0f : 4.0f));
    }
  }
  Matrix34 rt;
  // The translation comes first here and the angles second, while makeSRT takes the angles before
  // the translation.
  rt.makeRT(Vector3f(7, 8, 9), Vector3f(0.3f, -0.7f, 1.1f));
  EXPECT_EQ(rt.mMatrix[1][2], unit.mMatrix[1][2]);
  EXPECT_EQ(rt.mMatrix[2][3], 9.0f);
  Matrix34 st;
  st.makeST(Vector3f(2, 3, 4), Vector3f(1, 2, 3));
  expectColumn(st, 1, Vector3f(0, 3, 0), 0.0f);
  expectColumn(st, 3, Vector3f(1, 2, 3), 0.0f);
}

TEST(MatrixBuilders, QuaternionAndBasisFromDirection) {
  // A quarter turn about y: x goes to -z.
  const float h = 0.70710677f;
  Matrix34 q;
  // The quaternion's first component is w: w = y = cos 45 = sin 45 degrees, which gives a turn of
  // 90 degrees about y.
  q.makeQT(Vector3f(1, 2, 3), Quat(h, 0, h, 0));
  expectColumn(q, 0, Vector3f(0, 0, -1), 1e-6f);
  expectColumn(q, 2, Vector3f(1, 0, 0), 1e-6f);
  expectColumn(q, 3, Vector3f(1, 2, 3), 0.0f);
  Matrix34 b;
  // The direction becomes column 1, so straight up with a zero second argument gives the identity.
  b.makeBasisFromDirection(Vector3f(0, 1, 0), 0.0f);
  expectColumn(b, 0, Vector3f(1, 0, 0), 0.0f);
  expectColumn(b, 1, Vector3f(0, 1, 0), 0.0f);
  expectColumn(b, 2, Vector3f(0, 0, 1), 0.0f);
  // |x| > |z|: the first rule; the columns stay orthonormal.
  Matrix34 tilted;
  Vector3f d(0.8f, 0.6f, 0.0f);
  tilted.makeBasisFromDirection(d, 0.4f);
  const Vector3f c0 = tilted.getColumn(0), c2 = tilted.getColumn(2);
  EXPECT_NEAR(c0.dot(d), 0.0f, 1e-6f);
  EXPECT_NEAR(c2.dot(d), 0.0f, 1e-6f);
  EXPECT_NEAR(c0.dot(c2), 0.0f, 1e-6f);
  EXPECT_NEAR(length(c0), 1.0f, 1e-6f);
}

}  // namespace
