// TEV blocks: stage state written to VX, and the texture slots, palettes
// and font of a material.
#include "Quarto/Q2D/Q2DTevBlock.h"

#include <algorithm>
#include <new>

#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTResFont.h"
#include "Q2D/Q2DTexUtil.h"
#include "vesper/vx/copy.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/tev.h"

namespace vx = vesper::vx;

namespace {

// The built-in default stage: previous colour plus raster colour.
constexpr std::uint8_t kDefaultStage[20] = {0x04, 0x0A, 0x0F, 0x0F, 0x00, 0x00, 0x00,
                                            0x00, 0x01, 0x00, 0x05, 0x07, 0x07, 0x00,
                                            0x00, 0x00, 0x00, 0x01, 0x00, 0x00};

// Packs one TEV operation into a byte: bias in bits 0 and 1, the operation's low bit in 2, clamp
// in 3, scale in 4 and 5, the output register in 6 and 7. A bias of 3 marks the operations from 8
// up, whose next two bits then take the scale's place. Operation 10 without clamp and with output
// 0 packs to 0x13, and unpackOp gives 8 + 0 + 2 * 1 = 10 again. Operations 0 and 1 therefore need
// a bias below 3.
std::uint8_t packOp(std::uint8_t op, std::uint8_t bias, std::uint8_t scale, std::uint8_t clamp,
                    std::uint8_t out) {
  std::uint8_t b;
  if (op <= 1) {
    b = static_cast<std::uint8_t>((bias & 3) | (op & 1) << 2 | (scale & 3) << 4);
  } else {
    b = static_cast<std::uint8_t>(3 | (op & 1) << 2 | ((op >> 1) & 3) << 4);
  }
  return static_cast<std::uint8_t>(b | (clamp & 1) << 3 | (out & 3) << 6);
}

void unpackOp(std::uint8_t b, std::uint32_t* op, std::uint32_t* bias, std::uint32_t* scale,
              bool* clamp, std::uint32_t* out) {
  *bias = b & 3;
  *scale = (b >> 4) & 3;
  *op = *bias == 3 ? 8 + ((b >> 2) & 1) + 2 * ((b >> 4) & 3) : (b >> 2) & 1;
  *clamp = (b >> 3 & 1) != 0;
  *out = (b >> 6) & 3;
}

}  // namespace

// Turns a 20-byte stage entry into the packed record. Bytes 0 and 4 stay zero, as setStage never
// copies them.
Q2DStageRecord Q2DPackStageEntry(const std::uint8_t e[20]) {
  Q2DStageRecord r{};
  r.mBytes[1] = packOp(e[5], e[6], e[7], e[8], e[9]);
  r.mBytes[2] = static_cast<std::uint8_t>((e[1] & 15) << 4 | (e[2] & 15));
  r.mBytes[3] = static_cast<std::uint8_t>((e[3] & 15) << 4 | (e[4] & 15));
  r.mBytes[5] = packOp(e[14], e[15], e[16], e[17], e[18]);
  // Alpha inputs take three bits each, so the third is split over two bytes. Inputs 1, 2, 5, 3
  // give 0x2A here and 0xB0 in the next byte; applyState joins the halves again as 4 + 1 = 5.
  r.mBytes[6] = static_cast<std::uint8_t>((e[10] & 7) << 5 | (e[11] & 7) << 2 | (e[12] & 7) >> 1);
  r.mBytes[7] = static_cast<std::uint8_t>((e[12] & 1) << 7 | (e[13] & 7) << 4);
  return r;
}

Q2DTevBlock::Q2DTevBlock(std::uint32_t kind, std::uint32_t stages, std::uint32_t slots)
    : mKind(kind), mStages(stages), mSlots(slots) {
  // This comes first because it fills bytes 0 and 4 of each stage record, which setStage leaves
  // alone.
  reset();
  const Q2DStageRecord def = Q2DPackStageEntry(kDefaultStage);
  for (std::uint32_t i = 0; i < mStages; ++i) setStage(i, def);
}

