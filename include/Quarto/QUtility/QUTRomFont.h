// File: Quarto/QUtility/QUTRomFont.h
//
// The console's system font as the emulated OS font services deliver it.
// Every system font shares one header buffer, loaded by the first and
// freed by the last; the services here supply no font, so the header reads
// zero, no glyph image exists and every width is 0: such a font draws
// nothing and advances by 0. Game thread only (the shared state is not
// synchronised).
#pragma once

#include <cstdint>

#include "Quarto/QUtility/QUTFont.h"

class QKRHeap;

class QUTRomFont : public QUTFont {
 public:
  // An unloaded font (not valid).
  QUTRomFont();
  // Loads (or shares) the system font; a null heap means the current heap.
  explicit QUTRomFont(QKRHeap* heap);
  ~QUTRomFont() override;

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

  // The shared header buffer (null while no system font exists) and the
  // number of fonts using it.
  static const void* getSharedHeader();
  static int getUserCount();

  // Process-wide: the encoding in use (index, -1 none), the header buffer
  // and the number of users.
  static int sEncoding;
  static std::uint8_t* sHeader;
  static int sUsers;

 private:
  void loadSystemFont(QKRHeap* heap);
  bool mLoaded = false;
};
