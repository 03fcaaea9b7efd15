// File: Quarto/Q3D/Q3DMtxCalc.h
//
// Joint-matrix calculators: each turns the current joint's local
// transform into its world matrix in the current matrix buffer, under one
// of three scaling rules (Basic, Softimage, Maya). Three families: the
// joint's rest transform, one transform animation, or up to four blended
// by weight. The calculation state of one tree walk is process-wide
// (q3dCalcState); the tree walk fills its current joint fields before
// each calculator runs. Calculators are owned by whoever creates them and
// never own their animations. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DTransformInfo.h"

class Q3DAnmTransform;
class Q3DMtxCalc;

// The state one tree walk shares between its calculators.
struct Q3DMtxCalcState {
  float mMtx[3][4];          // world matrix of the current parent chain
  float mScale[3];           // accumulated scale (Basic, Softimage)
  float mParentScale[3];     // scale of the parent joint (Maya)
  // The joint being computed: its index, scale-compensation byte and rest
  // transform.
  std::uint16_t mJointIndex;
  std::uint8_t mCompensate;
  const Q3DTransformInfo* mJointTransform;
  Q3DMtxBuffer* mMtxBuffer;
  Q3DMtxCalc* mCurrentCalc;
  // The blending calculator that ran last.
  Q3DMtxCalc* mBlendCalc;
};

extern Q3DMtxCalcState q3dCalcState;

class Q3DMtxCalc {
 public:
  virtual ~Q3DMtxCalc();
  virtual void setAnmTransformAt(std::uint8_t, Q3DAnmTransform*) {}
  virtual void setAnmTransform(Q3DAnmTransform*) {}
  virtual Q3DAnmTransform* getAnmTransformAt(std::uint8_t) const { return nullptr; }
  virtual Q3DAnmTransform* getAnmTransform() const { return nullptr; }
  virtual void setWeight(std::uint8_t, float) {}
  virtual float getWeight(std::uint8_t) const { return 0.0f; }
  virtual void init(const float scale[3], const float base[3][4]) = 0;
  virtual void calc() = 0;
};

// The three rules' transforms of a local record into the current joint's
// matrix and scale flag.
struct Q3DMtxCalcCalcTransformBasic {
  static void calcTransform(const Q3DTransformInfo& t);
};
struct Q3DMtxCalcCalcTransformSoftimage {
  static void calcTransform(const Q3DTransformInfo& t);
};
struct Q3DMtxCalcCalcTransformMaya {
  static void calcTransform(const Q3DTransformInfo& t);
};

// The three rules' start of a walk from the base scale and matrix.
struct Q3DMtxCalcQ3DSysInitBasic {
  static void init(const float scale[3], const float base[3][4]);
};
struct Q3DMtxCalcQ3DSysInitSoftimage {
  static void init(const float scale[3], const float base[3][4]);
};
struct Q3DMtxCalcQ3DSysInitMaya {
  static void init(const float scale[3], const float base[3][4]);
};

// After a blend has put the rotation into the joint's matrix: the blended
// scale and translation by each rule.
struct Q3DMtxCalcScaleBlendBasic {
  static void calc(const float scale[3], const float trans[3]);
};
struct Q3DMtxCalcScaleBlendSoftimage {
  static void calc(const float scale[3], const float trans[3]);
};
struct Q3DMtxCalcScaleBlendMaya {
  static void calc(const float scale[3], const float trans[3]);
};

class Q3DMtxCalcNoAnmBase : public Q3DMtxCalc {
 public:
  ~Q3DMtxCalcNoAnmBase() override;
};

template <typename Transform, typename Init>
class Q3DMtxCalcNoAnm : public Q3DMtxCalcNoAnmBase {
 public:
  void init(const float scale[3], const float base[3][4]) override { Init::init(scale, base); }
  void calc() override { Transform::calcTransform(*q3dCalcState.mJointTransform); }
};

class Q3DMtxCalcAnmBase : public Q3DMtxCalc {
 public:
  explicit Q3DMtxCalcAnmBase(Q3DAnmTransform* anm = nullptr) : mAnm(anm) {}
  ~Q3DMtxCalcAnmBase() override;
  void setAnmTransform(Q3DAnmTransform* anm) override { mAnm = anm; }
  Q3DAnmTransform* getAnmTransform() const override { return mAnm; }

  Q3DAnmTransform* mAnm;
};

// The animated transform of the current joint (its rest transform without
// an animation) through a rule.
template <typename Transform>
struct Q3DMtxCalcAnimationAdaptorDefault {
  static void calc(const Q3DMtxCalc& calc);
};

