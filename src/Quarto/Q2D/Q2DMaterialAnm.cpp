// Material animations: binding the entries that name a material, and
// applying them each frame to its colour, texture matrices, textures and
// TEV registers.
#include <new>

#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTPalette.h"
#include "Quarto/QUtility/QUTTexture.h"

namespace {

// Connects animations to a material and copies their current values into its blocks. Binding
// searches an animation for entries whose material ID equals mIndex and remembers the entry number
// for each slot, so animate can go straight to them each frame. mIndex must therefore be final
// before binding, and a changed index needs a new bind. Animated colours and matrices are only
// stored here; they reach VX at the next applyState.
constexpr std::uint16_t kNone = 0xFFFF;

template <std::size_t N>
void clear(std::uint16_t (&entries)[N]) {
  for (std::uint16_t& e : entries) e = kNone;
}

}  // namespace

// Entry 0 is valid, so unused slots need kNone instead of zero.
Q2DMaterialAnimations::Q2DMaterialAnimations() : mColorEntry(kNone) {
  clear(mSrtEntry);
  clear(mPatternEntry);
  clear(mCRegEntry);
  clear(mKRegEntry);
}

// Creates the record on the first bind and keeps it for later ones. Callers check mAnimations
// again because the allocation may fail.
void Q2DMaterial::makeAnimationRecord() {
  if (mAnimations == nullptr) mAnimations = new (4) Q2DMaterialAnimations();
}

void Q2DMaterial::bindColorAnimation(Q2DAnmColor* animation) {
  // Unbinding a material that never had an animation should not allocate a record.
  if (animation == nullptr && mAnimations == nullptr) return;
  makeAnimationRecord();
  if (mAnimations == nullptr) return;
  mAnimations->mColor = animation;
  // Cleared before the search, so an entry number from the previous animation is never used with
  // the new one.
  mAnimations->mColorEntry = kNone;
  if (animation == nullptr) return;
  for (std::uint16_t e = 0; e < animation->getUpdateMaterialNum(); ++e) {
    if (animation->getUpdateMaterialID(e) == mIndex) {
      mAnimations->mColorEntry = e;
      // The first matching entry wins here, whereas in the slot-based binds below a later match
      // replaces an earlier one.
      break;
    }
  }
}

void Q2DMaterial::bindTexSrtAnimation(Q2DAnmTextureSRTKey* animation) {
  if (animation == nullptr && mAnimations == nullptr) return;
  makeAnimationRecord();
  if (mAnimations == nullptr) return;
  mAnimations->mTexSrt = animation;
  clear(mAnimations->mSrtEntry);
  if (animation == nullptr) return;
  for (std::uint16_t e = 0; e < animation->getUpdateMaterialNum(); ++e) {
    const std::uint8_t slot = animation->getUpdateTexMtxID(e);
    // The slot indexes an array of eight, so larger values from the animation are ignored.
    if (animation->getUpdateMaterialID(e) == mIndex && slot < 8) mAnimations->mSrtEntry[slot] = e;
  }
}

void Q2DMaterial::bindTexPatternAnimation(Q2DAnmTexPattern* animation) {
  if (animation == nullptr && mAnimations == nullptr) return;
  makeAnimationRecord();
  if (mAnimations == nullptr) return;
  mAnimations->mTexPattern = animation;
  clear(mAnimations->mPatternEntry);
  if (animation == nullptr) return;
  for (std::uint16_t e = 0; e < animation->getUpdateMaterialNum(); ++e) {
    const std::uint8_t slot = animation->getTexMapSlot(e);
    // One material can have several entries, one for each texture slot, so the search runs to the
    // end.
    if (animation->getUpdateMaterialID(e) == mIndex && slot < 8) mAnimations->mPatternEntry[slot] = e;
  }
}

void Q2DMaterial::bindTevRegAnimation(Q2DAnmTevRegKey* animation) {
  if (animation == nullptr && mAnimations == nullptr) return;
  makeAnimationRecord();
  if (mAnimations == nullptr) return;
  mAnimations->mTevReg = animation;
  clear(mAnimations->mCRegEntry);
  clear(mAnimations->mKRegEntry);
  if (animation == nullptr) return;
  // The C and K registers have separate entry lists with their own numbering, so each is searched
  // on its own.
  for (std::uint16_t e = 0; e < animation->getCRegUpdateMaterialNum(); ++e) {
    const std::uint8_t reg = animation->getCRegNumber(e);
    if (animation->getCRegUpdateMaterialID(e) == mIndex && reg < 4) mAnimations->mCRegEntry[reg] = e;
  }
  for (std::uint16_t e = 0; e < animation->getKRegUpdateMaterialNum(); ++e) {
    const std::uint8_t reg = animation->getKRegNumber(e);
    if (animation->getKRegUpdateMaterialID(e) == mIndex && reg < 4) mAnimations->mKRegEntry[reg] = e;
  }
}