// Textures and fonts that panes have taken over through a share are not deleted here, since
// sharing clears the block's ownership mark. Palettes have no share and always go with the block.
Q2DTevBlock::~Q2DTevBlock() {
  for (std::uint32_t i = 0; i < mSlots; ++i) {
    deleteSlotTexture(i);
    QKRDelete(mPalette[i]);
    mPalette[i] = nullptr;
  }
  if (mFontOwned) QKRDelete(mFont);
}

// Writes defaults over the palette and font pointers without deleting what they held, so it may
// run only while the block owns neither, as in the constructor.
void Q2DTevBlock::reset() {
  for (std::uint16_t& n : mTexNo) n = 0xFFFF;
  mFontNo = 0xFFFF;
  for (Q2DStageOrder& o : mOrder) o = Q2DStageOrder{0xFF, 0xFF, 0xFF, 0};
  for (Q2DRegisterColor& c : mRegister) c = Q2DRegisterColor{255, 255, 255, 255};
  mStageCount = 1;
  for (std::uint32_t n = 0; n < kMaxStages; ++n) {
    // Each stage gets its own pair of consecutive numbers: stage 3 has 0xC6 here and 0xC7 in byte
    // 4.
    mStage[n].mBytes[0] = static_cast<std::uint8_t>(0xC0 + 2 * n);
    mStage[n].mBytes[4] = static_cast<std::uint8_t>(0xC1 + 2 * n);
  }
  for (std::uint32_t& k : mKonst) k = 0xFFFFFFFF;
  // 0xFF means that no selection was made; applyState then writes 0 instead.
  for (std::uint8_t& s : mKColorSel) s = 0xFF;
  for (std::uint8_t& s : mKAlphaSel) s = 0xFF;
  // 0x1B holds 0, 1, 2, 3 in two bits each from the top, so every channel maps to itself.
  for (std::uint8_t& t : mSwapTable) t = 0x1B;
  for (std::uint32_t& i : mIndirect) i = 0;
  for (QUTPalette*& p : mPalette) p = nullptr;
  mFont = nullptr;
  mFontShare = nullptr;
  mFontOwned = false;
}

