// Joint-matrix calculators: the three scaling rules, animation and blend
// calculators, and their factories.
#include "Quarto/Q3D/Q3DMtxCalc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DMtxUtil.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "vesper/mtx/mtx.h"

namespace {

// Deleter for calculators that the factories return: they are released through QKRDelete, so a
// plain unique_ptr with its default delete would not do.
struct KitDelete {
  template <typename T>
  void operator()(T* p) const {
    QKRDelete(p);
  }
};
template <typename T>
using KitPtr = std::unique_ptr<T, KitDelete>;

// An animation that gives every joint the same transform.
class FixedAnm : public Q3DAnmTransform {
 public:
  // Eight joints is more than the four in the fixture's buffer, so each joint counts as animated
  // until a test lowers mJointCount.
  explicit FixedAnm(const Q3DTransformInfo& t) : mT(t) { mJointCount = 8; }
  void getTransform(std::uint16_t, Q3DTransformInfo* out) const override { *out = mT; }
  Q3DTransformInfo mT;
};

// Uniform scale s, rotation about y only and translation along x only. Angles are 16-bit with
// 0x4000 as 90 degrees, so 0x2000 is 45.
Q3DTransformInfo transform(float s, std::int16_t ry = 0, float tx = 0.0f) {
  return Q3DTransformInfo{s, s, s, 0, ry, 0, tx, 0.0f, 0.0f};
}

void expectMtx(const float (*got)[4], const float (*want)[4], float tolerance = 1e-6f) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[r][c], want[r][c], tolerance) << r << "," << c;
  }
}

// Drives one calculator joint by joint through the global q3dCalcState. The state carries the
// chain from one run to the next, so init comes first and a parent runs before its child; another
// init starts a new chain.
class Q3DMtxCalcTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    Q3DMtxBufferLayout layout;
    layout.jointCount = 4;
    buffer_.create(layout, 1);
    // Clears what an earlier test left in the global state. It has to come before the buffer
    // pointer is set, which it would wipe.
    std::memset(&q3dCalcState, 0, sizeof q3dCalcState);
    q3dCalcState.mMtxBuffer = &buffer_;
  }
  // Runs `calc` for joint j with rest transform `rest`.
  void run(Q3DMtxCalc& calc, std::uint16_t j, const Q3DTransformInfo& rest, std::uint8_t comp = 0) {
    // The state holds a pointer to the transform, and callers pass temporaries, so the copy in
    // rest_ is what stays valid after the call.
    rest_[j] = rest;
    q3dCalcState.mJointIndex = j;
    q3dCalcState.mJointTransform = &rest_[j];
    q3dCalcState.mCompensate = comp;
    calc.calc();
  }
  void init(Q3DMtxCalc& calc, float s) {
    const float scale[3] = {s, s, s};
    Mtx base;
    vesper::mtx::identity(base);
    calc.init(scale, base);
  }
  float (*joint(int j))[4] { return buffer_.mJointMtx[j]; }
  std::uint8_t flag(int j) const { return buffer_.mScaleFlags[j]; }

  Q3DMtxBuffer buffer_;
  Q3DTransformInfo rest_[4] = {};
};

TEST_F(Q3DMtxCalcTest, BasicAppliesAJointScaleOnlyWhileTheAccumulatedScaleIsNotOne) {
  Q3DMtxCalcNoAnmBasic calc;
  init(calc, 1.0f);
  // The accumulated scale is 1 x 2 = 2, not one, so the flag is 0 and the matrix columns are
  // scaled by 2.
  run(calc, 0, transform(2.0f, 0x4000, 3.0f));
  EXPECT_EQ(flag(0), 0);
  Mtx want;
  Q3DMakeRotTransMtx(transform(2.0f, 0x4000, 3.0f), want);
  const float two[3] = {2, 2, 2};
  Q3DScaleMtxColumns(want, two);
  expectMtx(joint(0), want);
  // The child's 0.5 brings the product back to 1: flagged, and its own
  // scale is not applied, so the parent's factor 2 stays in its matrix.
  run(calc, 1, transform(0.5f));
  EXPECT_EQ(flag(1), 1);
  expectMtx(joint(1), want);
}

