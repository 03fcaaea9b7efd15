// Filling materials from the entries of a "MAT1" block.
#include "Q2D/Q2DMaterialTable.h"

#include "Q2D/Q2DStreamRead.h"
#include <algorithm>

#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DNamedResource.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QUtility/QUTNameTab.h"

namespace {

// Fills Q2DMaterial objects from a big-endian material block. The constructor checks the header
// and the index table once, entry() goes from a material index through that table to its 232-byte
// entry, and item() resolves the small indices stored in the entry against the sub-tables. build()
// copies what it finds into the material's colour, texture, stage, pixel and indirect blocks, and
// where the entry names nothing it mostly writes a fixed default. The table only points into the
// block, so the block has to outlive it.
constexpr std::uint32_t kHeaderSize = 104;
constexpr std::uint32_t kEntries = 12, kIndexTable = 16;
constexpr std::uint32_t kCullModes = 28, kMatColors = 32, kChannelCounts = 36, kChannelCtrls = 40;
constexpr std::uint32_t kStageCounts = 76, kAlphaTests = 92, kBlendModes = 96, kDithers = 100;

}  // namespace

// item() and the methods built on it read the header without testing mValid, so isValid() has to
// be asked before any of them is called.
Q2DMaterialTable::Q2DMaterialTable(const std::uint8_t* block, std::uint32_t size,
                                   std::uint16_t count)
    : mBlock(block), mSize(size), mCount(count) {
  if (block == nullptr || size < kHeaderSize) return;
  const std::uint32_t entries = q2d::be32(block + kEntries);
  const std::uint32_t index = q2d::be32(block + kIndexTable);
  if (entries == 0 || index == 0) return;
  // Comparing first keeps size - index from wrapping, and dividing the remainder avoids a product.
  // With size 200 and index 104, up to 48 two-byte numbers fit.
  if (index > size || (size - index) / 2 < count) return;
  mValid = true;
}

// Adds the item's place in its table to the table's offset from the header. The sum is taken in 64
// bits, so a large index cannot wrap back into the block. Offset 104, index 3 and item size 4 give
// 116, which needs a block of at least 120 bytes.
const std::uint8_t* Q2DMaterialTable::item(std::uint32_t field, std::uint32_t index,
                                           std::uint32_t itemSize) const {
  const std::uint32_t offset = q2d::be32(mBlock + field);
  if (offset == 0 || offset > mSize) return nullptr;
  const std::uint64_t at = offset + static_cast<std::uint64_t>(index) * itemSize;
  if (at + itemSize > mSize) return nullptr;
  return mBlock + at;
}

// Takes two steps: the index table gives a 16-bit entry number, and that number selects the entry.
// Materials with the same number share one entry.
const std::uint8_t* Q2DMaterialTable::entry(std::uint16_t index) const {
  if (index >= mCount) return nullptr;
  const std::uint8_t* number = item(kIndexTable, index, 2);
  if (number == nullptr) return nullptr;
  return item(kEntries, q2d::be16(number), kEntrySize);
}

// Returns the larger of the stored stage count and the number of texture slots in use, so one
// stage with three textures gives 3. build() sizes the stage block by this result.
std::uint32_t Q2DMaterialTable::countStages(std::uint16_t index) const {
  const std::uint8_t* e = entry(index);
  if (e == nullptr) return 0;
  std::uint32_t stages = 0;
  // Byte-sized indices use 0xFF for none, while the 16-bit ones below use 0xFFFF.
  if (e[4] != 0xFF) {
    if (const std::uint8_t* s = item(kStageCounts, e[4], 1)) stages = *s;
  }
  std::uint32_t textures = 0;
  for (int k = 0; k < 8; ++k) textures += q2d::be16(e + 56 + 2 * k) != 0xFFFF ? 1 : 0;
  return stages > textures ? stages : textures;
}

