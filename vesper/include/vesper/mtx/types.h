// The console's matrix and vector records as the game and the kit declare
// them: row-major 3 x 4 model and camera matrices (points are column
// vectors, column 3 is the translation), 4 x 4 projections, the transposed
// 4 x 3 "reordered" matrix, 3-vectors and quaternions. Plain data, no
// invariants; any thread.
#pragma once

typedef float Mtx[3][4];
typedef float Mtx44[4][4];
typedef float ROMtx[4][3];

struct Vec {
  float x, y, z;
};

struct Quaternion {
  float x, y, z, w;
};
