// Texture-coordinate generation and indirect blocks of 2D materials.
#include "Quarto/Q2D/Q2DMatBlocks.h"

#include <new>

#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "musl_math.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace vx = vesper::vx;

// Builds texture matrices from scale, rotation and translation, and sends a material's
// texture-coordinate generators and indirect stages to VX. The generator block owns up to eight
// heap matrices, created by the first setTexMtx on a slot and released by its destructor. Matrices
// are recalculated when settings change, so applyState just loads stored results. The indirect
// block comes in a null and a full form, told apart by getKind.
void Q2DTexMtx::calc() {
  // Other modes keep whatever matrix is stored.
  if (mCalcMode > 1) return;
  const float a = mRotation * 3.1415927f / 180.0f;
  const float s = static_cast<float>(musl_sin(static_cast<double>(a)));
  const float c = static_cast<float>(musl_cos(static_cast<double>(a)));
  const float sS = mScale[0], sT = mScale[1];
  const float tS = mTranslation[0], tT = mTranslation[1];
  const float cS = mCentre[0], cT = mCentre[1];
  float(&m)[3][4] = mMatrix;
  // Mode 0 scales and rotates about mCentre. With no rotation, scale 2 and centre 0.5, the offset
  // is -1 + 0.5 = -0.5, so 0.5 still maps to 0.5.
  if (mCalcMode == 0) {
    m[0][0] = c * sS, m[0][1] = -s * sS, m[0][2] = 0.0f;
    m[0][3] = s * sS * cT - c * sS * cS + cS + tS;
    m[1][0] = s * sT, m[1][1] = c * sT, m[1][2] = 0.0f;
    m[1][3] = -s * sT * cS - c * sT * cT + cT + tT;
  } else {
    // Mode 1 ignores mCentre and turns about 0.5. Its T translation runs the other way: unrotated
    // at scale 1, a translation of 0.1 gives an offset of -0.1 in T but +0.1 in S.
    m[0][0] = c * sS, m[0][1] = s * sT, m[0][2] = 0.0f;
    m[0][3] = c * (tS - 0.5f) - s * (tT - 0.5f + sT) + 0.5f;
    m[1][0] = -s * sS, m[1][1] = c * sT, m[1][2] = 0.0f;
    m[1][3] = -s * (tS - 0.5f) - c * (tT - 0.5f + sT) + 0.5f;
  }
  m[2][0] = 0.0f, m[2][1] = 0.0f, m[2][2] = 1.0f, m[2][3] = 0.0f;
}

// Each matrix takes three numbers, so slot 2 loads at 36.
void Q2DTexMtx::load(std::uint32_t slot) const { vx::load_tex_mtx_imm(mMatrix, 30 + 3 * slot, mType); }

Q2DTexGenBlock::~Q2DTexGenBlock() {
  for (Q2DTexMtx*& m : mTexMtx) {
    QKRHeap::freeFromAnyHeap(m);
    m = nullptr;
  }
}

void Q2DTexGenBlock::reset() {
  mCount = 0;
  // Matrix 60 is the one Q2DGrafContext::setup2D fills with the identity.
  for (Q2DTexGen& g : mGen) g = Q2DTexGen{1, 4, 60, 0};
  // The pointers are dropped without being freed, so the block must own no matrices at this point.
  for (Q2DTexMtx*& m : mTexMtx) m = nullptr;
}

void Q2DTexGenBlock::applyState() const {
  const std::uint32_t count = mCount <= 8 ? mCount : 8;
  vx::set_num_tex_gens(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    vx::set_tex_coord_gen2(i, mGen[i].mType, mGen[i].mSource, mGen[i].mMatrix, false, 125);
  }
  // Loads each existing matrix, even in slots beyond mCount.
  for (std::uint32_t i = 0; i < 8; ++i) {
    if (mTexMtx[i] != nullptr) mTexMtx[i]->load(i);
  }
}

void Q2DTexGenBlock::setTexMtx(std::uint32_t slot, const Q2DTexMtx& settings) {
  if (slot >= 8) return;
  if (mTexMtx[slot] == nullptr) {
    void* block = QKRHeap::alloc(sizeof(Q2DTexMtx), 4, nullptr);
    // On a failed allocation the slot stays empty and the settings are dropped.
    if (block == nullptr) return;
    mTexMtx[slot] = new (block) Q2DTexMtx();
  }
  Q2DTexMtx& m = *mTexMtx[slot];
  // The old matrix outlives the copy of the settings, because calc leaves it alone for modes above
  // 1.
  const float keep[3][4] = {{m.mMatrix[0][0], m.mMatrix[0][1], m.mMatrix[0][2], m.mMatrix[0][3]},
                            {m.mMatrix[1][0], m.mMatrix[1][1], m.mMatrix[1][2], m.mMatrix[1][3]},
                            {m.mMatrix[2][0], m.mMatrix[2][1], m.mMatrix[2][2], m.mMatrix[2][3]}};
  m = settings;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) m.mMatrix[r][c] = keep[r][c];
  }
  m.calc();
}

// For a missing matrix, out is left untouched, so callers should pass initialised settings. The
// matrix itself is not copied.
void Q2DTexGenBlock::getTexMtx(std::uint32_t slot, Q2DTexMtx* out) const {
  if (slot >= 8 || mTexMtx[slot] == nullptr) return;
  const Q2DTexMtx& m = *mTexMtx[slot];
  out->mType = m.mType;
  out->mCalcMode = m.mCalcMode;
  for (int i = 0; i < 3; ++i) out->mCentre[i] = m.mCentre[i];
  out->mScale[0] = m.mScale[0], out->mScale[1] = m.mScale[1];
  out->mRotation = m.mRotation;
  out->mTranslation[0] = m.mTranslation[0], out->mTranslation[1] = m.mTranslation[1];
}

Q2DIndBlock::~Q2DIndBlock() = default;
Q2DIndBlockNull::~Q2DIndBlockNull() = default;
std::uint32_t Q2DIndBlockNull::getKind() const { return Q2DKind("IBLN"); }
Q2DIndBlockFull::~Q2DIndBlockFull() = default;
std::uint32_t Q2DIndBlockFull::getKind() const { return Q2DKind("IBLF"); }

void Q2DIndBlockFull::reset() {
  mCount = 0;
  for (Q2DIndOrder& o : mOrder) o = Q2DIndOrder{0xFF, 0xFF};
  for (Q2DIndMatrix& m : mMatrix) m = Q2DIndMatrix{{{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}}, 1};
  for (Q2DIndScale& s : mScale) s = Q2DIndScale{0, 0};
}

void Q2DIndBlockFull::applyState() const {
  vx::set_num_ind_stages(mCount);
  // There are at most three matrices, numbered from 1, while scales and orders follow the full
  // stage count.
  for (std::uint32_t i = 0; i < mCount && i < 3; ++i) {
    vx::set_ind_tex_mtx(i + 1, mMatrix[i].mRows, mMatrix[i].mScaleExp);
  }
  for (std::uint32_t i = 0; i < mCount; ++i) vx::set_ind_tex_coord_scale(i, mScale[i].mScaleS, mScale[i].mScaleT);
  for (std::uint32_t i = 0; i < mCount; ++i) vx::set_ind_tex_order(i, mOrder[i].mTexCoord, mOrder[i].mTexMap);
}

Q2DIndBlock* Q2DCreateIndBlock(bool full, bool fromHead) {
  const int alignment = fromHead ? 4 : -4;
  if (full) return new (alignment) Q2DIndBlockFull;
  return new (alignment) Q2DIndBlockNull;
}
