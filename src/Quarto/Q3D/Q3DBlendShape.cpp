// Blend-shape deformation: weighted key positions and normals written
// into the vertex buffer's second arrays, with normal smoothing.
#include "Quarto/Q3D/Q3DBlendShape.h"

#include <cstring>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DVertexBuffer.h"
#include "Quarto/math/QMath.h"
#include "vesper/mtx/vec.h"

namespace {

// Blends weighted key shapes into vertex array 0, cluster by cluster. Q3DBlendShapeData::deform
// calls the buffer's swaps, runs the deformer of each cluster that has one, then makes array 0
// current. A deformer fetches its cluster's weights from the animation, scales them to sum to 1,
// and writes positions first, then normals if flags and formats allow. The weight and normal
// scratch buffers are overwritten as each cluster is processed.
constexpr std::uint32_t kF32 = 4;  // vertex component type of 32-bit floats

// Vertex arrays hold big-endian floats, as the graphics side reads them.
void putBeF32(void* array, std::uint32_t index, float v) {
  // Shifting the bit pattern out byte by byte gives the same order on any host: 1.0f (0x3F800000)
  // is stored as 3F 80 00 00.
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  auto* p = static_cast<std::uint8_t*>(array) + 4 * index;
  p[0] = static_cast<std::uint8_t>(bits >> 24);
  p[1] = static_cast<std::uint8_t>(bits >> 16);
  p[2] = static_cast<std::uint8_t>(bits >> 8);
  p[3] = static_cast<std::uint8_t>(bits);
}

void putVec(void* array, std::uint32_t vertex, const Vec& v) {
  putBeF32(array, 3 * vertex, v.x);
  putBeF32(array, 3 * vertex + 1, v.y);
  putBeF32(array, 3 * vertex + 2, v.z);
}

float getBeF32(const void* array, std::uint32_t index) {
  const auto* p = static_cast<const std::uint8_t*>(array) + 4 * index;
  // Each byte is widened to unsigned before the shift, since a top byte of 0x80 or more would not
  // fit a signed int when shifted by 24.
  const std::uint32_t bits = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                             std::uint32_t{p[2]} << 8 | p[3];
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

Vec getVec(const void* array, std::uint32_t vertex) {
  return Vec{getBeF32(array, 3 * vertex), getBeF32(array, 3 * vertex + 1),
             getBeF32(array, 3 * vertex + 2)};
}

// Key vector (entry & 0x1FFF) with the signs of bits 15, 14, 13.
Vec keyVector(const float* table, std::uint16_t entry) {
  // Entry 0xA005 picks vector 5, floats 15 to 17, and negates x and z because bits 15 and 13 are
  // set. The key table is read as host floats, unlike the vertex arrays.
  const float* k = table + 3 * (entry & 0x1FFF);
  return Vec{(entry & 0x8000) != 0 ? -k[0] : k[0], (entry & 0x4000) != 0 ? -k[1] : k[1],
             (entry & 0x2000) != 0 ? -k[2] : k[2]};
}

// Angle between two unit vectors in degrees, through the arcsine table.
float angleDegrees(const Vec& a, const Vec& b) {
  const float x = vesper::vec::dot(&a, &b);
  // Rounding can push the dot product slightly past 1 or -1. These two exits keep the table index
  // below within 0 to 1023.
  if (x >= 1.0f) return 0.0f;
  if (x <= -1.0f) return 180.0f;
  // NaN fails both comparisons above and must be caught here, before the casts to int, which are
  // undefined for it.
  if (x != x) return 0.0f;  // a zero normal has no direction
  constexpr float kHalfPi = 1.5707964f;
  constexpr float kToDegrees = 57.295776f;
  if (x >= 0.0f) {
    // This is the arccosine as 90 degrees minus the arcsine: x = 0.5 reads entry 511 and gives
    // about 60 degrees. The negative case looks up -x and adds instead, so -0.5 gives about 120.
    return (kHalfPi - QMath::asinTable[static_cast<int>(x * 1023.5f)]) * kToDegrees;
  }
  return (kHalfPi + QMath::asinTable[static_cast<int>(-x * 1023.5f)]) * kToDegrees;
}

}  // namespace

// Scales the caller's array in place, so weights 1 and 3 become 0.25 and 0.75. Weights of opposite
// sign that cancel exactly also count as a zero sum and stay unscaled.
void Q3DNormalizeWeights(std::uint32_t count, float* weights) {
  if (count == 0 || weights == nullptr) return;
  float sum = 0.0f;
  for (std::uint32_t i = 0; i < count; ++i) sum += weights[i];
  // All-zero weights would divide by zero: they are left as they are.
  if (sum == 0.0f) return;
  const float inv = 1.0f / sum;
  for (std::uint32_t i = 0; i < count; ++i) weights[i] = inv * weights[i];
}

void Q3DBlendShapeData::deform(Q3DVertexBuffer* vb) {
  if (vb == nullptr) return;
  const bool positions = vb->mVtxPosArray[0] != nullptr && vb->mVtxPosArray[1] != nullptr;
  const bool normals = vb->mVtxNrmArray[0] != nullptr && vb->mVtxNrmArray[1] != nullptr;
  // Without both position arrays nothing is deformed, not even the normals.
  if (!positions) return;
  vb->swapVtxPosArrayPointer();
  if (normals) vb->swapVtxNrmArrayPointer();
  // Clusters run in order and each clears its own positions first, so a position shared by two
  // clusters keeps the later result.
  for (std::uint16_t c = 0; c < mClusterNum; ++c) {
    if (mClusters[c].mDeformer != nullptr) mClusters[c].mDeformer->deform(vb, c);
  }
  vb->mCurrentVtxPos = vb->mVtxPosArray[0];
  if (normals) vb->mCurrentVtxNrm = vb->mVtxNrmArray[0];
}

void Q3DBlendShapeDeformer::deform(Q3DVertexBuffer* vb, std::uint16_t cluster) {
  if (mAnm == nullptr || mOwner == nullptr || mWeights == nullptr) return;
  std::uint16_t first = 0;
  // Animation weights are numbered consecutively over the clusters: after clusters of 2 and 3
  // keys, the third starts at weight 5.
  for (std::uint16_t c = 0; c < cluster; ++c) first = static_cast<std::uint16_t>(first + mOwner->mClusters[c].mKeyNum);
  const std::uint16_t keys = mOwner->mClusters[cluster].mKeyNum;
  for (std::uint16_t i = 0; i < keys; ++i) {
    mWeights[i] = mAnm->getWeight(static_cast<std::uint16_t>(first + i));
  }
  deformCluster(vb, cluster, mWeights);
}

void Q3DBlendShapeDeformer::deformCluster(Q3DVertexBuffer* vb, std::uint16_t cluster,
                                          float* weights) {
  const Q3DVertexData* data = vb->mVtxData;
  // This test also gates the normals, which are not deformed when positions are off or not 32-bit
  // floats.
  if ((mFlags & kDeformPositions) == 0 || data == nullptr || data->mVtxPosType != kF32) return;
  std::uint32_t firstKey = 0;
  // Each cluster takes one more key record than it has weights, so after clusters of 2 and 3 keys
  // the third starts at record 7, not 5. The blending loops stop at mKeyNum and do not read the
  // extra record.
  for (std::uint16_t c = 0; c < cluster; ++c) firstKey += mOwner->mClusters[c].mKeyNum + 1u;
  const Q3DBlendCluster& cl = mOwner->mClusters[cluster];
  const Q3DBlendClusterKey* keys = mOwner->mKeys + firstKey;
  Q3DNormalizeWeights(cl.mKeyNum, weights);
  deformPositions(vb, cl, keys, weights);
  if ((mFlags & kDeformNormals) != 0 && cl.mNormalFlag != 0 && data->mVtxNrmType == kF32) {
    deformNormals(vb, cl, keys, weights);
  }
}

void Q3DBlendShapeDeformer::deformPositions(Q3DVertexBuffer* vb, const Q3DBlendCluster& cluster,
                                            const Q3DBlendClusterKey* keys, const float* weights) {
  void* out = vb->mVtxPosArray[0];
  const std::uint32_t vertices = vb->mVtxData->mVtxNum;
  // Every position is cleared before any is summed, so a vertex listed
  // twice in the cluster takes the sum of both entries.
  for (std::uint16_t p = 0; p < cluster.mPosNum; ++p) {
    const std::uint16_t vertex = cluster.mPosIndices[p];
    if (vertex < vertices) putVec(out, vertex, Vec{0.0f, 0.0f, 0.0f});
  }
  // A cluster without keys leaves its positions at zero.
  if (cluster.mKeyNum == 0) return;
  for (std::uint16_t p = 0; p < cluster.mPosNum; ++p) {
    const std::uint16_t vertex = cluster.mPosIndices[p];
    if (vertex >= vertices) continue;
    // Starting from the stored value, not zero, is what lets a repeated vertex accumulate.
    Vec sum = getVec(out, vertex);
    for (std::uint16_t j = 0; j < cluster.mKeyNum; ++j) {
      const Vec v = keyVector(mOwner->mKeyPositions, keys[j].mPosEntries[p]);
      sum.x += v.x * weights[j];
      sum.y += v.y * weights[j];
      sum.z += v.z * weights[j];
    }
    putVec(out, vertex, sum);
  }
}

void Q3DBlendShapeDeformer::deformNormals(Q3DVertexBuffer* vb, const Q3DBlendCluster& cluster,
                                          const Q3DBlendClusterKey* keys, const float* weights) {
  if (mNormalScratch == nullptr || vb->mVtxNrmArray[0] == nullptr) return;
  Vec* scratch = reinterpret_cast<Vec*>(mNormalScratch);
  for (std::uint16_t n = 0; n < cluster.mNrmNum; ++n) {
    Vec sum{0.0f, 0.0f, 0.0f};
    for (std::uint16_t j = 0; j < cluster.mKeyNum; ++j) {
      const Vec v = keyVector(mOwner->mKeyNormals, keys[j].mNrmEntries[n]);
      sum.x += v.x * weights[j];
      sum.y += v.y * weights[j];
      sum.z += v.z * weights[j];
    }
    // Blending changes the length, and the angle test below needs unit vectors. The scratch is
    // filled completely before the groups, whose members index into it in any order.
    vesper::vec::normalize(&sum, &scratch[n]);
  }
  void* out = vb->mVtxNrmArray[0];
  const std::uint32_t normals = vb->mVtxData->mNrmNum;
  for (std::uint16_t g = 0; g < cluster.mNormalGroupNum; ++g) {
    const Q3DBlendNormalGroup& group = cluster.mNormalGroups[g];
    if (group.mMemberNum == 0) continue;
    Vec mean{0.0f, 0.0f, 0.0f};
    for (std::uint16_t m = 0; m < group.mMemberNum; ++m) {
      const Vec& s = scratch[group.mMembers[m]];
      mean.x += s.x, mean.y += s.y, mean.z += s.z;
    }
    const float count = static_cast<float>(group.mMemberNum);
    mean.x /= count, mean.y /= count, mean.z /= count;
    vesper::vec::normalize(&mean, &mean);
    for (std::uint16_t m = 0; m < group.mMemberNum; ++m) {
      const std::uint16_t d = group.mDestinations[m];
      // A member with no valid destination is not written but has already counted towards the
      // group's mean.
      if (d == 0xFFFF || d >= normals) continue;
      const Vec& s = scratch[group.mMembers[m]];
      const float a = angleDegrees(mean, s);
      if (a <= cluster.mMinAngle) {
        putVec(out, d, mean);
      } else if (a > cluster.mMaxAngle) {
        putVec(out, d, s);
      } else {
        // Reached only for angles above the minimum and up to the maximum, so the divisor is
        // positive. With limits 30 and 60, an angle of 45 gives t = 0.5, halfway between the
        // shared mean and the member's own normal.
        const float t = (a - cluster.mMinAngle) / (cluster.mMaxAngle - cluster.mMinAngle);
        const Vec v{mean.x * (1.0f - t) + s.x * t, mean.y * (1.0f - t) + s.y * t,
                    mean.z * (1.0f - t) + s.z * t};
        putVec(out, d, v);
      }
    }
  }
}
