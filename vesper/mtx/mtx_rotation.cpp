// Rotation, quaternion, reflection and camera matrices.
#include "vesper/mtx/mtx.h"

#include "musl_math.h"
#include "vesper/mtx/vec.h"

namespace vesper::mtx {
namespace {

// Builds rotation, reflection and camera matrices for column vectors, with the translation in the
// fourth column. Rotations about a coordinate axis and from quaternions fill their rows here with
// a zero translation, while the others write their entries directly. The angle forms take radians
// and get sine and cosine from the bundled math functions.
void set_rows(Mtx m, const float r0[3], const float r1[3], const float r2[3]) {
  const float* rows[3] = {r0, r1, r2};
  for (int i = 0; i < 3; ++i) {
    m[i][0] = rows[i][0];
    m[i][1] = rows[i][1];
    m[i][2] = rows[i][2];
    m[i][3] = 0.0f;
  }
}

}  // namespace

void rot_rad(Mtx m, char axis, float radians) {
  rot_trig(m, axis, musl_sinf(radians), musl_cosf(radians));
}

// Uses s and c as given, without checking that they belong to one angle. For z with s = 1 and c =
// 0, (1, 0, 0) turns to (0, 1, 0).
void rot_trig(Mtx m, char axis, float s, float c) {
  switch (axis) {
    case 'x':
    case 'X': {
      const float r0[3] = {1.0f, 0.0f, 0.0f}, r1[3] = {0.0f, c, -s}, r2[3] = {0.0f, s, c};
      set_rows(m, r0, r1, r2);
      return;
    }
    case 'y':
    case 'Y': {
      const float r0[3] = {c, 0.0f, s}, r1[3] = {0.0f, 1.0f, 0.0f}, r2[3] = {-s, 0.0f, c};
      set_rows(m, r0, r1, r2);
      return;
    }
    case 'z':
    case 'Z': {
      const float r0[3] = {c, -s, 0.0f}, r1[3] = {s, c, 0.0f}, r2[3] = {0.0f, 0.0f, 1.0f};
      set_rows(m, r0, r1, r2);
      return;
    }
    default:
      return;  // the console leaves the matrix alone for other letters
  }
}

void rot_axis_rad(Mtx m, const Vec* axis, float radians) {
  const float s = musl_sinf(radians);
  const float c = musl_cosf(radians);
  const float t = 1.0f - c;
  Vec n;
  // The axis may have any length except 0, which would fill the matrix with NaN.
  vec::normalize(axis, &n);
  const float x = n.x, y = n.y, z = n.z;
  m[0][0] = (x * x) * t + c;
  m[0][1] = (t * x) * y - s * z;
  m[0][2] = (t * x) * z + s * y;
  m[0][3] = 0.0f;
  m[1][0] = (t * x) * y + s * z;
  m[1][1] = t * (y * y) + c;
  m[1][2] = (y * t) * z - s * x;
  m[1][3] = 0.0f;
  m[2][0] = (t * x) * z - s * y;
  m[2][1] = (y * t) * z + s * x;
  m[2][2] = t * (z * z) + c;
  m[2][3] = 0.0f;
}

void quat(Mtx m, const Quaternion* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  const float n = ((x * x + y * y) + z * z) + w * w;
  // Dividing by the squared length lets the quaternion be of any nonzero length. For (0, 0, 1, 1),
  // n is 2 and k is 1, which gives a quarter turn about z.
  const float k = 2.0f / n;
  const float xs = x * k, ys = y * k, zs = k * z;
  const float wx = w * xs, wy = w * ys, wz = w * zs;
  const float xx = xs * x, xy = x * ys, xz = x * zs;
  const float yy = ys * y, yz = y * zs, zz = zs * z;
  const float r0[3] = {1.0f - (yy + zz), xy - wz, xz + wy};
  const float r1[3] = {xy + wz, 1.0f - (zz + xx), yz - wx};
  const float r2[3] = {xz - wy, yz + wx, 1.0f - (yy + xx)};
  set_rows(m, r0, r1, r2);
}

// The normal must have length 1, as nothing here normalises it. For the plane z = 5 with normal
// (0, 0, 1), d is 10, so z = 3 goes to -3 + 10 = 7.
void reflect(Mtx m, const Vec* point, const Vec* normal) {
  const float d = vec::dot(point, normal) + vec::dot(point, normal);
  const float n[3] = {normal->x, normal->y, normal->z};
  const float xy = (-2.0f * n[0]) * n[1];
  const float xz = (-2.0f * n[0]) * n[2];
  const float yz = (-2.0f * n[1]) * n[2];
  m[0][0] = 1.0f - (n[0] + n[0]) * n[0];
  m[1][1] = 1.0f - (n[1] + n[1]) * n[1];
  m[2][2] = 1.0f - (n[2] + n[2]) * n[2];
  m[0][1] = m[1][0] = xy;
  m[0][2] = m[2][0] = xz;
  m[1][2] = m[2][1] = yz;
  m[0][3] = n[0] * d;
  m[1][3] = n[1] * d;
  m[2][3] = n[2] * d;
}

void look_at(Mtx m, const Vec* camera, const Vec* up, const Vec* target) {
  Vec look;
  // Points from the target back to the camera, so the view looks along negative z.
  vec::sub(camera, target, &look);
  vec::normalize_estimate(&look, &look);
  Vec right;
  // An up vector parallel to the view gives a zero cross product, and normalising that yields NaN.
  vec::cross(up, &look, &right);
  vec::normalize_estimate(&right, &right);
  Vec up_row;
  vec::cross(&look, &right, &up_row);
  const Vec rows[3] = {right, up_row, look};
  const Vec cam = *camera;
  for (int i = 0; i < 3; ++i) {
    m[i][0] = rows[i].x;
    m[i][1] = rows[i].y;
    m[i][2] = rows[i].z;
    // Moves the camera to the origin: at (0, 0, 5) with look row (0, 0, 1), the entry is -5.
    m[i][3] = -((cam.x * rows[i].x + cam.y * rows[i].y) + cam.z * rows[i].z);
  }
}

}  // namespace vesper::mtx
