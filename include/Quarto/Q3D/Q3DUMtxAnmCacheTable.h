// File: Quarto/Q3D/Q3DUMtxAnmCacheTable.h
//
// The joint matrices of every whole frame of one joint animation on one
// model, computed once so that a model playing the animation can copy
// them instead of evaluating it. Frame-major: joint j of frame f is
// element f x joint count + j. Owned by its holder (the game); frees its
// matrices with itself. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DMtxBuffer.h"

class Q3DAnmTransform;
class Q3DModel;

class Q3DUMtxAnmCacheTable {
 public:
  Q3DUMtxAnmCacheTable(Q3DModel* model, Q3DAnmTransform* anm);
  ~Q3DUMtxAnmCacheTable();
  Q3DUMtxAnmCacheTable(const Q3DUMtxAnmCacheTable&) = delete;
  Q3DUMtxAnmCacheTable& operator=(const Q3DUMtxAnmCacheTable&) = delete;

  // Runs the model's calculation at every frame with the animation on its
  // first joint and copies the joint matrices; the first joint's own
  // calculator is put back and the draw buffers are left empty. Nothing
  // for a model without joints or an animation without frames.
  static void fill(Q3DModel* model, Q3DAnmTransform* anm, Q3DUMtxAnmCacheTable* table);

  const Q3DMtx34* getMatrix(std::uint32_t frame, std::uint32_t joint) const;

  std::uint32_t mCurrentFrame;
  std::uint32_t mJointNum;
  std::int32_t mFrameNum;
  Q3DMtx34* mMatrices;
};
