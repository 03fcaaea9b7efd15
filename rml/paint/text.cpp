// Text: glyph bitmaps packed into atlas pages, and the fragments of a text
// node drawn as one textured quad a glyph.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "rml/draw_list.h"
#include "rml/element.h"
#include "rml/freetype_font_engine.h"
#include "paint/painter.h"

namespace qstl::rml::paint {

// Renders a glyph on first use and answers from slots_ afterwards. A glyph that fails to render,
// is blank or exceeds kAtlasSize is cached as a default Slot too, so it isn't rendered again for
// each use.
const GlyphAtlas::Slot& GlyphAtlas::get(const FontKey& key, int face, uint32_t glyph) {
  auto id = std::make_tuple(key.family, key.weight, key.size, face, glyph);
  if (auto it = slots_.find(id); it != slots_.end()) return it->second;
  Slot slot;
  GlyphBitmap bm;
  if (engine_.render_glyph(key, face, glyph, bm) && bm.width > 0 && bm.height > 0 && bm.width <= kAtlasSize &&
      bm.height <= kAtlasSize) {
    place(bm.width, bm.height, slot);
    // Take this reference only after place, which may push a new texture and move the others in
    // memory.
    Texture& t = list_.textures[static_cast<size_t>(slot.page)];
    for (int y = 0; y < bm.height; ++y) {
      for (int x = 0; x < bm.width; ++x) {
        size_t o = (static_cast<size_t>(slot.y + y) * static_cast<size_t>(t.width) + static_cast<size_t>(slot.x + x)) * 4;
        // Colour is plain white and the coverage goes into alpha, which leaves the text colour to
        // the quad's vertices.
        t.rgba[o] = t.rgba[o + 1] = t.rgba[o + 2] = 255;
        t.rgba[o + 3] = bm.alpha[static_cast<size_t>(y) * static_cast<size_t>(bm.width) + static_cast<size_t>(x)];
      }
    }
    slot.width = bm.width;
    slot.height = bm.height;
    slot.left = bm.left;
    slot.top = bm.top;
  }
  return slots_.emplace(id, slot).first->second;
}

// Packs glyphs left to right on shelves as tall as their tallest glyph, with one pixel between
// neighbours. On a fresh page, 10x12 then 8x15 go to x 0 and 11, and the next shelf starts at y
// 16.
void GlyphAtlas::place(int w, int h, Slot& slot) {
  const int side = page_ < 0 ? 0 : list_.textures[static_cast<size_t>(page_)].width;
  if (page_ < 0 || shelf_x_ + w + 1 > side) {
    shelf_y_ += shelf_h_ + 1;
    shelf_x_ = 0;
    shelf_h_ = 0;
  }
  // Earlier pages aren't searched again for room. A glyph too big for kAtlasPageSize gets a page
  // of side kAtlasSize.
  if (page_ < 0 || shelf_y_ + h + 1 > side || w + 1 > side) {
    Texture t;
    t.width = t.height = w < kAtlasPageSize && h < kAtlasPageSize ? kAtlasPageSize : kAtlasSize;
    t.rgba.assign(static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4, 0);
    list_.textures.push_back(std::move(t));
    page_ = static_cast<int>(list_.textures.size()) - 1;
    shelf_x_ = shelf_y_ = shelf_h_ = 0;
  }
  slot.page = page_;
  slot.x = shelf_x_;
  slot.y = shelf_y_;
  shelf_x_ += w + 1;
  shelf_h_ = std::max(shelf_h_, h);
}

void Painter::paint_text(ElementText& t, float opacity, const Scissor& scissor) {
  if (!atlas_ || engine_ == nullptr) return;
  const ComputedValues& cv = t.GetComputedValues();
  if (cv.visibility != Visibility::visible) return;
  Colour colour = fade(cv.colour, opacity);
  FontKey key{cv.font_family, cv.font_weight, cv.font_style == FontStyle::italic, cv.font_size};
  for (const TextFragment& f : t.fragments()) {
    // Rounded once per fragment so that its glyphs share one whole-pixel baseline.
    float baseline = std::round(f.y + f.baseline);
    // Letter spacing follows each character but white space, as layout
    // measured the words.
    size_t counted = 0, characters = 0;
    for (const ShapedGlyph& g : engine_->shape(key, f.text)) {
      if (cv.letter_spacing != 0) {
        // Counts the characters before this glyph's cluster, skipping UTF-8 continuation bytes.
        // With spacing 2, the "b" of "a b" has one counted character before it and shifts by 2.
        for (; counted < std::min<size_t>(g.cluster, f.text.size()); ++counted) {
          const auto c = static_cast<unsigned char>(f.text[counted]);
          if ((c & 0xC0) != 0x80 && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') ++characters;
        }
      }
      const GlyphAtlas::Slot& s = atlas_->get(key, g.face, g.glyph);
      if (s.page < 0) continue;
      const float spaced = cv.letter_spacing * static_cast<float>(characters);
      float gx = std::round(f.x + g.x + spaced) + static_cast<float>(s.left);
      float gy = baseline - g.y_offset - static_cast<float>(s.top);
      // Looked up after get, which may have added a page; page sizes differ, so the texture
      // coordinates are scaled by this page's own sides.
      const Texture& page = list_.textures[static_cast<size_t>(s.page)];
      const float inv_w = 1.0f / static_cast<float>(page.width), inv_h = 1.0f / static_cast<float>(page.height);
      quad(gx, gy, static_cast<float>(s.width), static_cast<float>(s.height), colour, scissor, s.page,
           static_cast<float>(s.x) * inv_w, static_cast<float>(s.y) * inv_h, static_cast<float>(s.x + s.width) * inv_w,
           static_cast<float>(s.y + s.height) * inv_h);
    }
  }
}

}  // namespace qstl::rml::paint
