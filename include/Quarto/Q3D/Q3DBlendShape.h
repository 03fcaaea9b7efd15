// File: Quarto/Q3D/Q3DBlendShape.h
//
// Blend-shape (cluster) deformation of a model instance's vertices: each
// cluster's positions and normals are rebuilt every tick as the weighted
// sum of its keys, with weights from a cluster animation, and normals
// sharing a vertex are pulled towards their mean within the cluster's
// angle limits. The data belongs to whoever builds it (no file holds it)
// and must outlive the instance using it. Game thread only.
#pragma once

#include <cstdint>

class Q3DAnmCluster;
class Q3DBlendShapeData;
class Q3DModel;
class Q3DVertexBuffer;

struct Q3DBlendNormalGroup {
  std::uint16_t mMemberNum;
  const std::uint16_t* mMembers;       // indices into the deformer's normal scratch
  const std::uint16_t* mDestinations;  // model normal per member, 0xFFFF: not written
};

class Q3DBlendShapeDeformer;

struct Q3DBlendCluster {
  float mMaxAngle;  // degrees
  float mMinAngle;
  std::uint32_t mUnused;
  std::uint8_t mNormalFlag;
  std::uint16_t mKeyNum;
  std::uint16_t mPosNum;
  std::uint16_t mNrmNum;
  std::uint16_t mNormalGroupNum;
  const std::uint16_t* mPosIndices;  // model position per cluster position
  const Q3DBlendNormalGroup* mNormalGroups;
  Q3DBlendShapeDeformer* mDeformer;
};

// An entry's low 13 bits index the key positions (or normals); bits 15,
// 14 and 13 negate x, y and z.
struct Q3DBlendClusterKey {
  const void* mUnused;
  const std::uint16_t* mPosEntries;
  const std::uint16_t* mNrmEntries;
};

class Q3DBlendShapeDeformer {
 public:
  static constexpr std::uint32_t kDeformNormals = 0x1;
  static constexpr std::uint32_t kDeformPositions = 0x2;

  // Weights of the cluster's keys from the animation, then the cluster.
  void deform(Q3DVertexBuffer* vb, std::uint16_t cluster);
  void deformCluster(Q3DVertexBuffer* vb, std::uint16_t cluster, float* weights);
  void deformPositions(Q3DVertexBuffer* vb, const Q3DBlendCluster& cluster,
                       const Q3DBlendClusterKey* keys, const float* weights);
  void deformNormals(Q3DVertexBuffer* vb, const Q3DBlendCluster& cluster,
                     const Q3DBlendClusterKey* keys, const float* weights);

  Q3DBlendShapeData* mOwner = nullptr;
  Q3DAnmCluster* mAnm = nullptr;
  float* mWeights = nullptr;        // room for the cluster's key count
  float* mNormalScratch = nullptr;  // three floats per cluster normal
  std::uint32_t mFlags = 0;
};

class Q3DBlendShapeData {
 public:
  void deformModel(Q3DModel* model);
  // Swaps the two position and normal arrays, deforms every cluster into
  // array 0 and makes it current. Nothing for arrays that lack their
  // second buffer (its user must supply copies of the model's arrays).
  void deform(Q3DVertexBuffer* vb);

  std::uint16_t mClusterNum = 0;
  Q3DBlendCluster* mClusters = nullptr;
  Q3DBlendClusterKey* mKeys = nullptr;
  const void* mUnused = nullptr;
  const float* mKeyPositions = nullptr;  // x, y, z
  const float* mKeyNormals = nullptr;
};

// Divides every weight by their sum; nothing for a count of 0 or a sum
// of 0.
void Q3DNormalizeWeights(std::uint32_t count, float* weights);
