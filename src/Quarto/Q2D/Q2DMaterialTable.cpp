// Filling materials from the entries of a "MAT1" block.
#include "Q2D/Q2DMaterialTable.h"

#include "Q2D/Q2DStreamRead.h"
#include "Quarto/Q2D/Q2DMaterial.h"

namespace {

constexpr std::uint32_t kHeaderSize = 104;
constexpr std::uint32_t kEntries = 12, kIndexTable = 16;
constexpr std::uint32_t kCullModes = 28, kMatColors = 32, kChannelCounts = 36, kChannelCtrls = 40;
constexpr std::uint32_t kStageCounts = 76, kAlphaTests = 92, kBlendModes = 96, kDithers = 100;

}  // namespace

Q2DMaterialTable::Q2DMaterialTable(const std::uint8_t* block, std::uint32_t size,
                                   std::uint16_t count)
    : mBlock(block), mSize(size), mCount(count) {
  if (block == nullptr || size < kHeaderSize) return;
  const std::uint32_t entries = q2d::be32(block + kEntries);
  const std::uint32_t index = q2d::be32(block + kIndexTable);
  if (entries == 0 || index == 0) return;
  if (index > size || (size - index) / 2 < count) return;
  mValid = true;
}

const std::uint8_t* Q2DMaterialTable::item(std::uint32_t field, std::uint32_t index,
                                           std::uint32_t itemSize) const {
  const std::uint32_t offset = q2d::be32(mBlock + field);
  if (offset == 0 || offset > mSize) return nullptr;
  const std::uint64_t at = offset + static_cast<std::uint64_t>(index) * itemSize;
  if (at + itemSize > mSize) return nullptr;
  return mBlock + at;
}

const std::uint8_t* Q2DMaterialTable::entry(std::uint16_t index) const {
  if (index >= mCount) return nullptr;
  const std::uint8_t* number = item(kIndexTable, index, 2);
  if (number == nullptr) return nullptr;
  return item(kEntries, q2d::be16(number), kEntrySize);
}

std::uint32_t Q2DMaterialTable::countStages(std::uint16_t index) const {
  const std::uint8_t* e = entry(index);
  if (e == nullptr) return 0;
  std::uint32_t stages = 0;
  if (e[4] != 0xFF) {
    if (const std::uint8_t* s = item(kStageCounts, e[4], 1)) stages = *s;
  }
  std::uint32_t textures = 0;
  for (int k = 0; k < 8; ++k) textures += q2d::be16(e + 56 + 2 * k) != 0xFFFF ? 1 : 0;
  return stages > textures ? stages : textures;
}

void Q2DMaterialTable::build(Q2DMaterial* m, std::uint16_t index, std::uint32_t, const std::uint8_t*,
                             std::uint32_t, const std::uint8_t*, std::uint32_t, QKRArchive*) const {
  m->mIndex = index;
  const std::uint8_t* e = entry(index);
  if (e == nullptr) return;  // an entry outside the block keeps the defaults
  m->mMode = e[0];
  m->mVertexAlpha = e[6];
  Q2DColorBlock& colour = m->mColorBlock;
  const std::uint8_t* cull = e[1] != 0xFF ? item(kCullModes, e[1], 4) : nullptr;
  colour.mCullMode = cull != nullptr ? cull[3] : 0;
  const std::uint8_t* channels = item(kChannelCounts, e[2], 1);
  colour.mChannelCount = channels != nullptr ? *channels : 0;
  for (int k = 0; k < 2; ++k) {
    const std::uint16_t i = q2d::be16(e + 8 + 2 * k);
    const std::uint8_t* c = i != 0xFFFF ? item(kMatColors, i, 4) : nullptr;
    colour.mMatColor[k] = c != nullptr ? q2d::be32(c) : 0xFFFFFFFF;
  }
  for (int k = 0; k < 4; ++k) {
    const std::uint16_t i = q2d::be16(e + 12 + 2 * k);
    const std::uint8_t* c = i != 0xFFFF ? item(kChannelCtrls, i, 4) : nullptr;
    colour.mChannelCtrl[k] = c != nullptr ? c[1] : 3;
  }
  Q2DPixelBlock& pixel = m->mPixelBlock;
  const std::uint16_t at = q2d::be16(e + 226);
  if (const std::uint8_t* a = at != 0xFFFF ? item(kAlphaTests, at, 8) : nullptr) {
    pixel.mAlphaTest = static_cast<std::uint16_t>((a[0] & 7) << 5 | (a[2] & 3) << 3 | (a[3] & 7));
    pixel.mRef0 = a[1];
    pixel.mRef1 = a[4];
  }
  const std::uint16_t bm = q2d::be16(e + 228);
  if (const std::uint8_t* b = bm != 0xFFFF ? item(kBlendModes, bm, 4) : nullptr) {
    for (int k = 0; k < 4; ++k) pixel.mBlend[k] = b[k];
  }
  const std::uint8_t* dither = item(kDithers, e[5], 1);
  pixel.mDither = dither != nullptr ? *dither : 0;
}
