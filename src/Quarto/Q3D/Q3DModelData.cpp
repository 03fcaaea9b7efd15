// File: Quarto/Q3D/Q3DModelData.cpp
//
// Model data and its tables: the joint tree's hierarchy and dominant
// joints, the shape table's shared vertex-command lists, vertex data.
#include "Quarto/Q3D/Q3DModelData.h"

#include <cstring>

#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DMaterialAnm.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/thread.h"
#include "vesper/vd/vd.h"

// Turns loaded tables into a usable model and publishes it for drawing. makeHierarchy reads the
// file's script into a joint tree with materials hung on joints and shapes on materials, so the
// joint, material and shape tables must be filled first. After it, shapes get their matrix and
// vertex data, equal command lists are shared, and one dominant joint is chosen per envelope. The
// model data methods set the globals q3dSys and q3dShapeState and work on the materials' shared
// display lists.
void Q3DJoint::initialize() {
  mUserArea = nullptr;
  mCallback = nullptr;
  mCallbackUserData = nullptr;
  mChild = nullptr;
  mYounger = nullptr;
  mJntNo = 0;
  mKind = 1;
  mScaleCompensate = 0;
  mTransformInfo = Q3DTransformInfo{1.0f, 1.0f, 1.0f, 0, 0, 0, 0.0f, 0.0f, 0.0f};
  mRadius = 0.0f;
  for (int i = 0; i < 3; ++i) mMin[i] = mMax[i] = 0.0f;
  mMtxCalc = nullptr;
  mMesh = nullptr;
}

// Siblings are chained through mYounger, and walking to the last one keeps script order. A joint
// must not be appended twice: as the last sibling it would link to itself, and the next walk would
// not end.
void Q3DJoint::appendChild(Q3DJoint* child) {
  if (mChild == nullptr) {
    mChild = child;
    return;
  }
  Q3DJoint* last = mChild;
  while (last->mYounger != nullptr) last = last->mYounger;
  last->mYounger = child;
}

Q3DJointTree::Q3DJointTree() { clear(); }
Q3DJointTree::~Q3DJointTree() = default;

// Once loaded, mHierarchy and the mix tables point into the file image, so the image has to
// outlive the tree.
void Q3DJointTree::clear() {
  mHierarchy = nullptr;
  mFlags = 0;
  mModelType = kBlockModel;
  mRootJoint = nullptr;
  mBasicMtxCalc = nullptr;
  mJoints = nullptr;
  mJointNum = 0;
  mEnvelopeNum = 0;
  mMixCounts = nullptr;
  mMixIndices = nullptr;
  mMixWeights = nullptr;
  mInvBindMtx = nullptr;
  mDominantJoints = nullptr;
  mDrawMtxData = Q3DDrawMtxData{0, 0, nullptr, nullptr};
  mReserved = 0;
  mJointName = nullptr;
}

// A call handles one nesting level and shares the cursor with its caller. In the script joint 0,
// open, material 0, open, shape 0, close, close, end, the second open passes joint 0 down again,
// since only a joint entry changes current, so shape 0 still finds that joint's material.
void Q3DJointTree::makeHierarchy(Q3DJoint* parent, const std::uint8_t** cursor,
                                 Q3DMaterialTable* materials, Q3DShapeTable* shapes) {
  Q3DJoint* current = parent;
  while (true) {
    std::uint16_t entry[2];
    std::memcpy(entry, *cursor, 4);
    switch (entry[0]) {
      // The end entry is not consumed, so the outer levels read it again and return too, even if
      // some were never closed.
      case 0:
        return;
      case 1:
        *cursor += 4;
        makeHierarchy(current, cursor, materials, shapes);
        break;
      case 2:
        *cursor += 4;
        return;
      case 0x10: {
        *cursor += 4;
        Q3DJoint* joint = getJointNodePointer(entry[1]);
        if (joint == nullptr) break;
        if (parent == nullptr) {
          mRootJoint = joint;
        } else {
          parent->appendChild(joint);
        }
        current = joint;
        break;
      }
      case 0x11: {
        *cursor += 4;
        Q3DMaterial* material = materials->getMaterialNodePointer(entry[1]);
        if (material == nullptr || parent == nullptr) break;
        // Materials go in at the front, so mMesh is the one read last, and that is the one a
        // following shape entry binds to.
        material->mNext = parent->mMesh;
        parent->mMesh = material;
        material->mJoint = parent;
        break;
      }
      case 0x12: {
        *cursor += 4;
        Q3DShape* shape = shapes->getShapeNodePointer(entry[1]);
        if (shape == nullptr || parent == nullptr || parent->mMesh == nullptr) break;
        parent->mMesh->mShape = shape;
        shape->mMaterial = parent->mMesh;
        break;
      }
      default:
        // The loader refuses other opcodes; skipping keeps the walk finite.
        *cursor += 4;
        break;
    }
  }
}

