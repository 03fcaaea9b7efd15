// Filters: `filter` read into a group's blur, opacity, drop shadows and
// one colour matrix for its colour functions, and the `backdrop-filter`
// blur the painter reads.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paint/painter.h"
#include "style/values.h"

namespace qstl::rml::paint {
namespace {

using ColourMatrix = std::array<float, 20>;

// `a` after `b`: the matrix that maps a colour through b, then through a.
ColourMatrix then(const ColourMatrix& a, const ColourMatrix& b) {
  // Both are four rows of five with an implied last row 0 0 0 0 1, which is why a's own constant
  // joins in at column 4. Invert (-1, constant 1) after brightness 0.5 gives weight -0.5 and
  // constant 1.
  ColourMatrix out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 5; ++c) {
      float v = c == 4 ? a[static_cast<size_t>(r * 5 + 4)] : 0.0f;
      for (int k = 0; k < 4; ++k) v += a[static_cast<size_t>(r * 5 + k)] * b[static_cast<size_t>(k * 5 + c)];
      out[static_cast<size_t>(r * 5 + c)] = v;
    }
  }
  return out;
}

// A matrix that leaves alpha and adds `offset` to each colour channel
// after weighting them by the 3x3 `rgb`.
ColourMatrix colour_matrix(const float (&rgb)[9], float offset) {
  return {rgb[0], rgb[1], rgb[2], 0, offset, rgb[3], rgb[4], rgb[5], 0, offset,
          rgb[6], rgb[7], rgb[8], 0, offset, 0,      0,      0,      1, 0};
}

// The matrix of one colour function at its amount (a number, 1 = 100%,
// or for hue-rotate an angle in radians); nullopt for another name.
std::optional<ColourMatrix> colour_function(const std::string& name, float s) {
  // The share of the original colour that is kept: where t is used, amount 0 gives the identity
  // and 1 the full effect.
  const float t = 1.0f - s;
  if (name == "brightness") {
    const float m[9] = {s, 0, 0, 0, s, 0, 0, 0, s};
    return colour_matrix(m, 0);
  }
  if (name == "contrast") {
    const float m[9] = {s, 0, 0, 0, s, 0, 0, 0, s};
    // The constant keeps mid-grey fixed: at s = 2 it is -0.5, so 0.5 stays 0.5 and 0.75 becomes 1.
    return colour_matrix(m, 0.5f - 0.5f * s);
  }
  if (name == "invert") {
    // At s = 1 this is 1 - x, so 0.2 becomes 0.8; at s = 0.5 the weight is 0 and each channel
    // turns 0.5.
    const float d = 1.0f - 2.0f * s;
    const float m[9] = {d, 0, 0, 0, d, 0, 0, 0, d};
    return colour_matrix(m, s);
  }
  if (name == "grayscale") {
    // At full effect the three rows are equal, so the channels come out the same. Each row sums to
    // 1, which leaves greys unchanged.
    const float m[9] = {0.2126f + 0.7874f * t, 0.7152f - 0.7152f * t, 0.0722f - 0.0722f * t,
                        0.2126f - 0.2126f * t, 0.7152f + 0.2848f * t, 0.0722f - 0.0722f * t,
                        0.2126f - 0.2126f * t, 0.7152f - 0.7152f * t, 0.0722f + 0.9278f * t};
    return colour_matrix(m, 0);
  }
  if (name == "sepia") {
    const float m[9] = {0.393f + 0.607f * t, 0.769f - 0.769f * t, 0.189f - 0.189f * t,
                        0.349f - 0.349f * t, 0.686f + 0.314f * t, 0.168f - 0.168f * t,
                        0.272f - 0.272f * t, 0.534f - 0.534f * t, 0.131f + 0.869f * t};
    return colour_matrix(m, 0);
  }
  if (name == "saturate") {
    // Built on s, not t: 0 gives grey, 1 the identity, and amounts above 1 push the channels
    // further apart.
    const float m[9] = {0.213f + 0.787f * s, 0.715f - 0.715f * s, 0.072f - 0.072f * s,
                        0.213f - 0.213f * s, 0.715f + 0.285f * s, 0.072f - 0.072f * s,
                        0.213f - 0.213f * s, 0.715f - 0.715f * s, 0.072f + 0.928f * s};
    return colour_matrix(m, 0);
  }
  if (name == "hue-rotate") {
    // The cosine and sine terms cancel out within each row, so rows sum to 1 and greys keep their
    // value at every angle; angle 0 is the identity.
    const float c = std::cos(s), n = std::sin(s);
    const float m[9] = {0.213f + c * 0.787f - n * 0.213f, 0.715f - c * 0.715f - n * 0.715f,
                        0.072f - c * 0.072f + n * 0.928f, 0.213f - c * 0.213f + n * 0.143f,
                        0.715f + c * 0.285f + n * 0.140f, 0.072f - c * 0.072f - n * 0.283f,
                        0.213f - c * 0.213f - n * 0.787f, 0.715f - c * 0.715f + n * 0.715f,
                        0.072f + c * 0.928f + n * 0.072f};
    return colour_matrix(m, 0);
  }
  return std::nullopt;
}

