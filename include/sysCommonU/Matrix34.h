// File: sysCommonU/Matrix34.h
//
// The game's 3 x 4 matrix: the console library's row-major model matrix
// (column 3 the translation) with the one product the common library
// needs. Plain value; any thread.
#pragma once

#include "sysCommonU/Vector3.h"

struct Quat;

struct Matrix34 {
  // m x p, translation included (the console library's mult_vec).
  Vector3f mtxMult(const Vector3f& p) const;

  // Builders (sine and cosine from the 2,048-entry table). The rotation is
  // Rz x Ry x Rx of the angles in radians (x applied first), each column
  // scaled by the matching scale component.
  void makeSRT(const Vector3f& scale, const Vector3f& rotation, const Vector3f& translation);
  void makeSR(const Vector3f& scale, const Vector3f& rotation);
  void makeRT(const Vector3f& translation, const Vector3f& rotation);
  void makeST(const Vector3f& scale, const Vector3f& translation);
  void makeT(const Vector3f& translation);
  // From a unit quaternion (w, x, y, z).
  void makeQT(const Vector3f& translation, const Quat& q);
  void makeQ(const Quat& q);
  // Column 1 = the direction as given, the other two across it turned by
  // the angle about it; no translation.
  void makeBasisFromDirection(const Vector3f& direction, float angle);
  Vector3f getColumn(int column) const {
    return Vector3f(mMatrix[0][column], mMatrix[1][column], mMatrix[2][column]);
  }
  void setColumn(int column, const Vector3f& v) {
    mMatrix[0][column] = v.x;
    mMatrix[1][column] = v.y;
    mMatrix[2][column] = v.z;
  }

  float mMatrix[3][4];
};
