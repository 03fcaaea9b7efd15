// The paint stage: backgrounds, borders and text of laid-out elements, in
// stacking order (positioned children after the others, by z-index), with
// overflow clipping as scissor rectangles and opacity multiplied down.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

#include "rml/context.h"
#include "rml/controls.h"
#include "rml/document.h"
#include "rml/draw_list.h"
#include "rml/freetype_font_engine.h"

namespace qstl::rml {
namespace {

constexpr int kAtlasSize = 1024;

// Glyph bitmaps packed on shelves into atlas pages.
class GlyphAtlas {
 public:
  struct Slot {
    int page = -1;
    int x = 0, y = 0, width = 0, height = 0, left = 0, top = 0;
  };
  GlyphAtlas(DrawList& list, FreeTypeFontEngine& engine) : list_(list), engine_(engine) {}

  const Slot& get(const FontKey& key, int face, uint32_t glyph) {
    auto id = std::make_tuple(key.family, key.weight, key.size, face, glyph);
    if (auto it = slots_.find(id); it != slots_.end()) return it->second;
    Slot slot;
    GlyphBitmap bm;
    if (engine_.render_glyph(key, face, glyph, bm) && bm.width > 0 && bm.height > 0 && bm.width <= kAtlasSize &&
        bm.height <= kAtlasSize) {
      place(bm.width, bm.height, slot);
      Texture& t = list_.textures[static_cast<size_t>(slot.page)];
      for (int y = 0; y < bm.height; ++y) {
        for (int x = 0; x < bm.width; ++x) {
          size_t o = (static_cast<size_t>(slot.y + y) * kAtlasSize + static_cast<size_t>(slot.x + x)) * 4;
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

 private:
  void place(int w, int h, Slot& slot) {
    if (page_ < 0 || shelf_x_ + w + 1 > kAtlasSize) {
      shelf_y_ += shelf_h_ + 1;
      shelf_x_ = 0;
      shelf_h_ = 0;
    }
    if (page_ < 0 || shelf_y_ + h + 1 > kAtlasSize) {
      Texture t;
      t.width = t.height = kAtlasSize;
      t.rgba.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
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

  DrawList& list_;
  FreeTypeFontEngine& engine_;
  std::map<std::tuple<std::string, int, float, int, uint32_t>, Slot> slots_;
  int page_ = -1;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
};

Colour fade(Colour c, float opacity) {
  c.alpha = static_cast<uint8_t>(std::lround(static_cast<float>(c.alpha) * std::clamp(opacity, 0.0f, 1.0f)));
  return c;
}

class Painter {
 public:
  Painter(DrawList& list, FreeTypeFontEngine* glyphs) : list_(list) {
    if (glyphs != nullptr) atlas_.emplace(list, *glyphs), engine_ = glyphs;
  }

  void paint(Element& e, float opacity, Scissor scissor) {
    if (e.IsTextNode()) {
      paint_text(static_cast<ElementText&>(e), opacity, scissor);
      return;
    }
    const ComputedValues& cv = e.GetComputedValues();
    const LayoutBox& b = e.GetBox();
    if (cv.display == Display::none || !b.laid_out) return;
    opacity *= cv.opacity;
    if (opacity <= 0.0f) return;
    if (cv.visibility == Visibility::visible) {
      paint_box(e, opacity, scissor);
      // A progress bar fills its content box from the left in its colour.
      if (auto* progress = dynamic_cast<ElementProgress*>(&e)) {
        quad(b.content_x(), b.content_y(), b.content_width() * progress->GetFraction(), b.content_height(),
             fade(cv.colour, opacity), scissor);
      }
    }
    if (e.IsScrollContainer()) {
      Scissor clip;
      clip.enabled = true;
      clip.x = static_cast<int>(std::floor(b.x + b.border[kLeft]));
      clip.y = static_cast<int>(std::floor(b.y + b.border[kTop]));
      clip.width = static_cast<int>(std::ceil(b.client_width()));
      clip.height = static_cast<int>(std::ceil(b.client_height()));
      scissor = intersect(scissor, clip);
    }
    std::vector<Element*> positioned;
    for (auto& c : e.children_list()) {
      if (!c->IsTextNode() && c->GetComputedValues().position != Position::static_) positioned.push_back(c.get());
      else paint(*c, opacity, scissor);
    }
    std::stable_sort(positioned.begin(), positioned.end(), [](Element* a, Element* b2) {
      return a->GetComputedValues().z_index < b2->GetComputedValues().z_index;
    });
    for (Element* p : positioned) {
      // Fixed boxes are clipped by the viewport only.
      Scissor s = p->GetComputedValues().position == Position::fixed ? Scissor{} : scissor;
      paint(*p, opacity, s);
    }
  }

 private:
  static Scissor intersect(const Scissor& a, const Scissor& b) {
    if (!a.enabled) return b;
    if (!b.enabled) return a;
    Scissor s;
    s.enabled = true;
    s.x = std::max(a.x, b.x);
    s.y = std::max(a.y, b.y);
    int r = std::min(a.x + a.width, b.x + b.width);
    int bt = std::min(a.y + a.height, b.y + b.height);
    s.width = std::max(0, r - s.x);
    s.height = std::max(0, bt - s.y);
    return s;
  }

  DrawCommand& command(int texture, const Scissor& scissor) {
    if (list_.commands.empty() || list_.commands.back().texture != texture ||
        list_.commands.back().scissor.enabled != scissor.enabled ||
        (scissor.enabled && std::tie(list_.commands.back().scissor.x, list_.commands.back().scissor.y,
                                     list_.commands.back().scissor.width, list_.commands.back().scissor.height) !=
                                std::tie(scissor.x, scissor.y, scissor.width, scissor.height))) {
      DrawCommand c;
      c.texture = texture;
      c.scissor = scissor;
      list_.commands.push_back(std::move(c));
    }
    return list_.commands.back();
  }

  void quad(float x, float y, float w, float h, Colour colour, const Scissor& scissor, int texture = -1,
            float u0 = 0, float v0 = 0, float u1 = 0, float v1 = 0) {
    if (w <= 0 || h <= 0 || colour.alpha == 0) return;
    DrawCommand& c = command(texture, scissor);
    auto base = static_cast<uint32_t>(c.vertices.size());
    c.vertices.push_back({x, y, colour, u0, v0});
    c.vertices.push_back({x + w, y, colour, u1, v0});
    c.vertices.push_back({x + w, y + h, colour, u1, v1});
    c.vertices.push_back({x, y + h, colour, u0, v1});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) c.indices.push_back(base + i);
  }

  void paint_box(Element& e, float opacity, const Scissor& scissor) {
    const ComputedValues& cv = e.GetComputedValues();
    const LayoutBox& b = e.GetBox();
    quad(b.x + b.border[kLeft], b.y + b.border[kTop], b.client_width(), b.client_height(),
         fade(cv.background_colour, opacity), scissor);
    // Borders: top and bottom span the width, the sides fit between them.
    quad(b.x, b.y, b.width, b.border[kTop], fade(cv.border_colour[kTop], opacity), scissor);
    quad(b.x, b.y + b.height - b.border[kBottom], b.width, b.border[kBottom], fade(cv.border_colour[kBottom], opacity),
         scissor);
    quad(b.x, b.y + b.border[kTop], b.border[kLeft], b.height - b.border[kTop] - b.border[kBottom],
         fade(cv.border_colour[kLeft], opacity), scissor);
    quad(b.x + b.width - b.border[kRight], b.y + b.border[kTop], b.border[kRight],
         b.height - b.border[kTop] - b.border[kBottom], fade(cv.border_colour[kRight], opacity), scissor);
  }

  void paint_text(ElementText& t, float opacity, const Scissor& scissor) {
    if (!atlas_ || engine_ == nullptr) return;
    const ComputedValues& cv = t.GetComputedValues();
    if (cv.visibility != Visibility::visible) return;
    Colour colour = fade(cv.colour, opacity);
    FontKey key{cv.font_family, cv.font_weight, cv.font_style == FontStyle::italic, cv.font_size};
    for (const TextFragment& f : t.fragments()) {
      float baseline = std::round(f.y + f.baseline);
      for (const ShapedGlyph& g : engine_->shape(key, f.text)) {
        const GlyphAtlas::Slot& s = atlas_->get(key, g.face, g.glyph);
        if (s.page < 0) continue;
        float gx = std::round(f.x + g.x) + static_cast<float>(s.left);
        float gy = baseline - g.y_offset - static_cast<float>(s.top);
        float inv = 1.0f / static_cast<float>(kAtlasSize);
        quad(gx, gy, static_cast<float>(s.width), static_cast<float>(s.height), colour, scissor, s.page,
             static_cast<float>(s.x) * inv, static_cast<float>(s.y) * inv, static_cast<float>(s.x + s.width) * inv,
             static_cast<float>(s.y + s.height) * inv);
      }
    }
  }

  DrawList& list_;
  std::optional<GlyphAtlas> atlas_;
  FreeTypeFontEngine* engine_ = nullptr;
};

}  // namespace

void build_draw_list(Context& context, FreeTypeFontEngine* glyphs, DrawList& out) {
  context.Update();
  out.commands.clear();
  out.textures.clear();
  std::vector<ElementDocument*> docs;
  for (int i = 0; i < context.GetNumDocuments(); ++i) {
    if (context.GetDocument(i)->IsShown()) docs.push_back(context.GetDocument(i));
  }
  std::stable_sort(docs.begin(), docs.end(),
                   [](ElementDocument* a, ElementDocument* b) { return a->z_order < b->z_order; });
  Painter painter(out, glyphs);
  for (ElementDocument* d : docs) painter.paint(*d, 1.0f, {});
}

}  // namespace qstl::rml
