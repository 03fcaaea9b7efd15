// Joint-matrix calculators: the init, transform and scale-blend rules of
// Basic, Softimage and Maya, the animation and blend calculators and
// their factories.
#include "Quarto/Q3D/Q3DMtxCalc.h"

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DMtxUtil.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/math/QMath.h"
#include "vesper/mtx/mtx.h"

// The one working state behind all the calculators here. An init() seeds it, then each joint
// multiplies itself into mMtx and, depending on the rule, into mScale or mParentScale. Parents
// must therefore come before children, and whoever walks the tree has to put the parent's values
// back before a sibling. Two models can't be calculated at the same time.
Q3DMtxCalcState q3dCalcState;

namespace {

Q3DMtxCalcState& st() { return q3dCalcState; }

bool isUnit(const float s[3]) { return s[0] == 1.0f && s[1] == 1.0f && s[2] == 1.0f; }

// Points straight into the matrix buffer, so writes through it are the joint's result. mMtxBuffer
// and mJointIndex must be set for the current joint first.
float (*jointMtx())[4] { return st().mMtxBuffer->mJointMtx[st().mJointIndex]; }
// The flag lets calcNormalMatrices() choose between a copy and an inverse transpose, and feeds the
// envelope flags.
void setScaleFlag(std::uint8_t f) { st().mMtxBuffer->mScaleFlags[st().mJointIndex] = f; }

// Rows of the 3x3 part divided by the parent scale.
void compensate(float m[3][4]) {
  // Cancels the scale that the parent's matrix applies to its columns. With a parent scale of 2,
  // 1, 1 the first row is halved. Column 3 is left out, so the joint's offset still follows the
  // parent's scale. Parent scales must not be zero.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[r][c] = m[r][c] / st().mParentScale[r];
  }
}

// The current joint's transform from `anm`, or its rest transform where
// the animation has no track for it.
Q3DTransformInfo animatedTransform(const Q3DAnmTransform* anm) {
  Q3DTransformInfo info{};
  // A joint index past the animation's joint count falls back to the rest transform too, so an
  // animation made for fewer joints can be used.
  if (anm != nullptr && st().mJointIndex < anm->mJointCount) {
    anm->getTransform(st().mJointIndex, &info);
  } else {
    info = *st().mJointTransform;
  }
  return info;
}

}  // namespace

Q3DMtxCalc::~Q3DMtxCalc() = default;
Q3DMtxCalcNoAnmBase::~Q3DMtxCalcNoAnmBase() = default;
Q3DMtxCalcAnmBase::~Q3DMtxCalcAnmBase() = default;
Q3DMtxCalcBlendAnmBase::~Q3DMtxCalcBlendAnmBase() = default;

// Puts the model scale into the matrix and also into mScale, where it starts the running product.
// The parent scale starts at 1, so the root joint is not compensated.
void Q3DMtxCalcQ3DSysInitBasic::init(const float scale[3], const float base[3][4]) {
  for (int i = 0; i < 3; ++i) {
    st().mScale[i] = scale[i];
    st().mParentScale[i] = 1.0f;
  }
  QMath::scaleMatrixColumns(base, st().mMtx, scale[0], scale[1], scale[2]);
}

void Q3DMtxCalcQ3DSysInitMaya::init(const float scale[3], const float base[3][4]) {
  Q3DMtxCalcQ3DSysInitBasic::init(scale, base);
}

// Keeps the scale out of mMtx and holds it in mScale alone, as the Softimage transform applies it
// only when writing a joint's matrix. mParentScale isn't set, because that rule never reads it.
void Q3DMtxCalcQ3DSysInitSoftimage::init(const float scale[3], const float base[3][4]) {
  for (int i = 0; i < 3; ++i) st().mScale[i] = scale[i];
  vesper::mtx::copy(base, st().mMtx);
}

// Multiplies the joint's scale into mMtx, so children inherit it through the matrix.
void Q3DMtxCalcCalcTransformBasic::calcTransform(const Q3DTransformInfo& t) {
  const float s[3] = {t.scaleX, t.scaleY, t.scaleZ};
  for (int i = 0; i < 3; ++i) st().mScale[i] *= s[i];
  Q3DMtx34 local;
  Q3DMakeRotTransMtx(t, local);
  // Tests the product of scales down the chain, not the joint's own. Under a parent scaled by 2, a
  // child with scale 1 still gets flag 0, because its matrix carries the parent's scale.
  if (isUnit(st().mScale)) {
    setScaleFlag(1);
  } else {
    setScaleFlag(0);
    Q3DScaleMtxColumns(local, s);
  }
  // The output is also the left input, so concat has to allow that overlap. From here on mMtx is
  // the parent matrix for this joint's children.
  vesper::mtx::concat(st().mMtx, local, st().mMtx);
  vesper::mtx::copy(st().mMtx, jointMtx());
}

