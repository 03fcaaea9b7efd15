// File: Quarto/Q3D/Q3DTevBlock.cpp
//
// TEV blocks: texture loads, orders and coordinate scales, colour
// registers, combiner stages, indirect stages and konst selections.
#include "Quarto/Q3D/Q3DTevBlock.h"

#include <initializer_list>

#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "vesper/vd/vd.h"

namespace {

// Positions are kept as offsets from the list's start, so that seek() can find the place again
// from whatever start the current list has. Without a current list the result is 0.
std::uint32_t position() {
  VDLObj* dl = vesper::vd::current_dl;
  return dl != nullptr ? static_cast<std::uint32_t>(dl->cursor - dl->start) : 0;
}

void seek(std::uint32_t offset) {
  VDLObj* dl = vesper::vd::current_dl;
  // With no list, or an offset beyond its length, the cursor stays where it is.
  if (dl != nullptr && offset <= dl->length) dl->cursor = dl->start + offset;
}

void texCoordScale(std::uint32_t coord, std::uint32_t map) {
  // The mask keeps the lookup inside eight entries; the 0xFF map of an empty order reads entry 7.
  const Q3DTexSize& e = q3dSys.mTexSize[map & 7];
  Q3DVDSetTexCoordScale(coord, e.width, e.sBias == 1 ? 1 : 0, 0, e.height, e.tBias == 1 ? 1 : 0,
                        0);
}

// Stands in for the missing second stage, because order commands are written for two stages at a
// time.
constexpr Q3DTevOrder kNoOrder{0xFF, 0xFF, 0xFF};

}  // namespace

void Q3DTevBlock::reset(Q3DTevBlock*) {}
void Q3DTevBlock::load() {}
Q3DTevBlock::~Q3DTevBlock() = default;
Q3DTevBlockNull::~Q3DTevBlockNull() = default;
Q3DTevBlockFixed::~Q3DTevBlockFixed() = default;
Q3DTevBlock1::~Q3DTevBlock1() = default;
Q3DTevBlock2::~Q3DTevBlock2() = default;
Q3DTevBlock4::~Q3DTevBlock4() = default;
Q3DTevBlock16::~Q3DTevBlock16() = default;
Q3DTevBlockPatched::~Q3DTevBlockPatched() = default;

// Writes only the groups whose bits are set: 0x01010000 reloads the textures and then the colour
// registers. Indirect stages go out only along with the ordinary ones, so 0x08000000 without a bit
// of 0x00F00000 does nothing.
void Q3DTevBlock::diff(std::uint32_t flags) {
  if (flags & 0x000F0000) diffTexNo();
  if (flags & 0x04000000) diffTexCoordScale();
  if (flags & 0x00F00000) {
    diffTevStage();
    if (flags & 0x08000000) diffIndTevStage();
  }
  if (flags & 0x01000000) diffTevReg();
}

// Replaces the texture numbers stored in a display list by real texture loads, in place.
// mTexNoOffset must already point at the first reference. The n-th reference found is loaded into
// map n, and the walk moves on only because Q3DVDLoadTexNo() advances the cursor.
void Q3DTevBlock::resolveTexReferences() {
  VDLObj* dl = vesper::vd::current_dl;
  if (dl == nullptr || mTexNoOffset >= dl->length) return;
  dl->cursor = dl->start + mTexNoOffset;
  // Every reference starts a texture load; the walk ends at the first
  // command that is not a texture-register write, or at the list's end.
  for (std::uint32_t map = 0; map < 8 && dl->end - dl->cursor >= 5; ++map) {
    const std::uint8_t* cmd = dl->cursor;
    // A register write is the byte 0x61 and four more, which is why the loop wants at least five
    // bytes left.
    if (cmd[0] != 0x61 || !Q3DVDIsTexRegister(cmd)) break;
    // The number has to be read out first, since the load below writes over the same bytes.
    const std::uint32_t number = Q3DVDReadBPWord(cmd) & 0xFFFF;
    const std::uint8_t* before = dl->cursor;
    Q3DVDLoadTexNo(map, number);
    if (dl->cursor == before) break;  // a number past the table loads nothing
  }
}