void Q2DTevBlock::setTexNo(std::uint32_t slot, std::uint16_t number) {
  if (slot < mSlots) mTexNo[slot] = number;
}
std::uint16_t Q2DTevBlock::getTexNo(std::uint32_t slot) const { return slot < mSlots ? mTexNo[slot] : 0xFFFF; }
void Q2DTevBlock::setStageOrder(std::uint32_t stage, const Q2DStageOrder& order) {
  // The record's fourth field is set to zero whatever the caller passed.
  if (stage < mStages) mOrder[stage] = Q2DStageOrder{order.mTexCoord, order.mTexMap, order.mChannel, 0};
}
const Q2DStageOrder* Q2DTevBlock::getStageOrder(std::uint32_t stage) const {
  return stage < mStages ? &mOrder[stage] : nullptr;
}
void Q2DTevBlock::setRegisterColor(std::uint32_t slot, const Q2DRegisterColor& colour) {
  if (slot < 4) mRegister[slot] = colour;
}
const Q2DRegisterColor* Q2DTevBlock::getRegisterColor(std::uint32_t slot) const {
  return slot < 4 ? &mRegister[slot] : nullptr;
}
void Q2DTevBlock::setKonstColor(std::uint32_t konst, std::uint32_t rgba) {
  if (konst < 4) mKonst[konst] = rgba;
}
std::uint32_t Q2DTevBlock::getKonstColor(std::uint32_t konst) const { return konst < 4 ? mKonst[konst] : 0xFFFFFFFF; }
void Q2DTevBlock::setKonstColorSelect(std::uint32_t stage, std::uint8_t selection) {
  if (stage < mStages) mKColorSel[stage] = selection;
}
std::uint8_t Q2DTevBlock::getKonstColorSelect(std::uint32_t stage) const {
  return stage < mStages ? mKColorSel[stage] : 0xFF;
}
void Q2DTevBlock::setKonstAlphaSelect(std::uint32_t stage, std::uint8_t selection) {
  if (stage < mStages) mKAlphaSel[stage] = selection;
}
std::uint8_t Q2DTevBlock::getKonstAlphaSelect(std::uint32_t stage) const {
  return stage < mStages ? mKAlphaSel[stage] : 0xFF;
}
void Q2DTevBlock::setStageCount(std::uint8_t count) {
  // A one-stage block ignores the count and getStageCount reports 1 for it. Larger kinds store the
  // value unchecked, and applyState brings it into range.
  if (mStages > 1) mStageCount = count;
}
std::uint8_t Q2DTevBlock::getStageCount() const { return mStages > 1 ? mStageCount : 1; }
// Byte 7 is replaced whole, including the swap selections in its low four bits, so setStageSwap
// has to come after this for the same stage.
void Q2DTevBlock::setStage(std::uint32_t stage, const Q2DStageRecord& record) {
  if (stage >= mStages) return;
  for (int b : {1, 2, 3, 5, 6, 7}) mStage[stage].mBytes[b] = record.mBytes[b];
}
const Q2DStageRecord* Q2DTevBlock::getStage(std::uint32_t stage) const {
  return stage < mStages ? &mStage[stage] : nullptr;
}
void Q2DTevBlock::setStageSwap(std::uint32_t stage, std::uint8_t raster, std::uint8_t texture) {
  if (stage >= mStages) return;
  std::uint8_t& b = mStage[stage].mBytes[7];
  // The upper half of the byte belongs to the alpha inputs and must survive. Raster 1 with texture
  // 2 makes the lower half 0x9.
  b = static_cast<std::uint8_t>((b & 0xF0) | (texture & 3) << 2 | (raster & 3));
}
void Q2DTevBlock::setSwapTable(std::uint32_t table, std::uint8_t packed) {
  if (table < 4) mSwapTable[table] = packed;
}
std::uint8_t Q2DTevBlock::getSwapTable(std::uint32_t table) const { return table < 4 ? mSwapTable[table] : 0x1B; }
void Q2DTevBlock::setIndirectStage(std::uint32_t stage, std::uint32_t packed) {
  if (stage < mStages) mIndirect[stage] = packed;
}
std::uint32_t Q2DTevBlock::getIndirectStage(std::uint32_t stage) const {
  return stage < mStages ? mIndirect[stage] : 0;
}

void Q2DTevBlock::loadTexture(std::uint32_t map, std::uint32_t slot) {
  // A slot without an image is skipped, so that texture map keeps whatever was loaded before.
  if (slot < mSlots && q2d::hasImage(mTexture[slot])) {
    mTexture[slot]->load(map);
  }
}

