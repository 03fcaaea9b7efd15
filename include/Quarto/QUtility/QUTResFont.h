// File: Quarto/QUtility/QUTResFont.h
//
// A bitmap font drawn from a FONT resource held whole in main memory: an
// INF1 block (metrics, font type, default glyph), and WID1 (advances),
// GLY1 (glyph sheets as VX textures) and MAP1 (character code to glyph)
// blocks in any number and order. The resident font is one of these. The
// font does not own the resource, which must outlive it; it owns its block
// tables, allocated from the heap it is given. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QUtility/QUTFont.h"
#include "vesper/vx/texture_object.h"

class QKRHeap;

class QUTResFont : public QUTFont {
 public:
  // An empty font (not valid).
  QUTResFont();
  // Builds the font over `resource` (`size` bytes; converted to host order
  // in place unless it already is). A refused resource or missing memory
  // leaves the font invalid. A null heap means the current heap.
  QUTResFont(void* resource, std::uint32_t size, QKRHeap* heap);
  ~QUTResFont() override;

  // (Re)builds the font; false for a null, refused or malformed resource
  // (reported with the block that broke a limit) or a failed allocation.
  bool initiate(void* resource, std::uint32_t size, QKRHeap* heap);

  void setupDrawState(VXColor first, VXColor second) override;
  void setupDrawState() override;
  float drawGlyph(float x, float y, float width, float height, int code,
                  bool applyMargin) override;
  int getLeading() const override;
  int getAscent() const override;
  int getDescent() const override;
  int getHeight() const override;
  int getWidth() const override;
  void getGlyphWidth(int code, GlyphWidth* out) const override;
  int getCellWidth() const override;
  int getCellHeight() const override;
  int getFontType() const override;
  const void* getResource() const override;
  bool isLeadByte(int byte) const override;

  // Finds the glyph's cell and binds its sheet to texture map `texMap`; a
  // glyph outside every GLY1 block changes nothing.
  virtual void loadSheet(int glyph, int texMap);

  // The glyph index of a character code: MAP1 blocks in order, else the
  // default glyph; Shift-JIS fonts without one-byte codes read ASCII as
  // its full-width form.
  std::uint16_t glyphIndex(int code) const;
  // The glyph of a Shift-JIS kanji code counted from `base` (796 by
  // default), modulo 2^16.
  static std::uint16_t convertShiftJis(int code, int base = 796);
  // Advance entry into `widthOut` (when given), then the sheet binding.
  void loadGlyph(int code, int texMap, GlyphWidth* widthOut);

  // Texel position of the last bound cell, and the bound sheet and block.
  int getGlyphX() const { return mGlyphX; }
  int getGlyphY() const { return mGlyphY; }
  int getCurrentSheet() const { return mCurrentSheet; }
  int getCurrentBlock() const { return mCurrentBlock; }
  const VXTexObj& getTexObj() const { return mTexObj; }

 protected:
  // Counts the blocks by kind; false for a block outside the resource.
  bool countBlocks();
  // Fills the INF1 pointer and the three tables; false for a block whose
  // counts or sizes do not fit it.
  virtual bool setBlocks();
  void freeTables();

  std::int32_t mGlyphX = 0;
  std::int32_t mGlyphY = 0;
  VXTexObj mTexObj{};
  std::int32_t mCurrentSheet = -1;
  std::uint8_t* mResource = nullptr;
  std::uint32_t mResourceSize = 0;
  const std::uint8_t* mInfo = nullptr;
  const std::uint8_t** mBlockTable = nullptr;
  const std::uint8_t** mWidths = nullptr;
  const std::uint8_t** mGlyphs = nullptr;
  const std::uint8_t** mMaps = nullptr;
  std::uint16_t mWidthCount = 0;
  std::uint16_t mGlyphCount = 0;
  std::uint16_t mMapCount = 0;
  std::int32_t mCurrentBlock = -1;
  std::uint16_t mSmallestFirstCode = 0xFFFF;
  bool (*mLeadByte)(int byte) = nullptr;
};
