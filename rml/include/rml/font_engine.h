// File: rml/font_engine.h
//
// What layout needs of text: a face chosen by family, weight and style, its
// metrics at a size, and the width of a run. The FreeType and HarfBuzz
// engine implements it; tests may give a fixed-advance one.
#pragma once

#include <string>
#include <string_view>

namespace qstl::rml {

struct FontKey {
  std::string family;  // comma-separated list, first available wins
  int weight = 400;
  bool italic = false;
  float size = 16.0f;
};

struct FontMetrics {
  float ascent = 0;   // above the baseline, positive
  float descent = 0;  // below the baseline, positive
  float line_gap = 0;
};

class FontEngine {
 public:
  virtual ~FontEngine();
  virtual FontMetrics metrics(const FontKey& key) = 0;
  // Advance width of a run of UTF-8 text, shaped as one run.
  virtual float measure(const FontKey& key, std::string_view text) = 0;
};

// Every character (code point) advances by `advance` em; ascent 0.8 em,
// descent 0.2 em. For layouts that must not depend on a font file.
class FixedFontEngine : public FontEngine {
 public:
  explicit FixedFontEngine(float advance = 0.5f) : advance_(advance) {}
  ~FixedFontEngine() override;
  FontMetrics metrics(const FontKey& key) override;
  float measure(const FontKey& key, std::string_view text) override;

 private:
  float advance_;
};

}  // namespace qstl::rml
