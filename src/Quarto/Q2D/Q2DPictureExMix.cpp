// The material picture's texture list and mixing, written into its
// material's TEV block whenever the textures, weights or black/white
// colours change: textures are summed by constant-colour weights,
// optionally remapped between black and white, then multiplied by the
// corner colours.
#include <algorithm>

#include "Q2D/Q2DTexUtil.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DPictureEx.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTPalette.h"
#include "Quarto/QUtility/QUTTexture.h"

namespace {

// Keeps a material's texture generators, TEV stages and mix ratios in step as textures come and
// go. The texture count is read from the tex gen block. Whether black/white remapping is on is not
// stored but worked out from the stage count: one texture takes one stage, several take one each
// plus a last one for the corner colours, and remapping adds one more, so three textures use four
// stages or five. Each edit therefore reads both counts before changing either, then sets the new
// stage count and calls setupBlend to rewrite orders, combiner inputs and constants.
constexpr std::uint8_t kNone = 0xFF;
constexpr std::uint8_t kColour0Alpha0 = 4;

// Combiner inputs for one stage: four colour inputs, four alpha inputs and one operation byte that
// serves both halves. setStagePreset packs the colour inputs into 4 bits each and the alpha inputs
// into 3, so larger values would spill into their neighbours.
struct Preset {
  std::uint8_t colour[4], alpha[4], op;
};
constexpr Preset kPresets[8] = {
    {{15, 8, 10, 15}, {7, 4, 5, 7}, 8}, {{15, 8, 10, 15}, {5, 7, 7, 7}, 8}, {{15, 8, 14, 15}, {7, 4, 6, 7}, 0},
    {{15, 8, 14, 0}, {7, 4, 6, 0}, 0},  {{15, 10, 0, 15}, {7, 5, 0, 7}, 8}, {{2, 4, 8, 15}, {1, 2, 4, 7}, 8},
    {{2, 4, 8, 15}, {7, 7, 7, 2}, 8},   {{2, 4, 0, 15}, {1, 2, 0, 7}, 0},
};

Q2DTexMtx defaultTexMtx() { return Q2DTexMtx{}; }

}  // namespace

std::uint8_t Q2DPictureEx::getTextureCount() const {
  return mMaterial != nullptr ? static_cast<std::uint8_t>(mMaterial->mTexGenBlock.mCount) : 0;
}

QUTTexture* Q2DPictureEx::getTexture(std::uint8_t index) const {
  return mMaterial != nullptr && mMaterial->mTevBlock != nullptr ? mMaterial->mTevBlock->getTexture(index) : nullptr;
}

// Fills an empty picture only; one that already has a texture is left alone. The palette resource
// goes on slot 0, and only if the insertion succeeded and left no palette there.
void Q2DPictureEx::initFromImage(const void* image, const void* paletteResource) {
  if (mMaterial == nullptr || mMaterial->mTevBlock == nullptr || getTextureCount() != 0) return;
  if (insertTexture(image, nullptr, 0, 1.0f) && paletteResource != nullptr &&
      mMaterial->mTevBlock->getPalette(0) == nullptr) {
    mMaterial->mTevBlock->setPalette(0, paletteResource);
  }
}

// The matrices are reset only once the TEV block has accepted the count, and for the first eight
// slots at most, whatever count was asked for.
bool Q2DPictureEx::reserveTextures(std::uint32_t count) {
  if (mMaterial == nullptr || mMaterial->mTevBlock == nullptr) return false;
  if (!mMaterial->mTevBlock->prepareTextures(count)) return false;
  for (std::uint32_t i = 0; i < count && i < 8; ++i) mMaterial->mTexGenBlock.setTexMtx(i, defaultTexMtx());
  return true;
}

bool Q2DPictureEx::canInsertTexture(std::uint8_t index) const {
  if (mMaterial == nullptr || mMaterial->mTevBlock == nullptr) return false;
  const std::uint32_t n = getTextureCount();
  // An index equal to the count appends; a larger one would leave a gap and is refused.
  if (n >= 8 || index >= 8 || index > n) return false;
  const std::uint32_t m = mMaterial->mTevBlock->getMaxStages();
  // Two textures need three stages: one for each and one for the corner colours.
  if (n != 0 && m < 3) return false;
  // A picture already using its maximum number of stages takes no more textures, but the first
  // texture is exempt because it needs no extra stage.
  return n == 0 || m != mMaterial->mTevBlock->getStageCount();
}

