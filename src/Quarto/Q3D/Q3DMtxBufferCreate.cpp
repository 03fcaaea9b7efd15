// The matrix buffer of a model's data: its layout from the joint tree and
// the bump matrices of the materials with NBT scaling.
#include <algorithm>

#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace {

// Tolerates a missing material or texgen block. Both passes in create() filter with this test,
// which keeps their counts equal.
bool hasNBT(const Q3DMaterial* m) {
  if (m == nullptr || m->mTexGenBlock == nullptr) return false;
  const Q3DNBTScale* nbt = m->mTexGenBlock->getNBTScale();
  return nbt != nullptr && nbt->mEnabled == 1;
}

}  // namespace

// Gathers the layout from the joint tree, lets the other create() allocate from it, then adds bump
// matrices where materials ask for them. The layout keeps pointers into the tree, so the model
// data must outlive the buffer.
std::int32_t Q3DMtxBuffer::create(Q3DModelData* data, std::uint32_t views) {
  const Q3DJointTree& tree = data->mJointTree;
  mJointTree = &tree;
  Q3DMtxBufferLayout layout;
  layout.modelFlags = data->mFlags;
  layout.jointCount = tree.mJointNum;
  layout.envelopeCount = tree.mEnvelopeNum;
  layout.drawMtxCount = tree.mDrawMtxData.mDrawMtxNum;
  layout.singleCount = tree.mDrawMtxData.mSingleJointNum;
  layout.drawKinds = tree.mDrawMtxData.mKindFlags;
  layout.drawIndices = tree.mDrawMtxData.mIndices;
  layout.mixCounts = tree.mMixCounts;
  layout.mixIndices = tree.mMixIndices;
  layout.mixWeights = tree.mMixWeights;
  layout.invBindMtx = tree.mInvBindMtx;
  // Counts the flat mix entries, with zero counted as one just as calcEnvelopeMatrices() reads it:
  // counts 2, 0, 3 give 6. The total is the bound that stops that method at the end of the tables.
  for (std::uint16_t e = 0; e < tree.mEnvelopeNum && tree.mMixCounts != nullptr; ++e) {
    layout.mixEntryCount += std::max<std::uint8_t>(tree.mMixCounts[e], 1);
  }
  if (tree.mJointNum != 0) {
    auto* kinds = static_cast<std::uint8_t*>(operator new[](tree.mJointNum, 4));
    for (std::uint16_t j = 0; j < tree.mJointNum; ++j) {
      // A missing joint gets kind 0, which calcBillboardMatrices() treats as an ordinary joint.
      const Q3DJoint* joint = tree.getJointNodePointer(j);
      kinds[j] = joint != nullptr ? joint->mKind : 0;
    }
    layout.jointKinds = kinds;
  }
  create(layout, views);
  mJointTree = &tree;

  if ((data->mFlags & kNoViewCalc) != 0) {
    data->mNBTFlag = 0;
    return 0;
  }
  // Other model types return here with mNBTFlag unchanged.
  if (tree.mModelType != Q3DJointTree::kBlockModel) return 0;
  const Q3DMaterialTable& materials = data->mMaterialTable;
  std::uint32_t nbt = 0;
  std::uint16_t sum = 0;
  for (std::uint16_t i = 0; i < materials.mMaterialNum; ++i) {
    const Q3DMaterial* m = materials.getMaterialNodePointer(i);
    if (!hasNBT(m)) continue;
    ++nbt;
    // Only whether this sum is zero matters below; the arrays are sized by the draw matrix count
    // instead.
    if (m->mShape != nullptr) sum = static_cast<std::uint16_t>(sum + m->mShape->countBumpMatrices());
  }
  // Bump matrices need a view and a matrix to hold; without them the
  // materials draw without NBT scaling.
  if (nbt == 0 || views == 0 || sum == 0 || !mOwnDrawMtx) {
    data->mNBTFlag = 0;
    return 0;
  }
  // The arrays are indexed by set, then NBT material, then view, and each holds one 3x3 matrix per
  // draw matrix.
  for (int set = 0; set < 2; ++set) {
    mBumpMtx[set] = static_cast<Q3DMtx33***>(operator new[](sizeof(Q3DMtx33**) * nbt, 4));
  }
  std::uint32_t k = 0;
  // Walks the materials in the same order and with the same filter as the counting loop, so k ends
  // at nbt and never passes the tables. If materials 1 and 4 use NBT, their shapes get bump
  // indices 0 and 1.
  for (std::uint16_t i = 0; i < materials.mMaterialNum; ++i) {
    const Q3DMaterial* m = materials.getMaterialNodePointer(i);
    if (!hasNBT(m)) continue;
    if (m->mShape != nullptr) m->mShape->mBumpIndex = k;
    for (int set = 0; set < 2; ++set) {
      mBumpMtx[set][k] = static_cast<Q3DMtx33**>(operator new[](sizeof(Q3DMtx33*) * views, 4));
      for (std::uint32_t v = 0; v < views; ++v) {
        mBumpMtx[set][k][v] = static_cast<Q3DMtx33*>(
            operator new[](sizeof(Q3DMtx33) * (layout.drawMtxCount == 0 ? 1u : layout.drawMtxCount), 32));
      }
    }
    ++k;
  }
  // Set once all the arrays exist, since getBumpMtxPtr() uses this count as its bound.
  mBumpMtxNum = nbt;
  data->mNBTFlag = 1;
  return 0;
}