namespace {

// These offsets also lie inside the 104 header bytes that the constructor checked, which lets
// build() read the kNames and kIndirect words without item().
constexpr std::uint32_t kNames = 20, kIndirect = 24, kGenCounts = 44, kTexGens = 48;
constexpr std::uint32_t kTexMtxs = 52, kTexNumbers = 56, kFontNumbers = 60, kOrders = 64;
constexpr std::uint32_t kRegisters = 68, kKonsts = 72, kStages = 80, kSwapSels = 84;
constexpr std::uint32_t kSwapTables = 88;

// Used for a stage whose index is absent or outside the table. It has the layout of a stored
// 20-byte item, so both go through the same packing.
constexpr std::uint8_t kDefaultStageEntry[20] = {0x04, 0x0A, 0x0F, 0x0F, 0x00, 0x00, 0x00,
                                                 0x00, 0x01, 0x00, 0x05, 0x07, 0x07, 0x00,
                                                 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};

// A resource named by record `index` of a reference list: first through
// the archive the layout is read with, then through every mounted one.
void* listResource(const std::uint8_t* list, std::uint32_t listSize, std::uint32_t index,
                   std::uint32_t type, QKRArchive* archive) {
  const std::uint8_t* record = Q2DListRecord(list, listSize, index);
  if (record == nullptr) return nullptr;
  QUTResourceRef ref;
  void* found = ref.getResource(record, type, archive);
  // The second search is made only if the first was tied to an archive; otherwise it would repeat
  // the same lookup.
  if (found == nullptr && archive != nullptr) found = ref.getResource(record, type, nullptr);
  if (found == nullptr && !Q2DNamedResources::empty()) {
    // A record's length is one byte, so the longest name of 255 characters and its terminator just
    // fit.
    char name[256];
    Q2DNamedResources::getResourceName(record, name, sizeof name);
    found = Q2DNamedResources::find(name);
  }
  return found;
}

}  // namespace

