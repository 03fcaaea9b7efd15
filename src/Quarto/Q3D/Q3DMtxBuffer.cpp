// The matrix buffer: creation of its arrays and the envelope, draw,
// normal and billboard calculations of a view.
#include "Quarto/Q3D/Q3DMtxBuffer.h"

#include <utility>

#include "Quarto/Q3D/Q3DMtxUtil.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "vesper/mtx/mtx.h"

namespace {

// The shared sets of a buffer without draw matrices: one slot whose
// matrices are never written.
Q3DMtx34* sNoDrawMtx[1] = {nullptr};
Q3DMtx33* sNoNrmMtx[1] = {nullptr};

// Runs no constructors and leaves the elements uninitialised, so create() has to clear its pointer
// tables by hand. The second argument is an alignment in bytes: 32 for matrix arrays, 4 for flags
// and pointer tables.
template <typename T>
T* allocArray(std::uint32_t count, int alignment = 32) {
  return static_cast<T*>(operator new[](sizeof(T) * count, alignment));
}

// Takes only the 3x3 part; the translation column is dropped because normals are directions.
void copy33(const Q3DMtx34 m, Q3DMtx33 out) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[r][c] = m[r][c];
  }
}

}  // namespace

Q3DMtxBuffer::~Q3DMtxBuffer() = default;

// Clears the pointers without freeing anything, so arrays the buffer already holds must be
// released or given up before this call. With mOwnDrawMtx false, the draw, normal, billboard and
// swap methods return early until create() has run.
void Q3DMtxBuffer::initialize() {
  mJointTree = nullptr;
  mScaleFlags = nullptr;
  mEnvScaleFlags = nullptr;
  mJointMtx = nullptr;
  mEnvMtx = nullptr;
  for (int i = 0; i < 2; ++i) {
    mDrawMtx[i] = nullptr;
    mNrmMtx[i] = nullptr;
    mBumpMtx[i] = nullptr;
  }
  mViewCount = 1;
  mCurrentView = 0;
  mLayout = Q3DMtxBufferLayout{};
  mOwnDrawMtx = false;
  mBumpMtxNum = 0;
}

// Reads set 1 for the current view. The result is null when no bump matrices were made, or when k
// or the view is out of range, so callers have to test it.
Q3DMtx33* Q3DMtxBuffer::getBumpMtxPtr(std::uint32_t k) const {
  if (mBumpMtx[1] == nullptr || k >= mBumpMtxNum || mCurrentView >= mViewCount) return nullptr;
  return mBumpMtx[1][k][mCurrentView];
}

// Copies the layout struct but not the tables it points to, so those must outlive the buffer. The
// joint and envelope arrays are made even when the draw matrices are skipped below.
std::int32_t Q3DMtxBuffer::create(const Q3DMtxBufferLayout& layout, std::uint32_t views) {
  mLayout = layout;
  mViewCount = views;
  if (layout.jointCount != 0) {
    mScaleFlags = allocArray<std::uint8_t>(layout.jointCount, 4);
    mJointMtx = allocArray<Q3DMtx34>(layout.jointCount);
  }
  if (layout.envelopeCount != 0) {
    mEnvScaleFlags = allocArray<std::uint8_t>(layout.envelopeCount, 4);
    mEnvMtx = allocArray<Q3DMtx34>(layout.envelopeCount);
  }
  // Both sets point at the file-wide one-slot tables, shared by every buffer in this state.
  // mOwnDrawMtx stays false so that no calculation or swap touches them.
  if ((layout.modelFlags & (kNoEnvelopes | kNoViewCalc)) != 0 || views == 0) {
    for (int i = 0; i < 2; ++i) {
      mDrawMtx[i] = sNoDrawMtx;
      mNrmMtx[i] = sNoNrmMtx;
      mBumpMtx[i] = nullptr;
    }
    mOwnDrawMtx = false;
    return 0;
  }
  for (int i = 0; i < 2; ++i) {
    mDrawMtx[i] = allocArray<Q3DMtx34*>(views, 4);
    mNrmMtx[i] = allocArray<Q3DMtx33*>(views, 4);
    // The slots stay null when the layout has no draw matrices; the calculations test for that.
    for (std::uint32_t v = 0; v < views; ++v) {
      mDrawMtx[i][v] = nullptr;
      mNrmMtx[i][v] = nullptr;
    }
  }
  if (layout.drawMtxCount != 0) {
    for (int i = 0; i < 2; ++i) {
      for (std::uint32_t v = 0; v < views; ++v) {
        mDrawMtx[i][v] = allocArray<Q3DMtx34>(layout.drawMtxCount);
        mNrmMtx[i][v] = allocArray<Q3DMtx33>(layout.drawMtxCount);
      }
    }
  }
  mOwnDrawMtx = true;
  return 0;
}

