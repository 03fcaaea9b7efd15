// File: Quarto/Q3D/Q3DShapeMtxConcat.cpp
//
// Shape matrices concatenated with the view on the CPU: the four
// pipelines, normal matrices, billboards and the reduced-detail path of
// multi-matrix groups.
#include <cstring>

#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/Q3D/Q3DVD.h"
#include "musl_math.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace {

using Mtx = float[3][4];

// Texture matrix 30 + 3s := m with its translation zero (load kind 0x2000).
void loadTexFromNormal(std::uint32_t slot, const float m[3][4]) {
  Mtx t;
  std::memcpy(t, m, sizeof t);
  t[0][3] = t[1][3] = t[2][3] = 0.0f;
  vesper::vx::load_tex_mtx_imm(t, 30 + 3 * slot, 0);
}

// Columns scaled by the current NBT scale, when there is one.
void applyNBT(Mtx n) {
  const Q3DNBTScale* nbt = q3dSys.mNBTScale;
  // A scale of (1, 2, 1) doubles column 1 of n and leaves the translation column alone. Shapes
  // that do not use NBT skip this even while a scale is set.
  if (q3dShapeState.mUsesNBT == 0 || nbt == nullptr) return;
  const float s[3] = {nbt->mX, nbt->mY, nbt->mZ};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) n[r][c] *= s[c];
  }
}

// Null while no model is current; selectSource() then takes the draw matrix number as a joint
// index.
const Q3DDrawMtxData* drawMtxData() {
  return q3dSys.mModelData != nullptr ? &q3dSys.mModelData->getJointTree().mDrawMtxData : nullptr;
}

float length3(float x, float y, float z) { return musl_sqrtf(x * x + y * y + z * z); }

// M := view x source[index] of a single-matrix billboard.
bool billboardBase(std::uint16_t drawMtx, Mtx m) {
  // selectSource() also sets mSourceMtx, so the call has to come before the pointer is tested and
  // indexed.
  const std::uint16_t index = Q3DShapeMtxConcatView::selectSource(drawMtx);
  if (q3dShapeState.mSourceMtx == nullptr) return false;
  vesper::mtx::concat(q3dSys.mViewMtx, q3dShapeState.mSourceMtx[index], m);
  return true;
}

}  // namespace

// Chooses the matrix table for one draw matrix and returns the index into it. Joint matrices are
// the default and kind 1 switches to mEnvMtx; a number past the table is used unchanged as a joint
// index. The choice stays in mSourceMtx, which loadConcat() and billboardBase() read, so each call
// replaces the one before.
std::uint16_t Q3DShapeMtxConcatView::selectSource(std::uint16_t drawMtx) {
  Q3DShapeDrawState& st = q3dShapeState;
  const Q3DDrawMtxData* d = drawMtxData();
  std::uint16_t index = drawMtx;
  st.mSourceMtx = st.mJointMtx;
  if (d != nullptr && drawMtx < d->mDrawMtxNum) {
    if (d->mKindFlags[drawMtx] == 1) st.mSourceMtx = st.mEnvMtx;
    index = d->mIndices[drawMtx];
  }
  if (st.mSourceMtx != nullptr) {
    const std::uint32_t n = q3dSys.matrixArrayCount();
    // One float[3][4] takes 48 bytes, so the stride is 48 and ten matrices make a 480-byte array.
    vesper::vx::set_array(VX_POS_MTX_ARRAY, st.mSourceMtx, n * 48, 48, 1);
  }
  return index;
}

// Normals need the inverse transpose of m unless the scale flag is 1, when m's own 3x3 part
// serves. Under load kind 0x2000 the same matrix also becomes a texture matrix, taken before
// applyNBT() so that the NBT scale reaches only the normals.
void Q3DShapeMtxConcatView::loadNormalMatrix(std::uint32_t slot, std::uint16_t index,
                                             const float m[3][4]) {
  const Q3DShapeDrawState& st = q3dShapeState;
  const bool texToo = st.mTexMtxLoadKind == 0x2000;
  Mtx n;
  if (st.mScaleFlags != nullptr && st.mScaleFlags[index] == 1) {
    if (texToo) loadTexFromNormal(slot, m);
    std::memcpy(n, m, sizeof n);
  } else {
    std::memset(n, 0, sizeof n);
    vesper::mtx::inverse_transpose(m, n);
    if (texToo) loadTexFromNormal(slot, n);
  }
  applyNBT(n);
  // A matrix fills three rows, so slot 2 starts at row 6.
  Q3DFifoLoadNrmMtxImm(n, slot * 3);
}

