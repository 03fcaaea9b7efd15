// File: Quarto/Q3D/Q3DMaterial.cpp
//
// Materials: display-list sizing and building, per-frame texture
// matrices, loading, patches, diffs, change and reset.
#include "Quarto/Q3D/Q3DMaterial.h"

#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DIndBlock.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DVD.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "vesper/vd/vd.h"

namespace {

// Gen mode (10) and the XF channel and texgen counts (9 each).
constexpr std::uint32_t kBuilderBytes = 28;

void writeXFCount(std::uint16_t address, std::uint32_t value) {
  // A 5-byte header and one 4-byte word.
  Q3DVDRoom(9);
  Q3DVDWriteXFHeader(address, 1);
  vesper::vd::write_u32(value);
}

bool skipShared() { return (q3dSys.mFlags & Q3DSys::kSkipSharedDL) != 0; }

}  // namespace

Q3DMaterial::~Q3DMaterial() = default;
Q3DPatchedMaterial::~Q3DPatchedMaterial() = default;
Q3DLockedMaterial::~Q3DLockedMaterial() = default;

void Q3DMaterial::initialize() {
  mNext = nullptr;
  mShape = nullptr;
  mJoint = nullptr;
  mMode = 1;
  mIndex = 0xFFFF;
  mMode2 = 0;
  mDiffFlag = 0;
  mColorBlock = nullptr;
  mTexGenBlock = nullptr;
  mTevBlock = nullptr;
  mIndBlock = nullptr;
  mPEBlock = nullptr;
  mReference = nullptr;
  mMaterialAnm = nullptr;
  // Every texture coordinate uses the identity texture matrix.
  mCurrentMtx[0] = 0x3CF3CF00;
  // Both words match what calcCurrentMtx() packs when all eight indices are 60 (0x3C).
  mCurrentMtx[1] = 0x00F3CF3C;
  mSharedDisplayList = nullptr;
}

// Upper size for the list that makeDisplayListInto() builds, skipping null blocks as it does. The
// rounding leaves space for the padding of endDL(): 28 bytes alone become 32.
std::uint32_t Q3DMaterial::countDisplayListSize() const {
  std::uint32_t sum = kBuilderBytes;
  if (mColorBlock != nullptr) sum += mColorBlock->countDisplayListSize();
  if (mTexGenBlock != nullptr) sum += mTexGenBlock->countDisplayListSize();
  if (mTevBlock != nullptr) sum += mTevBlock->countDisplayListSize();
  if (mIndBlock != nullptr) sum += mIndBlock->countDisplayListSize();
  if (mPEBlock != nullptr) sum += mPEBlock->countDisplayListSize();
  return (sum + 31) & ~31u;
}

// Builds the whole material into the list and returns its padded size. The colour block's load()
// records its offsets during this run, so patch() depends on the layout written here.
std::uint32_t Q3DMaterial::makeDisplayListInto(Q3DDisplayListObj* list) {
  list->beginDL();
  // A factory whose creation function found no class leaves a block null;
  // such a block writes nothing rather than crashing the build.
  if (mTevBlock != nullptr) mTevBlock->load();
  if (mIndBlock != nullptr) mIndBlock->load();
  if (mPEBlock != nullptr) mPEBlock->load();
  const std::uint32_t texGens = mTexGenBlock != nullptr ? mTexGenBlock->getTexGenNum() : 0;
  const std::uint32_t channels = mColorBlock != nullptr ? mColorBlock->getColorChannelNum() : 0;
  // Null blocks fall back to no texgens, no channels, one TEV stage and no indirect stages.
  Q3DVDSetGenMode(static_cast<std::uint8_t>(texGens), static_cast<std::uint8_t>(channels),
                  mTevBlock != nullptr ? mTevBlock->getTevStageNum() : 1,
                  mIndBlock != nullptr ? mIndBlock->getIndTexStageNum() : 0,
                  mColorBlock != nullptr ? mColorBlock->getCullMode() : 0);
  if (mTexGenBlock != nullptr) mTexGenBlock->load();
  if (mColorBlock != nullptr) mColorBlock->load();
  // The XF unit gets its own copy of both counts. They come from the same locals as the gen mode,
  // so the two cannot disagree.
  writeXFCount(0x1009, channels);
  writeXFCount(0x103F, texGens);
  return list->endDL();
}