Q3DTevBlockFixed::Q3DTevBlockFixed(std::uint32_t texSlots, std::uint32_t stages)
    : mTexSlots(texSlots), mStages(stages) {
  // 0xFFFF means no texture, and loadTextures() skips such a slot.
  for (std::uint16_t& n : mTexNo) n = 0xFFFF;
  for (Q3DTevOrder& o : mTevOrder) o = kNoOrder;
  for (std::uint32_t i = 0; i < 16; ++i) {
    // Bytes 0 and 4 are the register numbers of the stage's two commands: stage 3 gets 0xC6 and
    // 0xC7.
    const std::uint8_t s[8] = {static_cast<std::uint8_t>(0xC0 + 2 * i), 0x08, 0xAF, 0xF0,
                               static_cast<std::uint8_t>(0xC1 + 2 * i), 0x08, 0xBF, 0x80};
    for (int b = 0; b < 8; ++b) mTevStage[i].mBytes[b] = s[b];
    mKColorSel[i] = 0x0C;
    mKAlphaSel[i] = 0x1C;
  }
  for (int i = 0; i < 3; ++i) mTevColor[i] = Q3DColorS10{255, 255, 255, 255};
  mTevColor[3] = Q3DColorS10{0, 0, 0, 0};
  for (Q3DColor& c : mTevKColor) c = Q3DColor{255, 255, 255, 255};
  // 0x1B is binary 00 01 10 11, the swap that leaves all four channels in place.
  for (std::uint8_t& t : mSwapTable) t = 0x1B;
}

// In a block without colours the setters guarded by hasColors() do nothing, and the matching
// getters return null or 0. reset() relies on those nulls when it copies from such a block. The
// index is not checked, so the caller keeps it in range.
void Q3DTevBlockFixed::setTevColor(std::uint32_t i, Q3DColorS10 c) {
  if (hasColors()) mTevColor[i] = c;
}
Q3DColorS10* Q3DTevBlockFixed::getTevColor(std::uint32_t i) {
  return hasColors() ? &mTevColor[i] : nullptr;
}
void Q3DTevBlockFixed::setTevKColor(std::uint32_t i, Q3DColor c) {
  if (hasColors()) mTevKColor[i] = c;
}
Q3DColor* Q3DTevBlockFixed::getTevKColor(std::uint32_t i) {
  return hasColors() ? &mTevKColor[i] : nullptr;
}
void Q3DTevBlockFixed::setTevKColorSel(std::uint32_t i, std::uint8_t s) {
  if (hasColors()) mKColorSel[i] = s;
}
std::uint8_t Q3DTevBlockFixed::getTevKColorSel(std::uint32_t i) const {
  return hasColors() ? mKColorSel[i] : 0;
}
void Q3DTevBlockFixed::setTevKAlphaSel(std::uint32_t i, std::uint8_t s) {
  if (hasColors()) mKAlphaSel[i] = s;
}
std::uint8_t Q3DTevBlockFixed::getTevKAlphaSel(std::uint32_t i) const {
  return hasColors() ? mKAlphaSel[i] : 0;
}
void Q3DTevBlockFixed::setTevStageNum(std::uint8_t n) {
  // A stage count past the class's stages (a file's 0xFF default among
  // them) would run the stage loops past the records.
  if (hasColors()) mStageNum = n <= mStages ? n : static_cast<std::uint8_t>(mStages);
}
// Bytes 0 and 4 are left out because they address this stage's own registers. Copying stage 0 into
// stage 3 must keep 0xC6 and 0xC7, or the data would be loaded into stage 0.
void Q3DTevBlockFixed::setTevStage(std::uint32_t i, const Q3DTevStage& s) {
  for (int b : {1, 2, 3, 5, 6, 7}) mTevStage[i].mBytes[b] = s.mBytes[b];
}
void Q3DTevBlockFixed::setTevSwapMode(std::uint32_t i, Q3DTevSwapMode m) {
  if (!hasColors()) return;
  std::uint8_t& low = mTevStage[i].mBytes[7];
  // The low four bits hold the two selections, mRasSel below mTexSel: 1 and 2 turn 0x80 into 0x89.
  low = static_cast<std::uint8_t>((low & 0xF0) | (m.mRasSel & 3) | (m.mTexSel & 3) << 2);
}
void Q3DTevBlockFixed::setTevSwapTable(std::uint32_t i, std::uint8_t id) {
  if (hasColors()) mSwapTable[i] = id;
}
std::uint8_t* Q3DTevBlockFixed::getTevSwapTable(std::uint32_t i) {
  return hasColors() ? &mSwapTable[i] : nullptr;
}
// load() records this offset itself; for a list it did not write, the setter tells patchTevReg()
// where the colours begin.
void Q3DTevBlockFixed::setTevRegOffset(std::uint32_t o) {
  if (hasColors()) mTevRegOffset = o;
}