// Builds up to eight texture matrices to go with the position matrix m. Without kPostTexMtx the
// modes that depend on m multiply it in and entry i goes to 30 + 3i; with it, m stays out of the
// product and the entry goes to 64 + 3i. Entry 7 therefore lands at 51 or 85.
void Q3DShapeMtxConcatView::loadPositionTexMatrices(const float m[3][4]) {
  const Q3DShapeDrawState& st = q3dShapeState;
  Q3DTexGenBlock* block = st.mTexGenBlock;
  const Q3DTexMtxObj* obj = st.mTexMtxObj;
  if (block == nullptr || obj == nullptr || obj->mMtx == nullptr) return;
  const bool post = (q3dSys.mFlags & Q3DSys::kPostTexMtx) != 0;
  Mtx inverseView;
  std::memset(inverseView, 0, sizeof inverseView);
  vesper::mtx::inverse(q3dSys.mViewMtx, inverseView);
  Mtx noTranslation;
  std::memcpy(noTranslation, m, sizeof noTranslation);
  // Modes 1, 6 and 7 and the projected ones follow the rotation and scale of m but not its
  // position, so they use this copy.
  noTranslation[0][3] = noTranslation[1][3] = noTranslation[2][3] = 0.0f;
  // kP10 maps -1..1 to 0..1 with y flipped: x = -1 gives 0 and y = 1 gives 0. kP11 carries the 0.5
  // offset in the z column so that it survives the division by z: x = 1, z = 2 gives 1.5 / 2 =
  // 0.75.
  static const float kP10[3][4] = {{0.5f, 0, 0, 0.5f}, {0, -0.5f, 0, 0.5f}, {0, 0, 1, 0}};
  static const float kP11[3][4] = {{0.5f, 0, 0.5f, 0}, {0, -0.5f, 0.5f, 0}, {0, 0, 1, 0}};
  for (std::uint32_t i = 0; i < obj->mCount && i < 8; ++i) {
    const Q3DTexMtx* t = block->getTexMtx(i);
    if (t == nullptr) continue;
    const std::uint32_t mode = t->mMode & 0x3Fu;
    const float (*tex)[4] = obj->mMtx[i];
    Mtx out;
    // A mode with no case below loads the stored matrix unchanged, for example mode 0 on either
    // path or mode 2 without kPostTexMtx.
    std::memcpy(out, tex, sizeof out);
    const bool projected = mode == 5 || mode == 10 || mode == 11;
    Mtx r;
    if (projected) {
      Mtx srt;
      if (mode == 5) {
        t->makeS3(srt);
      } else {
        Mtx form;
        t->makeS2(form);
        vesper::mtx::concat(form, mode == 10 ? kP10 : kP11, srt);
      }
      Mtx effect;
      if (obj->mEffectMtx != nullptr) {
        Q3DConcatMtx34x44(srt, obj->mEffectMtx[i], effect);
      } else {
        std::memcpy(effect, srt, sizeof effect);
      }
      // The inverse view cancels the view part of an m built on mViewMtx, which ties the effect to
      // the world and not to the camera.
      vesper::mtx::concat(effect, inverseView, r);
    }
    if (!post) {
      if (mode == 1 || mode == 6 || mode == 7) {
        vesper::mtx::concat(tex, noTranslation, out);
      } else if (mode == 3 || mode == 9) {
        vesper::mtx::concat(tex, m, out);
      } else if (projected) {
        vesper::mtx::concat(r, noTranslation, out);
      }
      vesper::vx::load_tex_mtx_imm(out, 30 + 3 * i, t->mProjection);
    } else {
      if (mode == 2 || mode == 8) {
        vesper::mtx::concat(tex, inverseView, out);
      } else if (projected) {
        std::memcpy(out, r, sizeof out);
        out[0][3] = out[1][3] = out[2][3] = 0.0f;
      }
      vesper::vx::load_tex_mtx_imm(out, 64 + 3 * i, 0);
    }
  }
}

