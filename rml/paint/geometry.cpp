/*
 * Turns style values into shapes: transform text becomes one affine map, and border radii become
 * corner ellipses a point can be tested against. parse_transform composes its steps with
 * Affine::then, and reads_transform runs the same parser only for its flag. For corners the order
 * is border_radii, then padding_corners on its result, since the inner curve derives from radii
 * already fitted to the box. The functions keep no state between calls.
 */
#include "paint/geometry.h"

#include <algorithm>
#include <cmath>

#include "rml/element.h"
#include "style/values.h"

namespace qstl::rml::paint {

Affine Affine::then(const Affine& o) const {
  return {o.a * a + o.c * b, o.b * a + o.d * b, o.a * c + o.c * d, o.b * c + o.d * d, o.a * e + o.c * f + o.e,
          o.b * e + o.d * f + o.f};
}

void Affine::apply(float& x, float& y) const {
  // Both results are computed before either is stored, because the second still needs the old x.
  float nx = a * x + c * y + e, ny = b * x + d * y + f;
  x = nx;
  y = ny;
}

std::optional<Affine> Affine::inverse() const {
  const float det = a * d - b * c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return std::nullopt;
  Affine i;
  i.a = d / det;
  i.b = -b / det;
  i.c = -c / det;
  i.d = a / det;
  // The offset goes back through the inverted linear part, so a to d of i must be set first: x' =
  // 2x + 10 gives a = 0.5, e = -5.
  i.e = -(i.a * e + i.c * f);
  i.f = -(i.b * e + i.d * f);
  return i;
}

Affine parse_transform(const std::string& text, float cx, float cy, float dp, bool* whole) {
  size_t i = 0;
  bool read = true;
  auto number = [&](std::string_view arg, float percent_of) {
    auto d = style::parse_dimension(arg);
    if (!d) {
      read = false;
      return 0.0f;
    }
    switch (d->unit) {
      case style::Unit::dp: return d->value * dp;
      case style::Unit::percent: return d->value * percent_of / 100.0f;
      // Angles come out in degrees, which the rotate branch turns back into radians.
      case style::Unit::rad: return d->value * 57.29577951f;
      default: return d->value;
    }
  };
  Affine local;
  while (i < text.size()) {
    size_t open = text.find('(', i);
    size_t close = open == std::string::npos ? std::string::npos : text.find(')', open);
    if (close == std::string::npos) {
      // With no complete function left, only blank text or "none" counts as read; functions parsed
      // before this point stay in the map.
      const std::string_view rest = style::trim(std::string_view(text).substr(i));
      read = read && (rest.empty() || style::to_lower(rest) == "none");
      break;
    }
    std::string name = style::to_lower(style::trim(std::string_view(text).substr(i, open - i)));
    auto args = style::split_commas(std::string_view(text).substr(open + 1, close - open - 1));
    Affine step;
    // A missing argument counts as 0 and does not clear the flag.
    auto arg = [&](size_t k, float percent_of) { return k < args.size() ? number(args[k], percent_of) : 0.0f; };
    if (name == "translate") {
      // cx is half the width, so 50% in a box 200 wide moves by 100.
      step.e = arg(0, cx * 2);
      step.f = arg(1, cy * 2);
    } else if (name == "translatex") {
      step.e = arg(0, cx * 2);
    } else if (name == "translatey") {
      step.f = arg(0, cy * 2);
    } else if (name == "scale") {
      step.a = arg(0, 1);
      step.d = args.size() > 1 ? arg(1, 1) : step.a;
    } else if (name == "scalex") {
      step.a = arg(0, 1);
    } else if (name == "scaley") {
      step.d = arg(0, 1);
    } else if (name == "rotate" || name == "rotatez") {
      float rad = arg(0, 0) / 57.29577951f;
      step.a = std::cos(rad);
      step.b = std::sin(rad);
      step.c = -std::sin(rad);
      step.d = std::cos(rad);
    } else {
      // The step stays the identity, so the other functions still apply.
      read = false;
    }
    // Functions apply right to left, as in CSS.
    local = step.then(local);
    i = close + 1;
  }
  if (whole != nullptr) *whole = read;
  Affine to_origin{1, 0, 0, 1, -cx, -cy}, back{1, 0, 0, 1, cx, cy};
  return to_origin.then(local).then(back);
}

bool reads_transform(const std::string& text) {
  bool whole = true;
  parse_transform(text, 0, 0, 1, &whole);
  return whole;
}

bool Corners::any() const {
  for (int k = 0; k < 4; ++k) {
    // A corner with a zero radius in either direction is square.
    if (x[k] > 0 && y[k] > 0) return true;
  }
  return false;
}

float Corners::largest() const {
  float m = 0;
  for (int k = 0; k < 4; ++k) m = std::max({m, x[k], y[k]});
  return m;
}

Corners border_radii(const ComputedValues& cv, const LayoutBox& b) {
  Corners r;
  const float w = std::max(0.0f, b.width), h = std::max(0.0f, b.height);
  for (int k = 0; k < 4; ++k) {
    const LengthPct& v = cv.border_radius[k];
    r.x[k] = std::max(0.0f, v.resolve(w, 0.0f));
    r.y[k] = std::max(0.0f, v.resolve(h, 0.0f));
    if (!std::isfinite(r.x[k]) || !std::isfinite(r.y[k])) r.x[k] = r.y[k] = 0;
  }
  float f = 1;
  const auto fit = [&](float side, float a, float c) {
    // The tightest side sets the factor for all corners: two radii of 80 on a side of 100 give
    // 0.625, so 50 each.
    if (a + c > side) f = std::min(f, side / (a + c));
  };
  fit(w, r.x[0], r.x[1]);
  fit(w, r.x[3], r.x[2]);
  fit(h, r.y[0], r.y[3]);
  fit(h, r.y[1], r.y[2]);
  for (int k = 0; k < 4; ++k) {
    r.x[k] *= f;
    r.y[k] *= f;
  }
  return r;
}

Corners padding_corners(const Corners& radius, const LayoutBox& b) {
  Corners c;
  const float side_x[4] = {b.border[kLeft], b.border[kRight], b.border[kRight], b.border[kLeft]};
  const float side_y[4] = {b.border[kTop], b.border[kTop], b.border[kBottom], b.border[kBottom]};
  for (int k = 0; k < 4; ++k) {
    // A radius of 12 beside a border of 4 leaves 8. The inner max keeps the upper bound from
    // falling below 0, which clamp requires.
    c.x[k] = std::clamp(radius.x[k] - side_x[k], 0.0f, std::max(0.0f, b.client_width() / 2));
    c.y[k] = std::clamp(radius.y[k] - side_y[k], 0.0f, std::max(0.0f, b.client_height() / 2));
  }
  return c;
}

bool inside_rounded(float px, float py, float x, float y, float w, float h, const Corners& r) {
  // Written as a negation so that a NaN coordinate counts as outside.
  if (!(px >= x && py >= y && px < x + w && py < y + h)) return false;
  // The centres of the corner ellipses: top-left, top-right, bottom-right,
  // bottom-left.
  const float cx[4] = {x + r.x[0], x + w - r.x[1], x + w - r.x[2], x + r.x[3]};
  const float cy[4] = {y + r.y[0], y + r.y[1], y + h - r.y[2], y + h - r.y[3]};
  for (int k = 0; k < 4; ++k) {
    if (!(r.x[k] > 0 && r.y[k] > 0)) continue;
    const bool left = k == 0 || k == 3, top = k == 0 || k == 1;
    // Only a point beyond the centre towards the corner, on both axes, can be cut off by the
    // curve.
    if ((left ? px >= cx[k] : px <= cx[k]) || (top ? py >= cy[k] : py <= cy[k])) continue;
    // Dividing by the radii turns the ellipse into a unit circle: with radii of 10 at the origin,
    // (1, 1) gives 1.62, outside, and (3, 3) gives 0.98, inside.
    const float nx = (px - cx[k]) / r.x[k], ny = (py - cy[k]) / r.y[k];
    if (nx * nx + ny * ny > 1.0f) return false;
  }
  return true;
}

}  // namespace qstl::rml::paint