TEST_F(Q3DMtxCalcTest, SoftimageScalesTranslationsByTheAccumulatedScale) {
  Q3DMtxCalcNoAnmSoftimage calc;
  init(calc, 2.0f);
  // The initial scale 2 doubles the translation, 1 x 2 = 2, and also ends up on the columns of the
  // joint matrix, but not on those of the chain matrix.
  run(calc, 0, transform(1.0f, 0, 1.0f));
  EXPECT_EQ(q3dCalcState.mMtx[0][3], 2.0f);
  EXPECT_EQ(q3dCalcState.mMtx[0][0], 1.0f);  // the chain stays unscaled
  EXPECT_EQ(flag(0), 0);
  const Mtx want = {{2, 0, 0, 2}, {0, 2, 0, 0}, {0, 0, 2, 0}};
  expectMtx(joint(0), want);
}

TEST_F(Q3DMtxCalcTest, MayaCompensatesTheParentScaleWhereTheJointAsks) {
  Q3DMtxCalcNoAnmMaya calc;
  init(calc, 1.0f);
  run(calc, 0, transform(2.0f));
  EXPECT_EQ(flag(0), 0);
  EXPECT_EQ(q3dCalcState.mParentScale[1], 2.0f);
  // Copied before the child runs, because the calculation moves mMtx on to the child.
  Mtx parent;
  vesper::mtx::copy(q3dCalcState.mMtx, parent);
  // Unit-scale child with compensation: its rotation rows are halved, so
  // the parent's scale cancels; flag 1 since its own scale is one.
  run(calc, 1, transform(1.0f, 0x2000), 1);
  EXPECT_EQ(flag(1), 1);
  Mtx local;
  Q3DMakeRotTransMtx(transform(1.0f, 0x2000), local);
  // Only the 3x3 part is divided; with the parent's factor the lengths come to 2 x 0.5 = 1.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) local[r][c] /= 2.0f;
  }
  Mtx want;
  vesper::mtx::concat(parent, local, want);
  expectMtx(joint(1), want);
}

TEST_F(Q3DMtxCalcTest, ScaleJustBelowOneIsNotUnit) {
  Q3DMtxCalcNoAnmBasic calc;
  init(calc, 1.0f);
  Q3DTransformInfo t = transform(1.0f);
  // The largest float below 1, so the unit test on scales must be exact: a comparison with a
  // tolerance would set the flag.
  t.scaleY = 0.99999994f;
  run(calc, 0, t);
  EXPECT_EQ(flag(0), 0);
}

TEST_F(Q3DMtxCalcTest, AnimationCalculatorUsesTheAnimatedTransformOrTheRest) {
  FixedAnm anm(transform(1.0f, 0x1000, 4.0f));
  KitPtr<Q3DMtxCalc> calc(Q3DMtxCalcAnimation<>::create(0, &anm));
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->getAnmTransform(), &anm);
  init(*calc, 1.0f);
  run(*calc, 0, transform(1.0f));
  Mtx want;
  Q3DMakeRotTransMtx(anm.mT, want);
  expectMtx(joint(0), want);
  // A joint beyond the animation's joints keeps its rest transform.
  anm.mJointCount = 1;
  // Restarts the chain from identity; otherwise joint 1 would build on joint 0's animated
  // transform and its x would not be 7.
  init(*calc, 1.0f);
  run(*calc, 1, transform(1.0f, 0, 7.0f));
  EXPECT_EQ(joint(1)[0][3], 7.0f);
  calc->setAnmTransform(nullptr);
  init(*calc, 1.0f);
  run(*calc, 0, transform(1.0f, 0, 5.0f));
  EXPECT_EQ(joint(0)[0][3], 5.0f);
}