std::int32_t Q3DMaterial::allocSharedDisplayList(std::uint32_t size) {
  // An existing list is kept even if size is larger this time; the first of the two allocation
  // methods to run decides the capacity and whether it is double.
  if (mSharedDisplayList == nullptr) {
    mSharedDisplayList = new (4) Q3DDisplayListObj;
    if (mSharedDisplayList != nullptr) mSharedDisplayList->allocDouble(size);
  }
  return 0;
}

std::int32_t Q3DMaterial::allocSingleSharedDisplayList(std::uint32_t size) {
  if (mSharedDisplayList == nullptr) {
    mSharedDisplayList = new (4) Q3DDisplayListObj;
    if (mSharedDisplayList != nullptr) mSharedDisplayList->allocSingle(size);
  }
  return 0;
}

// The order matters: the generators are brought up to date first, then their matrix indices are
// packed, then the packed words go to the shape.
void Q3DMaterial::calc(const float mtx[3][4]) {
  if (mTexGenBlock != nullptr) {
    if (q3dSys.mFlags & Q3DSys::kPostTexMtx) {
      mTexGenBlock->calcPost(mtx);
    } else {
      mTexGenBlock->calc(mtx);
    }
  }
  calcCurrentMtx();
  setCurrentMtx();
}

// Makes the same choice as calc() between post and plain matrices, but does not refresh the packed
// indices.
void Q3DMaterial::calcDiffTexMtx(const float mtx[3][4]) {
  if (mTexGenBlock == nullptr) return;
  if (q3dSys.mFlags & Q3DSys::kPostTexMtx) {
    mTexGenBlock->calcPostWithoutView(mtx);
  } else {
    mTexGenBlock->calcWithoutView(mtx);
  }
}

void Q3DMaterial::calcCurrentMtx() {
  if (mTexGenBlock == nullptr) return;
  const bool post = (q3dSys.mFlags & Q3DSys::kPostTexMtx) != 0;
  std::uint32_t m[8];
  for (std::uint32_t i = 0; i < 8; ++i) {
    const Q3DTexCoordGen* g = mTexGenBlock->getTexCoord(i);
    // A missing generator gets 60, the identity matrix.
    m[i] = g == nullptr ? 60 : post ? g->loadedMtx : g->matrix;
  }
  // Six bits per index, so each must be below 64 or it spills into its neighbour. The lowest six
  // bits of the first word stay 0 here.
  mCurrentMtx[0] = m[0] << 6 | m[1] << 12 | m[2] << 18 | m[3] << 24;
  mCurrentMtx[1] = m[4] | m[5] << 6 | m[6] << 12 | m[7] << 18;
}

void Q3DMaterial::setCurrentMtx() {
  if (mShape == nullptr) return;
  mShape->mCurrentMtx[0] = mCurrentMtx[0];
  mShape->mCurrentMtx[1] = mCurrentMtx[1];
}

void Q3DMaterial::makeDisplayList() {
  Q3DMatPacket* packet = q3dSys.mCurrentMatPacket;
  // A locked packet keeps the list it has.
  if (packet == nullptr || (packet->mFlags & Q3DDrawPacket::kLocked) != 0 ||
      packet->mDisplayList == nullptr) {
    return;
  }
  // The packet carries a copy of the flags because Q3DDrawBuffer::entryMatSort() reads them from
  // there.
  packet->mDiffFlag = mDiffFlag;
  makeDisplayListInto(packet->mDisplayList);
}

void Q3DMaterial::makeSharedDisplayList() {
  if (mSharedDisplayList != nullptr) makeDisplayListInto(mSharedDisplayList);
}

void Q3DMaterial::loadMode() const { q3dSys.mMatMode = mMode; }

// Does not call the shared list. The mode is set even when shared lists are skipped.
void Q3DMaterial::load() {
  loadMode();
  if (!skipShared() && mTexGenBlock != nullptr) q3dSys.loadNBTScale(mTexGenBlock->getNBTScale());
}

void Q3DMaterial::loadSharedDL() {
  loadMode();
  if (skipShared()) return;
  // The list runs before the NBT scale is loaded.
  if (mSharedDisplayList != nullptr) mSharedDisplayList->callDL();
  if (mTexGenBlock != nullptr) q3dSys.loadNBTScale(mTexGenBlock->getNBTScale());
}

// Unlike the base version, this loads no NBT scale.
void Q3DPatchedMaterial::load() { q3dSys.mMatMode = mMode; }