// Bit 0 of the pipeline leaves the source out of the position matrix and bit 1 leaves it out of
// the normal matrix: 0 loads m for both, 1 base and m, 2 m and base, 3 base for both.
// selectSource() or the caller must have set mSourceMtx to the table that index belongs to; with
// no table nothing is loaded.
void Q3DShapeMtxConcatView::loadConcat(std::uint32_t pipeline, std::uint32_t slot,
                                       std::uint16_t index) {
  const Q3DShapeDrawState& st = q3dShapeState;
  const float (*base)[4] = st.mBaseMtx != nullptr ? st.mBaseMtx : q3dSys.mViewMtx;
  if (st.mSourceMtx == nullptr) return;
  Mtx m;
  vesper::mtx::concat(base, st.mSourceMtx[index], m);
  // Texture matrices use the full product in all four pipelines, even where the position matrix is
  // base alone.
  loadPositionTexMatrices(m);
  switch (pipeline & 3) {
    case 0:
      Q3DFifoLoadPosMtxImm(m, slot * 3);
      loadNormalMatrix(slot, index, m);
      break;
    case 1:
      Q3DFifoLoadPosMtxImm(base, slot * 3);
      loadNormalMatrix(slot, index, m);
      break;
    default: {
      Q3DFifoLoadPosMtxImm((pipeline & 3) == 2 ? m : base, slot * 3);
      Q3DFifoLoadNrmMtxImm(base, slot * 3);
      if (st.mTexMtxLoadKind == 0x2000) loadTexFromNormal(slot, base);
      break;
    }
  }
}

// Lets a single joint stand in for a kind 1 matrix on the reduced path. The inverse bind matrix is
// applied to the vertex first, then the joint matrix, then base. Only pipeline 0 has this form;
// the others, or a missing table, go through loadConcat().
void Q3DShapeMtxConcatView::loadConcatInverse(std::uint32_t pipeline, std::uint32_t slot,
                                              std::uint16_t index) {
  const Q3DShapeDrawState& st = q3dShapeState;
  const Q3DModelData* model = q3dSys.mModelData;
  if ((pipeline & 3) != 0 || model == nullptr || model->getJointTree().mInvBindMtx == nullptr ||
      st.mJointMtx == nullptr) {
    loadConcat(pipeline, slot, index);
    return;
  }
  const float (*base)[4] = st.mBaseMtx != nullptr ? st.mBaseMtx : q3dSys.mViewMtx;
  Mtx joint, m;
  vesper::mtx::concat(st.mJointMtx[index], model->getJointTree().mInvBindMtx[index], joint);
  vesper::mtx::concat(base, joint, m);
  loadPositionTexMatrices(m);
  Q3DFifoLoadPosMtxImm(m, slot * 3);
  loadNormalMatrix(slot, index, m);
}

void Q3DShapeMtxConcatView::load() const {
  const std::uint16_t index = selectSource(mDrawMtxIndex);
  loadConcat(q3dShapeState.mPipeline, 0, index);
}