// Joint scales never enter mMtx. They gather in mScale and are applied only to the copy stored for
// the joint, so a scaled parent doesn't shear its rotated children.
void Q3DMtxCalcCalcTransformSoftimage::calcTransform(const Q3DTransformInfo& t) {
  float* S = st().mScale;
  Q3DMtx34 local;
  // Uses the scale gathered from the ancestors, so it must run before the joint's own scale is
  // multiplied in. With S[0] at 2 and transX at 3 the offset is 6, whatever this joint's scaleX
  // is.
  Q3DMakeRotTransMtxFromAngles(t.rotX, t.rotY, t.rotZ, t.transX * S[0], t.transY * S[1],
                               t.transZ * S[2], local);
  vesper::mtx::concat(st().mMtx, local, st().mMtx);
  S[0] *= t.scaleX;
  S[1] *= t.scaleY;
  S[2] *= t.scaleZ;
  if (isUnit(S)) {
    setScaleFlag(1);
    vesper::mtx::copy(st().mMtx, jointMtx());
  } else {
    setScaleFlag(0);
    QMath::scaleMatrixColumns(st().mMtx, jointMtx(), S[0], S[1], S[2]);
  }
}

// Scales by the joint's own scale and, when mCompensate is 1, first takes the parent's scale back
// out.
void Q3DMtxCalcCalcTransformMaya::calcTransform(const Q3DTransformInfo& t) {
  const float s[3] = {t.scaleX, t.scaleY, t.scaleZ};
  Q3DMtx34 local;
  Q3DMakeRotTransMtx(t, local);
  // Looks at this joint's own scale only; mScale is not updated under this rule.
  if (isUnit(s)) {
    setScaleFlag(1);
  } else {
    setScaleFlag(0);
    Q3DScaleMtxColumns(local, s);
  }
  if (st().mCompensate == 1) compensate(local);
  vesper::mtx::concat(st().mMtx, local, st().mMtx);
  vesper::mtx::copy(st().mMtx, jointMtx());
  // Must come after compensate(), which still needs the parent's scale. From here the value serves
  // this joint's children.
  for (int i = 0; i < 3; ++i) st().mParentScale[i] = s[i];
}

// Second half of a blended joint. It expects the joint's matrix to hold the rotation blend() left
// there, adds scale and translation, and then joins it to the parent as the Basic transform does.
void Q3DMtxCalcScaleBlendBasic::calc(const float scale[3], const float trans[3]) {
  for (int i = 0; i < 3; ++i) st().mScale[i] *= scale[i];
  float (*j)[4] = jointMtx();
  if (isUnit(st().mScale)) {
    setScaleFlag(1);
  } else {
    setScaleFlag(0);
    Q3DScaleMtxColumns(j, scale);
  }
  for (int r = 0; r < 3; ++r) j[r][3] = trans[r];
  vesper::mtx::concat(st().mMtx, j, st().mMtx);
  vesper::mtx::copy(st().mMtx, j);
}

// Works on the blended rotation already in the joint's matrix. As in the Softimage transform, mMtx
// takes the rotation and offset, while the scale gathers in mScale and goes only into the stored
// matrix.
void Q3DMtxCalcScaleBlendSoftimage::calc(const float scale[3], const float trans[3]) {
  float (*j)[4] = jointMtx();
  for (int r = 0; r < 3; ++r) j[r][3] = trans[r] * scale[r];
  float* S = st().mScale;
  for (int i = 0; i < 3; ++i) S[i] *= scale[i];
  vesper::mtx::concat(st().mMtx, j, st().mMtx);
  if (isUnit(S)) {
    setScaleFlag(1);
    vesper::mtx::copy(st().mMtx, j);
  } else {
    setScaleFlag(0);
    QMath::scaleMatrixColumns(st().mMtx, j, S[0], S[1], S[2]);
  }
}

// Finishes a blended joint by the Maya rule, with the flag taken from the joint's own scale. The
// parent scale is replaced last, after compensate() has used the old one.
void Q3DMtxCalcScaleBlendMaya::calc(const float scale[3], const float trans[3]) {
  float (*j)[4] = jointMtx();
  for (int r = 0; r < 3; ++r) j[r][3] = trans[r];
  if (isUnit(scale)) {
    setScaleFlag(1);
  } else {
    setScaleFlag(0);
    Q3DScaleMtxColumns(j, scale);
  }
  if (st().mCompensate == 1) compensate(j);
  vesper::mtx::concat(st().mMtx, j, st().mMtx);
  vesper::mtx::copy(st().mMtx, j);
  for (int i = 0; i < 3; ++i) st().mParentScale[i] = scale[i];
}