// Writes the whole block to VX, with each slot going to the texture map of the same number. Stages
// beyond the stage count in use are not written.
void Q2DTevBlock::applyState() {
  for (std::uint32_t i = 0; i < mSlots; ++i) loadTexture(i, i);
  // A stored count outside the kind's range is held within it.
  const std::uint32_t n = std::clamp<std::uint32_t>(getStageCount(), 1, mStages);
  for (std::uint32_t i = 0; i < n; ++i) {
    vx::set_tev_order(i, mOrder[i].mTexCoord, mOrder[i].mTexMap, mOrder[i].mChannel);
  }
  auto s10 = [](const Q2DRegisterColor& c) { return VXColorS10{c.r, c.g, c.b, c.a}; };
  vx::set_tev_color_s10(1, s10(mRegister[0]));
  vx::set_tev_color_s10(2, s10(mRegister[1]));
  vx::set_tev_color_s10(3, s10(mRegister[2]));
  // The fourth colour goes to register 0, while the first three go to registers 1 to 3.
  vx::set_tev_color_s10(0, s10(mRegister[3]));
  vx::set_num_tev_stages(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* b = mStage[i].mBytes;
    vx::set_tev_color_in(i, b[2] >> 4, b[2] & 15, b[3] >> 4, b[3] & 15);
    vx::set_tev_alpha_in(i, b[6] >> 5, (b[6] >> 2) & 7, (b[6] & 3) << 1 | b[7] >> 7, (b[7] >> 4) & 7);
    std::uint32_t op, bias, scale, out;
    bool clamp;
    unpackOp(b[1], &op, &bias, &scale, &clamp, &out);
    vx::set_tev_color_op(i, op, bias, scale, clamp, out);
    unpackOp(b[5], &op, &bias, &scale, &clamp, &out);
    vx::set_tev_alpha_op(i, op, bias, scale, clamp, out);
    vx::set_tev_k_color_sel(i, mKColorSel[i] == 0xFF ? 0 : mKColorSel[i]);
    vx::set_tev_k_alpha_sel(i, mKAlphaSel[i] == 0xFF ? 0 : mKAlphaSel[i]);
  }
  // All four constant colours are loaded whatever the stage count, since any stage may select any
  // of them.
  for (std::uint32_t k = 0; k < 4; ++k) {
    const std::uint32_t c = mKonst[k];
    vx::set_tev_k_color(k, q2d::toVX(c));
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    vx::set_tev_swap_mode(i, mStage[i].mBytes[7] & 3, (mStage[i].mBytes[7] >> 2) & 3);
  }
  for (std::uint32_t t = 0; t < 4; ++t) {
    const std::uint8_t s = mSwapTable[t];
    vx::set_tev_swap_mode_table(t, s >> 6, (s >> 4) & 3, (s >> 2) & 3, s & 3);
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    // Zero means no indirect lookup. Otherwise the fields are cut from one word: 0x21, for
    // example, gives 1 for the first field, 0 for the second and 2 for the third. Bits 7, 14 and
    // 15 are not read.
    const std::uint32_t w = mIndirect[i];
    if (w == 0) {
      vx::set_tev_direct(i);
      continue;
    }
    vx::set_tev_indirect(i, w & 3, (w >> 2) & 3, (w >> 4) & 7, (w >> 16) & 15, (w >> 8) & 7,
                         (w >> 11) & 7, (w >> 20 & 1) != 0, (w >> 21 & 1) != 0, (w >> 22) & 3);
  }
}

// Counts from slot 0 and stops at the first slot without an image, so with images in 0, 1 and 3
// the result is 2. The insert methods use it as the place where the filled run ends.
std::uint32_t Q2DTevBlock::loadedCount() const {
  std::uint32_t n = 0;
  while (n < mSlots && q2d::hasImage(mTexture[n])) ++n;
  return n;
}

// Three cases: a shared texture is left to the panes that count it, an owned one is deleted, and a
// borrowed one is only dropped. In each case the slot ends up empty and unowned.
void Q2DTevBlock::deleteSlotTexture(std::uint32_t slot) {
  if (mTexture[slot] == nullptr) return;
  if (mTextureShare[slot] != nullptr) {
    // Panes hold it now; the block only forgets it.
    mTextureShare[slot] = nullptr;
  } else if (ownsTexture(slot)) {
    q2d::deleteTexture(mTexture[slot]);
  }
  mTexture[slot] = nullptr;
  mTextureOwned &= static_cast<std::uint8_t>(~(1u << slot));
}

// Keeps the ownership bits in step with the slots, one bit per slot. Inserting at slot 1 turns
// 0110 into 1100, which leaves bit 1 clear for the newcomer. Removing slot 1 turns 1101 into 0111.
void Q2DTevBlock::shiftOwnership(std::uint32_t slot, bool inserting) {
  if (mSlots == 1) {
    mTextureOwned &= 0xFE;
    return;
  }
  const std::uint32_t bits = mTextureOwned;
  const std::uint32_t low = bits & ((1u << slot) - 1);
  std::uint32_t next;
  if (inserting) {
    next = low | ((bits >> slot) << (slot + 1));
  } else {
    next = low | ((bits >> (slot + 1)) << slot);
  }
  // An insertion can push the top bit past the last slot, and the mask drops it.
  mTextureOwned = static_cast<std::uint8_t>(next & ((1u << mSlots) - 1));
}

