// Matrix-vector products, single and over arrays.
#include "vesper/mtx/mtx.h"

namespace vesper::mtx {

// Multiplies vectors by a matrix, with or without its translation, for one vector or an array.
// Each result is computed in full before it is stored, so the destination may be the source
// itself.
void mult_vec(const Mtx m, const Vec* src, Vec* dst) {
  const float x = src->x, y = src->y, z = src->z;
  float r[3];
  for (int i = 0; i < 3; ++i) {
    r[i] = ((m[i][0] * x + m[i][1] * y) + m[i][2] * z) + m[i][3];
  }
  *dst = Vec{r[0], r[1], r[2]};
}

void mult_vec_sr(const Mtx m, const Vec* src, Vec* dst) {
  const float x = src->x, y = src->y, z = src->z;
  float r[3];
  for (int i = 0; i < 3; ++i) {
    // Leaves out the fourth column, which suits directions: moving the origin must not change
    // them.
    r[i] = (m[i][0] * x + m[i][1] * y) + m[i][2] * z;
  }
  *dst = Vec{r[0], r[1], r[2]};
}

void mult_vec_array(const Mtx m, const Vec* src, Vec* dst, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    mult_vec(m, &src[i], &dst[i]);
  }
}

void mult_vec_array_sr(const Mtx m, const Vec* src, Vec* dst, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    mult_vec_sr(m, &src[i], &dst[i]);
  }
}

void ro_mult_vec_array(const ROMtx ro, const Vec* src, Vec* dst, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    const float x = src[k].x, y = src[k].y, z = src[k].z;
    float r[3];
    for (int i = 0; i < 3; ++i) {
      // Indices are swapped against mult_vec() because reorder() stores columns first; ro[3] is
      // the translation.
      r[i] = ((x * ro[0][i] + y * ro[1][i]) + z * ro[2][i]) + ro[3][i];
    }
    dst[k] = Vec{r[0], r[1], r[2]};
  }
}

}  // namespace vesper::mtx