template <typename Adaptor = void, typename Init = void>
class Q3DMtxCalcAnimation : public Q3DMtxCalcAnmBase {
 public:
  explicit Q3DMtxCalcAnimation(Q3DAnmTransform* anm) : Q3DMtxCalcAnmBase(anm) {}
  void init(const float scale[3], const float base[3][4]) override { Init::init(scale, base); }
  void calc() override { Adaptor::calc(*this); }
};

// The factory: rule 0 Basic, 1 Softimage, 2 Maya; null for other rules.
template <>
class Q3DMtxCalcAnimation<void, void> {
 public:
  static Q3DMtxCalc* create(std::uint32_t rule, Q3DAnmTransform* anm);
};

class Q3DMtxCalcBlendAnmBase : public Q3DMtxCalc {
 public:
  ~Q3DMtxCalcBlendAnmBase() override;
  void setAnmTransformAt(std::uint8_t i, Q3DAnmTransform* anm) override { mAnm[i & 3] = anm; }
  void setAnmTransform(Q3DAnmTransform* anm) override { mAnm[0] = anm; }
  Q3DAnmTransform* getAnmTransformAt(std::uint8_t i) const override { return mAnm[i & 3]; }
  Q3DAnmTransform* getAnmTransform() const override { return mAnm[0]; }
  void setWeight(std::uint8_t i, float w) override { mWeight[i & 3] = w; }
  float getWeight(std::uint8_t i) const override { return mWeight[i & 3]; }

  Q3DAnmTransform* mAnm[4] = {};
  float mWeight[4] = {};
};

// Blends of the animations that weigh more than 0.005: scale and
// translation by weight, rotation through quaternions (one contributor:
// its own rotation at full strength). The shared-motion form multiplies
// each translation by the joint's rest translation first.
struct Q3DMtxCalcBlend {
  static void calc(const Q3DMtxCalcBlendAnmBase& calc, float scale[3], float trans[3]);
};
struct Q3DMtxCalcBlendSharedMotionT {
  static void calc(const Q3DMtxCalcBlendAnmBase& calc, float scale[3], float trans[3]);
};

template <typename Blend, typename ScaleBlend>
struct Q3DMtxCalcBlendAdaptorDefault {
  static void calc(const Q3DMtxCalcBlendAnmBase& calc) {
    float scale[3], trans[3];
    Blend::calc(calc, scale, trans);
    ScaleBlend::calc(scale, trans);
  }
};

template <typename Adaptor = void, typename Init = void>
class Q3DMtxCalcBlendAnm : public Q3DMtxCalcBlendAnmBase {
 public:
  void init(const float scale[3], const float base[3][4]) override { Init::init(scale, base); }
  void calc() override {
    q3dCalcState.mBlendCalc = this;
    Adaptor::calc(*this);
  }
};

// The factory: rule 0-2 as above, the shared-motion form when `shared`
// is non-zero; weight 0 is 1, the others 0. Null for other rules.
template <>
class Q3DMtxCalcBlendAnm<void, void> {
 public:
  static Q3DMtxCalc* create(std::int32_t rule, Q3DAnmTransform* a0, Q3DAnmTransform* a1,
                            Q3DAnmTransform* a2, Q3DAnmTransform* a3, std::int32_t shared);
};

// The no-animation calculator of a rule (the model loader's), null for
// other rules.
Q3DMtxCalc* Q3DMtxCalcNoAnmCreate(std::uint32_t rule);

using Q3DMtxCalcNoAnmBasic = Q3DMtxCalcNoAnm<Q3DMtxCalcCalcTransformBasic, Q3DMtxCalcQ3DSysInitBasic>;
using Q3DMtxCalcNoAnmSoftimage =
    Q3DMtxCalcNoAnm<Q3DMtxCalcCalcTransformSoftimage, Q3DMtxCalcQ3DSysInitSoftimage>;
using Q3DMtxCalcNoAnmMaya = Q3DMtxCalcNoAnm<Q3DMtxCalcCalcTransformMaya, Q3DMtxCalcQ3DSysInitMaya>;

extern template class Q3DMtxCalcNoAnm<Q3DMtxCalcCalcTransformBasic, Q3DMtxCalcQ3DSysInitBasic>;
extern template class Q3DMtxCalcNoAnm<Q3DMtxCalcCalcTransformSoftimage,
                                      Q3DMtxCalcQ3DSysInitSoftimage>;
extern template class Q3DMtxCalcNoAnm<Q3DMtxCalcCalcTransformMaya, Q3DMtxCalcQ3DSysInitMaya>;
