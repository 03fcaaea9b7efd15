// File: sysCommonU/Matrix34.h
//
// The game's 3 x 4 matrix: the console library's row-major model matrix
// (column 3 the translation) with the one product the common library
// needs. Plain value; any thread.
#pragma once

#include "sysCommonU/Vector3.h"

struct Matrix34 {
  // m x p, translation included (the console library's mult_vec).
  Vector3f mtxMult(const Vector3f& p) const;

  float mMatrix[3][4];
};
