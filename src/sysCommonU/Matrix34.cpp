// The game's 3 x 4 matrix over the console matrix library.
#include "sysCommonU/Matrix34.h"

#include "vesper/mtx/mtx.h"

Vector3f Matrix34::mtxMult(const Vector3f& p) const {
  const Vec in{p.x, p.y, p.z};
  Vec out;
  vesper::mtx::mult_vec(mMatrix, &in, &out);
  return Vector3f(out.x, out.y, out.z);
}