// Joins the two four-entry arrays of each kind into eight so that a shift can cross from the
// fourth slot to the fifth, then splits them again. Inserting r at 1 turns a, b, c into a, r, b
// and drops the old eighth ratio; removing moves the later ones down and ignores the ratio
// argument.
void Q2DPictureEx::shiftRatios(std::uint8_t index, float ratio, bool insert) {
  float colour[8], alpha[8];
  for (std::uint32_t i = 0; i < 8; ++i) colour[i] = colourRatio(i), alpha[i] = alphaRatio(i);
  if (insert) {
    for (std::uint32_t i = 7; i > index; --i) colour[i] = colour[i - 1], alpha[i] = alpha[i - 1];
    colour[index] = alpha[index] = ratio;
  } else {
    for (std::uint32_t i = index; i < 7; ++i) colour[i] = colour[i + 1], alpha[i] = alpha[i + 1];
  }
  for (std::uint32_t i = 0; i < 4; ++i) {
    mColorRatio[i] = colour[i], mAlphaRatio[i] = alpha[i];
    mColorRatioEx[i] = colour[i + 4], mAlphaRatioEx[i] = alpha[i + 4];
  }
}

// Makes room at the index in ratios, generators, matrices and stages before the caller puts the
// texture in. It checks nothing itself, so canInsertTexture must have passed first.
void Q2DPictureEx::prepareInsert(std::uint8_t index, float ratio) {
  Q2DTevBlock* tev = mMaterial->mTevBlock;
  // Both counts are taken here, before mCount and the stage count change, because the remap test
  // below compares the old ones.
  const std::uint32_t n = getTextureCount(), s = tev->getStageCount();
  shiftRatios(index, ratio, true);
  Q2DTexGenBlock& gen = mMaterial->mTexGenBlock;
  gen.mCount = n + 1;
  for (std::uint32_t j = index; j <= n; ++j) {
    // Every generator from the index up is rewritten to use the matrix of its own new position: 30
    // for the first, 33 for the second, 36 for the third.
    gen.mGen[j] = Q2DTexGen{1, 4, static_cast<std::uint8_t>(30 + 3 * j), 0};
  }
  // Runs from the top down so that each matrix is copied up before its own slot is overwritten.
  // Where the lower slot has no matrix, the upper one is left as it was.
  for (std::uint32_t j = n; j > index; --j) {
    if (gen.texMtx(j - 1) != nullptr) {
      const Q2DTexMtx copy = *gen.texMtx(j - 1);
      gen.setTexMtx(j, copy);
    }
  }
  gen.setTexMtx(index, defaultTexMtx());
  // Two or more textures without remapping use one stage more than their number, and a single one
  // uses one stage. A different stage count means that a remap stage is present and has to be
  // kept.
  const bool bw = n > 1 ? n + 1 != s : s != 1;
  const std::uint32_t stages = n == 0 ? 1 : n + 2 + (bw ? 1 : 0);
  tev->setStageCount(static_cast<std::uint8_t>(stages));
  setupBlend(n + 1, stages, bw);
}

bool Q2DPictureEx::insertTexture(const void* image, QUTPalette* palette, std::uint8_t index, float ratio) {
  if (image == nullptr || !canInsertTexture(index)) return false;
  prepareInsert(index, ratio);
  return mMaterial->mTevBlock->insertImage(index, image, palette);
}

bool Q2DPictureEx::insertTexture(QUTTexture* texture, std::uint8_t index, float ratio) {
  if (texture == nullptr || !canInsertTexture(index)) return false;
  prepareInsert(index, ratio);
  return mMaterial->mTevBlock->insertTexture(index, texture);
}

// An unknown name needs no check here if the lookup gives null, since the overload it calls
// refuses a null image.
bool Q2DPictureEx::insertTexture(const char* name, QUTPalette* palette, std::uint8_t index, float ratio) {
  return insertTexture(Q2DFindResource(name), palette, index, ratio);
}

