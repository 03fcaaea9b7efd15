// File: rml/freetype_font_engine.h
//
// The font engine on FreeType and HarfBuzz: faces loaded from files (TTF,
// OTF or WOFF2) under family names, variable faces instanced per weight,
// HarfBuzz shaping (kerning, ligatures such as icon names), a fallback face
// for code points a face lacks, and glyph bitmaps for the atlas. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rml/font_engine.h"

namespace qstl::rml {

struct ShapedGlyph {
  uint32_t glyph = 0;  // glyph index in its face; 0 is the missing glyph
  int face = 0;        // index of the loaded face
  float x = 0;         // pen position of the glyph origin from the run start
  float y_offset = 0;
  float advance = 0;
  uint32_t cluster = 0;  // byte offset of its text in the run
};

struct GlyphBitmap {
  int width = 0, height = 0;
  int left = 0, top = 0;  // from the pen position; top is above the baseline
  std::vector<uint8_t> alpha;
};

class FreeTypeFontEngine : public FontEngine {
 public:
  FreeTypeFontEngine();
  ~FreeTypeFontEngine() override;
  FreeTypeFontEngine(const FreeTypeFontEngine&) = delete;
  FreeTypeFontEngine& operator=(const FreeTypeFontEngine&) = delete;

  // Loads a face file under a family name (matched without case). The
  // first face loaded with `fallback` serves code points and families no
  // other face has. False, with a message in `error`, when the file cannot
  // be read as a font.
  bool LoadFace(const std::string& path, const std::string& family, bool fallback, std::string* error = nullptr);
  bool LoadFaceFromMemory(std::vector<uint8_t> data, const std::string& family, bool fallback,
                          std::string* error = nullptr);
  int face_count() const;

  FontMetrics metrics(const FontKey& key) override;
  float measure(const FontKey& key, std::string_view text) override;
  // Shapes a run; empty without any face.
  std::vector<ShapedGlyph> shape(const FontKey& key, std::string_view text);
  bool render_glyph(const FontKey& key, int face, uint32_t glyph, GlyphBitmap& out);
  // The weights a face's "wght" axis spans, or {400, 400} for a static face.
  std::pair<float, float> weight_range(int face) const;

 private:
  bool render_glyph_uncached(const FontKey& key, int face, uint32_t glyph, GlyphBitmap& out);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qstl::rml
