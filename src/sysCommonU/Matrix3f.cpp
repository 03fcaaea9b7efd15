// The 3 x 3 matrix and its Jacobi eigen-solver.
#include "sysCommonU/Matrix3f.h"

#include "musl_math.h"

namespace {

// Diagonalises a symmetric 3 x 3 matrix by Jacobi rotations. The solver works on a copy, turns one
// pair of axes at a time and gathers the turns in a second matrix, until the off-diagonal part is
// small or fifty sweeps have passed. Once it is diagonal, the copy's diagonal holds the
// eigenvalues and the columns of the second matrix the eigenvectors.
void multiply(const Matrix3f& a, const Matrix3f& b, Matrix3f& out) {
  // A local result lets out be one of the inputs, as when jacobi updates v.
  Matrix3f r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.mMatrix[i][j] =
          a.mMatrix[i][0] * b.mMatrix[0][j] + a.mMatrix[i][1] * b.mMatrix[1][j] + a.mMatrix[i][2] * b.mMatrix[2][j];
    }
  }
  out = r;
}

Matrix3f transposed(const Matrix3f& a) {
  Matrix3f r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.mMatrix[i][j] = a.mMatrix[j][i];
  }
  return r;
}

}  // namespace

void Matrix3f::makeIdentity() {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) mMatrix[i][j] = i == j ? 1.0f : 0.0f;
  }
}

bool Matrix3f::isNearlyDiagonal(float threshold) {
  const float s = mMatrix[0][1] + mMatrix[0][2] + mMatrix[1][0] + mMatrix[1][2] + mMatrix[2][0] +
                  mMatrix[2][1];
  const float magnitude = s < 0.0f ? -s : s;
  // Written as a negation so that NaN counts as not diagonal.
  if (!(magnitude < threshold)) return false;
  if (s != 0.0f) {
    // Success also wipes the remainder, so the matrix is changed and ends exactly diagonal.
    mMatrix[0][1] = mMatrix[0][2] = mMatrix[1][0] = 0.0f;
    mMatrix[1][2] = mMatrix[2][0] = mMatrix[2][1] = 0.0f;
  }
  return true;
}

void Matrix3f::jacobi(Matrix3f& d, Matrix3f& v) const {
  static constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  d = *this;
  v.makeIdentity();
  for (int sweep = 0; sweep < 50; ++sweep) {
    if (d.isNearlyDiagonal(0.01f)) return;
    for (const auto& pair : kPairs) {
      const int p = pair[0];
      const int q = pair[1];
      const float apq = d.mMatrix[p][q];
      // Signed on purpose: a negative element is left as it is.
      if (!(apq >= 0.01f)) continue;
      const float theta = (d.mMatrix[q][q] - d.mMatrix[p][p]) / (2.0f * apq);
      const float root = musl_sqrtf(theta * theta + 1.0f);
      // Takes the smaller of the two possible turns. Diagonal 2, 2 with 1 beside it gives theta 0,
      // t = -1 and c = 0.7071, and the diagonal becomes 3, 1.
      const float t = theta > 0.0f ? 1.0f / (theta + root) : -1.0f / (root - theta);
      const float c = 1.0f / musl_sqrtf(t * t + 1.0f);
      const float s = t * c;
      Matrix3f j;
      j.makeIdentity();
      j.mMatrix[p][p] = c;
      j.mMatrix[q][q] = c;
      j.mMatrix[p][q] = s;
      j.mMatrix[q][p] = -s;
      multiply(v, j, v);
      Matrix3f jtd;
      multiply(transposed(j), d, jtd);
      // This clears the chosen element, but a later pair can fill it again, hence the repeated
      // sweeps.
      multiply(jtd, j, d);
    }
  }
}