// Picks a palette name that the block's other indexed textures do not use, so that their palettes
// do not overwrite each other. Names from 16 up count as the same name less 16: with 0 and 17 in
// use, the answer is 2. If all names searched are taken, it falls back to 0.
std::uint8_t Q2DTevBlock::choosePaletteName(std::uint32_t slot, bool forInsert) const {
  if (mSlots == 1) return 0;
  if (mSlots == 2) {
    const std::uint32_t other = forInsert ? 0 : 1 - slot;
    const QUTTexture* t = mTexture[other];
    if (q2d::isIndexed(t) && (t->getPaletteSlot() == 0 || t->getPaletteSlot() == 16)) {
      return 1;
    }
    return 0;
  }
  const std::uint32_t limit = mSlots == 4 ? 4 : 8;
  bool used[8] = {};
  for (std::uint32_t i = 0; i < mSlots; ++i) {
    // An insertion leaves out the last slot, which the shift will overwrite; a replacement leaves
    // out the slot being replaced.
    if (forInsert ? i + 1 >= mSlots : i == slot) continue;
    const QUTTexture* t = mTexture[i];
    if (!q2d::isIndexed(t)) continue;
    std::uint32_t name = t->getPaletteSlot();
    if (name >= 16) name -= 16;
    if (name < limit) used[name] = true;
  }
  // A replacement tries only names 0 to 3, even in a block with eight slots.
  const std::uint32_t search = forInsert ? limit : 4;
  for (std::uint32_t name = 0; name < search; ++name) {
    if (!used[name]) return static_cast<std::uint8_t>(name);
  }
  return 0;
}

void Q2DTevBlock::moveSlotsUp(std::uint32_t from, std::uint32_t to) {
  // Slots from..to-1 move to from+1..to; slot `to`'s content is overwritten.
  for (std::uint32_t i = to; i > from; --i) {
    mTexture[i] = mTexture[i - 1];
    mPalette[i] = mPalette[i - 1];
    mTexNo[i] = mTexNo[i - 1];
    mTextureShare[i] = mTextureShare[i - 1];
  }
}

// The caller keeps ownership of the texture. Inserting X at slot 1 of A, B gives A, X, B. The slot
// may be at most the loaded count, so no gap can form, and a full block refuses.
bool Q2DTevBlock::insertTexture(std::uint32_t slot, QUTTexture* texture) {
  if (mSlots == 1) {
    if (slot != 0 || texture == nullptr) return false;
    if (q2d::hasImage(mTexture[0])) return false;
    deleteSlotTexture(0);
    mTexture[0] = texture;
    mPalette[0] = nullptr;
    mTexNo[0] = 0xFFFF;
    return true;
  }
  const std::uint32_t n = loadedCount();
  if (slot >= mSlots || texture == nullptr || n >= mSlots || slot > n) return false;
  const std::uint32_t last = mSlots - 1;
  // The last slot may hold a texture object that has no image yet. The shift would overwrite the
  // pointer, so the object is released first.
  if (mTexture[last] != nullptr && !q2d::hasImage(mTexture[last])) deleteSlotTexture(last);
  moveSlotsUp(slot, last);
  mTexture[slot] = texture;
  mPalette[slot] = nullptr;
  mTexNo[slot] = 0xFFFF;
  mTextureShare[slot] = nullptr;
  shiftOwnership(slot, true);
  mTextureOwned &= static_cast<std::uint8_t>(~(1u << slot));
  return true;
}

