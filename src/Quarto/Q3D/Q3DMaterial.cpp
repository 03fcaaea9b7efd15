// File: Quarto/Q3D/Q3DMaterial.cpp
//
// Material display-list sizing and building.
#include "Quarto/Q3D/Q3DMaterial.h"

#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DIndBlock.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DVD.h"
#include "vesper/vd/vd.h"

namespace {

// Gen mode (10) and the XF channel and texgen counts (9 each).
constexpr std::uint32_t kBuilderBytes = 28;

void writeXFCount(std::uint16_t address, std::uint32_t value) {
  Q3DVDRoom(9);
  Q3DVDWriteXFHeader(address, 1);
  vesper::vd::write_u32(value);
}

}  // namespace

Q3DMaterial::~Q3DMaterial() = default;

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
  mCurrentMtx[1] = 0x00F3CF3C;
  mSharedDisplayList = nullptr;
}

std::uint32_t Q3DMaterial::countDisplayListSize() const {
  std::uint32_t sum = kBuilderBytes;
  if (mColorBlock != nullptr) sum += mColorBlock->countDisplayListSize();
  if (mTexGenBlock != nullptr) sum += mTexGenBlock->countDisplayListSize();
  if (mTevBlock != nullptr) sum += mTevBlock->countDisplayListSize();
  if (mIndBlock != nullptr) sum += mIndBlock->countDisplayListSize();
  if (mPEBlock != nullptr) sum += mPEBlock->countDisplayListSize();
  return (sum + 31) & ~31u;
}

std::uint32_t Q3DMaterial::makeDisplayListInto(Q3DDisplayListObj* list) {
  list->beginDL();
  // A factory whose creation function found no class leaves a block null;
  // such a block writes nothing rather than crashing the build.
  if (mTevBlock != nullptr) mTevBlock->load();
  if (mIndBlock != nullptr) mIndBlock->load();
  if (mPEBlock != nullptr) mPEBlock->load();
  const std::uint32_t texGens = mTexGenBlock != nullptr ? mTexGenBlock->getTexGenNum() : 0;
  const std::uint32_t channels = mColorBlock != nullptr ? mColorBlock->getColorChannelNum() : 0;
  Q3DVDSetGenMode(static_cast<std::uint8_t>(texGens), static_cast<std::uint8_t>(channels),
                  mTevBlock != nullptr ? mTevBlock->getTevStageNum() : 1,
                  mIndBlock != nullptr ? mIndBlock->getIndTexStageNum() : 0,
                  mColorBlock != nullptr ? mColorBlock->getCullMode() : 0);
  if (mTexGenBlock != nullptr) mTexGenBlock->load();
  if (mColorBlock != nullptr) mColorBlock->load();
  writeXFCount(0x1009, channels);
  writeXFCount(0x103F, texGens);
  return list->endDL();
}
