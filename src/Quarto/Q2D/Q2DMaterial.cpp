// Materials: the colour and pixel blocks, applying them to VX, and
// building a layout's materials from its "MAT1" block.
#include "Quarto/Q2D/Q2DMaterial.h"

#include <new>

#include "Q2D/Q2DMaterialTable.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "qstl/sdk/sdk.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/tev.h"

namespace vx = vesper::vx;

// Holds a 2D material as colour, texture-coordinate, TEV, indirect and pixel blocks, and sends
// them to VX together in applyState. A layout's materials live in one heap array, constructed in
// place and then filled from the material table. That array must be released through
// Q2DMaterialDestroyArray, with the count it was built with.
Q2DColorBlock::~Q2DColorBlock() = default;

void Q2DColorBlock::reset() {
  mMatColor[0] = mMatColor[1] = 0xFFFFFFFF;
  mChannelCount = 2;
  for (std::uint16_t& c : mChannelCtrl) c = 3;
  mCullMode = 0;
}

void Q2DColorBlock::applyState() const {
  qstl::sdk::set_chan_mat_color(4, mMatColor[0]);
  qstl::sdk::set_chan_mat_color(5, mMatColor[1]);
  // At most two channels (four controls) exist.
  const std::uint32_t channels = mChannelCount <= 2 ? mChannelCount : 2;
  vx::set_num_chans(channels);
  // Controls are stored in the order 0, 2, 1, 3, so a single channel uses the first two entries
  // and sets controls 0 and 2.
  static const std::int32_t kChannel[4] = {0, 2, 1, 3};
  for (std::uint32_t i = 0; i < 2 * channels; ++i) {
    vx::set_chan_ctrl(kChannel[i], false, 0, mChannelCtrl[i] & 1, 0, 0, 2);
  }
  // An out-of-range cull mode falls back to 0.
  vx::set_cull_mode(mCullMode <= 3 ? mCullMode : 0);
}

void Q2DPixelBlock::reset() {
  // Packed as compare (3 bits), operator (2 bits), compare (3 bits): 0xE7 unpacks in applyState to
  // 7, 0 and 7.
  mAlphaTest = 0xE7;
  mRef0 = mRef1 = 0;
  mBlend[0] = 1, mBlend[1] = 4, mBlend[2] = 5, mBlend[3] = 5;
  mDither = 0;
}

void Q2DPixelBlock::applyState() const {
  vx::set_alpha_compare((mAlphaTest >> 5) & 7, mRef0, (mAlphaTest >> 3) & 3, mAlphaTest & 7, mRef1);
  vx::set_blend_mode(mBlend[0], mBlend[1], mBlend[2], mBlend[3]);
  vx::set_dither(mDither != 0);
}

Q2DMaterial::Q2DMaterial() = default;

Q2DMaterial::Q2DMaterial(std::uint32_t flags) {
  // Bits 16 to 20 go to the TEV block and bit 24 selects the full indirect block: 0x1040000 gives
  // 4 and full.
  mTevBlock = Q2DCreateTevBlock((flags >> 16) & 0x1F, true);
  mIndBlock = Q2DCreateIndBlock((flags & 0x1000000) != 0, true);
  mVertexAlpha = 1;
}

// The material owns these three objects, so they must not be shared between materials.
Q2DMaterial::~Q2DMaterial() {
  QKRDelete(mTevBlock);
  QKRDelete(mIndBlock);
  QKRDelete(mAnimations);
}

void Q2DMaterial::applyState() const {
  // A disabled material sends nothing, and the state of whatever was drawn before stays in force.
  if (mEnabled == 0) return;
  mColorBlock.applyState();
  mTexGenBlock.applyState();
  if (mTevBlock != nullptr) mTevBlock->applyState();
  if (mIndBlock != nullptr) mIndBlock->applyState();
  mPixelBlock.applyState();
}

// Returns null for a zero count, an invalid table or a failed allocation.
Q2DMaterial* Q2DMaterialBuildArray(const std::uint8_t* block, std::uint32_t size,
                                   std::uint16_t count, std::uint32_t flags,
                                   const std::uint8_t* textureList, std::uint32_t textureListSize,
                                   const std::uint8_t* fontList, std::uint32_t fontListSize,
                                   QKRArchive* archive) {
  if (count == 0) return nullptr;
  Q2DMaterialTable table(block, size, count);
  if (!table.isValid()) return nullptr;
  const int alignment = (flags & 0x1F0000) != 0 ? 4 : -4;
  void* storage = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(Q2DMaterial)) * count, alignment,
                                 nullptr);
  if (storage == nullptr) return nullptr;
  auto* materials = static_cast<Q2DMaterial*>(storage);
  // Every element is constructed before the first build, so the whole array can be destroyed
  // uniformly.
  for (std::uint16_t i = 0; i < count; ++i) new (&materials[i]) Q2DMaterial();
  for (std::uint16_t i = 0; i < count; ++i) {
    table.build(&materials[i], i, flags, textureList, textureListSize, fontList, fontListSize,
                archive);
  }
  return materials;
}

void Q2DMaterialDestroyArray(Q2DMaterial* materials, std::uint16_t count) {
  if (materials == nullptr) return;
  // The array came from a raw allocation, so destructors run by hand before the single free.
  for (std::uint16_t i = 0; i < count; ++i) materials[i].~Q2DMaterial();
  QKRHeap::freeFromAnyHeap(materials);
}

bool Q2DMaterial::usesImage(const void* image) const {
  if (mTevBlock == nullptr) return false;
  for (std::uint32_t i = 0; i < 8; ++i) {
    // Compares addresses, not contents: an identical image stored elsewhere does not match.
    const QUTTexture* t = mTevBlock->getTexture(i);
    if (t != nullptr && t->getHeader() == image) return true;
  }
  return false;
}