// Unlike insertTexture, this wraps the image in a texture that the block owns. A texture object
// without an image is filled and reused before a new one is made.
bool Q2DTevBlock::insertImage(std::uint32_t slot, const void* image, QUTPalette* palette) {
  if (image == nullptr) return false;
  if (mSlots == 1) {
    if (slot != 0) return false;
    QUTTexture* t = mTexture[0];
    if (q2d::hasImage(t)) return false;
    if (t == nullptr) {
      t = q2d::newTexture(image, 0);
      if (t == nullptr) return false;
      if (palette != nullptr) t->attachPalette(palette);
    } else if (palette != nullptr) {
      t->replaceImage(image, palette);
    } else {
      t->storeImage(image, 0);
    }
    mTexture[0] = t;
    mTextureOwned |= 1;
    mPalette[0] = nullptr;
    mTexNo[0] = 0xFFFF;
    return true;
  }
  const std::uint32_t n = loadedCount();
  if (slot >= mSlots || n >= mSlots || slot > n) return false;
  // A given palette brings its own name; otherwise a free one is chosen before any slot moves.
  const std::uint8_t name = palette != nullptr ? palette->getSlot() : choosePaletteName(slot, true);
  if (mTexture[n] != nullptr) {
    QUTTexture* t = mTexture[n];
    if (palette != nullptr) {
      t->replaceImage(image, palette, name);
    } else {
      t->storeImage(image, name);
    }
    // The reused object leaves slot n for the new position, and only the entries between the two
    // move up by one. Ownership is copied bit by bit because shiftOwnership would move the slots
    // above n as well. Going downwards, bit i - 1 still has its old value when it is read.
    for (std::uint32_t i = n; i > slot; --i) {
      mTexture[i] = mTexture[i - 1];
      mPalette[i] = mPalette[i - 1];
      mTexNo[i] = mTexNo[i - 1];
      mTextureShare[i] = mTextureShare[i - 1];
      const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
      mTextureOwned = static_cast<std::uint8_t>((mTextureOwned & ~bit) | (ownsTexture(i - 1) ? bit : 0));
    }
    mTexture[slot] = t;
  } else {
    QUTTexture* t = q2d::newTexture(image, name);
    // Nothing has been moved yet, so a failed allocation leaves every slot as it was.
    if (t == nullptr) return false;
    if (palette != nullptr) t->attachPalette(palette);
    moveSlotsUp(slot, mSlots - 1);
    shiftOwnership(slot, true);
    mTexture[slot] = t;
  }
  mTextureShare[slot] = nullptr;
  mTextureOwned |= static_cast<std::uint8_t>(1u << slot);
  mPalette[slot] = nullptr;
  mTexNo[slot] = 0xFFFF;
  return true;
}

// The texture is borrowed, not owned. Null empties the slot but leaves the ones above in place,
// whereas removeTexture closes the gap.
bool Q2DTevBlock::setTexture(std::uint32_t slot, QUTTexture* texture) {
  if (slot >= mSlots) return false;
  deleteSlotTexture(slot);
  mTexture[slot] = texture;
  QKRDelete(mPalette[slot]);
  mPalette[slot] = nullptr;
  mTexNo[slot] = 0xFFFF;
  return true;
}

bool Q2DTevBlock::setImage(std::uint32_t slot, const void* image) {
  if (slot >= mSlots) return false;
  if (image != nullptr) {
    const std::uint8_t name = mSlots == 1 ? 0 : choosePaletteName(slot, false);
    if (mTexture[slot] == nullptr) {
      mTexture[slot] = q2d::newTexture(image, name);
      // Ownership is recorded only once there is an object to own.
      if (mTexture[slot] != nullptr) mTextureOwned |= static_cast<std::uint8_t>(1u << slot);
    } else if (ownsTexture(slot) && mTextureShare[slot] == nullptr) {
      mTexture[slot]->storeImage(image, name);
    } else {
      deleteSlotTexture(slot);
      mTexture[slot] = q2d::newTexture(image, 0);
      if (mTexture[slot] != nullptr) mTextureOwned |= static_cast<std::uint8_t>(1u << slot);
    }
  } else {
    deleteSlotTexture(slot);
  }
  QKRDelete(mPalette[slot]);
  mPalette[slot] = nullptr;
  mTexNo[slot] = 0xFFFF;
  return true;
}

bool Q2DTevBlock::removeTexture(std::uint32_t slot) {
  if (slot >= mSlots) return false;
  deleteSlotTexture(slot);
  QKRDelete(mPalette[slot]);
  mPalette[slot] = nullptr;
  if (mSlots == 1) {
    mTexNo[0] = 0xFFFF;
    return true;
  }
  // The removed slot's bit is already clear; shift the ones above down.
  shiftOwnership(slot, false);
  for (std::uint32_t i = slot; i + 1 < mSlots; ++i) {
    mTexture[i] = mTexture[i + 1];
    mPalette[i] = mPalette[i + 1];
    mTexNo[i] = mTexNo[i + 1];
    mTextureShare[i] = mTextureShare[i + 1];
  }
  // After the move the last two slots hold the same pointers. Clearing the last one keeps them
  // from being deleted twice.
  const std::uint32_t last = mSlots - 1;
  mTexture[last] = nullptr;
  mPalette[last] = nullptr;
  mTexNo[last] = 0xFFFF;
  mTextureShare[last] = nullptr;
  return true;
}

