// The painter's triangles: quads, convex fans and bands between outlines,
// batched into commands by texture and scissor, and the outlines of
// rounded rectangles with the borders and clip masks drawn from them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "rml/draw_list.h"
#include "paint/painter.h"

namespace qstl::rml::paint {

DrawCommand& Painter::command(int texture, const Scissor& scissor) {
  if (list_.commands.empty() || list_.commands.back().kind != DrawCommand::Kind::triangles ||
      !list_.commands.back().gradient.empty() ||
      list_.commands.back().texture != texture ||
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

void Painter::quad(float x, float y, float w, float h, Colour colour, const Scissor& scissor, int texture, float u0,
                   float v0, float u1, float v1) {
  if (w <= 0 || h <= 0 || colour.alpha == 0) return;
  DrawCommand& c = command(texture, scissor);
  auto base = static_cast<uint32_t>(c.vertices.size());
  c.vertices.push_back(vertex(x, y, colour, u0, v0));
  c.vertices.push_back(vertex(x + w, y, colour, u1, v0));
  c.vertices.push_back(vertex(x + w, y + h, colour, u1, v1));
  c.vertices.push_back(vertex(x, y + h, colour, u0, v1));
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) c.indices.push_back(base + i);
}

Vertex Painter::vertex(float x, float y, Colour colour, float u, float v) const {
  transform_.apply(x, y);
  return {x, y, colour, u, v};
}

// How many segments a quarter arc of the given radius takes for its
// chords to stay within a quarter pixel of the curve: an even count,
// 8 to 64.
int Painter::arc_segments(float radius) {
  const float n = std::ceil(1.5707963f * std::sqrt(std::max(radius, 0.0f) / 2.0f));
  const int even = 2 * static_cast<int>(std::ceil(std::clamp(n, 8.0f, 64.0f) / 2.0f));
  return std::clamp(even, 8, 64);
}

// The outline of a rounded rectangle, clockwise from the top-left arc:
// segments + 1 points on each corner's arc (top-left, top-right,
// bottom-right, bottom-left), elliptical where the corner's radii differ.
// Without a count the largest radius chooses it.
Painter::Outline Painter::rounded_outline(float x, float y, float w, float h, const Corners& r, int segments) {
  constexpr float kHalfPi = 1.5707963f;
  if (segments <= 0) segments = arc_segments(r.largest());
  Outline pts;
  float cx[4] = {x + r.x[0], x + w - r.x[1], x + w - r.x[2], x + r.x[3]};
  float cy[4] = {y + r.y[0], y + r.y[1], y + h - r.y[2], y + h - r.y[3]};
  for (int corner = 0; corner < 4; ++corner) {
    float start = kHalfPi * static_cast<float>(corner + 2);  // 180°, 270°, 360°, 450°
    for (int k = 0; k <= segments; ++k) {
      float a = start + kHalfPi * static_cast<float>(k) / static_cast<float>(segments);
      pts.emplace_back(cx[corner] + r.x[corner] * std::cos(a), cy[corner] + r.y[corner] * std::sin(a));
    }
  }
  return pts;
}

// The end of a layer that keeps only what a rounded rectangle covers.
DrawCommand Painter::rounded_mask(float x, float y, float w, float h, const Corners& r, const Scissor& scissor) const {
  DrawCommand mask;
  mask.kind = DrawCommand::Kind::end_layer;
  mask.scissor = scissor;
  const auto outline = rounded_outline(x, y, w, h, r);
  mask.vertices.push_back(vertex(x + w / 2, y + h / 2, Colour{255, 255, 255, 255}));
  for (const auto& [px, py] : outline) mask.vertices.push_back(vertex(px, py, Colour{255, 255, 255, 255}));
  const auto n = static_cast<uint32_t>(outline.size());
  for (uint32_t k = 0; k < n; ++k) {
    for (uint32_t v : {0u, 1 + k, 1 + (k + 1) % n}) mask.indices.push_back(v);
  }
  return mask;
}

// The band between a rounded box's outer and inner outlines, each part
// in the colour of its side; corners split at their middle.
void Painter::border_ring(const Outline& outer, const Outline& inner, const Colour colours[4], float opacity,
                          const Scissor& scissor) {
  if (outer.size() != inner.size() || outer.size() % 4 != 0 || outer.size() < 8) return;
  const auto points = static_cast<uint32_t>(outer.size() / 4), segments = points - 1;
  DrawCommand& c = command(-1, scissor);
  const auto n = static_cast<uint32_t>(outer.size());
  for (uint32_t i = 0; i < n; ++i) {
    // Sides top, right, bottom, left: the first half of corner k's arc
    // belongs to the side before it, the rest and the straight edge
    // after the corner to side k.
    const uint32_t corner = i / points, along = i % points;
    const uint32_t side = along < segments / 2 ? (corner + 3) % 4 : corner;
    const Colour colour = fade(colours[side], opacity);
    if (colour.alpha == 0) continue;
    const uint32_t j = (i + 1) % n;
    const auto base = static_cast<uint32_t>(c.vertices.size());
    c.vertices.push_back(vertex(outer[i].first, outer[i].second, colour));
    c.vertices.push_back(vertex(outer[j].first, outer[j].second, colour));
    c.vertices.push_back(vertex(inner[j].first, inner[j].second, colour));
    c.vertices.push_back(vertex(inner[i].first, inner[i].second, colour));
    for (uint32_t v : {0u, 1u, 2u, 0u, 2u, 3u}) c.indices.push_back(base + v);
  }
}

// A filled shape in one colour: a convex outline fanned from its centre.
void Painter::fan(const Outline& pts, float cx, float cy, const Scissor& scissor, Colour colour) {
  DrawCommand& c = command(-1, scissor);
  auto base = static_cast<uint32_t>(c.vertices.size());
  c.vertices.push_back(vertex(cx, cy, colour));
  for (const auto& [px, py] : pts) c.vertices.push_back(vertex(px, py, colour));
  auto n = static_cast<uint32_t>(pts.size());
  for (uint32_t k = 0; k < n; ++k) {
    c.indices.push_back(base);
    c.indices.push_back(base + 1 + k);
    c.indices.push_back(base + 1 + (k + 1) % n);
  }
}

// The band between two outlines of the same point count.
void Painter::ring(const Outline& outer, const Outline& inner, Colour colour, const Scissor& scissor) {
  if (colour.alpha == 0 || outer.size() != inner.size()) return;
  DrawCommand& c = command(-1, scissor);
  auto base = static_cast<uint32_t>(c.vertices.size());
  for (size_t k = 0; k < outer.size(); ++k) {
    c.vertices.push_back(vertex(outer[k].first, outer[k].second, colour));
    c.vertices.push_back(vertex(inner[k].first, inner[k].second, colour));
  }
  auto n = static_cast<uint32_t>(outer.size());
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t o0 = base + 2 * k, i0 = o0 + 1, o1 = base + 2 * ((k + 1) % n), i1 = o1 + 1;
    for (uint32_t v : {o0, o1, i1, o0, i1, i0}) c.indices.push_back(v);
  }
}

}  // namespace qstl::rml::paint
