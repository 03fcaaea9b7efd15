// Geometry the painter and hit testing share: the affine map of the
// `transform` property and the rounded corners of a box, so that a point
// is tested against the shape that is drawn.
#pragma once

#include <optional>
#include <string>

namespace qstl::rml {

struct ComputedValues;
struct LayoutBox;

namespace paint {

// A 2D affine map: x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Affine then(const Affine& o) const;  // this, then o
  void apply(float& x, float& y) const;
  bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
  // The map back; none for one that flattens the plane (a scale of 0).
  std::optional<Affine> inverse() const;
};

// The transform property as an affine map about the point (cx, cy), the
// box centre; lengths in px or dp (with the ratio), percentages of the box
// (twice the centre's offset), angles in deg or rad.
// `whole`, when given, is set false when the text holds a function or an
// argument the map leaves out.
Affine parse_transform(const std::string& text, float cx, float cy, float dp, bool* whole = nullptr);

// Whether the painter reads all of a value ("none" included) rather than
// leaving it, or some of its parts, out.
bool reads_transform(const std::string& text);
bool reads_decorator(const std::string& text);
bool reads_box_shadow(const std::string& text);
bool reads_filter(const std::string& text);
bool reads_backdrop_filter(const std::string& text);

// The radii of a rounded box's corners (top-left, top-right, bottom-right,
// bottom-left), across and down.
struct Corners {
  float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0};
  bool any() const;
  float largest() const;
};

// The border box's corner radii: a percentage of the width across and of
// the height down; where two corners together pass a side, all are scaled
// down by the same factor until they fit.
Corners border_radii(const ComputedValues& cv, const LayoutBox& b);
// The corners of a box's padding edge: each border radius less the widths
// of the borders beside it, within half the padding box.
Corners padding_corners(const Corners& radius, const LayoutBox& b);

// Whether a point lies inside the rectangle (x, y, w, h) with the given
// corners rounded (edges left and top in, right and bottom out).
bool inside_rounded(float px, float py, float x, float y, float w, float h, const Corners& r);

}  // namespace paint
}  // namespace qstl::rml