void Q2DMaterial::animate() {
  const Q2DMaterialAnimations* a = mAnimations;
  if (a == nullptr) return;
  if (a->mColor != nullptr && a->mColorEntry != kNone) {
    std::uint8_t c[4];
    a->mColor->getColor(a->mColorEntry, c);
    // Packs the bytes with the first one highest: 12, 34, 56, 78 in hex become 0x12345678.
    mColorBlock.mMatColor[0] = static_cast<std::uint32_t>(c[0]) << 24 | static_cast<std::uint32_t>(c[1]) << 16 |
                               static_cast<std::uint32_t>(c[2]) << 8 | c[3];
  }
  if (a->mTexSrt != nullptr) {
    for (std::uint32_t i = 0; i < 8; ++i) {
      if (a->mSrtEntry[i] == kNone) continue;
      Q2DTexSrtRecord srt;
      a->mTexSrt->calcTransform(a->mTexSrt->getFrame(), a->mSrtEntry[i], &srt);
      Q2DTexMtx settings;
      // Picks up the slot's mode and centre, which the animation does not supply. If the slot has
      // no matrix yet, the default settings stay and setTexMtx creates one.
      mTexGenBlock.getTexMtx(i, &settings);
      settings.mScale[0] = srt.scaleS;
      settings.mScale[1] = srt.scaleT;
      // The cast reads negative angles as a positive turn: -16384 becomes 49152, about 270
      // degrees.
      settings.mRotation = static_cast<float>(static_cast<std::uint16_t>(srt.rotation)) * 360.0f / 65535.0f;
      settings.mTranslation[0] = srt.translationS;
      settings.mTranslation[1] = srt.translationT;
      mTexGenBlock.setTexMtx(i, settings);
      // Points the generator at the number Q2DTexMtx::load uses for this slot, for example 36 for
      // slot 2. A generator left on 60 would not pick up the animated matrix.
      mTexGenBlock.mGen[i].mMatrix = static_cast<std::uint8_t>(30 + 3 * i);
    }
  }
  // Textures and registers live in the TEV block; the colour and matrices above are applied
  // without it.
  if (mTevBlock == nullptr) return;
  if (a->mTexPattern != nullptr) {
    for (std::uint32_t i = 0; i < 8; ++i) {
      const std::uint16_t entry = a->mPatternEntry[i];
      if (entry == kNone) continue;
      QUTTexture* texture = mTevBlock->getTexture(i);
      if (texture == nullptr) continue;
      std::uint16_t number = 0;
      a->mTexPattern->getTexNo(entry, &number);
      // The number is recorded even when no image is found for it below.
      mTevBlock->setTexNo(i, number);
      const auto* image = static_cast<const std::uint8_t*>(a->mTexPattern->getImage(entry));
      // A texture number the screen could not resolve leaves the texture
      // showing what it showed.
      if (image == nullptr || image == texture->getHeader()) continue;
      if (image[8] != 0) {
        QUTPalette* palette = a->mTexPattern->getPalette(entry);
        // Palettes above 256 entries use the four names from 16 to 19, so slot 5 gets 17; smaller
        // ones use the slot number, here 5.
        const std::uint8_t name =
            static_cast<std::uint8_t>(palette != nullptr && palette->getCount() > 256 ? i % 4 + 16 : i);
        texture->replaceImage(image, palette, name);
      } else {
        texture->replaceImage(image, nullptr);
      }
    }
  }
  if (a->mTevReg != nullptr) {
    for (std::uint32_t i = 0; i < 4; ++i) {
      if (a->mCRegEntry[i] == kNone) continue;
      std::int16_t r[4];
      a->mTevReg->getTevColorReg(a->mCRegEntry[i], r);
      // C registers take four signed 16-bit values, unlike the K colours below, which are packed
      // from bytes.
      mTevBlock->setRegisterColor(i, Q2DRegisterColor{r[0], r[1], r[2], r[3]});
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
      if (a->mKRegEntry[i] == kNone) continue;
      std::uint8_t c[4];
      a->mTevReg->getTevKonstReg(a->mKRegEntry[i], c);
      mTevBlock->setKonstColor(i, static_cast<std::uint32_t>(c[0]) << 24 | static_cast<std::uint32_t>(c[1]) << 16 |
                                      static_cast<std::uint32_t>(c[2]) << 8 | c[3]);
    }
  }
}
