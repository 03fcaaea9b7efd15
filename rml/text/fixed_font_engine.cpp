// The font engine interface's anchor and the fixed-advance engine.
#include "rml/font_engine.h"

namespace qstl::rml {

FontEngine::~FontEngine() = default;
FixedFontEngine::~FixedFontEngine() = default;

FontMetrics FixedFontEngine::metrics(const FontKey& key) {
  return {0.8f * key.size, 0.2f * key.size, 0.0f};
}

float FixedFontEngine::measure(const FontKey& key, std::string_view text) {
  int count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return static_cast<float>(count) * advance_ * key.size;
}

}  // namespace qstl::rml