// The font is borrowed. An owned, unshared old font is deleted, while a shared one stays with the
// panes that count it.
bool Q2DTevBlock::setFont(QUTFont* font) {
  if (font == nullptr) return false;
  if (mFontOwned && mFontShare == nullptr) QKRDelete(mFont);
  mFont = font;
  mFontOwned = false;
  mFontShare = nullptr;
  return true;
}

QUTFont* q2d::newResFont(const void* resource) {
  if (resource == nullptr) return nullptr;
  // The size of the resource as the volume holding it tells.
  std::uint32_t size = 0;
  // Each mounted volume is asked in turn until one reports a positive size. If none knows the
  // resource, the font is built with a size of 0.
  for (QSUPtrLink* link = QKRFileLoader::getVolumeList().getFirst(); link != nullptr && size == 0;
       link = link->getNext()) {
    const std::int32_t n = static_cast<QKRFileLoader*>(link->getObject())->dataSize(resource);
    if (n > 0) size = static_cast<std::uint32_t>(n);
  }
  return new (4) QUTResFont(const_cast<void*>(resource), size, nullptr);
}

bool Q2DTevBlock::setFontResource(const void* resource) {
  if (resource == nullptr) return false;
  // The new font is built before the old one goes, so a failure keeps the old font in use.
  QUTFont* font = q2d::newResFont(resource);
  if (font == nullptr) return false;
  if (mFontOwned && mFontShare == nullptr) QKRDelete(mFont);
  mFont = font;
  mFontOwned = true;
  mFontShare = nullptr;
  return true;
}

// The block owns the palette it makes, with the slot number as its name. An existing palette is
// refilled in place, which keeps its address, and is then attached to the slot's texture again.
// Null deletes it.
bool Q2DTevBlock::setPalette(std::uint32_t slot, const void* resource) {
  if (slot >= mSlots) return false;
  if (resource == nullptr) {
    QKRDelete(mPalette[slot]);
    mPalette[slot] = nullptr;
    return true;
  }
  if (mPalette[slot] != nullptr) {
    mPalette[slot]->storeTLUT(0, resource);
  } else {
    mPalette[slot] = q2d::newPalette(static_cast<std::uint8_t>(slot), resource);
  }
  if (mTexture[slot] != nullptr && mPalette[slot] != nullptr) mTexture[slot]->attachPalette(mPalette[slot]);
  return true;
}

// Fills empty slots with texture objects that the block owns. Asking a four-slot block for five
// creates up to four and returns false; slots already filled are left alone.
bool Q2DTevBlock::prepareTextures(std::uint32_t count) {
  if (count == 0) return true;
  const std::uint32_t n = std::min(count, mSlots);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (mTexture[i] != nullptr) continue;
    mTexture[i] = new (4) QUTTexture();
    if (mTexture[i] != nullptr) mTextureOwned |= static_cast<std::uint8_t>(1u << i);
  }
  return mSlots == 1 ? count == 1 : count <= mSlots;
}

QUTTexture* Q2DTevBlock::getTexture(std::uint32_t slot) const {
  return slot < mSlots ? mTexture[slot] : nullptr;
}

QUTPalette* Q2DTevBlock::getPalette(std::uint32_t slot) const {
  return slot < mSlots ? mPalette[slot] : nullptr;
}