// Copies whatever the other block, which must not be null, can supply. A getter that returns null
// leaves this block's own value standing, so a smaller block can be copied into a larger one. All
// mStages records are visited, not just the active ones.
void Q3DTevBlockFixed::reset(Q3DTevBlock* other) {
  const std::uint32_t stages = hasColors() ? mStages : 1;
  if (hasColors()) setTevStageNum(other->getTevStageNum());
  for (std::uint32_t i = 0; i < mTexSlots; ++i) mTexNo[i] = other->getTexNo(i);
  for (std::uint32_t i = 0; i < stages; ++i) {
    if (const Q3DTevOrder* o = other->getTevOrder(i)) mTevOrder[i] = *o;
    if (const Q3DTevStage* s = other->getTevStage(i)) setTevStage(i, *s);
    if (const std::uint32_t* d = other->getIndTevStage(i)) mIndTevStage[i] = *d;
    if (hasColors()) {
      mKColorSel[i] = other->getTevKColorSel(i);
      mKAlphaSel[i] = other->getTevKAlphaSel(i);
    }
  }
  if (!hasColors()) return;
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (const Q3DColorS10* c = other->getTevColor(i)) mTevColor[i] = *c;
    if (const Q3DColor* c = other->getTevKColor(i)) mTevKColor[i] = *c;
    if (const std::uint8_t* t = other->getTevSwapTable(i)) mSwapTable[i] = *t;
  }
}

// The file's display list holds the orders and konst selections of a
// patched material, so only the state it patches is taken over.
void Q3DTevBlockPatched::reset(Q3DTevBlock* other) {
  // Swap tables are left alone too, besides the orders and konst selections.
  setTevStageNum(other->getTevStageNum());
  for (std::uint32_t i = 0; i < mTexSlots; ++i) mTexNo[i] = other->getTexNo(i);
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (const Q3DColorS10* c = other->getTevColor(i)) mTevColor[i] = *c;
    if (const Q3DColor* c = other->getTevKColor(i)) mTevKColor[i] = *c;
  }
  for (std::uint32_t i = 0; i < mStages; ++i) {
    if (const Q3DTevStage* s = other->getTevStage(i)) setTevStage(i, *s);
    if (const std::uint32_t* d = other->getIndTevStage(i)) mIndTevStage[i] = *d;
  }
}

// An empty slot writes nothing, so the length of this section depends on which slots are filled. A
// later patch has to fill the same slots as the load did, or the commands no longer line up with
// the old ones.
void Q3DTevBlockFixed::loadTextures() {
  for (std::uint32_t i = 0; i < mTexSlots; ++i) {
    if (mTexNo[i] != 0xFFFF) Q3DVDLoadTexNo(i, mTexNo[i]);
  }
}

