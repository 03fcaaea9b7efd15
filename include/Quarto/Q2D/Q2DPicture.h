// File: Quarto/Q2D/Q2DPicture.h
//
// The picture pane: up to four textures shown in the pane's box, mixed by
// ratios, remapped between a black and a white colour and multiplied by
// four corner colours. Built from "PIC1" blocks, from "PIC2" blocks when a
// screen is loaded without material panes (taking the material's
// textures), or by code from images and texture objects. Owns the textures
// it made (per-slot bits) and its palette; textures taken from a material
// are shared with the other panes that took them. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q2D/Q2DPane.h"

class QKRArchive;
class QSURandomInputStream;
class QUTPalette;
class QUTTexture;
class Q2DMaterial;
struct Q2DShare;

// Fixed point with `bits` fraction bits, held to the s16 range; 0 for more
// than 14 bits.
std::int16_t Q2DToFixed(float value, int bits);
// The palette slot an image loads with: (slot & 3) | 0x10 for palettes of
// more than 256 entries.
std::uint8_t Q2DPaletteSlotFor(const void* image, std::uint8_t slot);
// A resource by name in every mounted loader.
void* Q2DFindResource(const char* name);

class Q2DPicture : public Q2DPane {
 public:
  static constexpr std::uint32_t kTypeId = 18;

  Q2DPicture();
  explicit Q2DPicture(const void* image);
  explicit Q2DPicture(QUTTexture* texture);
  Q2DPicture(std::uint64_t tag, const Q2DBox& box);
  // The image of that resource name, found in every mounted loader.
  explicit Q2DPicture(const char* name);
  // A "PIC1" block.
  Q2DPicture(Q2DPane* parent, QSURandomInputStream* stream, QKRArchive* archive);
  // A "PIC2" block read as a plain picture; an index beyond `count` means
  // no material.
  Q2DPicture(Q2DPane* parent, QSURandomInputStream* stream, Q2DMaterial* materials,
             std::uint16_t count);
  ~Q2DPicture() override;

  std::uint32_t getTypeId() const override { return kTypeId; }
  void drawSelf(float x, float y, const float (*parentMtx)[4]) override;
  bool usesTexture(const void* image) const override;

  virtual void initFromImage(const void* image, const void* paletteResource);
  virtual bool reserveTextures(std::uint32_t count);
  virtual bool insertTexture(const void* image, QUTPalette* palette, std::uint8_t index, float ratio);
  virtual bool insertTexture(QUTTexture* texture, std::uint8_t index, float ratio);
  bool appendTexture(const void* image, float ratio = 1.0f) {
    return insertTexture(image, nullptr, getTextureCount(), ratio);
  }
  bool appendTexture(QUTTexture* texture, float ratio = 1.0f) {
    return insertTexture(texture, getTextureCount(), ratio);
  }
  bool prependTexture(const void* image, float ratio = 1.0f) { return insertTexture(image, nullptr, 0, ratio); }
  bool prependTexture(QUTTexture* texture, float ratio = 1.0f) { return insertTexture(texture, 0, ratio); }
  virtual bool removeTexture(std::uint8_t index);
  virtual bool removeTexture(QUTTexture* texture);
  bool removeTexture() { return removeTexture(static_cast<std::uint8_t>(getTextureCount() - 1)); }
  // The previous image; null when nothing was replaced (an index equal to
  // the count appends). A palette the texture makes for a colour-indexed
  // image goes in the heap that holds the texture, not the current one.
  virtual const void* replaceTexture(const void* image, std::uint8_t index);
  // The same with a palette object, whose slot goes through
  // Q2DPaletteSlotFor; the append case uses the palette too.
  virtual const void* replaceTexture(const void* image, std::uint8_t index, QUTPalette* palette);
  const void* replaceTexture(const char* name, std::uint8_t index) {
    return replaceTexture(Q2DFindResource(name), index);
  }
  virtual void loadTexture(std::uint32_t map, std::uint8_t index);
  void setMixRatios(const float colour[4], const float alpha[4]);
  void setColorMixRatios(const float ratios[4]);
  void setAlphaMixRatios(const float ratios[4]);
  virtual QUTTexture* getTexture(std::uint8_t index) const { return index < 4 ? mTextures[index] : nullptr; }
  virtual std::uint8_t getTextureCount() const { return mCount; }
  virtual std::uint8_t findFreePaletteSlot(std::uint8_t excluded) const;
  virtual bool setBlackColor(std::uint32_t c) { return mBlack = c, true; }
  virtual bool setWhiteColor(std::uint32_t c) { return mWhite = c, true; }
  virtual bool setBlackWhiteColors(std::uint32_t black, std::uint32_t white) {
    mBlack = black, mWhite = white;
    return true;
  }
  virtual std::uint32_t getBlackColor() const { return mBlack; }
  virtual std::uint32_t getWhiteColor() const { return mWhite; }
  void setCornerColors(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl, std::uint32_t br) {
    mCorner[0] = tl, mCorner[1] = tr, mCorner[2] = bl, mCorner[3] = br;
  }
  std::uint32_t getCornerColor(int i) const { return mCorner[i & 3]; }
  virtual Q2DMaterial* getMaterial() const { return nullptr; }
  void setTextureLayout(const QUTTexture* texture, std::uint8_t binding, std::uint8_t mirror, bool rotate);
  void setTexCoords(const std::int16_t coords[8]);
  const std::int16_t* getTexCoords() const { return &mCoords[0][0]; }
  std::uint32_t getColorMixConstant() const { return mColorMix; }
  std::uint32_t getAlphaMixConstant() const { return mAlphaMix; }
  std::uint8_t getOwnership() const { return mOwned; }

