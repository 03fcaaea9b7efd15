// Matrix functions of the model code.
#include "Quarto/Q3D/Q3DMtxUtil.h"

#include "Quarto/math/QMath.h"
#include "vesper/mtx/mtx.h"
#include "vesper/mtx/vec.h"

namespace {

// Length of column c over the three rotation rows, which is the scale along that axis when m is a
// rotation times a scale. The result is never negative, so a mirrored axis loses its sign.
float columnLength(const Q3DMtx34 m, int c) {
  Vec v{m[0][c], m[1][c], m[2][c]};
  return vesper::vec::mag(&v);
}

}  // namespace

// Swaps the rotation for a diagonal of the column lengths, so the model keeps its size but faces
// the view. Column 3 is not written, so the position stays.
void Q3DCalcBillboardMtx(Q3DMtx34 m) {
  const float x = columnLength(m, 0), y = columnLength(m, 1), z = columnLength(m, 2);
  m[0][0] = x, m[0][1] = 0.0f, m[0][2] = 0.0f;
  m[1][0] = 0.0f, m[1][1] = y, m[1][2] = 0.0f;
  m[2][0] = 0.0f, m[2][1] = 0.0f, m[2][2] = z;
}

void Q3DCalcYBillboardMtx(Q3DMtx34 m) {
  const float x = columnLength(m, 0), z = columnLength(m, 2);
  // Perpendicular to column 1 in the y-z plane: their dot product is -m[1][1]*m[2][1] +
  // m[2][1]*m[1][1] = 0. An upright column (0, 1, 0) gives (0, 0, 1). Column 1 itself is kept.
  Vec axis{0.0f, -m[2][1], m[1][1]};
  vesper::vec::normalize(&axis, &axis);
  m[0][0] = x, m[1][0] = 0.0f, m[2][0] = 0.0f;
  m[0][2] = z * axis.x, m[1][2] = z * axis.y, m[2][2] = z * axis.z;
}

void Q3DCalcInverseTranspose(const Q3DMtx34 m, Q3DMtx33 out) {
  const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  // A singular matrix leaves out unwritten, so the caller sees its earlier contents.
  if (det == 0.0f) return;
  const float inv = 1.0f / det;
  // Cofactor matrix over the determinant: the inverse, transposed.
  out[0][0] = c00 * inv;
  out[0][1] = c01 * inv;
  out[0][2] = c02 * inv;
  out[1][0] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
  out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
  out[1][2] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
  out[2][0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
  out[2][1] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
  out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
}

void Q3DConcatMtxArray(const Q3DMtx34 a, const Q3DMtx34* src, Q3DMtx34* dst, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) vesper::mtx::concat(a, src[i], dst[i]);
}

void Q3DMakeRotTransMtxFromAngles(std::int16_t rx, std::int16_t ry, std::int16_t rz, float tx,
                                  float ty, float tz, Q3DMtx34 out) {
  // The unsigned cast turns negative angles into the upper half of the circle: -0x4000 becomes
  // 0xC000 and reads row 1536 of 2048. Angles within the same 32 units share a row.
  auto sc = [](std::int16_t a) { return QMath::sinCosTable[static_cast<std::uint16_t>(a) >> 5]; };
  const float sx = sc(rx)[0], cx = sc(rx)[1];
  const float sy = sc(ry)[0], cy = sc(ry)[1];
  const float sz = sc(rz)[0], cz = sc(rz)[1];
  // The product Rz * Ry * Rx: a vector is turned about x first, then y, then z.
  out[0][0] = cy * cz;
  out[0][1] = sx * sy * cz - cx * sz;
  out[0][2] = cx * sy * cz + sx * sz;
  out[1][0] = cy * sz;
  out[1][1] = sx * sy * sz + cx * cz;
  out[1][2] = cx * sy * sz - sx * cz;
  out[2][0] = -sy;
  out[2][1] = sx * cy;
  out[2][2] = cx * cy;
  out[0][3] = tx;
  out[1][3] = ty;
  out[2][3] = tz;
}

void Q3DMakeRotTransMtx(const Q3DTransformInfo& t, Q3DMtx34 out) {
  Q3DMakeRotTransMtxFromAngles(t.rotX, t.rotY, t.rotZ, t.transX, t.transY, t.transZ, out);
}

// Multiplies by the scale on the right, so it acts before the rotation in m. The translation
// column is left alone.
void Q3DScaleMtxColumns(Q3DMtx34 m, const float v[3]) {
  for (int r = 0; r < 3; ++r) {
    m[r][0] *= v[0];
    m[r][1] *= v[1];
    m[r][2] *= v[2];
  }
}

void Q3DScaleMtx33Columns(Q3DMtx33 m, const float v[3]) {
  for (int r = 0; r < 3; ++r) {
    m[r][0] *= v[0];
    m[r][1] *= v[1];
    m[r][2] *= v[2];
  }
}
