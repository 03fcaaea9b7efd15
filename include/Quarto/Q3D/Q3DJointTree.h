// File: Quarto/Q3D/Q3DJointTree.h
//
// A model's skeleton as the loader builds it: the joints and their tree,
// the weighted envelopes, the draw-matrix table and the dominant joint of
// each draw matrix. Embedded in Q3DModelData, filled once by the model
// loader and then only read. Game thread only.
#pragma once

#include <cstdint>

class Q3DJoint;
class Q3DMaterialTable;
class Q3DMtxBuffer;
class Q3DMtxCalc;
class Q3DShapeTable;
class QUTNameTab;

using Q3DMtx34 = float[3][4];

// The draw matrices: the first `mSingleJointNum` come from single joints,
// the envelopes follow in envelope order.
struct Q3DDrawMtxData {
  std::uint16_t mDrawMtxNum;
  std::uint16_t mSingleJointNum;
  // Per draw matrix: 0 single joint, 1 envelope.
  const std::uint8_t* mKindFlags;
  // Per draw matrix: the joint or envelope index.
  const std::uint16_t* mIndices;
};

class Q3DJointTree {
 public:
  // Model types.
  static constexpr std::uint32_t kBlockModel = 0;
  static constexpr std::uint32_t kDisplayListModel = 1;
  Q3DJointTree();
  virtual ~Q3DJointTree();
  void clear();

  // Links joints, materials and shapes from the hierarchy script at
  // `*cursor`; materials and shapes belong to the joint whose level they
  // are written in. The loader has checked the script.
  void makeHierarchy(Q3DJoint* parent, const std::uint8_t** cursor, Q3DMaterialTable* materials,
                     Q3DShapeTable* shapes);
  // Fills the dominant-joint table: the single joints' own joints, then per
  // envelope the joint with the largest weight (the first of equal ones;
  // joint 0 for an envelope without mixes, which consumes nothing).
  void findDominantJoints();
  // Calculates all joint matrices of one model instance into `buffer`
  // (with the calculators).
  void calc(Q3DMtxBuffer* buffer, const float scale[3], const float base[3][4]);

  std::uint16_t getJointNum() const { return mJointNum; }
  Q3DJoint* getJointNodePointer(std::uint16_t index) const {
    return index < mJointNum ? mJoints[index] : nullptr;
  }
  Q3DJoint* getRootNode() const { return mRootJoint; }

  const std::uint8_t* mHierarchy;
  std::uint32_t mFlags;
  std::uint32_t mModelType;
  Q3DJoint* mRootJoint;
  // The no-animation calculator of the model's scaling rule (low four
  // bits of the model flags: 0 Basic, 1 Softimage, 2 Maya), else null.
  Q3DMtxCalc* mBasicMtxCalc;
  Q3DJoint** mJoints;
  std::uint16_t mJointNum;
  std::uint16_t mEnvelopeNum;
  const std::uint8_t* mMixCounts;
  const std::uint16_t* mMixIndices;
  const float* mMixWeights;
  // Inverse bind matrix per joint index.
  const Q3DMtx34* mInvBindMtx;
  std::uint16_t* mDominantJoints;
  Q3DDrawMtxData mDrawMtxData;
  std::uint32_t mReserved;
  QUTNameTab* mJointName;
};