// The last remaining texture cannot be removed, and with no textures no index is below the count.
bool Q2DPictureEx::canRemoveTexture(std::uint8_t index) const {
  const std::uint32_t n = getTextureCount();
  return mMaterial != nullptr && mMaterial->mTevBlock != nullptr && n != 1 && index < n;
}

bool Q2DPictureEx::removeTexture(std::uint8_t index) {
  if (!canRemoveTexture(index)) return false;
  Q2DTevBlock* tev = mMaterial->mTevBlock;
  const std::uint32_t n = getTextureCount(), s = tev->getStageCount();
  shiftRatios(index, 0.0f, false);
  mMaterial->mTexGenBlock.mCount = n - 1;
  tev->removeTexture(index);
  // At least two textures are present here, so the plain stage count is n + 1. With three textures
  // and five stages remapping is on, and the two left over get 1 + 3 = 4 stages.
  const bool bw = n + 1 != s;
  const std::uint32_t stages = (bw ? 1 : 0) + (n == 2 ? 1 : n);
  tev->setStageCount(static_cast<std::uint8_t>(stages));
  setupBlend(n - 1, stages, bw);
  return true;
}

// Removes the first slot that holds this texture; the same texture in a later slot stays. A
// picture's only texture is found but still refused by the overload it calls.
bool Q2DPictureEx::removeTexture(QUTTexture* texture) {
  for (std::uint8_t i = 0; i < getTextureCount(); ++i) {
    if (getTexture(i) == texture) return removeTexture(i);
  }
  return false;
}

// Shared last step of inserting, removing and recolouring. The callers set the stage count first,
// and pass the number of textures after the change, not before it.
void Q2DPictureEx::setupBlend(std::uint32_t count, std::uint32_t stages, bool bw) {
  setBlendTevOrders(count, stages, bw);
  setBlendTevStages(count, bw);
  setBlendKonstColors(count);
  setKonstColorSelections(count);
  setKonstAlphaSelections(count);
}

void Q2DPictureEx::setBlendTevOrders(std::uint32_t count, std::uint32_t stages, bool bw) {
  // Ten entries cover the largest case: eight textures, the remap stage and the corner colour
  // stage.
  Q2DStageOrder orders[10] = {};
  std::uint32_t n = 0;
  auto add = [&](std::uint8_t coord, std::uint8_t map, std::uint8_t channel) {
    if (n < 10) orders[n++] = Q2DStageOrder{coord, map, channel, 0};
  };
  if (count == 1) {
    if (!bw) {
      add(0, 0, kColour0Alpha0);
    } else {
      add(0, 0, kNone);
      add(kNone, kNone, kColour0Alpha0);
    }
  } else if (count >= 2) {
    // Texture k is sampled in stage k with coordinate k and map k. The stages after these sample
    // nothing, and only the last one takes the corner colours, so they multiply the finished sum.
    for (std::uint32_t k = 0; k < count; ++k) add(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k), kNone);
    if (bw) add(kNone, kNone, kNone);
    add(kNone, kNone, kColour0Alpha0);
  }
  for (std::uint32_t i = 0; i < stages && i < n; ++i) mMaterial->mTevBlock->setStageOrder(i, orders[i]);
}

void Q2DPictureEx::setStagePreset(std::uint32_t stage, std::uint32_t preset) {
  const Q2DStageRecord* current = mMaterial->mTevBlock->getStage(stage);
  if (current == nullptr || preset > 7) return;
  // Works on a copy of the current record so that the bytes a preset does not cover, and the low
  // four bits of byte 7, keep their values.
  Q2DStageRecord r = *current;
  const Preset& p = kPresets[preset];
  r.mBytes[1] = r.mBytes[5] = p.op;
  r.mBytes[2] = static_cast<std::uint8_t>(p.colour[0] << 4 | p.colour[1]);
  r.mBytes[3] = static_cast<std::uint8_t>(p.colour[2] << 4 | p.colour[3]);
  // Alpha inputs are 3 bits wide, so the third one straddles bytes 6 and 7. Inputs 7, 4, 5, 7 give
  // 0xF2 here, then 0xF0 plus the kept low bits in byte 7.
  r.mBytes[6] = static_cast<std::uint8_t>(p.alpha[0] << 5 | p.alpha[1] << 2 | p.alpha[2] >> 1);
  r.mBytes[7] = static_cast<std::uint8_t>((p.alpha[2] & 1) << 7 | p.alpha[3] << 4 | (r.mBytes[7] & 0x0F));
  mMaterial->mTevBlock->setStage(stage, r);
}

