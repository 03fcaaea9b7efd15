// File: sysCommonU/Matrix3f.h
//
// A row-major 3 x 3 matrix with the Jacobi eigen-solver the oriented boxes
// are built with. Plain value; any thread.
#pragma once

struct Matrix3f {
  void makeIdentity();
  // s = the signed sum of the six off-diagonal elements; when |s| is below
  // the threshold and not 0 those elements are set to 0. Returns whether
  // |s| is below the threshold.
  bool isNearlyDiagonal(float threshold);
  // Eigenvalues (the diagonal of d) and eigenvectors (the columns of v) of
  // this symmetric matrix: up to 50 sweeps over the pairs (0,1), (0,2),
  // (1,2) until isNearlyDiagonal(0.01). Only elements of at least +0.01 are
  // rotated away: negative ones stay (the sweep compares signed).
  void jacobi(Matrix3f& d, Matrix3f& v) const;

  float mMatrix[3][3];
};
