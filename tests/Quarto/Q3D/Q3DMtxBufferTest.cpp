// The matrix buffer: envelopes, draw matrices by mode, normal matrices,
// billboards, the two sets of a view, and the matrix functions.
#include "Quarto/Q3D/Q3DMtxBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Quarto/Q3D/Q3DMtxUtil.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "vesper/mtx/mtx.h"

namespace {

void expectMtx(const float (*got)[4], const float (*want)[4], float tolerance = 1e-6f) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[r][c], want[r][c], tolerance) << r << "," << c;
  }
}

void expect33(const float (*got)[3], const float (*want)[3], float tolerance = 1e-6f) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[r][c], want[r][c], tolerance) << r << "," << c;
  }
}

// Six joints (matrix j: translation (j, 0, 0) and scale j + 1 on x), two
// envelopes: joints 3 and 5 at 0.25 and 0.75, and one with mix count 0
// (joint 1 at weight 1). Draw entries: joints 2 and 4, then the
// envelopes.
class Q3DMtxBufferTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    q3dSys.reset();
    for (int j = 0; j < 6; ++j) {
      vesper::mtx::identity(inv_[j]);
      inv_[j][1][3] = float(j);  // each inverse bind moves along y
    }
    layout_.jointCount = 6;
    layout_.envelopeCount = 2;
    layout_.drawMtxCount = 4;
    layout_.singleCount = 2;
    layout_.drawKinds = kinds_;
    layout_.drawIndices = indices_;
    layout_.mixCounts = mixCounts_;
    layout_.mixIndices = mixIndices_;
    layout_.mixWeights = mixWeights_;
    layout_.mixEntryCount = 3;
    layout_.invBindMtx = inv_;
    layout_.jointKinds = jointKinds_;
  }
  void create(std::uint32_t views = 1) {
    ASSERT_EQ(buffer_.create(layout_, views), 0);
    for (int j = 0; j < 6; ++j) {
      vesper::mtx::identity(buffer_.mJointMtx[j]);
      buffer_.mJointMtx[j][0][0] = float(j + 1);
      buffer_.mJointMtx[j][0][3] = float(j);
      buffer_.mScaleFlags[j] = j == 0 ? 1 : 0;
    }
  }
  Q3DMtx34* draw() { return buffer_.getDrawMtxPtr(); }
  Q3DMtx33* nrm() { return buffer_.getNrmMtxPtr(); }

  Q3DMtxBufferLayout layout_;
  Q3DMtxBuffer buffer_;
  Mtx inv_[6];
  std::uint8_t kinds_[4] = {0, 0, 1, 1};
  std::uint16_t indices_[4] = {2, 4, 0, 1};
  std::uint8_t mixCounts_[2] = {2, 0};
  std::uint16_t mixIndices_[3] = {3, 5, 1};
  float mixWeights_[3] = {0.25f, 0.75f, 1.0f};
  std::uint8_t jointKinds_[6] = {};
};

TEST_F(Q3DMtxBufferTest, EnvelopeIsTheWeightedSumOfJointTimesInverseBind) {
  create();
  buffer_.mScaleFlags[3] = 1;
  buffer_.mScaleFlags[5] = 0;
  buffer_.mScaleFlags[1] = 1;
  buffer_.calcEnvelopeMatrices();
  Mtx j3, j5, want;
  vesper::mtx::concat(buffer_.mJointMtx[3], inv_[3], j3);
  vesper::mtx::concat(buffer_.mJointMtx[5], inv_[5], j5);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) want[r][c] = 0.25f * j3[r][c] + 0.75f * j5[r][c];
  }
  expectMtx(buffer_.mEnvMtx[0], want);
  EXPECT_EQ(buffer_.mEnvScaleFlags[0], 0);  // flag3 AND flag5
  // Mix count 0 takes one entry: joint 1 at weight 1.
  vesper::mtx::concat(buffer_.mJointMtx[1], inv_[1], want);
  expectMtx(buffer_.mEnvMtx[1], want);
  EXPECT_EQ(buffer_.mEnvScaleFlags[1], 1);
}

