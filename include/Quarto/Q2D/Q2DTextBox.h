// File: Quarto/Q2D/Q2DTextBox.h
//
// The text box pane: one font, a text, colours, a black/white remap,
// spacing, glyph size and alignment inside the box, drawn through a text
// printer. Built from "TBX1" blocks, from "TBX2" blocks when a screen is
// loaded without material panes (taking the material's font, shared with
// the other text boxes that took it), or by code. A text box under a window
// can be connected to it so that both resize together. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q2D/Q2DPane.h"

class QKRArchive;
class QSURandomInputStream;
class QUTFont;
class Q2DMaterial;
struct Q2DShare;

class Q2DTextBox : public Q2DPane {
 public:
  static constexpr std::uint32_t kTypeId = 19;

  Q2DTextBox();
  Q2DTextBox(std::uint64_t tag, const Q2DBox& box, const void* fontResource, const char* text,
             std::uint16_t length, std::uint8_t hBinding, std::uint8_t vBinding);
  // A "TBX1" block.
  Q2DTextBox(Q2DPane* parent, QSURandomInputStream* stream, std::uint32_t flags, QKRArchive* archive);
  // A "TBX2" block read as a plain text box; an index beyond `count` means
  // no material.
  Q2DTextBox(Q2DPane* parent, QSURandomInputStream* stream, std::uint32_t flags,
             Q2DMaterial* materials, std::uint16_t count);
  ~Q2DTextBox() override;

  // `length` 0xFFFF: the text's length + 1 (at most 65535).
  void setup(const void* fontResource, const char* text, std::uint16_t length, std::uint8_t hBinding,
             std::uint8_t vBinding);
  // Copies at most 65534 characters; returns the number copied.
  std::uint32_t setText(const char* text);
  const char* getText() const { return mText; }
  std::uint16_t getTextBufferSize() const { return mTextSize; }

  std::uint32_t getTypeId() const override { return kTypeId; }
  void resize(float width, float height) override;
  bool setConnectParent(bool flag) override;
  void drawSelf(float x, float y, const float (*parentMtx)[4]) override;
  bool usesFont(const void* fontResource) const override;

  // Direct drawing by game code: wrapped to `width`, or one run.
  virtual void draw(float x, float y, float width, std::uint8_t hBinding);
  virtual void draw(float x, float y);
  // Null is ignored; the new font is not owned.
  virtual void setFont(QUTFont* font);
  virtual QUTFont* getFont() const { return mFont; }
  virtual bool setBlackColor(std::uint32_t c) { return mBlack = c, true; }
  virtual bool setWhiteColor(std::uint32_t c) { return mWhite = c, true; }
  virtual bool setBlackWhiteColors(std::uint32_t black, std::uint32_t white) {
    mBlack = black, mWhite = white;
    return true;
  }
  virtual std::uint32_t getBlackColor() const { return mBlack; }
  virtual std::uint32_t getWhiteColor() const { return mWhite; }
  std::uint32_t getCharColor() const { return mCharColor; }
  void setCharColor(std::uint32_t c) { mCharColor = c; }
  void setGradColor(std::uint32_t c) { mGradColor = c; }
  std::uint32_t getGradColor() const { return mGradColor; }
  float getCharSpacing() const { return mCharSpace; }
  float getLineSpacing() const { return mLineSpace; }
  float getFontWidth() const { return mFontWidth; }
  float getFontHeight() const { return mFontHeight; }
  // The glyph cell the printer scales each glyph to.
  void setFontSize(float width, float height) { mFontWidth = width, mFontHeight = height; }
  std::uint8_t getBinding() const { return mBinding; }
  bool ownsFont() const { return mOwnsFont; }
  virtual Q2DMaterial* getMaterial() const { return nullptr; }

 protected:
  void textSetup();
  void dropFont();

  QUTFont* mFont = nullptr;
  Q2DShare* mFontShare = nullptr;
  std::uint32_t mCharColor = 0xFFFFFFFF;
  std::uint32_t mGradColor = 0xFFFFFFFF;
  float mTextX = 0, mTextY = 0;
  float mCharSpace = 0, mLineSpace = 0;
  float mFontWidth = 0, mFontHeight = 0;
  char* mText = nullptr;
  std::uint32_t mWhite = 0xFFFFFFFF;
  std::uint32_t mBlack = 0x00000000;
  std::uint8_t mBinding = 0x0A;
  bool mOwnsFont = false;
  std::uint16_t mTextSize = 0;
};