// Builds each envelope matrix as the weighted sum of joint matrix times inverse bind matrix over
// its mix entries. It needs this frame's joint matrices and scale flags, so it runs after the
// joint calculators and before calcDrawMatrices().
void Q3DMtxBuffer::calcEnvelopeMatrices() {
  const Q3DMtxBufferLayout& l = mLayout;
  // create() allocates each scale flag array together with its matrix array, so testing the
  // matrices covers the flags used below as well.
  if (mEnvMtx == nullptr || l.mixCounts == nullptr || l.mixIndices == nullptr ||
      l.mixWeights == nullptr || l.invBindMtx == nullptr || mJointMtx == nullptr) {
    return;
  }
  // Runs on across envelopes, because the index and weight tables are one flat list. With mix
  // counts 2 and 3, envelope 0 reads entries 0 and 1 and envelope 1 reads entries 2 to 4.
  std::uint32_t next = 0;
  for (std::uint32_t e = 0; e < l.envelopeCount; ++e) {
    std::uint32_t mixes = l.mixCounts[e];
    // A count of zero still uses up one entry. The total in mixEntryCount is built by the same
    // rule, and the two must agree.
    if (mixes == 0) mixes = 1;
    mEnvScaleFlags[e] = 1;
    float sum[3][4] = {};
    for (std::uint32_t k = 0; k < mixes && next < l.mixEntryCount; ++k, ++next) {
      const std::uint16_t j = l.mixIndices[next];
      // The skipped entry is still consumed by the loop's increment, so later envelopes stay
      // aligned with their entries.
      if (j >= l.jointCount) continue;
      Q3DMtx34 product;
      vesper::mtx::concat(mJointMtx[j], l.invBindMtx[j], product);
      const float w = l.mixWeights[next];
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) sum[r][c] += w * product[r][c];
      }
      // The flag stays 1 only while every joint mixed in has flag 1; one scaled joint clears it.
      mEnvScaleFlags[e] &= mScaleFlags[j];
    }
    vesper::mtx::copy(sum, mEnvMtx[e]);
  }
}

// Fills set 1 for the current view. Mode 0 puts the view matrix in front of each model matrix,
// mode 1 copies the model matrices without a view, and mode 2 uses view times base with its
// columns scaled. A higher mode leaves the old matrices in place.
void Q3DMtxBuffer::calcDrawMatrices(std::uint32_t mode, const float scale[3],
                                    const float base[3][4]) {
  if (!mOwnDrawMtx || mCurrentView >= mViewCount || mode > 2) return;
  Q3DMtx34* draw = mDrawMtx[1][mCurrentView];
  const Q3DMtxBufferLayout& l = mLayout;
  if (draw == nullptr || l.drawIndices == nullptr) return;
  Q3DMtx34 view;
  if (mode == 2) {
    Q3DMtx34 scaled;
    vesper::mtx::copy(base, scaled);
    Q3DScaleMtxColumns(scaled, scale);
    vesper::mtx::concat(q3dSys.mViewMtx, scaled, view);
  } else {
    vesper::mtx::copy(q3dSys.mViewMtx, view);
  }
  // Clamped so that the joint loop can't write past the draw array.
  const std::uint32_t singles = l.singleCount < l.drawMtxCount ? l.singleCount : l.drawMtxCount;
  for (std::uint32_t i = 0; i < singles; ++i) {
    const std::uint16_t j = l.drawIndices[i];
    if (j >= l.jointCount) continue;
    if (mode == 1) {
      vesper::mtx::copy(mJointMtx[j], draw[i]);
    } else {
      vesper::mtx::concat(view, mJointMtx[j], draw[i]);
    }
  }
  // Envelope entries follow the single joints, as many as both the table
  // and the envelopes allow.
  for (std::uint32_t e = 0; e < l.envelopeCount && singles + e < l.drawMtxCount; ++e) {
    if (mode == 1) {
      vesper::mtx::copy(mEnvMtx[e], draw[singles + e]);
    } else {
      vesper::mtx::concat(view, mEnvMtx[e], draw[singles + e]);
    }
  }
}