TEST_F(Q3DMtxBufferTest, DrawMatricesByMode) {
  create();
  buffer_.calcEnvelopeMatrices();
  Mtx view = {{0, -1, 0, 10}, {1, 0, 0, 20}, {0, 0, 1, 30}};
  vesper::mtx::copy(view, q3dSys.mViewMtx);
  const float two[3] = {2, 2, 2};
  Mtx base;
  vesper::mtx::identity(base);
  struct Row {
    std::uint32_t mode;
    Mtx pre;  // what the matrices are multiplied by
  };
  Row rows[3] = {{0, {}}, {1, {}}, {2, {}}};
  vesper::mtx::copy(view, rows[0].pre);
  vesper::mtx::identity(rows[1].pre);
  const Mtx scaled = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}};
  vesper::mtx::concat(view, scaled, rows[2].pre);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    buffer_.calcDrawMatrices(r.mode, two, base);
    Mtx want;
    vesper::mtx::concat(r.pre, buffer_.mJointMtx[2], want);
    expectMtx(draw()[0], want);
    vesper::mtx::concat(r.pre, buffer_.mJointMtx[4], want);
    expectMtx(draw()[1], want);
    vesper::mtx::concat(r.pre, buffer_.mEnvMtx[1], want);
    expectMtx(draw()[3], want);
  }
  // Mode 3 writes nothing.
  Mtx before;
  vesper::mtx::copy(draw()[0], before);
  std::memset(q3dSys.mViewMtx, 0, sizeof q3dSys.mViewMtx);
  buffer_.calcDrawMatrices(3, two, base);
  expectMtx(draw()[0], before);
}