void Q2DPictureEx::setBlendTevStages(std::uint32_t count, bool bw) {
  if (count == 1) {
    const QUTTexture* t = mMaterial->mTevBlock->getTexture(0);
    const std::uint8_t* h = t != nullptr ? t->getHeader() : nullptr;
    // Judged from the first two bytes of the image header; with no texture or no header the
    // non-intensity preset is used.
    const bool intensity = h != nullptr && h[0] <= 1 && h[1] == 0;
    if (bw) {
      setStagePreset(0, intensity ? 6 : 5);
      setStagePreset(1, 4);
    } else {
      setStagePreset(0, intensity ? 1 : 0);
    }
  } else if (count >= 2) {
    // The first texture starts the sum and the others add to it, so they need different presets.
    // Three textures with remapping get presets 2, 3, 3, 7, 4, and without it 2, 3, 3, 4.
    setStagePreset(0, 2);
    for (std::uint32_t k = 1; k < count; ++k) setStagePreset(k, 3);
    if (bw) {
      setStagePreset(count, 7);
      setStagePreset(count + 1, 4);
    } else {
      setStagePreset(count, 4);
    }
  }
}

// Turns the ratios into byte weights, each a share of the sum, so callers need not make them add
// up to 1. Ratios 1 and 3 become 63 and 191, and the first colour constant is then 0xFFFFBF3F,
// with unused slots at 255. A single texture leaves the constants untouched.
void Q2DPictureEx::setBlendKonstColors(std::uint32_t count) {
  Q2DTevBlock* tev = mMaterial->mTevBlock;
  if (count == 1) return;
  if (count == 0) {
    for (std::uint32_t k = 0; k < 4; ++k) tev->setKonstColor(k, 0xFFFFFFFF);
    return;
  }
  float sc = 0.0f, sa = 0.0f;
  for (std::uint32_t k = 0; k < count; ++k) sc += colourRatio(k), sa += alphaRatio(k);
  auto weight = [](float ratio, float sum) {
    const float w = ratio * 255.0f / sum;
    // If the ratios are all zero, the division gives NaN, which fails both comparisons and becomes
    // 0. The range test also matters because converting an out-of-range float to an integer is
    // undefined.
    return w >= 0.0f && w <= 255.0f ? static_cast<std::uint32_t>(w) : w > 255.0f ? 255u : 0u;
  };
  std::uint32_t colour[8], alpha[8];
  for (std::uint32_t k = 0; k < 8; ++k) {
    colour[k] = k < count ? weight(colourRatio(k), sc) : 255;
    alpha[k] = k < count ? weight(alphaRatio(k), sa) : 255;
  }
  // The group's first texture in alpha, then blue, green, red.
  auto pack = [](const std::uint32_t* w) { return w[3] << 24 | w[2] << 16 | w[1] << 8 | w[0]; };
  // Constants 3 and 2 hold the colour weights of textures 0 to 3 and 4 to 7, and constants 1 and 0
  // hold the alpha weights in the same order.
  tev->setKonstColor(3, pack(colour));
  tev->setKonstColor(2, pack(colour + 4));
  tev->setKonstColor(1, pack(alpha));
  tev->setKonstColor(0, pack(alpha + 4));
}

void Q2DPictureEx::setKonstColorSelections(std::uint32_t count) {
  // Entry k picks the weight of texture k, so this order and the packing in setBlendKonstColors
  // must change together. Stages past the textures are not touched.
  static const std::uint8_t kSel[8] = {0x1F, 0x1B, 0x17, 0x13, 0x1E, 0x1A, 0x16, 0x12};
  for (std::uint32_t k = 0; k < count && k < 8; ++k) mMaterial->mTevBlock->setKonstColorSelect(k, kSel[k]);
}