// Writes the orders in pairs, each followed by the coordinate scales of its stages. With orders
// false only the scales are written, as diffTexCoordScale() needs.
void Q3DTevBlockFixed::loadOrdersAndScales(bool orders) {
  auto order = [&](std::uint32_t s, const Q3DTevOrder& a, const Q3DTevOrder& b) {
    if (orders) {
      Q3DVDSetTevOrder(s, a.mTexCoord, a.mTexMap, a.mColorChan, b.mTexCoord, b.mTexMap,
                       b.mColorChan);
    }
  };
  if (mStages == 1) {
    order(0, mTevOrder[0], kNoOrder);
    texCoordScale(mTevOrder[0].mTexCoord, mTevOrder[0].mTexMap);
  } else if (mStages == 2) {
    order(0, mTevOrder[0], mTevOrder[1]);
    texCoordScale(mTevOrder[0].mTexCoord, mTevOrder[0].mTexMap);
    texCoordScale(mTevOrder[1].mTexCoord & 7, mTevOrder[1].mTexMap);
  } else {
    // An odd count still handles a full pair: with three stages, i = 2 also reads record 3. That
    // record exists because mStageNum is capped at mStages, which is even in this branch for
    // blocks of 4 and 16 stages.
    for (std::uint32_t i = 0; i < mStageNum; i += 2) {
      order(i, mTevOrder[i], mTevOrder[i + 1]);
      texCoordScale(mTevOrder[i].mTexCoord & 7, mTevOrder[i].mTexMap);
      texCoordScale(mTevOrder[i + 1].mTexCoord & 7, mTevOrder[i + 1].mTexMap);
    }
  }
}

void Q3DTevBlockFixed::loadColors() {
  // Register 0 is the combiner's running result, so the colours go to registers 1 to 3.
  // mTevColor[3] is stored but not written here.
  for (std::uint32_t i = 0; i < 3; ++i) Q3DVDSetTevColorS10(i + 1, mTevColor[i]);
  for (std::uint32_t i = 0; i < 4; ++i) Q3DVDSetTevKColor(i, mTevKColor[i].word());
}

void Q3DTevBlockFixed::loadStage(std::uint32_t i) {
  const std::uint8_t* b = mTevStage[i].mBytes;
  vesper::vd::write_u8(0x61);
  for (int k = 0; k < 4; ++k) vesper::vd::write_u8(b[k]);
  vesper::vd::write_u8(0x61);
  for (int k = 4; k < 8; ++k) vesper::vd::write_u8(b[k]);
}

// The register number is 0x10 plus the stage: stage 2 with 0x00012345 writes 61 12 01 23 45. The
// top byte of the stored word is merged into that number, so it must be zero for the write to
// reach its own stage.
void Q3DTevBlockFixed::loadIndStage(std::uint32_t i) {
  const std::uint32_t d = mIndTevStage[i];
  vesper::vd::write_u8(0x61);
  vesper::vd::write_u8(static_cast<std::uint8_t>((0x10 + i) | (d >> 24)));
  vesper::vd::write_u8(static_cast<std::uint8_t>(d >> 16));
  vesper::vd::write_u8(static_cast<std::uint8_t>(d >> 8));
  vesper::vd::write_u8(static_cast<std::uint8_t>(d));
}