namespace {

// Mixes up to four animations for the current joint. The rotation goes straight into the joint's
// matrix, without translation, while scale and translation are returned for a scale-blend rule to
// apply afterwards.
void blend(const Q3DMtxCalcBlendAnmBase& calc, float scale[3], float trans[3], bool shared) {
  constexpr float kMinWeight = 0.005f;
  float total = 0.0f;
  int contributors = 0;
  int last = -1;
  for (int i = 0; i < 4; ++i) {
    // The comparison is strict, so a weight of exactly 0.005 is ignored. The total covers
    // contributing slots only.
    if (calc.mAnm[i] != nullptr && calc.mWeight[i] > kMinWeight) {
      total += calc.mWeight[i];
      ++contributors;
      last = i;
    }
  }
  float (*j)[4] = jointMtx();
  const Q3DTransformInfo* rest = st().mJointTransform;
  // With shared motion, animated translations are factors of the rest translation: 0.5 against a
  // rest offset of 10 gives 5.
  auto motion = [&](Q3DTransformInfo& t) {
    if (!shared) return;
    t.transX *= rest->transX;
    t.transY *= rest->transY;
    t.transZ *= rest->transZ;
  };
  // Returns before the quaternion path, where q would still be all zeros and no rotation at all.
  if (contributors == 0) {
    vesper::mtx::identity(j);
    for (int i = 0; i < 3; ++i) scale[i] = trans[i] = 0.0f;
    return;
  }
  // A lone animation counts in full whatever its weight, so 0.3 acts like 1. Its angles go
  // directly to a matrix, with no quaternion step.
  if (contributors == 1) {
    Q3DTransformInfo t = animatedTransform(calc.mAnm[last]);
    motion(t);
    scale[0] = t.scaleX, scale[1] = t.scaleY, scale[2] = t.scaleZ;
    trans[0] = t.transX, trans[1] = t.transY, trans[2] = t.transZ;
    Q3DMakeRotTransMtxFromAngles(t.rotX, t.rotY, t.rotZ, 0.0f, 0.0f, 0.0f, j);
    return;
  }
  for (int i = 0; i < 3; ++i) scale[i] = trans[i] = 0.0f;
  float q[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    if (calc.mAnm[i] == nullptr || !(calc.mWeight[i] > kMinWeight)) continue;
    // Dividing by the total means the weights needn't add up to 1. Weights 1 and 3 become 0.25 and
    // 0.75, so X scales of 1 and 2 blend to 1.75.
    const float f = calc.mWeight[i] / total;
    Q3DTransformInfo t = animatedTransform(calc.mAnm[i]);
    motion(t);
    scale[0] += f * t.scaleX, scale[1] += f * t.scaleY, scale[2] += f * t.scaleZ;
    trans[0] += f * t.transX, trans[1] += f * t.transY, trans[2] += f * t.transZ;
    float qi[4];
    QMath::eulerToQuat(t.rotX, t.rotY, t.rotZ, qi);
    QMath::quatLerp(q, qi, f, q);
  }
  const Quaternion rotation{q[0], q[1], q[2], q[3]};
  vesper::mtx::quat(j, &rotation);
  for (int r = 0; r < 3; ++r) j[r][3] = 0.0f;
}

}  // namespace

void Q3DMtxCalcBlend::calc(const Q3DMtxCalcBlendAnmBase& calc, float scale[3], float trans[3]) {
  blend(calc, scale, trans, false);
}

void Q3DMtxCalcBlendSharedMotionT::calc(const Q3DMtxCalcBlendAnmBase& calc, float scale[3],
                                        float trans[3]) {
  blend(calc, scale, trans, true);
}

// Picks the joint's animated or rest transform and hands it to the chosen rule. A null animation
// gives the rest pose.
template <typename Transform>
void Q3DMtxCalcAnimationAdaptorDefault<Transform>::calc(const Q3DMtxCalc& calc) {
  Transform::calcTransform(animatedTransform(calc.getAnmTransform()));
}