// Single-joint matrices copy their joint index. Envelopes take the joint of their heaviest mix and
// are stored from index single on, so the array must hold single + mEnvelopeNum entries.
void Q3DJointTree::findDominantJoints() {
  if (mDominantJoints == nullptr) return;
  const std::uint16_t single = mDrawMtxData.mSingleJointNum;
  for (std::uint16_t i = 0; i < single; ++i) mDominantJoints[i] = mDrawMtxData.mIndices[i];
  // Runs on across envelopes because their pairs lie end to end: with counts 2 and 3, envelope 1
  // starts at pair 2.
  std::uint32_t mix = 0;
  for (std::uint16_t k = 0; k < mEnvelopeNum; ++k) {
    // Starts below zero so that a weight of 0 can still be chosen. The strict comparison keeps the
    // first of equal weights.
    float best = -0.1f;
    std::uint16_t joint = 0;
    if (mMixCounts[k] == 0) {
      // No mixes: joint 0, passing over the one pair such an envelope
      // still has, which the matrix buffer reads as its single mix.
      ++mix;
    }
    for (std::uint8_t m = 0; m < mMixCounts[k]; ++m, ++mix) {
      if (mMixWeights[mix] > best) {
        best = mMixWeights[mix];
        joint = mMixIndices[mix];
      }
    }
    mDominantJoints[single + k] = joint;
  }
}

Q3DMaterialTable::~Q3DMaterialTable() = default;

void Q3DMaterialTable::clear() {
  mMaterialNum = 0;
  mUniqueMaterialNum = 0;
  mMaterials = nullptr;
  mMaterialName = nullptr;
  mUniqueMaterials = nullptr;
  mTexture = nullptr;
  mTextureName = nullptr;
  mDisplayListFlag = 0;
}

void Q3DVertexData::clear() {
  mVtxNum = mNrmNum = mColNum = mTexCoordNum = mPacketNum = 0;
  mVtxAttrFmtList = nullptr;
  mVtxPosArray = mVtxNrmArray = mVtxNBTArray = nullptr;
  mVtxColorArray[0] = mVtxColorArray[1] = nullptr;
  for (auto& array : mVtxTexCoordArray) array = nullptr;
  mVtxPosFrac = 0;
  mVtxPosType = 4;
  mVtxNrmFrac = 0;
  mVtxNrmType = 4;
  mBlockStart = mBlockEnd = nullptr;
}

Q3DShapeTable::~Q3DShapeTable() = default;

void Q3DShapeTable::clear() {
  mShapeNum = 0;
  mShapes = nullptr;
  mShapeName = nullptr;
}

void Q3DShapeTable::attachShapeData(const Q3DDrawMtxData* drawMtx, Q3DVertexData* vertices) {
  for (std::uint16_t i = 0; i < mShapeNum; ++i) {
    if (Q3DShape* shape = mShapes[i]) {
      shape->mDrawMtxData = drawMtx;
      shape->mVertexData = vertices;
      shape->makeVtxCommands();
    }
  }
}

// There is no break on a match, and none is needed: if shapes 0, 2 and 5 are equal, 5 takes the
// list of 0 and then that of 2, which by then is the same pointer.
void Q3DShapeTable::shareVertexCommandLists() {
  for (std::uint16_t i = 0; i < mShapeNum; ++i) {
    Q3DShape* shape = mShapes[i];
    if (shape == nullptr || shape->mVtxCommands == nullptr) continue;
    for (std::uint16_t j = 0; j < i; ++j) {
      const Q3DShape* earlier = mShapes[j];
      if (earlier == nullptr || earlier->mVtxCommands == nullptr) continue;
      if (shape->isSameVtxCommands(earlier)) {
        shape->mVtxCommands = earlier->mVtxCommands;
      }
    }
  }
}

