// What the parts of the paint stage share: the values it reads from
// style (gradients, shadows, filters), the glyph atlas, and the painter
// that walks laid-out elements in stacking order and records their draw
// commands. The tree walk with its groups, layers and clips is in
// painter.cpp; shapes, backgrounds, shadows, filters and text each have a
// file of their own.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "rml/draw_list.h"
#include "rml/freetype_font_engine.h"
#include "paint/geometry.h"

namespace qstl::rml {
class Element;
class ElementText;

namespace paint {

// The largest glyph an atlas page takes, and the side of a page made for
// one; pages for the usual glyphs are smaller, as the UI's picture is
// painted, compared and uploaded whole every time it is built.
constexpr int kAtlasSize = 1024;
constexpr int kAtlasPageSize = 512;

// Glyph bitmaps packed on shelves into atlas pages.
class GlyphAtlas {
 public:
  struct Slot {
    int page = -1;
    int x = 0, y = 0, width = 0, height = 0, left = 0, top = 0;
  };
  GlyphAtlas(DrawList& list, FreeTypeFontEngine& engine) : list_(list), engine_(engine) {}

  const Slot& get(const FontKey& key, int face, uint32_t glyph);

 private:
  void place(int w, int h, Slot& slot);

  DrawList& list_;
  FreeTypeFontEngine& engine_;
  std::map<std::tuple<std::string, int, float, int, uint32_t>, Slot> slots_;
  int page_ = -1;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
};

struct GradientStop {
  float position;  // 0..1 along the gradient
  Colour colour;
};

struct Gradient {
  GradientKind kind = GradientKind::linear;
  float angle = 180;  // degrees: linear direction, conic start
  std::vector<GradientStop> stops;
};

// A `decorator` gradient; nullopt for text it cannot read.
std::optional<Gradient> parse_gradient(const std::string& text);

struct Shadow {
  float x = 0, y = 0, blur = 0, spread = 0;
  Colour colour{0, 0, 0, 255};
  bool inset = false;
};

// "2dp 4dp 8dp 0 rgba(0,0,0,40%), …"; unreadable entries are skipped.
std::vector<Shadow> parse_shadows(const std::string& text, float dp);

// How many fading layers draw a box shadow's blur.
int blur_layers(float blur);

// What `filter` asks of a group: "blur(4dp) opacity(50%) sepia(1)";
// functions it cannot read are left out. The colour functions multiply
// into one matrix, which maps the group's layer after its blur.
struct Filter {
  float blur = 0, opacity = 1;
  bool recolours = false;
  int left_out = 0;  // functions refused
  std::vector<Shadow> shadows;
  std::array<float, 20> matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
};

Filter parse_filter(const std::string& text, float dp);

// Whether a value is empty or "none".
bool is_none(const std::string& text);

// A colour with its alpha multiplied by an opacity (clamped to 0..1).
Colour fade(Colour c, float opacity);

class Painter {
 public:
  Painter(DrawList& list, FreeTypeFontEngine* glyphs);

  float dp = 1.0f;

  void paint(Element& e, float opacity, Scissor scissor);

 private:
  // A layer the painter has begun and not yet ended, with the commands
  // that end it (a group's filter passes and its end, or a clip mask).
  struct OpenLayer {
    int id = 0;
    std::vector<DrawCommand> close;
  };
  // A clip a scroll container puts on its descendants: its padding box,
  // and the layer whose mask rounds it (-1: none).
  struct Clip {
    const Element* owner = nullptr;
    Scissor rect;
    int layer = -1;
  };
  using Outline = std::vector<std::pair<float, float>>;

  // Groups, layers, clips and the tree walk (painter.cpp).
  int open_layer(std::vector<DrawCommand> close);
  void close_layer();
  OpenLayer suspend_layer();
  void resume_layer(OpenLayer layer);
  void drawn_bounds(float x, float y, float w, float h, float& x0, float& y0, float& x1, float& y1) const;
  Scissor drawn_scissor(float x, float y, float w, float h) const;
  void set_drawn_rect(DrawCommand& c, float x, float y, float w, float h) const;
  Clip open_clip(const Element& e, const Scissor& outer);
  void paint_stacked(Element& x, float opacity);
  void paint_element(Element& e, float opacity, Scissor scissor);
  void paint_scrollbar(const Element& e, float opacity, const Scissor& scissor);
  static Scissor intersect(const Scissor& a, const Scissor& b);

  // Triangles and rounded shapes (shapes.cpp).
  DrawCommand& command(int texture, const Scissor& scissor);
  void quad(float x, float y, float w, float h, Colour colour, const Scissor& scissor, int texture = -1,
            float u0 = 0, float v0 = 0, float u1 = 0, float v1 = 0);
  Vertex vertex(float x, float y, Colour colour, float u = 0, float v = 0) const;
  static int arc_segments(float radius);
  static Outline rounded_outline(float x, float y, float w, float h, const Corners& r, int segments = 0);
  DrawCommand rounded_mask(float x, float y, float w, float h, const Corners& r, const Scissor& scissor) const;
  void border_ring(const Outline& outer, const Outline& inner, const Colour colours[4], float opacity,
                   const Scissor& scissor);
  void fan(const Outline& pts, float cx, float cy, const Scissor& scissor, Colour colour);
  void ring(const Outline& outer, const Outline& inner, Colour colour, const Scissor& scissor);

  // Backgrounds, gradients, borders and images (backgrounds.cpp).
  void gradient(const Gradient& g, float x, float y, float w, float h, float opacity, const Scissor& scissor);
  void paint_box(Element& e, float opacity, const Scissor& scissor);
  void paint_image(Element& e, float opacity, const Scissor& scissor);

  // Box shadows (shadows.cpp).
  void paint_outer_shadows(const ComputedValues& cv, const LayoutBox& b, const Corners& radius, float opacity,
                           const Scissor& scissor);
  void paint_inset_shadows(const ComputedValues& cv, const LayoutBox& b, const Corners& radius, float opacity,
                           const Scissor& scissor);

  // Text (text.cpp).
  void paint_text(ElementText& t, float opacity, const Scissor& scissor);

  DrawList& list_;
  std::optional<GlyphAtlas> atlas_;
  FreeTypeFontEngine* engine_ = nullptr;
  Affine transform_;
  std::map<std::string, int> images_;
  std::vector<OpenLayer> layers_;
  std::vector<Clip> clips_;
  int next_layer_ = 0;

 public:
  Context* context_ = nullptr;
};

}  // namespace paint
}  // namespace qstl::rml