namespace {

// The scale flag of draw entry i: 1 when its matrix is a pure rotation.
bool isUnscaled(const Q3DMtxBuffer& b, std::uint32_t i) {
  const Q3DMtxBufferLayout& l = b.mLayout;
  const std::uint16_t index = l.drawIndices[i];
  if (l.drawKinds == nullptr || l.drawKinds[i] == 0) {
    return index < l.jointCount && b.mScaleFlags[index] == 1;
  }
  return l.drawKinds[i] == 1 && index < l.envelopeCount && b.mEnvScaleFlags[index] == 1;
}

}  // namespace

// Reads the draw matrices of set 1, so it must follow calcDrawMatrices() and come before
// swapDrawMtx(), which moves them to set 0. A rotation is its own inverse transpose, so entries
// flagged unscaled get by with a plain copy.
void Q3DMtxBuffer::calcNormalMatrices() {
  if (!mOwnDrawMtx || mCurrentView >= mViewCount) return;
  Q3DMtx34* draw = mDrawMtx[1][mCurrentView];
  Q3DMtx33* nrm = mNrmMtx[1][mCurrentView];
  if (draw == nullptr || nrm == nullptr || mLayout.drawIndices == nullptr) return;
  for (std::uint32_t i = 0; i < mLayout.drawMtxCount; ++i) {
    if (isUnscaled(*this, i)) {
      copy33(draw[i], nrm[i]);
    } else {
      Q3DCalcInverseTranspose(draw[i], nrm[i]);
    }
  }
}

// Rewrites draw and normal matrices of set 1 in place for billboard joints. It belongs after
// calcNormalMatrices(), which would otherwise overwrite the normals set here. Envelope entries are
// left alone.
void Q3DMtxBuffer::calcBillboardMatrices() {
  if (!mOwnDrawMtx || mCurrentView >= mViewCount) return;
  Q3DMtx34* draw = mDrawMtx[1][mCurrentView];
  Q3DMtx33* nrm = mNrmMtx[1][mCurrentView];
  const Q3DMtxBufferLayout& l = mLayout;
  if (draw == nullptr || nrm == nullptr || l.drawIndices == nullptr || l.jointKinds == nullptr) {
    return;
  }
  for (std::uint32_t i = 0; i < l.drawMtxCount; ++i) {
    if (l.drawKinds != nullptr && l.drawKinds[i] != 0) continue;
    const std::uint16_t j = l.drawIndices[i];
    if (j >= l.jointCount) continue;
    // The billboard type sits in the upper four bits of the joint kind: 0x10 gives case 1, 0x20
    // gives case 2, and other values keep the matrices as they are.
    switch (l.jointKinds[j] >> 4) {
      case 1: {
        Q3DCalcBillboardMtx(draw[i]);
        // The inverse transpose of a diagonal matrix is the reciprocal of its diagonal, so 2, 4, 0
        // becomes 0.5, 0.25, 0. The zero test keeps a flattened axis from producing infinity.
        auto r = [](float x) { return x == 0.0f ? 0.0f : 1.0f / x; };
        const float d[3] = {r(draw[i][0][0]), r(draw[i][1][1]), r(draw[i][2][2])};
        for (int row = 0; row < 3; ++row) {
          for (int c = 0; c < 3; ++c) nrm[i][row][c] = row == c ? d[row] : 0.0f;
        }
        break;
      }
      case 2:
        Q3DCalcYBillboardMtx(draw[i]);
        Q3DCalcInverseTranspose(draw[i], nrm[i]);
        break;
      default:
        break;
    }
  }
}

// Exchanges pointers, not matrices, and for the current view only. The matrices just calculated in
// set 1 become set 0, and the next calculation overwrites the older ones.
void Q3DMtxBuffer::swapDrawMtx() {
  if (!mOwnDrawMtx || mCurrentView >= mViewCount) return;
  std::swap(mDrawMtx[0][mCurrentView], mDrawMtx[1][mCurrentView]);
}

// Kept apart from swapDrawMtx(); a caller that wants draw and normal matrices of the same
// calculation in one set has to swap both.
void Q3DMtxBuffer::swapNrmMtx() {
  if (!mOwnDrawMtx || mCurrentView >= mViewCount) return;
  std::swap(mNrmMtx[0][mCurrentView], mNrmMtx[1][mCurrentView]);
}