// Each transform rule is paired with its own init. Softimage's transform after the Basic init, for
// example, would apply the model scale twice, once from mMtx and once from mScale.
template class Q3DMtxCalcNoAnm<Q3DMtxCalcCalcTransformBasic, Q3DMtxCalcQ3DSysInitBasic>;
template class Q3DMtxCalcNoAnm<Q3DMtxCalcCalcTransformSoftimage, Q3DMtxCalcQ3DSysInitSoftimage>;
template class Q3DMtxCalcNoAnm<Q3DMtxCalcCalcTransformMaya, Q3DMtxCalcQ3DSysInitMaya>;

// Rules 0, 1 and 2 are Basic, Softimage and Maya, the same numbering as in the other two
// factories. Any other rule gives null, which the caller has to check.
Q3DMtxCalc* Q3DMtxCalcNoAnmCreate(std::uint32_t rule) {
  switch (rule) {
    case 0: return new (4) Q3DMtxCalcNoAnmBasic;
    case 1: return new (4) Q3DMtxCalcNoAnmSoftimage;
    case 2: return new (4) Q3DMtxCalcNoAnmMaya;
    default: return nullptr;
  }
}

Q3DMtxCalc* Q3DMtxCalcAnimation<void, void>::create(std::uint32_t rule, Q3DAnmTransform* anm) {
  using Basic = Q3DMtxCalcAnimation<Q3DMtxCalcAnimationAdaptorDefault<Q3DMtxCalcCalcTransformBasic>,
                                    Q3DMtxCalcQ3DSysInitBasic>;
  using Softimage =
      Q3DMtxCalcAnimation<Q3DMtxCalcAnimationAdaptorDefault<Q3DMtxCalcCalcTransformSoftimage>,
                          Q3DMtxCalcQ3DSysInitSoftimage>;
  using Maya = Q3DMtxCalcAnimation<Q3DMtxCalcAnimationAdaptorDefault<Q3DMtxCalcCalcTransformMaya>,
                                   Q3DMtxCalcQ3DSysInitMaya>;
  switch (rule) {
    case 0: return new (4) Basic(anm);
    case 1: return new (4) Softimage(anm);
    case 2: return new (4) Maya(anm);
    default: return nullptr;
  }
}

namespace {

// The Scale and Init arguments must belong to the same rule, since both rely on the same use of
// mScale and mParentScale.
template <typename Blend, typename Scale, typename Init>
Q3DMtxCalc* makeBlend() {
  return new (4) Q3DMtxCalcBlendAnm<Q3DMtxCalcBlendAdaptorDefault<Blend, Scale>, Init>;
}

}  // namespace

Q3DMtxCalc* Q3DMtxCalcBlendAnm<void, void>::create(std::int32_t rule, Q3DAnmTransform* a0,
                                                   Q3DAnmTransform* a1, Q3DAnmTransform* a2,
                                                   Q3DAnmTransform* a3, std::int32_t shared) {
  Q3DMtxCalc* calc = nullptr;
  const bool s = shared != 0;
  switch (rule) {
    case 0:
      calc = s ? makeBlend<Q3DMtxCalcBlendSharedMotionT, Q3DMtxCalcScaleBlendBasic, Q3DMtxCalcQ3DSysInitBasic>()
               : makeBlend<Q3DMtxCalcBlend, Q3DMtxCalcScaleBlendBasic, Q3DMtxCalcQ3DSysInitBasic>();
      break;
    case 1:
      calc = s ? makeBlend<Q3DMtxCalcBlendSharedMotionT, Q3DMtxCalcScaleBlendSoftimage,
                           Q3DMtxCalcQ3DSysInitSoftimage>()
               : makeBlend<Q3DMtxCalcBlend, Q3DMtxCalcScaleBlendSoftimage, Q3DMtxCalcQ3DSysInitSoftimage>();
      break;
    case 2:
      calc = s ? makeBlend<Q3DMtxCalcBlendSharedMotionT, Q3DMtxCalcScaleBlendMaya, Q3DMtxCalcQ3DSysInitMaya>()
               : makeBlend<Q3DMtxCalcBlend, Q3DMtxCalcScaleBlendMaya, Q3DMtxCalcQ3DSysInitMaya>();
      break;
    default:
      // Leaves before the loop below, which uses calc without a null test.
      return nullptr;
  }
  Q3DAnmTransform* anms[4] = {a0, a1, a2, a3};
  for (std::uint8_t i = 0; i < 4; ++i) {
    calc->setAnmTransformAt(i, anms[i]);
    // Slot 0 starts with the full weight, so a new calculator plays a0 alone. The other animations
    // stay silent until their weights are raised above blend()'s minimum.
    calc->setWeight(i, i == 0 ? 1.0f : 0.0f);
  }
  return calc;
}