Q3DModelData::Q3DModelData() { clear(); }
Q3DModelData::~Q3DModelData() = default;

void Q3DModelData::clear() {
  mFile = nullptr;
  mFlags = 0;
  mNBTFlag = 0;
  mBillboardFlag = 0;
}

// Clears the bit as well as setting it, or the previous model's setting would carry over to this
// one.
void Q3DModelData::syncSystemFlags() const {
  if (mFlags & kPostTexMtx) {
    q3dSys.mFlags |= Q3DSys::kPostTexMtx;
  } else {
    q3dSys.mFlags &= ~Q3DSys::kPostTexMtx;
  }
}

void Q3DModelData::makeCurrentUninstanced() const {
  q3dSys.mModelData = this;
  syncSystemFlags();
  q3dShapeState.mVtxPos = mVertexData.mVtxPosArray;
  q3dShapeState.mVtxNrm = mVertexData.mVtxNrmArray;
  q3dShapeState.mVtxColor = mVertexData.mVtxColorArray[0];
  q3dShapeState.mVtxCommands = nullptr;
}

void Q3DModelData::allocSharedDisplayLists(std::uint32_t flags) {
  for (std::uint16_t i = 0; i < mMaterialTable.mMaterialNum; ++i) {
    Q3DMaterial* m = mMaterialTable.mMaterials[i];
    if (flags & 0x40000) {
      m->allocSingleSharedDisplayList(m->countDisplayListSize());
    } else {
      m->allocSharedDisplayList(m->countDisplayListSize());
    }
  }
}

void Q3DModelData::makeSharedDisplayLists() {
  q3dSys.mTexture = mMaterialTable.mTexture;
  for (std::uint16_t i = 0; i < mMaterialTable.mMaterialNum; ++i) {
    mMaterialTable.mMaterials[i]->makeSharedDisplayList();
  }
}

void Q3DModelData::resolveTextureReferences() {
  q3dSys.mTexture = mMaterialTable.mTexture;
  // The current list and the overflow callback are global, so no other thread or interrupt handler
  // may run while they are swapped.
  const std::uint8_t level = qstl::os::disable_interrupts();
  qstl::os::disable_scheduler();
  VDLObj* previous = vesper::vd::current_dl;
  // Loads that do not fit a list from the file are dropped, not fatal: the
  // list keeps what fits.
  const vesper::vd::OverflowCallback overflow = vesper::vd::get_overflow_callback();
  vesper::vd::set_overflow_callback([] {});
  for (std::uint16_t i = 0; i < mMaterialTable.mMaterialNum; ++i) {
    Q3DMaterial* m = mMaterialTable.mMaterials[i];
    Q3DDisplayListObj* shared = m->mSharedDisplayList;
    if (shared == nullptr || m->mTevBlock == nullptr || shared->getDisplayList(0) == nullptr) {
      continue;
    }
    VDLObj list;
    vesper::vd::init_vdl_obj(&list, shared->getDisplayList(0), shared->getDisplayListSize());
    // The list object lives for one pass only, so current_dl must be put back before the scheduler
    // and interrupts return.
    vesper::vd::current_dl = &list;
    m->mTevBlock->resolveTexReferences();
  }
  vesper::vd::set_overflow_callback(overflow);
  vesper::vd::current_dl = previous;
  qstl::os::enable_scheduler();
  qstl::os::restore_interrupts(level);
}

void Q3DModelData::calcJointMaterials(std::uint16_t index, const float mtx[3][4]) {
  syncSystemFlags();
  Q3DJoint* joint = mJointTree.getJointNodePointer(index);
  if (joint == nullptr) return;
  for (Q3DMaterial* m = joint->mMesh; m != nullptr; m = m->mNext) {
    // A holder reference in the top quarter of the console's address
    // space marks none.
    const auto holder = reinterpret_cast<std::uintptr_t>(m->mMaterialAnm);
    // Only that 32-bit window is left out; on a 64-bit host, pointers above 0xFFFFFFFF still
    // count. The animation goes first so that calc(mtx) works on the material it has updated.
    if (holder != 0 && !(holder >= 0xC0000000u && holder <= 0xFFFFFFFFu)) {
      static_cast<const Q3DMaterialAnm*>(m->mMaterialAnm)->calc(m);
    }
    m->calc(mtx);
  }
}
