// The 3 x 4 matrix builders of models, messages and creatures.
#include "sysCommonU/Matrix34.h"

#include "sysCommonU/Quat.h"
#include "sysCommonU/SysMath.h"

// Builds 3 x 4 transforms in which columns 0 to 2 hold the images of the X, Y and Z axes and
// column 3 the translation. makeSR and makeRT go through makeSRT, makeT through makeST, and makeQ
// through makeQT. Euler angles turn about X first, then Y, then Z, after the scale has been
// applied.
void Matrix34::makeSRT(const Vector3f& scale, const Vector3f& rotation,
                       const Vector3f& translation) {
  const float sx = sinByTable(rotation.x), cx = cosByTable(rotation.x);
  const float sy = sinByTable(rotation.y), cy = cosByTable(rotation.y);
  const float sz = sinByTable(rotation.z), cz = cosByTable(rotation.z);
  setColumn(0, Vector3f(cy * cz, cy * sz, -sy) * scale.x);
  setColumn(1, Vector3f(sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy) * scale.y);
  setColumn(2, Vector3f(cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy) * scale.z);
  setColumn(3, translation);
}

void Matrix34::makeSR(const Vector3f& scale, const Vector3f& rotation) {
  makeSRT(scale, rotation, Vector3f(0.0f, 0.0f, 0.0f));
}

void Matrix34::makeRT(const Vector3f& translation, const Vector3f& rotation) {
  makeSRT(Vector3f(1.0f, 1.0f, 1.0f), rotation, translation);
}

void Matrix34::makeST(const Vector3f& scale, const Vector3f& translation) {
  setColumn(0, Vector3f(scale.x, 0.0f, 0.0f));
  setColumn(1, Vector3f(0.0f, scale.y, 0.0f));
  setColumn(2, Vector3f(0.0f, 0.0f, scale.z));
  setColumn(3, translation);
}

void Matrix34::makeT(const Vector3f& translation) {
  makeST(Vector3f(1.0f, 1.0f, 1.0f), translation);
}

// The quaternion must be of unit length, or the columns lose their length and right angles. With w
// and z both 0.7071, column 0 becomes (0, 1, 0), a quarter turn about Z.
void Matrix34::makeQT(const Vector3f& translation, const Quat& q) {
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  setColumn(0, Vector3f(1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z,
                        2.0f * x * z - 2.0f * w * y));
  setColumn(1, Vector3f(2.0f * x * y - 2.0f * w * z, 1.0f - 2.0f * x * x - 2.0f * z * z,
                        2.0f * y * z + 2.0f * w * x));
  setColumn(2, Vector3f(2.0f * x * z + 2.0f * w * y, 2.0f * y * z - 2.0f * w * x,
                        1.0f - 2.0f * x * x - 2.0f * y * y));
  setColumn(3, translation);
}

void Matrix34::makeQ(const Quat& q) { makeQT(Vector3f(0.0f, 0.0f, 0.0f), q); }

// Makes the direction the Y axis and builds X and Z around it, with the angle turning them about
// it. The direction goes into column 1 unchanged, so it must already be of unit length.
void Matrix34::makeBasisFromDirection(const Vector3f& direction, float angle) {
  const Vector3f& d = direction;
  const float s = sinByTable(angle);
  const float c = cosByTable(angle);
  Vector3f x;
  Vector3f z;
  const float ax = d.x < 0.0f ? -d.x : d.x;
  const float az = d.z < 0.0f ? -d.z : d.z;
  // The larger component picks the helper vector so that at angle 0 it is not parallel to the
  // direction. Straight up with angle 0 takes the second branch and gives the identity.
  if (ax > az) {
    x = d.cross(Vector3f(s, 0.0f, c));
    normalise(x);
    z = x.cross(d);
    normalise(z);
  } else {
    z = d.cross(Vector3f(-c, 0.0f, s));
    normalise(z);
    x = d.cross(z);
    normalise(x);
  }
  setColumn(0, x);
  setColumn(1, d);
  setColumn(2, z);
  setColumn(3, Vector3f(0.0f, 0.0f, 0.0f));
}