void Q2DMaterialTable::build(Q2DMaterial* m, std::uint16_t index, std::uint32_t flags,
                             const std::uint8_t* textureList, std::uint32_t textureListSize,
                             const std::uint8_t* fontList, std::uint32_t fontListSize,
                             QKRArchive* archive) const {
  m->mIndex = index;
  const std::uint8_t* e = entry(index);
  // Bits 16 to 20 hold the least number of stages and bit 24 asks for the full indirect block.
  // Flags 0x1040000 give a minimum of 4, an editable material and full indirect data; without a
  // minimum, bit 24 has no effect.
  const std::uint32_t minimum = (flags >> 16) & 0x1F;
  const bool editable = minimum != 0;
  const std::uint32_t n = std::max(countStages(index), minimum);
  const bool fullIndirect = (flags & 0x1000000) != 0 && editable;
  // Both blocks are created before the entry is tested, so a material without an entry still gets
  // them, sized by the minimum alone.
  m->mTevBlock = Q2DCreateTevBlock(n, editable);
  m->mIndBlock = Q2DCreateIndBlock(fullIndirect, editable);
  if (e == nullptr || m->mTevBlock == nullptr) return;  // defaults for an entry outside the block
  Q2DTevBlock& tev = *m->mTevBlock;
  m->mMode = e[0];
  Q2DColorBlock& colour = m->mColorBlock;
  // Only the last byte of the item is kept, the low byte of a big-endian word.
  const std::uint8_t* cull = e[1] != 0xFF ? item(kCullModes, e[1], 4) : nullptr;
  colour.mCullMode = cull != nullptr ? cull[3] : 0;
  const std::uint8_t* channels = e[2] != 0xFF ? item(kChannelCounts, e[2], 1) : nullptr;
  colour.mChannelCount = channels != nullptr ? *channels : 0;
  const std::uint8_t* gens = e[3] != 0xFF ? item(kGenCounts, e[3], 1) : nullptr;
  m->mTexGenBlock.mCount = gens != nullptr ? *gens : 0;
  Q2DPixelBlock& pixel = m->mPixelBlock;
  const std::uint16_t at = q2d::be16(e + 226);
  // Without a stored alpha test or blend mode nothing is written, so the pixel block keeps the
  // values it already had.
  if (const std::uint8_t* a = at != 0xFFFF ? item(kAlphaTests, at, 8) : nullptr) {
    // Packs the first comparison into bits 5 to 7, the operator into bits 3 and 4 and the second
    // comparison into bits 0 to 2. The values 7, 1 and 7 give 0xEF.
    pixel.mAlphaTest = static_cast<std::uint16_t>((a[0] & 7) << 5 | (a[2] & 3) << 3 | (a[3] & 7));
    pixel.mRef0 = a[1];
    pixel.mRef1 = a[4];
  }
  const std::uint16_t bm = q2d::be16(e + 228);
  if (const std::uint8_t* b = bm != 0xFFFF ? item(kBlendModes, bm, 4) : nullptr) {
    for (int k = 0; k < 4; ++k) pixel.mBlend[k] = b[k];
  }
  const std::uint8_t* dither = e[5] != 0xFF ? item(kDithers, e[5], 1) : nullptr;
  pixel.mDither = dither != nullptr ? *dither : 0;
  // Stage count as stored (0xFF without an index); applying holds it
  // within the block's capacity.
  const std::uint8_t* stages = e[4] != 0xFF ? item(kStageCounts, e[4], 1) : nullptr;
  tev.setStageCount(stages != nullptr ? *stages : 0xFF);
  m->mVertexAlpha = e[6];
  // Textures in slot order: a missing image stops the later insertions.
  const std::uint32_t slots = std::min<std::uint32_t>(n, 8);
  for (std::uint32_t k = 0; k < slots; ++k) {
    // The entry's index selects a number in the texture number table, and that number selects the
    // record in the texture list.
    const std::uint16_t ti = q2d::be16(e + 56 + 2 * k);
    const std::uint8_t* tn = ti != 0xFFFF ? item(kTexNumbers, ti, 2) : nullptr;
    const std::uint16_t number = tn != nullptr ? q2d::be16(tn) : 0xFFFF;
    void* image = number != 0xFFFF
                      ? listResource(textureList, textureListSize, number, Q2DKind("TIMG"), archive)
                      : nullptr;
    if (image != nullptr) tev.insertImage(k, image);
    // The number is stored even if no image was found for it; 0xFFFF means that the slot names no
    // texture.
    tev.setTexNo(k, number);
  }
  const std::uint16_t fi = q2d::be16(e + 72);
  const std::uint8_t* fn = fi != 0xFFFF ? item(kFontNumbers, fi, 2) : nullptr;
  const std::uint16_t fontNo = fn != nullptr ? q2d::be16(fn) : 0xFFFF;
  tev.setFontNo(fontNo);
  if (fontNo != 0xFFFF) {
    tev.setFontResource(listResource(fontList, fontListSize, fontNo, Q2DKind("FONT"), archive));
  }
  // The entry stores sixteen indices for each per-stage table, so this loop and those below stop
  // at 16 even if n is larger. Going on would read the bytes of the next field as indices.
  for (std::uint32_t k = 0; k < n && k < 16; ++k) {
    const std::uint16_t oi = q2d::be16(e + 114 + 2 * k);
    const std::uint8_t* o = oi != 0xFFFF ? item(kOrders, oi, 4) : nullptr;
    tev.setStageOrder(k, o != nullptr ? Q2DStageOrder{o[0], o[1], o[2], 0} : Q2DStageOrder{0xFF, 0xFF, 0xFF, 0});
  }
  for (std::uint32_t k = 0; k < n && k < 16; ++k) {
    const std::uint16_t si = q2d::be16(e + 154 + 2 * k);
    const std::uint8_t* st = si != 0xFFFF ? item(kStages, si, 20) : nullptr;
    tev.setStage(k, Q2DPackStageEntry(st != nullptr ? st : kDefaultStageEntry));
    const std::uint16_t wi = q2d::be16(e + 186 + 2 * k);
    if (const std::uint8_t* w = wi != 0xFFFF ? item(kSwapSels, wi, 4) : nullptr) {
      tev.setStageSwap(k, w[0], w[1]);
    }
  }
  for (std::uint32_t k = 0; k < 4; ++k) {
    const std::uint16_t ki = q2d::be16(e + 74 + 2 * k);
    const std::uint8_t* c = ki != 0xFFFF ? item(kKonsts, ki, 4) : nullptr;
    tev.setKonstColor(k, c != nullptr ? q2d::be32(c) : 0xFFFFFFFF);
  }
  for (std::uint32_t k = 0; k < 4; ++k) {
    const std::uint16_t ri = q2d::be16(e + 146 + 2 * k);
    const std::uint8_t* r = ri != 0xFFFF ? item(kRegisters, ri, 8) : nullptr;
    // The components are signed 16-bit values, so a stored 0xFFFF becomes -1.
    tev.setRegisterColor(k, r != nullptr
                                ? Q2DRegisterColor{static_cast<std::int16_t>(q2d::be16(r)),
                                                   static_cast<std::int16_t>(q2d::be16(r + 2)),
                                                   static_cast<std::int16_t>(q2d::be16(r + 4)),
                                                   static_cast<std::int16_t>(q2d::be16(r + 6))}
                                : Q2DRegisterColor{0, 0, 0, 0});
  }
  for (std::uint32_t k = 0; k < 4; ++k) {
    const std::uint16_t ti = q2d::be16(e + 218 + 2 * k);
    const std::uint8_t* t = ti != 0xFFFF ? item(kSwapTables, ti, 4) : nullptr;
    // Four two-bit selectors, the first in the top bits. The default 0x1B is 0, 1, 2, 3, which
    // leaves each component in its own place.
    tev.setSwapTable(k, t != nullptr ? static_cast<std::uint8_t>((t[0] & 3) << 6 | (t[1] & 3) << 4 |
                                                                 (t[2] & 3) << 2 | (t[3] & 3))
                                     : 0x1B);
  }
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
  for (int k = 0; k < 8; ++k) {
    const std::uint16_t i = q2d::be16(e + 20 + 2 * k);
    const std::uint8_t* g = i != 0xFFFF ? item(kTexGens, i, 4) : nullptr;
    m->mTexGenBlock.mGen[k] = g != nullptr ? Q2DTexGen{g[0], g[1], g[2], 0} : Q2DTexGen{1, 4, 60, 0};
  }
  for (std::uint32_t k = 0; k < 8; ++k) {
    const std::uint16_t i = q2d::be16(e + 36 + 2 * k);
    const std::uint8_t* t = i != 0xFFFF ? item(kTexMtxs, i, 36) : nullptr;
    // Unlike the generators above, a missing matrix gets no default: the slot is not set at all.
    if (t == nullptr) continue;
    Q2DTexMtx mtx;
    mtx.mType = t[0];
    mtx.mCalcMode = t[1];
    for (int c = 0; c < 3; ++c) mtx.mCentre[c] = q2d::beF32(t + 4 + 4 * c);
    mtx.mScale[0] = q2d::beF32(t + 16), mtx.mScale[1] = q2d::beF32(t + 20);
    mtx.mRotation = q2d::beF32(t + 24);
    mtx.mTranslation[0] = q2d::beF32(t + 28), mtx.mTranslation[1] = q2d::beF32(t + 32);
    m->mTexGenBlock.setTexMtx(k, mtx);
  }
  // The konst selections are stored in the entry itself, one byte per stage, and need no table.
  for (std::uint32_t k = 0; k < n && k < 16; ++k) {
    tev.setKonstColorSelect(k, e[82 + k]);
    tev.setKonstAlphaSelect(k, e[98 + k]);
  }
  // Indirect data, used only when it lies past the name table.
  const std::uint32_t indirectOffset = q2d::be32(mBlock + kIndirect);
  const bool hasIndirect = indirectOffset != 0 && indirectOffset - q2d::be32(mBlock + kNames) >= 5;
  // With full indirect data requested but none stored, the code goes on and writes a count of zero
  // and a zero word for each stage.
  if (!fullIndirect && !hasIndirect) return;
  // Indirect records are found by material index, not by entry number, so materials that share an
  // entry can still differ here. A record is 104 bytes followed by sixteen stages of 12 bytes, 296
  // in all.
  const std::uint8_t* ind = hasIndirect ? item(kIndirect, index, 296) : nullptr;
  if (ind != nullptr && ind[0] != 1) ind = nullptr;
  const std::uint8_t count = ind != nullptr ? std::min<std::uint8_t>(ind[1], 4) : 0;
  Q2DIndBlock& ib = *m->mIndBlock;
  ib.setIndStageCount(count);
  // The record holds three matrices, in bytes 12 to 95, but four orders and four scales, hence the
  // separate limit.
  for (std::uint32_t j = 0; j < count && j < 3; ++j) {
    const std::uint8_t* mx = ind + 12 + 28 * j;
    Q2DIndMatrix im{};
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 3; ++c) im.mRows[r][c] = q2d::beF32(mx + 4 * (3 * r + c));
    }
    im.mScaleExp = static_cast<std::int8_t>(mx[24]);
    ib.setIndMatrix(j, im);
  }
  for (std::uint32_t j = 0; j < count; ++j) ib.setIndOrder(j, Q2DIndOrder{ind[4 + 2 * j], ind[5 + 2 * j]});
  for (std::uint32_t j = 0; j < count; ++j) ib.setIndScale(j, Q2DIndScale{ind[96 + 2 * j], ind[97 + 2 * j]});
  for (std::uint32_t k = 0; k < n && k < 16; ++k) {
    std::uint32_t packed = 0;
    if (ind != nullptr) {
      const std::uint8_t* st = ind + 104 + 12 * k;
      // Each field is masked to its width before shifting, so an oversized byte cannot spill into
      // its neighbour. With st[0] = 1, st[2] = 3 and the rest zero, the word is 0x31.
      packed = (st[0] & 3u) | (st[1] & 3u) << 2 | (st[2] & 7u) << 4 | (st[4] & 7u) << 8 |
               (st[5] & 7u) << 11 | (st[3] & 15u) << 16 | (st[6] & 1u) << 20 | (st[7] & 1u) << 21 |
               (st[8] & 3u) << 22;
    }
    tev.setIndirectStage(k, packed);
  }
}
