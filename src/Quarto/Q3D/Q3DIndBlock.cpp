// File: Quarto/Q3D/Q3DIndBlock.cpp
//
// Indirect-texturing blocks.
#include "Quarto/Q3D/Q3DIndBlock.h"

#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace {

void indCoordScale(std::uint32_t coord, std::uint32_t map) {
  // The mask keeps the index inside eight entries.
  const Q3DTexSize& e = q3dSys.mTexSize[map & 7];
  Q3DVDSetTexCoordScale(coord, e.width, e.sBias == 1 ? 1 : 0, 0, e.height, e.tBias == 1 ? 1 : 0,
                        0);
}

}  // namespace

void Q3DIndBlock::reset(Q3DIndBlock*) {}
Q3DIndBlock::~Q3DIndBlock() = default;
Q3DIndBlockNull::~Q3DIndBlockNull() = default;
Q3DIndBlockFull::~Q3DIndBlockFull() = default;

Q3DIndBlockFull::Q3DIndBlockFull() {
  for (Q3DIndTexOrder& o : mIndTexOrder) o = Q3DIndTexOrder{0xFF, 0xFF};
  // Entries of 0.5 with exponent 1 give an effective scale of 1.
  for (Q3DIndTexMtx& m : mIndTexMtx) m = Q3DIndTexMtx{{{0.5f, 0, 0}, {0, 0.5f, 0}}, 1};
  for (Q3DIndTexCoordScale& s : mScale) s = Q3DIndTexCoordScale{0, 0};
}

// Copies values through the getters; where the other block returns null, this one keeps its own.
void Q3DIndBlockFull::reset(Q3DIndBlock* other) {
  setIndTexStageNum(other->getIndTexStageNum());
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (const Q3DIndTexOrder* o = other->getIndTexOrder(i)) mIndTexOrder[i] = *o;
    if (const Q3DIndTexCoordScale* s = other->getIndTexCoordScale(i)) mScale[i] = *s;
  }
  for (std::uint32_t i = 0; i < 3; ++i) {
    if (const Q3DIndTexMtx* m = other->getIndTexMtx(i)) mIndTexMtx[i] = *m;
  }
}

void Q3DIndBlockFull::writeOrder() const {
  // All four pairs are filled, coordinate first, whatever the stage count; the count is passed
  // along with them.
  std::uint8_t orders[4][2];
  for (std::uint32_t i = 0; i < 4; ++i) {
    orders[i][0] = mIndTexOrder[i].mTexCoord;
    orders[i][1] = mIndTexOrder[i].mTexMap;
  }
  Q3DVDSetIndTexOrder(mIndTexStageNum, orders);
}

void Q3DIndBlockFull::load() {
  const std::uint32_t n = mIndTexStageNum;
  // There are three matrices for up to four stages, hence the second limit. Matrix ids start at 1,
  // so entry 0 becomes id 1.
  for (std::uint32_t i = 0; i < n && i < 3; ++i) {
    Q3DVDSetIndTexMtx(i + 1, mIndTexMtx[i].mMtx, mIndTexMtx[i].mScaleExp);
  }
  // Scales are written two stages at a time: with three stages, the second round also writes entry
  // 3. The count must not exceed 4, or mScale is read past its end.
  for (std::uint32_t i = 0; i < n; i += 2) {
    Q3DVDSetIndTexCoordScale(i, mScale[i].mScaleS, mScale[i].mScaleT, mScale[i + 1].mScaleS,
                             mScale[i + 1].mScaleT);
  }
  for (const Q3DIndTexOrder& o : mIndTexOrder) indCoordScale(o.mTexCoord, o.mTexMap);
  writeOrder();
}

// A smaller update than load(): one flag bit rewrites the first matrix, the first pair of scales,
// the first coordinate's scale and the orders. Matrices 2 and 3 are written by load() alone.
void Q3DIndBlockFull::diff(std::uint32_t flags) {
  if ((flags & 0x08000000) == 0) return;
  Q3DVDSetIndTexMtx(1, mIndTexMtx[0].mMtx, mIndTexMtx[0].mScaleExp);
  Q3DVDSetIndTexCoordScale(0, mScale[0].mScaleS, mScale[0].mScaleT, mScale[1].mScaleS,
                           mScale[1].mScaleT);
  indCoordScale(mIndTexOrder[0].mTexCoord, mIndTexOrder[0].mTexMap);
  writeOrder();
}

namespace Q3DMatBlockFactory {

Q3DIndBlock* newIndBlock(std::uint32_t flag) {
  // Any nonzero flag selects the full block.
  if (flag != 0) return new (4) Q3DIndBlockFull;
  return new (4) Q3DIndBlockNull;
}

}  // namespace Q3DMatBlockFactory
