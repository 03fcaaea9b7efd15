// The joint-matrix tree walk: each joint computed by its own calculator or
// the current one, children from their parent's state, siblings from the
// parent's parent's.
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DJointTree.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "vesper/mtx/mtx.h"

namespace {

struct SavedState {
  float mtx[3][4];
  float scale[3];
  float parentScale[3];
};

void save(SavedState& s) {
  vesper::mtx::copy(q3dCalcState.mMtx, s.mtx);
  for (int i = 0; i < 3; ++i) {
    s.scale[i] = q3dCalcState.mScale[i];
    s.parentScale[i] = q3dCalcState.mParentScale[i];
  }
}

void restore(const SavedState& s) {
  vesper::mtx::copy(s.mtx, q3dCalcState.mMtx);
  for (int i = 0; i < 3; ++i) {
    q3dCalcState.mScale[i] = s.scale[i];
    q3dCalcState.mParentScale[i] = s.parentScale[i];
  }
}

// Runs `calc` for `joint`; a joint outside the buffer's matrices is not
// written.
void calcJoint(Q3DMtxCalc* calc, Q3DJoint* joint) {
  const Q3DMtxBuffer* buffer = q3dCalcState.mMtxBuffer;
  if (buffer == nullptr || joint->mJntNo >= buffer->mLayout.jointCount) return;
  q3dCalcState.mJointIndex = joint->mJntNo;
  q3dCalcState.mCompensate = joint->mScaleCompensate;
  q3dCalcState.mJointTransform = &joint->mTransformInfo;
  calc->calc();
}

}  // namespace

void Q3DJoint::recursiveCalc() {
  // Siblings are walked in a loop (the last step of each joint), so the
  // depth of the recursion is the depth of the tree, not its size.
  for (Q3DJoint* joint = this; joint != nullptr; joint = joint->mYounger) {
    SavedState saved;
    save(saved);
    Q3DMtxCalc* previous = q3dCalcState.mCurrentCalc;
    const bool own = joint->mMtxCalc != nullptr;
    if (own) {
      q3dCalcState.mCurrentCalc = joint->mMtxCalc;
      calcJoint(joint->mMtxCalc, joint);
    } else if (previous != nullptr) {
      calcJoint(previous, joint);
    }
    if (joint->mCallback != nullptr) joint->mCallback(joint, 0);
    if (joint->mChild != nullptr) joint->mChild->recursiveCalc();
    restore(saved);
    if (own && previous != nullptr) q3dCalcState.mCurrentCalc = previous;
    if (joint->mCallback != nullptr) joint->mCallback(joint, 1);
  }
}

void Q3DJointTree::calc(Q3DMtxBuffer* buffer, const float scale[3], const float base[3][4]) {
  if (mBasicMtxCalc != nullptr) mBasicMtxCalc->init(scale, base);
  q3dCalcState.mMtxBuffer = buffer;
  q3dCalcState.mCurrentCalc = mBasicMtxCalc;
  if (mRootJoint != nullptr) mRootJoint->recursiveCalc();
}