  // Direct drawing by game code at (x, y), outside the tree.
  virtual void drawAt(float x, float y, float width, float height, bool mirrorX, bool mirrorY, bool rotate);
  // At the size of texture `index` (0 in the short form).
  virtual void drawAt(float x, float y, std::uint8_t index, bool mirrorX, bool mirrorY, bool rotate);
  void drawAt(float x, float y, bool mirrorX, bool mirrorY, bool rotate) {
    drawAt(x, y, std::uint8_t{0}, mirrorX, mirrorY, rotate);
  }
  // The source box (in the texture's pixels) mapped onto the destination
  // box, with the position matrix the caller set.
  virtual void drawRegion(const Q2DBox& destination, const Q2DBox& source);
  void drawRegion(float x, float y, float width, float height, float sx, float sy, float sw, float sh) {
    drawRegion(Q2DBox{x, y, x + width, y + height}, Q2DBox{sx, sy, sx + sw, sy + sh});
  }
  virtual void drawRegion(float x, float y, float width, float height, float sx, float sy);
  // By resource name, found in every mounted loader.
  bool appendTexture(const char* name, float ratio = 1.0f) {
    return appendTexture(Q2DFindResource(name), ratio);
  }
  virtual void drawQuad(float x, float y, float width, float height, const std::int16_t coords[4][2],
                        const float (*viewMtx)[4]);
  // The TEV stages for the textures, the black/white remap and the corner
  // colours; returns the number of stages.
  std::uint32_t setupTev();

 protected:
  // The quad of a direct draw: float positions from (x, y) to (x1, y +
  // height), the corner colours and 16-bit texture coordinates (s from
  // `s`, t from `coords`), corners in the order top-left, top-right,
  // bottom-left, bottom-right; the vertex formats are restored after it
  // and the widescreen mapping ended when `anchored`.
  static void emitQuad(float x, float x1, float y, float height, const std::uint32_t colours[4],
                       const std::int16_t s[4], const std::int16_t coords[4][2], bool anchored);
  void setup();
  void computeCoords(const QUTTexture* texture, std::uint8_t binding, std::uint8_t mirror, bool rotate,
                     float width, float height, std::int16_t out[4][2]) const;
  void releaseSlot(std::uint8_t slot);
  bool beginDirect(std::uint32_t colours[4]);
  void endDirect(bool resetMatrix);
  void cornerColorsWithAlpha(std::uint32_t out[4]) const;
  void updateMix();

  QUTTexture* mTextures[4] = {};
  Q2DShare* mShares[4] = {};
  std::uint8_t mCount = 0;
  std::uint8_t mOwned = 0;
  std::int16_t mCoords[4][2] = {};
  float mColorRatio[4] = {1, 1, 1, 1};
  float mAlphaRatio[4] = {1, 1, 1, 1};
  QUTPalette* mPalette = nullptr;
  std::uint32_t mWhite = 0xFFFFFFFF;
  std::uint32_t mBlack = 0x00000000;
  std::uint32_t mCorner[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  std::uint32_t mColorMix = 0;
  std::uint32_t mAlphaMix = 0;
};
