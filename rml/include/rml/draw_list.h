// File: rml/draw_list.h
//
// What the paint stage produces: textured, coloured triangles with
// scissor rectangles, in drawing order, and the textures they sample (the
// glyph atlas among them). A render back end draws the list; the CPU
// reference rasterizer draws it into an image for tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rml/style_types.h"

namespace qstl::rml {

class Context;
class FreeTypeFontEngine;

struct Vertex {
  float x = 0, y = 0;
  Colour colour;  // straight alpha
  float u = 0, v = 0;
  bool operator==(const Vertex&) const = default;
};

struct Scissor {
  bool enabled = false;
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Scissor&) const = default;
};

// A colour at a fraction of a gradient (straight alpha).
struct ColourStop {
  float position = 0;
  Colour colour;
  bool operator==(const ColourStop&) const = default;
};

// How a gradient's place along its stops is found at a pixel (the values
// are those the GPU program reads).
enum class GradientKind : uint8_t { linear = 0, radial = 1, conic = 2 };

struct DrawCommand {
  // Triangles; a blur of what lies below a rectangle (backdrop-filter); the
  // start of a group drawn on a layer of its own, cleared to transparent;
  // its end, where the layer is drawn over what lay below at `opacity`.
  // An end without a start is ignored; a start never ended ends with the
  // list, at full opacity. An end with triangles is a clip mask: only the
  // layer's pixels the triangles cover are drawn. A colour matrix maps
  // every pixel of what was drawn (within the scissor) through `matrix`.
  // A drop shadow puts under what was drawn its silhouette in `colour`,
  // moved by the offset (whole pixels) and blurred by `blur_radius`.
  enum class Kind : uint8_t {
    triangles,
    backdrop_blur,
    begin_layer,
    end_layer,
    colour_matrix,
    drop_shadow
  } kind = Kind::triangles;
  float offset_x = 0, offset_y = 0;  // of a drop shadow
  Colour colour;                     // of a drop shadow
  float blur_radius = 0;
  float opacity = 1;  // of an end_layer
  // Of a colour matrix: four rows (red, green, blue, alpha out) of five,
  // the weights of straight-alpha red, green, blue and alpha in 0..1 and an
  // offset; results are clamped to 0..1.
  std::array<float, 20> matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  float rect_x = 0, rect_y = 0, rect_width = 0, rect_height = 0;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  int texture = -1;  // index into DrawList::textures; -1: colour only
  Scissor scissor;
  // Of triangles: a gradient worked out at each pixel, which then takes
  // the place of the texel. The stops are in order of position; a pixel's
  // colour is that of its fraction t along them (see gradient_colour),
  // found from the vertices' u and v interpolated to it:
  //  - linear: t is u, the fraction along the gradient line at the vertex;
  //  - radial: t is the length of (u, v), the vertex's offset from the
  //    centre as a fraction of the ending ellipse's radii;
  //  - conic: (u, v) is the offset from the centre turned so that the
  //    gradient starts straight up (-v), and t the clockwise angle from
  //    there as a fraction of a turn.
  std::vector<ColourStop> gradient;
  GradientKind gradient_kind = GradientKind::linear;
  bool operator==(const DrawCommand&) const = default;
};

// The straight-alpha colour (0..1) of a gradient of the given kind at the
// interpolated (u, v) of a pixel (see DrawCommand::gradient): before the
// first stop the first colour, past the last the last, between two the
// blend of theirs.
void gradient_colour(GradientKind kind, const std::vector<ColourStop>& stops, float u, float v, float rgba[4]);

struct Texture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // straight alpha
  bool operator==(const Texture&) const = default;
};

// Two lists are equal when every command and texture is: they draw the
// same picture.
struct DrawList {
  std::vector<DrawCommand> commands;
  std::vector<Texture> textures;
  // True when some command outside every group works on what lies behind
  // the UI: the layer is then a complete picture drawn over the game image,
  // not an overlay.
  bool has_backdrop() const;
  bool operator==(const DrawList&) const = default;
};

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // straight alpha
  Colour pixel(int x, int y) const;
};

// Paints every shown document of the context, lowest stacking order first
// (ElementDocument::GetStackingOrder), into a draw list. Text is drawn
// when `glyphs` is given (it must be the context's font engine); without
// it text is left out.
void build_draw_list(Context& context, FreeTypeFontEngine* glyphs, DrawList& out);

// Draws the list into an image of the given size over a transparent
// background: nearest texel sampling, source-over blending.
Image rasterize(const DrawList& list, int width, int height);

// Writes an image as PNG; false when the file cannot be written.
bool write_png(const Image& image, const std::string& path);

}  // namespace qstl::rml
