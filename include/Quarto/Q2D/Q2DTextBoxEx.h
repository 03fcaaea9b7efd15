// File: Quarto/Q2D/Q2DTextBoxEx.h
//
// The text box of the newer layout version: its font, black and white
// colours, alpha and drawing state come from a material of its screen
// (built from "TBX2" blocks of screens loaded with material panes). A
// visibility animation switches it on and off; material animations go to
// its material. The font belongs to the material's TEV block. Game thread
// only.
#pragma once

#include <cstdint>

#include "Quarto/Q2D/Q2DTextBox.h"

class Q2DAnmVisibilityFull;

class Q2DTextBoxEx : public Q2DTextBox {
 public:
  // A "TBX2" block; an index beyond `count` (or FFFF) means no material.
  Q2DTextBoxEx(Q2DPane* parent, QSURandomInputStream* stream, std::uint32_t flags, Q2DMaterial* materials,
               std::uint16_t count);
  ~Q2DTextBoxEx() override;

  void setCullMode(std::uint8_t mode) override;
  void setAlpha(std::uint8_t alpha) override;
  void drawSelf(float x, float y, const float (*parentMtx)[4]) override;
  bool usesFont(const void* fontResource) const override;
  bool usesTexture(const void* image) const override { return Q2DPane::usesTexture(image); }
  void syncAlpha() override;
  void setVertexColorAnimation(Q2DAnmBase*) override {}
  void setVisibilityAnimation(Q2DAnmBase* animation) override;
  void setTevRegisterAnimation(Q2DAnmBase* animation) override;
  void setTextureSrtAnimation(Q2DAnmBase* animation) override;
  void setTexturePatternAnimation(Q2DAnmBase* animation) override;
  void setColorAnimation(Q2DAnmBase* animation) override;
  void animatePane(const Q2DAnmTransform* animation) override;

  void draw(float x, float y, float width, std::uint8_t hBinding) override;
  void draw(float x, float y) override;
  void setFont(QUTFont* font) override;
  QUTFont* getFont() const override;
  bool setBlackColor(std::uint32_t colour) override;
  bool setWhiteColor(std::uint32_t colour) override;
  bool setBlackWhiteColors(std::uint32_t black, std::uint32_t white) override;
  std::uint32_t getBlackColor() const override;
  std::uint32_t getWhiteColor() const override;
  Q2DMaterial* getMaterial() const override { return mMaterial; }

  std::uint16_t getVisibilityIndex() const { return mVisibilityIndex; }
  std::uint16_t getMaterialIndex() const { return mMaterialIndex; }

 private:
  bool readBlackWhite(std::uint32_t* black, std::uint32_t* white) const;
  void drawDirect(float x, float y, bool wrapped, float width, std::uint8_t hBinding);

  Q2DMaterial* mMaterial = nullptr;
  std::uint16_t mVisibilityIndex = 0xFFFF;
  std::uint16_t mMaterialIndex = 0xFFFF;
  bool mOwnsMaterial = false;
  Q2DAnmVisibilityFull* mVisibilityAnm = nullptr;
};