// Each of the eight registers holds half a swap table in its low four bits and the konst
// selections of two stages above them. Table 0x1B puts 4 in the even register and 14 in the odd
// one.
void Q3DTevBlockFixed::loadKonstSel() {
  auto sel = [&](std::uint32_t p, std::uint32_t q) {
    return static_cast<std::uint32_t>(mKColorSel[p] & 0x1F) << 4 |
           static_cast<std::uint32_t>(mKAlphaSel[p] & 0x1F) << 9 |
           static_cast<std::uint32_t>(mKColorSel[q] & 0x1F) << 14 |
           static_cast<std::uint32_t>(mKAlphaSel[q] & 0x1F) << 19;
  };
  for (std::uint32_t t = 0; t < 4; ++t) {
    const std::uint32_t s = mSwapTable[t];
    // With 16 stages each t covers four of them, so t = 1 takes 4 to 7. Smaller blocks repeat
    // their first stages for every t, because all eight registers are still needed for the swap
    // tables.
    std::uint32_t p = 0, q = 1, p2 = 0, q2 = 1;
    if (mStages == 16) {
      p = 4 * t, q = 4 * t + 1, p2 = 4 * t + 2, q2 = 4 * t + 3;
    } else if (mStages == 4) {
      p2 = 2, q2 = 3;
    }
    Q3DVDWriteBP(static_cast<std::uint8_t>(0xF6 + 2 * t), (s >> 6) | ((s >> 4) & 3) << 2 | sel(p, q));
    Q3DVDWriteBP(static_cast<std::uint8_t>(0xF7 + 2 * t),
                 ((s >> 2) & 3) | (s & 3) << 2 | sel(p2, q2));
  }
}

// Writes the whole block and notes where the textures and the colours begin. The patch methods
// return to those offsets, so each must be taken just before its section is written.
void Q3DTevBlockFixed::load() {
  mTexNoOffset = position();
  loadTextures();
  loadOrdersAndScales(true);
  mTevRegOffset = position();
  loadColors();
  for (std::uint32_t i = 0; i < mStageNum; ++i) {
    loadStage(i);
    loadIndStage(i);
  }
  loadKonstSel();
}

// The one-stage form writes no colours or konst selections and sends stage 0 whatever mStageNum
// says.
void Q3DTevBlock1::load() {
  mTexNoOffset = position();
  Q3DVDRoom(105);
  loadTextures();
  loadOrdersAndScales(true);
  loadStage(0);
  loadIndStage(0);
}

// The diff methods append at the current cursor, while the patch methods first seek back and
// overwrite.
void Q3DTevBlockFixed::diffTevReg() {
  if (hasColors()) loadColors();
}

void Q3DTevBlockFixed::diffTexCoordScale() { loadOrdersAndScales(false); }

void Q3DTevBlockFixed::diffTevStage() {
  for (std::uint32_t i = 0; i < mStageNum; ++i) loadStage(i);
}

void Q3DTevBlockFixed::diffIndTevStage() {
  for (std::uint32_t i = 0; i < mStageNum; ++i) loadIndStage(i);
}

// Needs the list that load() filled as the current one, since both offsets refer to it.
void Q3DTevBlockFixed::patch() {
  patchTexNo();
  patchTevReg();
}

void Q3DTevBlockFixed::patchTexNo() {
  seek(mTexNoOffset);
  loadTextures();
}

void Q3DTevBlockFixed::patchTevReg() {
  if (!hasColors()) return;
  seek(mTevRegOffset);
  loadColors();
}

// One seek is enough because the orders directly follow the textures. The orders must be written
// again as well: scales alone would land on top of the old order commands.
void Q3DTevBlockFixed::patchTexNoAndTexCoordScale() {
  seek(mTexNoOffset);
  loadTextures();
  loadOrdersAndScales(true);
}

namespace Q3DMatBlockFactory {

// Rounds the count up to the nearest block size: 0 gives one stage, 3 gives four and 5 gives
// sixteen. More than 16 returns null, which the caller has to handle.
Q3DTevBlock* newTevBlock(std::int32_t stages) {
  if (stages <= 1) return new (4) Q3DTevBlock1;
  if (stages == 2) return new (4) Q3DTevBlock2;
  if (stages <= 4) return new (4) Q3DTevBlock4;
  if (stages <= 16) return new (4) Q3DTevBlock16;
  return nullptr;
}

}  // namespace Q3DMatBlockFactory