void Q2DPictureEx::setKonstAlphaSelections(std::uint32_t count) {
  static const std::uint8_t kSel[8] = {0x1D, 0x19, 0x15, 0x11, 0x1C, 0x18, 0x14, 0x10};
  for (std::uint32_t k = 0; k < count && k < 8; ++k) mMaterial->mTevBlock->setKonstAlphaSelect(k, kSel[k]);
}

// Needs eight readable floats. The ratios are kept even without a material, while with one only
// the constants are rewritten, since the stages do not depend on the ratios.
void Q2DPictureEx::setColorMixRatios8(const float ratios[8]) {
  for (std::uint32_t i = 0; i < 4; ++i) mColorRatio[i] = ratios[i], mColorRatioEx[i] = ratios[i + 4];
  if (mMaterial != nullptr && mMaterial->mTevBlock != nullptr) setBlendKonstColors(getTextureCount());
}

void Q2DPictureEx::setAlphaMixRatios8(const float ratios[8]) {
  for (std::uint32_t i = 0; i < 4; ++i) mAlphaRatio[i] = ratios[i], mAlphaRatioEx[i] = ratios[i + 4];
  if (mMaterial != nullptr && mMaterial->mTevBlock != nullptr) setBlendKonstColors(getTextureCount());
}

// Returns false, with both outputs unset, when there is no TEV block. The registers are consulted
// only if the stage count shows a remap stage; otherwise the default pair is reported, whatever
// they hold.
bool Q2DPictureEx::readBlackWhite(std::uint32_t* black, std::uint32_t* white) const {
  if (mMaterial == nullptr || mMaterial->mTevBlock == nullptr) return false;
  const Q2DTevBlock* tev = mMaterial->mTevBlock;
  const std::uint32_t n = getTextureCount(), s = tev->getStageCount();
  const bool plain = n == 1 ? s == 1 : s == n + 1;
  if (plain) {
    *black = 0x00000000;
    *white = 0xFFFFFFFF;
    return true;
  }
  auto pack = [](const Q2DRegisterColor* c) {
    return c == nullptr ? 0u
                        : static_cast<std::uint32_t>(c->r & 0xFF) << 24 | static_cast<std::uint32_t>(c->g & 0xFF) << 16 |
                              static_cast<std::uint32_t>(c->b & 0xFF) << 8 | static_cast<std::uint32_t>(c->a & 0xFF);
  };
  *black = pack(tev->getRegisterColor(0));
  *white = pack(tev->getRegisterColor(1));
  return true;
}

bool Q2DPictureEx::canSetBlackWhite(std::uint32_t black, std::uint32_t white) const {
  // The default pair takes the remap stage away rather than adding one, so it needs no room and no
  // material.
  if (black == 0x00000000 && white == 0xFFFFFFFF) return true;
  const std::uint32_t m = mMaterial->mTevBlock->getMaxStages(), c = getTextureCount();
  if (m == 16) return true;
  // Room is needed for the textures, the remap stage and the corner colour stage: three textures
  // need five. A single texture needs two.
  return m != 1 && m >= (c == 1 ? 2 : c + 2);
}

bool Q2DPictureEx::setBlackWhiteColors(std::uint32_t black, std::uint32_t white) {
  if (mMaterial == nullptr || mMaterial->mTevBlock == nullptr || !canSetBlackWhite(black, white)) return false;
  const bool bw = !(black == 0x00000000 && white == 0xFFFFFFFF);
  const std::uint32_t c = getTextureCount();
  const std::uint32_t stages = (bw ? 1 : 0) + (c == 1 ? 1 : c + 1);
  mMaterial->mTevBlock->setStageCount(static_cast<std::uint8_t>(stages));
  setupBlend(c, stages, bw);
  // For the default pair the registers can keep old colours, because readBlackWhite goes by the
  // stage count and does not look at them.
  if (bw) {
    mMaterial->mTevBlock->setRegisterColor(0, q2d::toRegister(black));
    mMaterial->mTevBlock->setRegisterColor(1, q2d::toRegister(white));
  }
  return true;
}

