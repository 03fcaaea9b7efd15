// Blend-shape deformation: weighted key positions with sign bits, the
// weight normalisation, the normal smoothing within angle limits and the
// second arrays written each tick.
#include "Quarto/Q3D/Q3DBlendShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DVertexBuffer.h"

namespace {

float beF32(const std::vector<std::uint8_t>& a, std::size_t index) {
  const std::uint8_t* p = a.data() + 4 * index;
  const std::uint32_t bits = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

// A fixed weight for every key.
class FixedWeights : public Q3DAnmCluster {
 public:
  explicit FixedWeights(std::vector<float> w) : mW(std::move(w)) {}
  float getWeight(std::uint16_t key) const override { return key < mW.size() ? mW[key] : 1.0f; }
  std::vector<float> mW;
};

// One cluster over vertices 1 and 3 of four, two keys; two vertex arrays
// of which array 1 is the one the first deform writes.
struct Scene {
  Q3DVertexData data;
  std::vector<std::uint8_t> positions[2] = {std::vector<std::uint8_t>(48, 0xEE), std::vector<std::uint8_t>(48, 0xEE)};
  std::vector<std::uint8_t> normals[2] = {std::vector<std::uint8_t>(48, 0xEE), std::vector<std::uint8_t>(48, 0xEE)};
  Q3DVertexBuffer vb;
  std::uint16_t posIndices[2] = {1, 3};
  // Key 0: entries 0xA005 (key position 5, x and z negated) and 1; key 1:
  // 2 and 3.
  std::uint16_t key0Pos[2] = {0xA005, 1};
  std::uint16_t key1Pos[2] = {2, 3};
  std::uint16_t key0Nrm[2] = {0, 1};
  std::uint16_t key1Nrm[2] = {0, 1};
  Q3DBlendClusterKey keys[3] = {{nullptr, key0Pos, key0Nrm}, {nullptr, key1Pos, key1Nrm}, {}};
  std::vector<float> keyPositions;
  std::vector<float> keyNormals;
  std::uint16_t members[2] = {0, 1};
  std::uint16_t destinations[2] = {0, 0xFFFF};
  Q3DBlendNormalGroup group{2, members, destinations};
  float weights[2] = {};
  float scratch[6] = {};
  Q3DBlendShapeDeformer deformer;
  Q3DBlendCluster cluster{};
  Q3DBlendShapeData shape;
  FixedWeights anm{{2.0f, 2.0f}};

  Scene() {
    data.mVtxNum = 4;
    data.mNrmNum = 4;
    data.mVtxPosType = 4;
    data.mVtxNrmType = 4;
    data.mVtxPosArray = positions[0].data();
    data.mVtxNrmArray = normals[0].data();
    vb.setVertexData(&data);
    vb.mVtxPosArray[1] = positions[1].data();
    vb.mVtxNrmArray[1] = normals[1].data();
    for (int k = 0; k < 6; ++k) keyPositions.insert(keyPositions.end(), {float(k), float(10 * k), float(100 * k)});
    keyNormals = {1, 0, 0, 0, 1, 0};
    cluster.mMaxAngle = 80.0f;
    cluster.mMinAngle = 10.0f;
    cluster.mNormalFlag = 1;
    cluster.mKeyNum = 2;
    cluster.mPosNum = 2;
    cluster.mNrmNum = 2;
    cluster.mNormalGroupNum = 1;
    cluster.mPosIndices = posIndices;
    cluster.mNormalGroups = &group;
    cluster.mDeformer = &deformer;
    shape.mClusterNum = 1;
    shape.mClusters = &cluster;
    shape.mKeys = keys;
    shape.mKeyPositions = keyPositions.data();
    shape.mKeyNormals = keyNormals.data();
    deformer.mOwner = &shape;
    deformer.mAnm = &anm;
    deformer.mWeights = weights;
    deformer.mNormalScratch = scratch;
    deformer.mFlags = Q3DBlendShapeDeformer::kDeformPositions | Q3DBlendShapeDeformer::kDeformNormals;
  }
};

TEST(Q3DBlendShapeTest, WeightsAreNormalisedAndKeysSummedWithTheirSigns) {
  float w[2] = {2.0f, 2.0f};
  Q3DNormalizeWeights(2, w);
  EXPECT_EQ(w[0], 0.5f);
  EXPECT_EQ(w[1], 0.5f);
  float zero[2] = {0.0f, 0.0f};
  Q3DNormalizeWeights(2, zero);  // no division by a zero sum
  EXPECT_EQ(zero[0], 0.0f);

  Scene s;
  s.shape.deform(&s.vb);
  // Array 1 was written and is current; array 0 (the data's) untouched.
  EXPECT_EQ(s.vb.mCurrentVtxPos, s.positions[1].data());
  EXPECT_EQ(s.vb.mVtxPosArray[0], s.positions[1].data());
  EXPECT_EQ(s.positions[0][12], 0xEE);
  // Vertex 1 = 0.5 x (-5, 50, -500) + 0.5 x (2, 20, 200).
  EXPECT_EQ(beF32(s.positions[1], 3), -1.5f);
  EXPECT_EQ(beF32(s.positions[1], 4), 35.0f);
  EXPECT_EQ(beF32(s.positions[1], 5), -150.0f);
  // Vertex 3 = 0.5 x (1, 10, 100) + 0.5 x (3, 30, 300); vertices 0 and 2
  // are not the cluster's.
  EXPECT_EQ(beF32(s.positions[1], 9), 2.0f);
  EXPECT_EQ(s.positions[1][0], 0xEE);
  EXPECT_EQ(s.positions[1][24], 0xEE);
  // The next tick writes the other array.
  s.shape.deform(&s.vb);
  EXPECT_EQ(s.vb.mCurrentVtxPos, s.positions[0].data());

  // A vertex listed twice takes the sum of both entries:
  // (-1.5, 35, -150) + (2, 20, 200).
  Scene twice;
  twice.posIndices[0] = 3;
  twice.shape.deform(&twice.vb);
  EXPECT_EQ(beF32(twice.positions[1], 9), 0.5f);
  EXPECT_EQ(beF32(twice.positions[1], 10), 55.0f);
  EXPECT_EQ(beF32(twice.positions[1], 11), 50.0f);
}

TEST(Q3DBlendShapeTest, KeylessClusterZeroesItsPositionsAndNoAnimationChangesNothing) {
  Scene s;
  s.cluster.mKeyNum = 0;
  s.shape.deform(&s.vb);
  EXPECT_EQ(beF32(s.positions[1], 3), 0.0f);
  EXPECT_EQ(beF32(s.positions[1], 11), 0.0f);

  Scene t;
  t.deformer.mAnm = nullptr;
  t.shape.deform(&t.vb);
  EXPECT_EQ(t.positions[1][12], 0xEE);
  // Without a second array nothing is swapped or written.
  Scene u;
  u.vb.mVtxPosArray[1] = nullptr;
  u.shape.deform(&u.vb);
  EXPECT_EQ(u.vb.mCurrentVtxPos, u.positions[0].data());
}

TEST(Q3DBlendShapeTest, NormalsFollowTheGroupMeanWithinTheAngleLimits) {
  // Scratch normals (1, 0, 0) and (0, 1, 0): each 45 degrees off their
  // mean; member 0 is written, member 1 (0xFFFF) only counts.
  struct Row {
    float minAngle, maxAngle;
    float x, y;  // normal 0 as written
  };
  const float m = 0.70710677f;
  const Row rows[] = {
      {50.0f, 80.0f, m, m},                   // below the minimum: the mean
      {10.0f, 40.0f, 1.0f, 0.0f},             // above the maximum: its own
      {35.0f, 55.0f, 0.5f * m + 0.5f, 0.5f * m},  // halfway: the average
  };
  for (const Row& r : rows) {
    Scene s;
    s.cluster.mMinAngle = r.minAngle;
    s.cluster.mMaxAngle = r.maxAngle;
    s.shape.deform(&s.vb);
    EXPECT_NEAR(beF32(s.normals[1], 0), r.x, 5e-3f) << r.minAngle;
    EXPECT_NEAR(beF32(s.normals[1], 1), r.y, 5e-3f) << r.minAngle;
    EXPECT_EQ(s.normals[1][12], 0xEE);  // normal 1 is not written
  }
}

}  // namespace
