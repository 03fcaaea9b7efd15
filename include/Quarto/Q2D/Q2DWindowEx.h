// File: Quarto/Q2D/Q2DWindowEx.h
//
// The window pane of the newer layout version: the plain window's frame
// (four corners, four stretched edges, a content area) with each corner
// and the content area drawn through a material of its screen, whose TEV
// block's first texture is the picture and whose stages carry the
// window's black and white. Built from "WIN2" blocks of screens loaded
// with material panes; the materials stay the screen's. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q2D/Q2DWindow.h"

class Q2DAnmVisibilityFull;
class Q2DAnmVtxColor;

class Q2DWindowEx : public Q2DWindow {
 public:
  // A "WIN2" block; indices beyond `count` (or FFFF) mean no material.
  Q2DWindowEx(Q2DPane* parent, QSURandomInputStream* stream, std::uint32_t flags, Q2DMaterial* materials,
              std::uint16_t count);
  ~Q2DWindowEx() override;

  void setCullMode(std::uint8_t mode) override;
  void setAlpha(std::uint8_t alpha) override;
  void drawSelf(float x, float y, const float (*parentMtx)[4]) override;
  bool usesFont(const void* fontResource) const override { return Q2DPane::usesFont(fontResource); }
  bool usesTexture(const void* image) const override;
  void syncAlpha() override;
  void setVertexColorAnimation(Q2DAnmBase* animation) override;
  void setVisibilityAnimation(Q2DAnmBase* animation) override;
  void setTevRegisterAnimation(Q2DAnmBase* animation) override;
  void setTextureSrtAnimation(Q2DAnmBase* animation) override;
  void setTexturePatternAnimation(Q2DAnmBase* animation) override;
  void setColorAnimation(Q2DAnmBase* animation) override;
  void animatePane(const Q2DAnmTransform* animation) override;

  void draw(float x, float y, float width, float height) { draw(Q2DBox{x, y, x + width, y + height}); }
  void draw(const Q2DBox& box, const Q2DBox& content) override;
  void draw(const Q2DBox& box) override;
  bool setBlackColor(std::uint32_t colour);
  bool setWhiteColor(std::uint32_t colour);
  bool setBlackWhiteColors(std::uint32_t black, std::uint32_t white) override;
  std::uint32_t getBlackColor() const override;
  std::uint32_t getWhiteColor() const override;
  QUTTexture* getCornerTexture(std::uint32_t corner, std::uint32_t index) const override;
  QUTTexture* getContentTexture(std::uint32_t index) const override;
  // The four frame materials, then the contents material.
  void getAllMaterials(Q2DMaterial* out[5]) const;
  Q2DMaterial* getCornerMaterial(std::uint32_t corner) const { return corner < 4 ? mFrameMaterial[corner] : nullptr; }
  Q2DMaterial* getContentMaterial() const { return mContentsMaterial; }
  std::uint16_t getVisibilityIndex() const { return mVisibilityIndex; }
  std::uint8_t getAnimatedCorners() const { return mAnimatedCorners; }
  const Q2DAnmVtxColor* getVertexColorAnimation() const { return mVtxColorAnm; }

  void updateFrameInfo();
  bool readBlackWhite(std::uint32_t* black, std::uint32_t* white) const;
  bool canSetBlackWhite(std::uint32_t black, std::uint32_t white) const;
  // Whether frame corner `n`'s material is present and differs from the
  // lower corners' (so a shared one is bound once).
  bool isNewFrameMaterial(std::uint32_t n) const;

 private:
  bool framesReady() const;
  bool framesTextured() const;
  void drawFrame(const Q2DBox& box, const Q2DBox& content);
  void drawFrameQuad(float x, float y, float width, float height, std::uint16_t sRight, std::uint16_t tBottom,
                     std::uint16_t sLeft, std::uint16_t tTop, Q2DMaterial* material, bool load);
  void drawContentArea(const Q2DBox& rect);
  void setTevStagePreset(Q2DMaterial* material, std::uint32_t stage, std::uint32_t preset);
  template <class Bind>
  void bindAll(Bind bind);

  Q2DMaterial* mFrameMaterial[4] = {};
  std::uint16_t mFrameIndex[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  Q2DMaterial* mContentsMaterial = nullptr;
  std::uint16_t mContentsIndex = 0xFFFF;
  std::uint16_t mVisibilityIndex = 0xFFFF;
  std::uint16_t mColorIndex[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  std::uint8_t mOwnedMaterials = 0;
  Q2DAnmVisibilityFull* mVisibilityAnm = nullptr;
  Q2DAnmVtxColor* mVtxColorAnm = nullptr;
  std::uint8_t mAnimatedCorners = 0;
};
