// 3 x 4 matrix basics: identity, copy, products, transpose, inverses,
// translation and scale, and the reordered form.
#include "vesper/mtx/mtx.h"

#include <cstring>

namespace vesper::mtx {
namespace {

// Builds and combines matrices of three rows and four columns, where the fourth column is the
// translation and a fourth row of 0, 0, 0, 1 is implied. Products, transposes and inverses finish
// in a local buffer before touching the output, so the output may be one of the inputs. Float
// operations are grouped explicitly, and regrouping them can change the last bits of a result.
void store(const Mtx tmp, Mtx out) {
  std::memcpy(out, tmp, sizeof(Mtx));
}

// The cofactor inverse of the 3 x 3 part, shared by inverse() and
// inverse_transpose(). False when the determinant is exactly 0.
bool inverse_3x3(const Mtx m, float o[3][3]) {
  const float a = (m[0][0] * m[1][1]) * m[2][2];
  const float b = (m[0][1] * m[1][2]) * m[2][0];
  const float c = (m[0][2] * m[1][0]) * m[2][1];
  const float d = (m[2][0] * m[1][1]) * m[0][2];
  const float e = (m[1][0] * m[0][1]) * m[2][2];
  const float f = (m[0][0] * m[2][1]) * m[1][2];
  const float det = ((((a + b) + c) - d) - e) - f;
  // Only an exact 0 is refused; a tiny determinant passes and yields very large values.
  if (det == 0.0f) {
    return false;
  }
  const float inv = 1.0f / det;
  // Each entry is the cofactor of the mirrored position divided by the determinant, so o is
  // already the inverse, not its transpose.
  o[0][0] = (m[1][1] * m[2][2] - m[2][1] * m[1][2]) * inv;
  o[0][1] = -(m[0][1] * m[2][2] - m[2][1] * m[0][2]) * inv;
  o[0][2] = (m[0][1] * m[1][2] - m[1][1] * m[0][2]) * inv;
  o[1][0] = -(m[1][0] * m[2][2] - m[2][0] * m[1][2]) * inv;
  o[1][1] = (m[0][0] * m[2][2] - m[2][0] * m[0][2]) * inv;
  o[1][2] = -(m[0][0] * m[1][2] - m[1][0] * m[0][2]) * inv;
  o[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
  o[2][1] = -(m[0][0] * m[2][1] - m[0][1] * m[2][0]) * inv;
  o[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
  return true;
}

}  // namespace

void identity(Mtx m) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      m[i][j] = i == j ? 1.0f : 0.0f;
    }
  }
}

void copy(const Mtx src, Mtx dst) {
  if (src != dst) {
    std::memcpy(dst, src, sizeof(Mtx));
  }
}

void concat(const Mtx a, const Mtx b, Mtx out) {
  Mtx c;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The console adds the third product to 0 first, which turns a -0
      // product into +0.
      c[i][j] = (a[i][0] * b[0][j] + a[i][1] * b[1][j]) + (0.0f + a[i][2] * b[2][j]);
    }
    // The translation of b goes through the 3 x 3 part of a, then a's own is added: b is applied
    // first, then a.
    c[i][3] = ((a[i][0] * b[0][3] + a[i][1] * b[1][3]) + a[i][2] * b[2][3]) + a[i][3];
  }
  store(c, out);
}

// out may be the same array as b, because each product is complete before it is stored.
void concat_array(const Mtx a, const Mtx* b, Mtx* out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    concat(a, b[i], out[i]);
  }
}

void transpose(const Mtx src, Mtx out) {
  Mtx t;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      t[i][j] = src[j][i];
    }
    t[i][3] = 0.0f;
  }
  store(t, out);
}

// Returns 0 and leaves out untouched when there is no inverse.
uint32_t inverse(const Mtx src, Mtx out) {
  float o[3][3];
  if (!inverse_3x3(src, o)) {
    return 0;
  }
  Mtx r;
  for (int i = 0; i < 3; ++i) {
    r[i][0] = o[i][0];
    r[i][1] = o[i][1];
    r[i][2] = o[i][2];
    // The new translation is the old one taken through the inverse and negated: scale 2 with
    // translation 4 gives 0.5 and -2.
    r[i][3] = ((-o[i][0]) * src[0][3] - o[i][1] * src[1][3]) - o[i][2] * src[2][3];
  }
  store(r, out);
  return 1;
}

uint32_t inverse_transpose(const Mtx src, Mtx out) {
  float o[3][3];
  if (!inverse_3x3(src, o)) {
    return 0;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Swapping the indices transposes the inverse. Writing straight to out is fine even when it
      // is src, since src is no longer read.
      out[j][i] = o[i][j];
    }
    out[i][3] = 0.0f;
  }
  return 1;
}

void trans(Mtx m, float x, float y, float z) {
  identity(m);
  m[0][3] = x;
  m[1][3] = y;
  m[2][3] = z;
}

// The same as putting a translation in front of src: the offset is added unscaled and unrotated.
void trans_apply(const Mtx src, Mtx dst, float x, float y, float z) {
  if (src != dst) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        dst[i][j] = src[i][j];
      }
    }
  }
  dst[0][3] = x + src[0][3];
  dst[1][3] = y + src[1][3];
  dst[2][3] = z + src[2][3];
}

void scale(Mtx m, float x, float y, float z) {
  std::memset(m, 0, sizeof(Mtx));
  m[0][0] = x;
  m[1][1] = y;
  m[2][2] = z;
}

// Scales whole rows, translation included, so the scale applies after src: a y translation of 4
// with y = 2 becomes 8.
void scale_apply(const Mtx src, Mtx dst, float x, float y, float z) {
  const float s[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      dst[i][j] = src[i][j] * s[i];
    }
  }
}

void reorder(const Mtx m, ROMtx ro) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Stores column by column, so ro[3] holds the translation, as ro_mult_vec_array() expects.
      ro[j][i] = m[i][j];
    }
  }
}

}  // namespace vesper::mtx