void Q3DShapeMtxMultiConcatView::load() const {
  Q3DShapeDrawState& st = q3dShapeState;
  const Q3DModelData* model = q3dSys.mModelData;
  const Q3DDrawMtxData* d = drawMtxData();
  if (st.mClearCachePerShape != 0 && model != nullptr &&
      model->getJointTree().mDominantJoints != nullptr && d != nullptr) {
    // Reduced detail: every slot is a joint, loaded once while it stays.
    st.mSourceMtx = st.mJointMtx;
    if (st.mSourceMtx != nullptr) {
      vesper::vx::set_array(VX_POS_MTX_ARRAY, st.mSourceMtx, q3dSys.matrixArrayCount() * 48, 48,
                            1);
    }
    for (std::uint32_t k = 0; k < mSlotNum && k < Q3DShapeMtxMulti::kMaxSlots; ++k) {
      const std::uint16_t drawMtx = mSlots[k];
      // 0xFFFF marks an unused slot, whose matrix and cache entry stay as they were.
      if (drawMtx == 0xFFFF || drawMtx >= d->mDrawMtxNum) continue;
      const std::uint16_t joint = model->getJointTree().mDominantJoints[drawMtx];
      // If slot 3 holds joint 5 and this shape maps it to joint 5 again, nothing is sent. Only
      // joint numbers are compared, so the cache has to be cleared when the matrices behind them
      // change.
      if (st.mLoadCache[k] == joint) continue;
      if (d->mKindFlags[drawMtx] == 1) {
        loadConcatInverse(st.mPipeline, k, joint);
      } else {
        loadConcat(st.mPipeline, k, joint);
      }
      st.mLoadCache[k] = joint;
    }
    return;
  }
  for (std::uint32_t k = 0; k < mSlotNum; ++k) {
    if (mSlots[k] == 0xFFFF) continue;
    // Slots may mix joint and mEnvMtx sources, so the table is chosen again right before each
    // load.
    const std::uint16_t index = selectSource(mSlots[k]);
    loadConcat(st.mPipeline, k, index);
  }
}

// Drops the rotation but keeps scale and translation, so the shape faces the viewer from where it
// stands. Each scale is a column length: (0, 3, 4) puts 5 on the diagonal. Normals get the
// reciprocal, 0.2, which is the inverse transpose of a diagonal matrix; a zero scale gives 0 and
// avoids the division.
void Q3DShapeMtxBBoardConcatView::load() const {
  Mtx m;
  if (!billboardBase(mDrawMtxIndex, m)) return;
  const float sx = length3(m[0][0], m[1][0], m[2][0]);
  const float sy = length3(m[0][1], m[1][1], m[2][1]);
  const float sz = length3(m[0][2], m[1][2], m[2][2]);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[r][c] = 0.0f;
  }
  m[0][0] = sx, m[1][1] = sy, m[2][2] = sz;
  Q3DFifoLoadPosMtxImm(m, 0);
  Mtx n;
  std::memset(n, 0, sizeof n);
  n[0][0] = sx != 0.0f ? 1.0f / sx : 0.0f;
  n[1][1] = sy != 0.0f ? 1.0f / sy : 0.0f;
  n[2][2] = sz != 0.0f ? 1.0f / sz : 0.0f;
  applyNBT(n);
  Q3DFifoLoadNrmMtxImm(n, 0);
}

// Keeps the Y column and the translation, and rebuilds the X and Z columns so that the shape turns
// towards the viewer about its own Y axis.
void Q3DShapeMtxYBBoardConcatView::load() const {
  Mtx m;
  if (!billboardBase(mDrawMtxIndex, m)) return;
  // Both lengths must be measured before the columns are overwritten below.
  const float x = length3(m[0][0], m[1][0], m[2][0]);
  const float z = length3(m[0][2], m[1][2], m[2][2]);
  // (vy, vz) is the Y column's y and z turned by a quarter, hence perpendicular to it: (0.6, 0.8)
  // becomes (-0.8, 0.6), and with z = 2 the new Z column is (0, -1.6, 1.2). A zero length skips
  // the division and leaves that column zero.
  float vy = -m[2][1], vz = m[1][1];
  const float len = musl_sqrtf(vy * vy + vz * vz);
  if (len != 0.0f) vy /= len, vz /= len;
  m[0][0] = x, m[0][2] = 0.0f;
  m[1][0] = 0.0f, m[1][2] = vy * z;
  m[2][0] = 0.0f, m[2][2] = vz * z;
  Q3DFifoLoadPosMtxImm(m, 0);
  const Q3DShapeDrawState& st = q3dShapeState;
  Mtx n;
  if (st.mScaleFlags != nullptr && st.mScaleFlags[mDrawMtxIndex] == 1) {
    std::memcpy(n, m, sizeof n);
  } else {
    std::memset(n, 0, sizeof n);
    vesper::mtx::inverse_transpose(m, n);
  }
  applyNBT(n);
  Q3DFifoLoadNrmMtxImm(n, 0);
}