// Hands the slot's texture to a caller that will later pass it to Q2DReleaseShared. A borrowed
// texture is returned with a null share, which tells the caller that it has nothing to count.
QUTTexture* Q2DTevBlock::shareTexture(std::uint32_t slot, Q2DShare** share) {
  *share = nullptr;
  if (slot >= mSlots || mTexture[slot] == nullptr) return nullptr;
  if (mTextureShare[slot] != nullptr) {
    ++mTextureShare[slot]->mUsers;
    *share = mTextureShare[slot];
  } else if (ownsTexture(slot)) {
    auto* s = static_cast<Q2DShare*>(QKRHeap::alloc(sizeof(Q2DShare), 4, nullptr));
    // If the share cannot be allocated, the block still owns the texture and the caller gets
    // nothing.
    if (s == nullptr) return nullptr;
    // The count covers the callers only, as the block gives up its own claim just below. Two panes
    // bring it to 2, and the second release takes it to 0.
    s->mUsers = 1;
    mTextureShare[slot] = s;
    *share = s;
    mTextureOwned &= static_cast<std::uint8_t>(~(1u << slot));
  }
  return mTexture[slot];
}

// Works as shareTexture does, with a single flag in place of the ownership bit.
QUTFont* Q2DTevBlock::shareFont(Q2DShare** share) {
  *share = nullptr;
  if (mFont == nullptr) return nullptr;
  if (mFontShare != nullptr) {
    ++mFontShare->mUsers;
    *share = mFontShare;
  } else if (mFontOwned) {
    auto* s = static_cast<Q2DShare*>(QKRHeap::alloc(sizeof(Q2DShare), 4, nullptr));
    if (s == nullptr) return nullptr;
    s->mUsers = 1;
    mFontShare = s;
    *share = s;
    mFontOwned = false;
  }
  return mFont;
}

// The owned argument matters only without a share. With one, the last user frees the share record
// and then the texture.
void Q2DReleaseShared(QUTTexture* texture, Q2DShare* share, bool owned) {
  if (texture == nullptr) return;
  if (share != nullptr) {
    if (--share->mUsers != 0) return;
    QKRHeap::freeFromAnyHeap(share);
  } else if (!owned) {
    return;
  }
  q2d::deleteTexture(texture);
}

void Q2DReleaseShared(QUTFont* font, Q2DShare* share, bool owned) {
  if (font == nullptr) return;
  if (share != nullptr) {
    if (--share->mUsers != 0) return;
    QKRHeap::freeFromAnyHeap(share);
  } else if (!owned) {
    return;
  }
  QKRDelete(font);
}

Q2DTevBlock1::Q2DTevBlock1() : Q2DTevBlock(Q2DKind("TVB1"), 1, 1) {}
Q2DTevBlock1::~Q2DTevBlock1() = default;
Q2DTevBlock2::Q2DTevBlock2() : Q2DTevBlock(Q2DKind("TVB2"), 2, 2) {}
Q2DTevBlock2::~Q2DTevBlock2() = default;
Q2DTevBlock4::Q2DTevBlock4() : Q2DTevBlock(Q2DKind("TVB4"), 4, 4) {}
Q2DTevBlock4::~Q2DTevBlock4() = default;
Q2DTevBlock8::Q2DTevBlock8() : Q2DTevBlock(Q2DKind("TVB8"), 8, 8) {}
Q2DTevBlock8::~Q2DTevBlock8() = default;
// Sixteen stages still have only eight texture slots, which fits the eight bits of the ownership
// mask.
Q2DTevBlock16::Q2DTevBlock16() : Q2DTevBlock(Q2DKind("TV16"), 16, 8) {}
Q2DTevBlock16::~Q2DTevBlock16() = default;

// The stage count is rounded up to the next kind: 3 gives four stages, 5 gives eight, and anything
// above 8 gives sixteen. Zero gives the one-stage block.
Q2DTevBlock* Q2DCreateTevBlock(std::uint32_t stages, bool fromHead) {
  const int alignment = fromHead ? 4 : -4;
  if (stages <= 1) return new (alignment) Q2DTevBlock1;
  if (stages == 2) return new (alignment) Q2DTevBlock2;
  if (stages <= 4) return new (alignment) Q2DTevBlock4;
  if (stages <= 8) return new (alignment) Q2DTevBlock8;
  return new (alignment) Q2DTevBlock16;
}
