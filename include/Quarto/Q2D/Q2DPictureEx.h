// File: Quarto/Q2D/Q2DPictureEx.h
//
// The picture pane of the newer layout version: it draws through one
// material, whose TEV block holds its textures (up to eight), their mix
// weights and the black/white colours, written into the block whenever
// they change. Built from "PIC2" blocks of screens loaded with material
// panes (sharing the screen's material) or by code (owning a material of
// its own). Follows visibility and vertex-colour animations itself and
// hands material animations to its material. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q2D/Q2DPicture.h"

class Q2DAnmVisibilityFull;
class Q2DAnmVtxColor;

class Q2DPictureEx : public Q2DPicture {
 public:
  // Flags of the code-made forms: a 16-stage TEV block and a full
  // indirect block.
  static constexpr std::uint32_t kDefaultFlags = 0x01100000;

  Q2DPictureEx();
  Q2DPictureEx(const void* image, std::uint32_t flags);
  Q2DPictureEx(const char* name, std::uint32_t flags);
  Q2DPictureEx(std::uint64_t tag, const Q2DBox& box, const void* image, std::uint32_t flags);
  Q2DPictureEx(std::uint64_t tag, const Q2DBox& box, const char* name, std::uint32_t flags);
  // A "PIC2" block; an index beyond `count` (or FFFF) means no material.
  Q2DPictureEx(Q2DPane* parent, QSURandomInputStream* stream, std::uint32_t flags, Q2DMaterial* materials,
               std::uint16_t count);
  ~Q2DPictureEx() override;

  void setCullMode(std::uint8_t mode) override;
  void setAlpha(std::uint8_t alpha) override;
  void drawSelf(float x, float y, const float (*parentMtx)[4]) override;
  bool usesTexture(const void* image) const override;
  void syncAlpha() override;
  void setVertexColorAnimation(Q2DAnmBase* animation) override;
  void setVisibilityAnimation(Q2DAnmBase* animation) override;
  void setTevRegisterAnimation(Q2DAnmBase* animation) override;
  void setTextureSrtAnimation(Q2DAnmBase* animation) override;
  void setTexturePatternAnimation(Q2DAnmBase* animation) override;
  void setColorAnimation(Q2DAnmBase* animation) override;
  void animatePane(const Q2DAnmTransform* animation) override;

  void drawAt(float x, float y, float width, float height, bool mirrorX, bool mirrorY, bool rotate) override;
  void drawAt(float x, float y, std::uint8_t index, bool mirrorX, bool mirrorY, bool rotate) override;
  using Q2DPicture::drawAt;
  void drawRegion(const Q2DBox& destination, const Q2DBox& source) override;
  void drawRegion(float x, float y, float width, float height, float sx, float sy) override;
  using Q2DPicture::drawRegion;
  void loadTexture(std::uint32_t map, std::uint8_t index) override;
  Q2DMaterial* getMaterial() const override { return mMaterial; }
  void drawInBox(const float (*viewMtx)[4]);
  void drawQuad(float x, float y, float width, float height, const std::int16_t coords[4][2],
                const float (*viewMtx)[4]) override;

  // Texture list and mixing, kept in the material's TEV block.
  void initFromImage(const void* image, const void* paletteResource) override;
  bool reserveTextures(std::uint32_t count) override;
  bool insertTexture(const void* image, QUTPalette* palette, std::uint8_t index, float ratio) override;
  bool insertTexture(QUTTexture* texture, std::uint8_t index, float ratio) override;
  bool insertTexture(const char* name, QUTPalette* palette, std::uint8_t index, float ratio);
  bool removeTexture(std::uint8_t index) override;
  bool removeTexture(QUTTexture* texture) override;
  using Q2DPicture::removeTexture;
  const void* replaceTexture(const void* image, std::uint8_t index) override;
  const void* replaceTexture(const void* image, std::uint8_t index, QUTPalette* palette) override;
  QUTTexture* getTexture(std::uint8_t index) const override;
  std::uint8_t getTextureCount() const override;
  std::uint8_t findFreePaletteSlot(std::uint8_t excluded) const override;
  void setColorMixRatios8(const float ratios[8]);
  void setAlphaMixRatios8(const float ratios[8]);
  bool setBlackColor(std::uint32_t colour) override;
  bool setWhiteColor(std::uint32_t colour) override;
  bool setBlackWhiteColors(std::uint32_t black, std::uint32_t white) override;
  std::uint32_t getBlackColor() const override;
  std::uint32_t getWhiteColor() const override;

  bool canInsertTexture(std::uint8_t index) const;
  bool canRemoveTexture(std::uint8_t index) const;
  bool readBlackWhite(std::uint32_t* black, std::uint32_t* white) const;
  bool canSetBlackWhite(std::uint32_t black, std::uint32_t white) const;

  std::uint16_t getVisibilityIndex() const { return mVisibilityIndex; }
  std::uint16_t getMaterialIndex() const { return mMaterialIndex; }
  std::uint16_t getCornerColorIndex(int corner) const { return mCornerIndex[corner & 3]; }
  const Q2DAnmVtxColor* getVertexColorAnimation() const { return mVtxColorAnm; }
  std::uint8_t getAnimatedCorners() const { return mAnimatedCorners; }
  bool ownsMaterial() const { return mOwnsMaterial; }

 private:
  void setupEx(std::uint32_t flags);
  void prepareInsert(std::uint8_t index, float ratio);
  void shiftRatios(std::uint8_t index, float ratio, bool insert);
  void setBlendTevOrders(std::uint32_t count, std::uint32_t stages, bool bw);
  void setBlendTevStages(std::uint32_t count, bool bw);
  void setBlendKonstColors(std::uint32_t count);
  void setKonstColorSelections(std::uint32_t count);
  void setKonstAlphaSelections(std::uint32_t count);
  void setStagePreset(std::uint32_t stage, std::uint32_t preset);
  void setupBlend(std::uint32_t count, std::uint32_t stages, bool bw);
  float colourRatio(std::uint32_t i) const { return i < 4 ? mColorRatio[i] : mColorRatioEx[i - 4]; }
  float alphaRatio(std::uint32_t i) const { return i < 4 ? mAlphaRatio[i] : mAlphaRatioEx[i - 4]; }
  void cornerColours(std::uint32_t out[4]) const;
  void resetDirect(bool resetMatrix);

  Q2DMaterial* mMaterial = nullptr;
  std::uint16_t mVisibilityIndex = 0xFFFF;
  std::uint16_t mMaterialIndex = 0xFFFF;
  std::uint16_t mCornerIndex[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  float mColorRatioEx[4] = {1, 1, 1, 1};
  float mAlphaRatioEx[4] = {1, 1, 1, 1};
  bool mOwnsMaterial = false;
  Q2DAnmVisibilityFull* mVisibilityAnm = nullptr;
  Q2DAnmVtxColor* mVtxColorAnm = nullptr;
  std::uint8_t mAnimatedCorners = 0;
};