// The amount of a colour function: empty means its default; a negative
// amount, or a unit it does not take, is refused. Grayscale, sepia and
// invert stop at 100%.
std::optional<float> colour_amount(const std::string& name, std::string_view argument) {
  const bool angle = name == "hue-rotate";
  // An empty argument means full effect, or no turn for hue-rotate.
  if (style::trim(argument).empty()) return angle ? 0.0f : 1.0f;
  auto d = style::parse_dimension(style::trim(argument));
  if (!d || !std::isfinite(d->value)) return std::nullopt;
  if (angle) {
    if (d->unit == style::Unit::deg) return d->value * std::numbers::pi_v<float> / 180.0f;
    // A bare number is an angle just when it is 0; 90deg above becomes about 1.571.
    if (d->unit == style::Unit::rad || (d->unit == style::Unit::number && d->value == 0)) return d->value;
    return std::nullopt;
  }
  if (d->unit != style::Unit::number && d->unit != style::Unit::percent) return std::nullopt;
  // 150% and 1.5 both give 1.5, which brightness, contrast and saturate keep.
  float s = d->unit == style::Unit::percent ? d->value / 100.0f : d->value;
  if (s < 0) return std::nullopt;
  if (name == "grayscale" || name == "sepia" || name == "invert") s = std::min(s, 1.0f);
  return s;
}

}  // namespace

// Items that can't be read are counted in left_out and skipped while the rest still apply. Order
// is kept within the matrix and within the shadow list, but not between the separate fields.
Filter parse_filter(const std::string& text, float dp) {
  Filter f;
  for (std::string_view item : style::split_components(text)) {
    const std::string lower = style::to_lower(item);
    const size_t open = lower.find('(');
    // The npos test comes first so that back() isn't called on an empty string.
    if (open == std::string::npos || lower.back() != ')') {
      ++f.left_out;
      continue;
    }
    const std::string name = lower.substr(0, open);
    // For "blur(4px)" open is 4 and the size 9, so 3 characters from 5 on: "4px". The view points
    // into lower, which must outlive it.
    const std::string_view argument = std::string_view(lower).substr(open + 1, lower.size() - open - 2);
    if (name == "drop-shadow") {
      // One shadow of two or three lengths and a colour; no spread.
      const std::vector<Shadow> one = parse_shadows(std::string(argument), dp);
      size_t lengths = 0;
      // Counted because a fourth length of 0 would pass the spread test below.
      for (std::string_view token : style::split_components(argument)) lengths += style::parse_dimension(token) ? 1 : 0;
      if (one.size() == 1 && !one[0].inset && one[0].spread == 0 && lengths <= 3 &&
          std::isfinite(one[0].x) && std::isfinite(one[0].y) && std::isfinite(one[0].blur)) {
        f.shadows.push_back(one[0]);
      } else {
        ++f.left_out;
      }
      continue;
    }
    if (name != "blur" && name != "opacity") {
      const std::optional<float> amount = colour_amount(name, argument);
      const std::optional<ColourMatrix> m = amount ? colour_function(name, *amount) : std::nullopt;
      // The new function goes on the left, so functions apply in written order: brightness(50%)
      // then invert(1) takes 1 to 0.5, the reverse order takes it to 0.
      if (m) f.matrix = then(*m, f.matrix), f.recolours = true;
      else ++f.left_out;
      continue;
    }
    auto d = style::parse_dimension(style::trim(argument));
    if (!d || !std::isfinite(d->value)) {
      ++f.left_out;
      continue;
    }
    if (name == "blur" && d->value >= 0 &&
        (d->unit == style::Unit::px || d->unit == style::Unit::dp || d->unit == style::Unit::number)) {
      // Blurs add up: 4dp at dp = 2 and 3px make 11. Zero is accepted without effect, while a
      // negative radius falls through to left_out.
      if (d->value > 0) f.blur += d->unit == style::Unit::dp ? d->value * dp : d->value;
    } else if (name == "opacity" && (d->unit == style::Unit::number || d->unit == style::Unit::percent)) {
      // Opacities multiply, so 50% twice gives 0.25. Out-of-range values are clamped here, not
      // refused like a negative colour amount.
      f.opacity *= std::clamp(d->unit == style::Unit::percent ? d->value / 100.0f : d->value, 0.0f, 1.0f);
    } else {
      ++f.left_out;
    }
  }
  return f;
}

// Any ratio would do for dp, as just the count of refused items is used.
bool reads_filter(const std::string& text) { return is_none(text) || parse_filter(text, 1.0f).left_out == 0; }

bool reads_backdrop_filter(const std::string& text) {
  if (is_none(text)) return true;
  const std::string f = style::to_lower(style::trim(text));
  // rfind at position 0 is a prefix test. Passing both tests means at least 6 characters, so size
  // - 6 can't wrap below; "blur(8px)" leaves "8px".
  if (f.rfind("blur(", 0) != 0 || f.back() != ')') return false;
  const auto d = style::parse_dimension(style::trim(std::string_view(f).substr(5, f.size() - 6)));
  return d && std::isfinite(d->value) && d->value >= 0 &&
         (d->unit == style::Unit::px || d->unit == style::Unit::dp || d->unit == style::Unit::number);
}

}  // namespace qstl::rml::paint