void Q3DPatchedMaterial::loadSharedDL() {
  q3dSys.mMatMode = mMode;
  if (!skipShared() && mSharedDisplayList != nullptr) mSharedDisplayList->callDL();
}

void Q3DLockedMaterial::load() { q3dSys.mMatMode = mMode; }

void Q3DLockedMaterial::loadSharedDL() {
  q3dSys.mMatMode = mMode;
  if (!skipShared() && mSharedDisplayList != nullptr) mSharedDisplayList->callDL();
}

// Rewrites the TEV, colour and texgen parts in place; indirect and pixel changes need a full build
// or diff(). The list must have been built before, since the colour block seeks to offsets
// recorded by its load().
void Q3DMaterial::patch() {
  Q3DMatPacket* packet = q3dSys.mCurrentMatPacket;
  if (packet == nullptr || packet->mDisplayList == nullptr) return;
  packet->mDiffFlag = mDiffFlag;
  packet->mDisplayList->beginPatch();
  if (mTevBlock != nullptr) mTevBlock->patch();
  if (mColorBlock != nullptr) mColorBlock->patch();
  if (mTexGenBlock != nullptr) mTexGenBlock->patch();
  packet->mDisplayList->endPatch();
}

void Q3DMaterial::diff(std::uint32_t flags) {
  Q3DMatPacket* packet = q3dSys.mCurrentMatPacket;
  // Checks the list of the packet's first shape packet, not the packet's own, so it works on
  // packets without one.
  if (packet == nullptr || packet->mInitShapePacket == nullptr ||
      packet->mInitShapePacket->mDisplayList == nullptr) {
    return;
  }
  packet->beginDiff();
  if (mTevBlock != nullptr) mTevBlock->diff(flags);
  if (mIndBlock != nullptr) mIndBlock->diff(flags);
  if (mPEBlock != nullptr) mPEBlock->diff(flags);
  if (flags & 0x2000000) {
    const std::uint32_t texGens = mTexGenBlock != nullptr ? mTexGenBlock->getTexGenNum() : 0;
    // Just the counts: channel count and cull mode are not passed. The texgen count also goes to
    // the XF unit, as in the full build.
    Q3DVDSetGenModeCounts(static_cast<std::uint8_t>(texGens),
                          mTevBlock != nullptr ? mTevBlock->getTevStageNum() : 1,
                          mIndBlock != nullptr ? mIndBlock->getIndTexStageNum() : 0);
    writeXFCount(0x103F, texGens);
  }
  if (mTexGenBlock != nullptr) mTexGenBlock->diff(flags);
  if (mColorBlock != nullptr) mColorBlock->diff(flags);
  packet->endDiff();
}

void Q3DMaterial::change() {
  // Does nothing if the material is already marked as changed, or is marked kNoChange.
  if ((mDiffFlag & (kChanged | kNoChange)) != 0) return;
  mDiffFlag |= kChanged;
  mMaterialAnm = nullptr;
}

void Q3DMaterial::reset() {
  if ((mDiffFlag & kChanged) == 0) return;
  // Cleared before the reference is checked, so change() can mark the material again even when
  // there is nothing to restore from.
  mDiffFlag &= ~kChanged;
  if (mReference == nullptr) return;
  mMode = mReference->mMode;
  mMode2 = mReference->mMode2;
  mMaterialAnm = nullptr;
  // Comes after the modes and copies values into the existing blocks, so pointers to them stay
  // valid.
  copyBlocks(mReference);
}

// A pair is skipped if either block is null. Each block's own reset() decides what is taken over,
// so lights, for example, keep their current pointers.
void Q3DMaterial::copyBlocks(Q3DMaterial* reference) {
  if (mColorBlock != nullptr && reference->mColorBlock != nullptr) {
    mColorBlock->reset(reference->mColorBlock);
  }
  if (mTexGenBlock != nullptr && reference->mTexGenBlock != nullptr) {
    mTexGenBlock->reset(reference->mTexGenBlock);
  }
  if (mTevBlock != nullptr && reference->mTevBlock != nullptr) {
    mTevBlock->reset(reference->mTevBlock);
  }
  if (mIndBlock != nullptr && reference->mIndBlock != nullptr) {
    mIndBlock->reset(reference->mIndBlock);
  }
  if (mPEBlock != nullptr && reference->mPEBlock != nullptr) {
    mPEBlock->reset(reference->mPEBlock);
  }
}
