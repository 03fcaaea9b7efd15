// Quaternions: inverse, normalisation, product, slerp and conversions.
#include "sysCommonU/Quat.h"

#include "musl_math.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/SysMath.h"

// Implements rotation arithmetic on quaternions stored as w, x, y, z. The inverse divides the
// conjugate by the squared length, or returns the plain conjugate when that is zero. Products
// compose rotations, and fromEuler() builds on them, while fromMatrix() ends with normalise() to
// remove drift.
Quat Quat::inverse() const {
  const float n = norm2();
  if (n == 0.0f) return Quat(w, -x, -y, -z);
  return Quat(w / n, -x / n, -y / n, -z / n);
}

void Quat::normalise() {
  const float len = musl_sqrtf(norm2());
  // Written as a negated test so that a NaN length is left alone along with zero.
  if (!(len > 0.0f)) return;
  w /= len;
  x /= len;
  y /= len;
  z /= len;
}

Quat Quat::operator*(const Quat& o) const {
  return Quat(w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
              w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w);
}

void Quat::slerp(const Quat& q2, float t, Quat& out) const {
  float c = w * q2.w + x * q2.x + y * q2.y + z * q2.z;
  if (c > 1.0f) c = 1.0f;
  if (c < -1.0f) c = -1.0f;
  // Using the absolute cosine keeps theta within a quarter turn. Since q and -q are the same
  // rotation, negating k2 later takes the shorter way round.
  const float theta = acosByTable(c < 0.0f ? -c : c);
  const float s = sinByTable(theta);
  float k1;
  float k2;
  // For nearly equal rotations the sine is too small to divide by, so plain linear weights take
  // over.
  if ((s < 0.0f ? -s : s) < 1e-5f) {
    k1 = 1.0f - t;
    k2 = t;
  } else {
    k1 = sinByTable(theta - t * theta) / s;
    k2 = sinByTable(t * theta) / s;
  }
  if (c < 0.0f) k2 = -k2;
  out.w = k1 * w + k2 * q2.w;
  out.x = k1 * x + k2 * q2.x;
  out.y = k1 * y + k2 * q2.y;
  out.z = k1 * z + k2 * q2.z;
}

// The product applies the x rotation first, then y, then z.
void Quat::fromEuler(float ax, float ay, float az) {
  const float hx = ax * 0.5f;
  const float hy = ay * 0.5f;
  const float hz = az * 0.5f;
  const Quat qx(musl_cosf(hx), sinByTable(hx), 0.0f, 0.0f);
  const Quat qy(musl_cosf(hy), 0.0f, sinByTable(hy), 0.0f);
  const Quat qz(musl_cosf(hz), 0.0f, 0.0f, sinByTable(hz));
  *this = qz * qy * qx;
}

void Quat::fromMatrix(const Matrix34& matrix) {
  const float(&m)[3][4] = matrix.mMatrix;
  // These are the squares of w, x, y and z. For a rotation matrix they sum to 1, so the largest is
  // at least 0.25 and the division by its root stays well away from zero. The identity gives 1, 0,
  // 0, 0 and so w = 1.
  const float candidates[4] = {
      (1.0f + m[0][0] + m[1][1] + m[2][2]) / 4.0f,
      (1.0f + m[0][0] - m[1][1] - m[2][2]) / 4.0f,
      (1.0f - m[0][0] + m[1][1] - m[2][2]) / 4.0f,
      (1.0f - m[0][0] - m[1][1] + m[2][2]) / 4.0f,
  };
  int largest = 0;
  for (int i = 1; i < 4; ++i) {
    if (candidates[i] > candidates[largest]) largest = i;
  }
  const float v = sqrtfSafe(candidates[largest]);
  const float f = 0.25f / v;
  switch (largest) {
    case 0:
      set(v, (m[2][1] - m[1][2]) * f, (m[0][2] - m[2][0]) * f, (m[1][0] - m[0][1]) * f);
      break;
    case 1:
      set((m[2][1] - m[1][2]) * f, v, (m[0][1] + m[1][0]) * f, (m[0][2] + m[2][0]) * f);
      break;
    case 2:
      set((m[0][2] - m[2][0]) * f, (m[0][1] + m[1][0]) * f, v, (m[1][2] + m[2][1]) * f);
      break;
    default:
      set((m[1][0] - m[0][1]) * f, (m[0][2] + m[2][0]) * f, (m[1][2] + m[2][1]) * f, v);
      break;
  }
  // Of the two equal forms, the one with w not negative is chosen.
  if (w < 0.0f) set(-w, -x, -y, -z);
  normalise();
}