TEST_F(Q3DMtxBufferTest, NormalMatricesCopyRotationsAndInvertScaledOnes) {
  create();
  buffer_.mScaleFlags[2] = 1;  // entry 0 unscaled, entry 1 (joint 4) scaled
  buffer_.calcEnvelopeMatrices();
  vesper::mtx::identity(q3dSys.mViewMtx);
  const float one[3] = {1, 1, 1};
  buffer_.calcDrawMatrices(0, one, q3dSys.mViewMtx);
  // Entry 0's joint has x scale 3 but claims to be unscaled: the copy
  // shows which path ran.
  buffer_.calcNormalMatrices();
  const float copy[3][3] = {{3, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  expect33(nrm()[0], copy);
  const float inverse[3][3] = {{0.2f, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  expect33(nrm()[1], inverse);
}

TEST_F(Q3DMtxBufferTest, BillboardsReduceTheDrawMatrixAndSetItsNormals) {
  create();
  jointKinds_[2] = 0x10;
  jointKinds_[4] = 0x20;
  const float one[3] = {1, 1, 1};
  buffer_.calcEnvelopeMatrices();
  buffer_.calcDrawMatrices(1, one, q3dSys.mViewMtx);
  // Entry 0: a matrix whose columns have lengths 2, 4 and 0.
  const Mtx m = {{0, 4, 0, 7}, {2, 0, 0, 8}, {0, 0, 0, 9}};
  vesper::mtx::copy(m, draw()[0]);
  // Entry 1: a rotation about x by 90 degrees with scale 2 on z.
  const Mtx y = {{1, 0, 0, 1}, {0, 0, -2, 2}, {0, 1, 0, 3}};
  vesper::mtx::copy(y, draw()[1]);
  buffer_.calcBillboardMatrices();
  const Mtx billboard = {{2, 0, 0, 7}, {0, 4, 0, 8}, {0, 0, 0, 9}};
  expectMtx(draw()[0], billboard);
  const float normals[3][3] = {{0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0}};
  expect33(nrm()[0], normals);
  // Y billboard: column 1 kept, column 0 on x, column 2 = 2 x normalize(0, -1, 0).
  const Mtx yWant = {{1, 0, 0, 1}, {0, 0, -2, 2}, {0, 1, 0, 3}};
  expectMtx(draw()[1], yWant);
  float yNormals[3][3];
  Q3DCalcInverseTranspose(yWant, yNormals);
  expect33(nrm()[1], yNormals);
}

TEST_F(Q3DMtxBufferTest, ViewsSwapTheirTwoSetsAlone) {
  create(2);
  Q3DMtx34* front = buffer_.mDrawMtx[1][1];
  Q3DMtx34* back = buffer_.mDrawMtx[0][1];
  Q3DMtx33* nfront = buffer_.mNrmMtx[1][1];
  Q3DMtx34* view0 = buffer_.mDrawMtx[1][0];
  ASSERT_NE(front, back);
  buffer_.setCurrentViewNo(1);
  buffer_.swapDrawMtx();
  buffer_.swapNrmMtx();
  EXPECT_EQ(buffer_.getDrawMtxPtr(), back);
  EXPECT_EQ(buffer_.mDrawMtx[0][1], front);
  EXPECT_EQ(buffer_.mNrmMtx[0][1], nfront);
  EXPECT_EQ(buffer_.mDrawMtx[1][0], view0);
  // A view beyond the buffer's is ignored.
  buffer_.setCurrentViewNo(5);
  buffer_.swapDrawMtx();
  const float one[3] = {1, 1, 1};
  buffer_.calcDrawMatrices(0, one, q3dSys.mViewMtx);
}

TEST_F(Q3DMtxBufferTest, NoViewCalculationLeavesTheSharedPlaceholders) {
  for (std::uint32_t flags : {Q3DMtxBuffer::kNoViewCalc, Q3DMtxBuffer::kNoEnvelopes}) {
    Q3DMtxBuffer b;
    layout_.modelFlags = flags;
    b.create(layout_, 1);
    EXPECT_FALSE(b.hasDrawMatrices());
    EXPECT_EQ(b.mDrawMtx[0], b.mDrawMtx[1]);
    EXPECT_EQ(b.getDrawMtxPtr(), nullptr);
    EXPECT_EQ(b.mBumpMtx[0], nullptr);
    EXPECT_NE(b.mJointMtx, nullptr);
    // The placeholder is never written.
    const float one[3] = {1, 1, 1};
    b.calcDrawMatrices(0, one, q3dSys.mViewMtx);
    b.calcNormalMatrices();
    b.swapDrawMtx();
    EXPECT_EQ(b.getDrawMtxPtr(), nullptr);
  }
}

TEST(Q3DMtxUtilTest, InverseTransposeLeavesASingularMatrixAlone) {
  const Mtx singular = {{1, 2, 3, 0}, {2, 4, 6, 0}, {0, 0, 1, 0}};
  float out[3][3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
  Q3DCalcInverseTranspose(singular, out);
  for (auto& row : out) {
    for (float v : row) EXPECT_EQ(v, 9.0f);
  }
  const Mtx scaled = {{0, -2, 0, 5}, {4, 0, 0, 6}, {0, 0, 8, 7}};
  Q3DCalcInverseTranspose(scaled, out);
  const float want[3][3] = {{0, -0.5f, 0}, {0.25f, 0, 0}, {0, 0, 0.125f}};
  expect33(out, want);
}

TEST(Q3DMtxUtilTest, RotTransFollowsZYXOrder) {
  // 90 degrees about y then x: Rz(0) Ry(90) Rx(90).
  Mtx m;
  Q3DMakeRotTransMtxFromAngles(0x4000, 0x4000, 0, 1, 2, 3, m);
  const Mtx want = {{0, 1, 0, 1}, {0, 0, -1, 2}, {-1, 0, 0, 3}};
  expectMtx(m, want, 1e-6f);
}

}  // namespace
