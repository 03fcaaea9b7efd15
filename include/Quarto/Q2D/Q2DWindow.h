// File: Quarto/Q2D/Q2DWindow.h
//
// The window pane: a frame of four corner textures (mirrored per corner so
// one image can serve all four) with edges stretched from them, and a
// content area filled with four corner colours or a contents texture.
// Built from "WIN1" blocks, from "WIN2" blocks when a screen is loaded
// without material panes (taking the materials' textures, shared with the
// other panes that took them), or by code from images. Children are
// clipped to the content area; connected text boxes resize with it.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q2D/Q2DPane.h"

class QKRArchive;
class QSURandomInputStream;
class QUTPalette;
class QUTTexture;
class Q2DMaterial;
struct Q2DShare;

class Q2DWindow : public Q2DPane {
 public:
  static constexpr std::uint32_t kTypeId = 17;

  Q2DWindow();
  Q2DWindow(std::uint64_t tag, const Q2DBox& box);
  // One texture per corner (top-left, top-right, bottom-left,
  // bottom-right), mirror flags 0x27.
  Q2DWindow(std::uint64_t tag, const Q2DBox& box, const void* const images[4], const void* palette);
  // One image at all four corners; `cornerKind` says which corner it
  // depicts (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
  Q2DWindow(std::uint64_t tag, const Q2DBox& box, const void* image, std::uint8_t cornerKind,
            const void* palette);
  // The same two forms with resource names found in every mounted loader.
  Q2DWindow(std::uint64_t tag, const Q2DBox& box, const char* const names[4], const void* palette);
  Q2DWindow(std::uint64_t tag, const Q2DBox& box, const char* name, std::uint8_t cornerKind,
            const void* palette);
  // A "WIN1" block.
  Q2DWindow(Q2DPane* parent, QSURandomInputStream* stream, QKRArchive* archive);
  // A "WIN2" block read as a plain window.
  Q2DWindow(Q2DPane* parent, QSURandomInputStream* stream, Q2DMaterial* materials, std::uint16_t count);
  ~Q2DWindow() override;

  static std::uint8_t mirrorForCorner(std::uint8_t cornerKind);

  std::uint32_t getTypeId() const override { return kTypeId; }
  void resize(float width, float height) override;
  void drawSelf(float x, float y, const float (*parentMtx)[4]) override;
  bool usesTexture(const void* image) const override;

  // Direct drawing by game code.
  virtual void draw(const Q2DBox& box, const Q2DBox& content);
  virtual void draw(const Q2DBox& box);
  void setContentColors(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl, std::uint32_t br);
  virtual bool setBlackWhiteColors(std::uint32_t black, std::uint32_t white) {
    mBlack = black, mWhite = white;
    return true;
  }
  virtual std::uint32_t getBlackColor() const { return mBlack; }
  virtual std::uint32_t getWhiteColor() const { return mWhite; }
  virtual QUTTexture* getCornerTexture(std::uint32_t corner, std::uint32_t index) const {
    return corner < 4 && index == 0 ? mFrame[corner] : nullptr;
  }
  virtual QUTTexture* getContentTexture(std::uint32_t index) const { return index == 0 ? mContents : nullptr; }
  const Q2DBox& getContentRect() const { return mContent; }
  std::uint8_t getMirror() const { return mMirror; }
  std::uint8_t getChangeFlags() const { return mChange; }
  std::int16_t getMinWidth() const { return mMinWidth; }
  std::int16_t getMinHeight() const { return mMinHeight; }
  std::uint32_t getContentColor(int i) const { return mColors[i & 3]; }

  void updateFrameInfo();

 protected:
  void setupFrom(const void* const images[4], const void* palette, std::uint8_t mirror, const Q2DBox& box);
  void drawFrame(const Q2DBox& box, const Q2DBox& content);
  void drawFrameCorner(QUTTexture* texture, float x, float y, bool mirrorX, bool mirrorY, bool load);
  void drawFrameEdge(QUTTexture* texture, float x, float y, float width, float height, std::uint16_t sRight,
                     std::uint16_t tBottom, std::uint16_t sLeft, std::uint16_t tTop);
  void drawContentArea(const Q2DBox& rect);
  void drawContentTexture(float x, float y, float width, float height);
  void setTevForTexture(const QUTTexture* texture, std::uint32_t black, std::uint32_t white);
  std::uint32_t vertexWhite() const;

  QUTTexture* mFrame[4] = {};
  Q2DShare* mFrameShare[4] = {};
  QUTTexture* mContents = nullptr;
  Q2DShare* mContentsShare = nullptr;
  Q2DBox mContent;
  QUTPalette* mPalette = nullptr;
  std::uint32_t mColors[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  std::uint32_t mWhite = 0xFFFFFFFF;
  std::uint32_t mBlack = 0x00000000;
  std::int16_t mMinWidth = 1, mMinHeight = 1;
  std::uint8_t mMirror = 0;
  std::uint8_t mChange = 0;
  // Frame textures this window made (WIN1 and code): deleted on
  // destruction; shared ones go through their shares.
  bool mOwnsFrames = true;
};