TEST_F(Q3DMtxCalcTest, FactoriesRefuseUnknownRules) {
  FixedAnm anm(transform(1.0f));
  // Rule numbers just outside the range, 3 above and -1 below, give null instead of a calculator;
  // 2 is still accepted.
  EXPECT_EQ(Q3DMtxCalcAnimation<>::create(3, &anm), nullptr);
  EXPECT_EQ(Q3DMtxCalcBlendAnm<>::create(-1, &anm, nullptr, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(Q3DMtxCalcNoAnmCreate(3), nullptr);
  KitPtr<Q3DMtxCalc> blend(Q3DMtxCalcBlendAnm<>::create(2, &anm, &anm, nullptr, nullptr, 1));
  ASSERT_NE(blend, nullptr);
  // A new blend has weight 1 on its first slot and 0 on the next, so the tests below set only the
  // weights they change.
  EXPECT_EQ(blend->getWeight(0), 1.0f);
  EXPECT_EQ(blend->getWeight(1), 0.0f);
  EXPECT_EQ(blend->getAnmTransformAt(1), &anm);
  EXPECT_EQ(blend->getAnmTransformAt(2), nullptr);
}

TEST_F(Q3DMtxCalcTest, BlendSkipsWeightsAtOrBelowTheThresholdAndTakesOneAtFullStrength) {
  FixedAnm a(transform(3.0f, 0x1000, 1.0f));
  FixedAnm b(transform(2.0f, 0x3000, 5.0f));
  KitPtr<Q3DMtxCalc> blend(Q3DMtxCalcBlendAnm<>::create(0, &a, &b, nullptr, nullptr, 0));
  // 0.005 is under the threshold and drops out. That leaves b alone, which counts in full and not
  // at 0.3, so the result must equal a plain animation of b.
  blend->setWeight(0, 0.005f);
  blend->setWeight(1, 0.3f);
  init(*blend, 1.0f);
  run(*blend, 0, transform(1.0f));
  EXPECT_EQ(q3dCalcState.mBlendCalc, blend.get());
  KitPtr<Q3DMtxCalc> single(Q3DMtxCalcAnimation<>::create(0, &b));
  Mtx blended;
  // Both calculators write joint 0 of the same buffer, so the blend's result is saved before the
  // second run.
  vesper::mtx::copy(joint(0), blended);
  init(*single, 1.0f);
  run(*single, 0, transform(1.0f));
  expectMtx(blended, joint(0));
}

TEST_F(Q3DMtxCalcTest, BlendOfEqualRotationsAveragesScaleAndTranslation) {
  FixedAnm a(transform(1.0f, 0x2000, 2.0f));
  FixedAnm b(transform(3.0f, 0x2000, 6.0f));
  KitPtr<Q3DMtxCalc> blend(Q3DMtxCalcBlendAnm<>::create(0, &a, &b, nullptr, nullptr, 0));
  // Slot 0 keeps its initial weight 1, so the weights are equal: scale (1 + 3) / 2 = 2 and
  // translation (2 + 6) / 2 = 4.
  blend->setWeight(1, 1.0f);
  init(*blend, 1.0f);
  run(*blend, 0, transform(1.0f));
  Mtx want;
  Q3DMakeRotTransMtx(transform(2.0f, 0x2000, 4.0f), want);
  const float two[3] = {2, 2, 2};
  Q3DScaleMtxColumns(want, two);
  // The quaternion path and the table rotation differ in the last bits.
  expectMtx(joint(0), want, 1e-5f);
  EXPECT_EQ(flag(0), 0);
}

TEST_F(Q3DMtxCalcTest, BlendWithoutContributorsGivesZeroScale) {
  FixedAnm a(transform(1.0f, 0x2000, 2.0f));
  KitPtr<Q3DMtxCalc> blend(Q3DMtxCalcBlendAnm<>::create(0, &a, &a, &a, &a, 0));
  // Slot 0 must be lowered explicitly, as it starts at 1. Its 0.005 is not zero but still does not
  // contribute.
  for (std::uint8_t i = 0; i < 4; ++i) blend->setWeight(i, i == 0 ? 0.005f : 0.0f);
  init(*blend, 1.0f);
  run(*blend, 0, transform(1.0f));
  // A scale of zero is not one, hence flag 0; the translation is zero as well.
  EXPECT_EQ(flag(0), 0);
  const Mtx zero = {};
  expectMtx(joint(0), zero);
}

TEST_F(Q3DMtxCalcTest, SharedMotionScalesTranslationsByTheRestTranslation) {
  FixedAnm a(transform(1.0f, 0, 0.5f));
  // The last argument, 1 here and 0 in the blends above, selects shared motion: the animated x of
  // 0.5 is a factor on the rest x of 8, giving 4.
  KitPtr<Q3DMtxCalc> blend(Q3DMtxCalcBlendAnm<>::create(0, &a, nullptr, nullptr, nullptr, 1));
  init(*blend, 1.0f);
  run(*blend, 0, transform(1.0f, 0, 8.0f));
  EXPECT_EQ(joint(0)[0][3], 4.0f);
}

}  // namespace