// Reads the current pair first so that white survives. If the result is the default pair,
// setBlackWhiteColors also drops the remap stage.
bool Q2DPictureEx::setBlackColor(std::uint32_t colour) {
  std::uint32_t black, white;
  return readBlackWhite(&black, &white) && setBlackWhiteColors(colour, white);
}

bool Q2DPictureEx::setWhiteColor(std::uint32_t colour) {
  std::uint32_t black, white;
  return readBlackWhite(&black, &white) && setBlackWhiteColors(black, colour);
}

std::uint32_t Q2DPictureEx::getBlackColor() const {
  std::uint32_t black, white;
  return readBlackWhite(&black, &white) ? black : 0x00000000;
}

std::uint32_t Q2DPictureEx::getWhiteColor() const {
  std::uint32_t black, white;
  return readBlackWhite(&black, &white) ? white : 0xFFFFFFFF;
}

// Finds a slot no other palette-using texture occupies. The excluded texture is skipped because
// its own slot becomes free when its image is replaced. With eight textures at most seven slots
// are then taken, so one is left.
std::uint8_t Q2DPictureEx::findFreePaletteSlot(std::uint8_t excluded) const {
  const std::uint32_t n = getTextureCount();
  if (mMaterial == nullptr || n == 0) return 0;
  bool used[8] = {};
  for (std::uint32_t i = 0; i < n; ++i) {
    const QUTTexture* t = getTexture(static_cast<std::uint8_t>(i));
    if (i == excluded || t == nullptr || t->getHeader() == nullptr || t->getHeader()[8] == 0) continue;
    std::uint32_t slot = t->getPaletteSlot();
    // Slots from 16 up share the numbering of the low ones, so 18 counts as 2.
    if (slot >= 16) slot -= 16;
    if (slot < 8) used[slot] = true;
  }
  for (std::uint8_t s = 0; s < 8; ++s) {
    if (!used[s]) return s;
  }
  return 0;
}

// Returns the header of the image that was replaced. Null does not mean failure: an index equal to
// the count appends a texture and also returns null, as there was no old image.
const void* Q2DPictureEx::replaceTexture(const void* image, std::uint8_t index) {
  if (image == nullptr || mMaterial == nullptr || mMaterial->mTevBlock == nullptr) return nullptr;
  const std::uint32_t n = getTextureCount();
  if (index > n || index >= std::min<std::uint32_t>(mMaterial->mTevBlock->getMaxStages(), 8)) return nullptr;
  if (index == n) {
    insertTexture(image, nullptr, index, 1.0f);
    return nullptr;
  }
  QUTTexture* t = getTexture(index);
  if (t == nullptr) return nullptr;
  // Taken before the new image is stored, since the texture's header changes then.
  const void* old = t->getHeader();
  const auto* h = static_cast<const std::uint8_t*>(image);
  // As Q2DPicture's: a palette made now goes in the texture's own heap.
  t->storeImage(image, h[8] != 0 ? findFreePaletteSlot(index) : 0, QUTTexture::kUnchecked, QKRHeap::findFromRoot(t));
  return old;
}

const void* Q2DPictureEx::replaceTexture(const void* image, std::uint8_t index, QUTPalette* palette) {
  if (palette == nullptr) return replaceTexture(image, index);
  if (image == nullptr || mMaterial == nullptr || mMaterial->mTevBlock == nullptr) return nullptr;
  const std::uint32_t n = getTextureCount();
  if (index > n || index >= std::min<std::uint32_t>(mMaterial->mTevBlock->getMaxStages(), 8)) return nullptr;
  if (index == n) {
    insertTexture(image, palette, index, 1.0f);
    return nullptr;
  }
  QUTTexture* t = getTexture(index);
  if (t == nullptr) return nullptr;
  const void* old = t->getHeader();
  // The palette goes on the slot the other textures leave free, renamed
  // when it was made for another.
  const std::uint8_t slot = static_cast<const std::uint8_t*>(image)[8] != 0 ? findFreePaletteSlot(index) : 0;
  t->replaceImage(image, palette, Q2DPaletteSlotFor(image, slot));
  return old;
}
