// Boxes and colours.
#include "sysCommonU/BoundBox.h"

#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"

// Derives spheres and transformed boxes from a minimum and a maximum corner, and streams boxes and
// colours in a fixed field order. The sphere sits at the box's midpoint: corners (0,0,0) and
// (2,4,4) give centre (1,2,2) and radius 3.
void BoundBox::getBoundingSphere(Sys::Sphere& sphere) const {
  const Vector3f centre = (mMin + mMax) / 2.0f;
  const float toMin = length(mMin - centre);
  const float toMax = length(mMax - centre);
  sphere.mPosition = centre;
  sphere.mRadius = toMin > toMax ? toMin : toMax;
}

void BoundBox::transform(const Matrix34& matrix) {
  // Copied first, since mMin and mMax are overwritten while the corners are still needed.
  const Vector3f lo = mMin;
  const Vector3f hi = mMax;
  // Inverted seeds let the first corner replace them, provided coordinates stay within 32768
  // either way.
  mMin = Vector3f(32768.0f, 32768.0f, 32768.0f);
  mMax = Vector3f(-32768.0f, -32768.0f, -32768.0f);
  // Bits 0, 1 and 2 choose high or low x, y and z: corner 5 is high x, low y, high z.
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3f p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                     (corner & 4) ? hi.z : lo.z);
    const Vector3f t = matrix.mtxMult(p);
    if (t.x < mMin.x) mMin.x = t.x;
    if (t.y < mMin.y) mMin.y = t.y;
    if (t.z < mMin.z) mMin.z = t.z;
    if (t.x > mMax.x) mMax.x = t.x;
    if (t.y > mMax.y) mMax.y = t.y;
    if (t.z > mMax.z) mMax.z = t.z;
  }
}

void BoundBox::read(Stream& stream) {
  stream.readVector3(mMin);
  stream.readVector3(mMax);
}

void Color4::read(Stream& stream) {
  r = stream.readByte();
  g = stream.readByte();
  b = stream.readByte();
  a = stream.readByte();
}

void Color4::write(Stream& stream) {
  stream.writeByte(r);
  stream.writeByte(g);
  stream.writeByte(b);
  stream.writeByte(a);
}
