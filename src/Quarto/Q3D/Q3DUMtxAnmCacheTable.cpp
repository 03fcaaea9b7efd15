// The animation matrix cache table.
#include "Quarto/Q3D/Q3DUMtxAnmCacheTable.h"

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "vesper/mtx/mtx.h"

// Precomputes the joint matrices of a model for each whole frame of an animation, so that later
// lookups are plain array reads. The constructor sizes one block for frames times joints and then
// has fill pose the model frame by frame and copy the results. Building the table therefore runs
// the model's own calculation: its matrix buffer and the animation are left at the last frame,
// while the first joint's calculator is put back.
Q3DUMtxAnmCacheTable::Q3DUMtxAnmCacheTable(Q3DModel* model, Q3DAnmTransform* anm)
    : mCurrentFrame(0), mJointNum(0), mFrameNum(0), mMatrices(nullptr) {
  mJointNum = model->mModelData->mJointTree.mJointNum;
  mFrameNum = anm->mFrameMax;
  // A negative frame count holds no frames.
  if (mFrameNum > 0 && mJointNum > 0) {
    mMatrices = static_cast<Q3DMtx34*>(
        operator new[](sizeof(Q3DMtx34) * mJointNum * static_cast<std::uint32_t>(mFrameNum), 32));
  }
  fill(model, anm, this);
}

Q3DUMtxAnmCacheTable::~Q3DUMtxAnmCacheTable() {
  if (mMatrices != nullptr) QKRHeap::freeFromAnyHeap(mMatrices);
}

const Q3DMtx34* Q3DUMtxAnmCacheTable::getMatrix(std::uint32_t frame, std::uint32_t joint) const {
  if (mMatrices == nullptr || mFrameNum <= 0 || frame >= static_cast<std::uint32_t>(mFrameNum) ||
      joint >= mJointNum) {
    return nullptr;
  }
  // Frames are stored one after another, each holding all joints: with 10 joints, frame 2, joint 3
  // is entry 23.
  return &mMatrices[frame * mJointNum + joint];
}

void Q3DUMtxAnmCacheTable::fill(Q3DModel* model, Q3DAnmTransform* anm, Q3DUMtxAnmCacheTable* table) {
  Q3DModelData* data = model->mModelData;
  // A model without joints still calculates every frame, with nothing to
  // animate or store.
  Q3DJoint* first = data->mJointTree.getJointNodePointer(0);
  // Kept so that the joint gets its own calculator back after the loop.
  Q3DMtxCalc* saved = first != nullptr ? first->mMtxCalc : nullptr;
  Q3DMtxCalc* calc = nullptr;
  const bool install = first != nullptr && table->mFrameNum > 0;
  if (install) {
    // A scaling rule without an animation calculator leaves the joint
    // without one for the calculation.
    calc = Q3DMtxCalcAnimation<>::create(data->mFlags & Q3DModelData::kCalcRuleMask, anm);
    first->mMtxCalc = calc;
  }
  for (std::int32_t f = 0; f < table->mFrameNum; ++f) {
    anm->setFrame(static_cast<float>(f));
    // Must follow setFrame and precede the copy, since mJointMtx is read as this call leaves it.
    model->calc();
    for (std::uint32_t j = 0; j < table->mJointNum && table->mMatrices != nullptr; ++j) {
      vesper::mtx::copy(model->mMtxBuffer->mJointMtx[j],
                        table->mMatrices[static_cast<std::uint32_t>(f) * table->mJointNum + j]);
    }
    // Runs after each frame's calculation, so the next frame starts with freshly initialised draw
    // buffers.
    for (Q3DDrawBuffer* b : q3dSys.mDrawBuffer) {
      if (b != nullptr) b->frameInit();
    }
  }
  if (install) {
    if (calc != nullptr) QKRDelete(calc);
    first->mMtxCalc = saved;
  }
}
