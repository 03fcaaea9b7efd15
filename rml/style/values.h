// Value parsing shared by the property table and the animation stage:
// splitting a value into components, numbers with units, colours.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rml/style_types.h"

namespace qstl::rml::style {

enum class Unit : uint8_t { number, px, dp, percent, em, rem, vw, vh, deg, rad, s, ms };

struct Dimension {
  float value = 0.0f;
  Unit unit = Unit::number;
};

// What relative units resolve against.
struct UnitContext {
  float font_size = 16.0f;       // em of this element (parent's for font-size)
  float root_font_size = 16.0f;  // rem
  float dp_ratio = 1.0f;
  float viewport_width = 0.0f, viewport_height = 0.0f;
};

std::string_view trim(std::string_view s);
std::string to_lower(std::string_view s);
// Splits at top-level whitespace (not inside parentheses or quotes).
std::vector<std::string_view> split_components(std::string_view value);
// Splits at top-level commas.
std::vector<std::string_view> split_commas(std::string_view value);

std::optional<float> parse_number(std::string_view text);
std::optional<Dimension> parse_dimension(std::string_view text);
// A length or percentage in pixels (percent kept); "auto" only when allowed.
std::optional<LengthPct> parse_length(std::string_view text, const UnitContext& ctx, bool allow_auto);
std::optional<Colour> parse_colour(std::string_view text);
// Seconds of a time value ("0.15s", "200ms").
std::optional<float> parse_time(std::string_view text);
// Degrees of an angle ("45deg", "1rad", "0.5turn").
std::optional<float> parse_angle(std::string_view text);

// True when the text contains "var(".
bool has_var(std::string_view text);

// What a warning quotes of a piece of sheet text: at most `limit` bytes,
// cut at a character boundary and ended with "…" when longer.
std::string excerpt(std::string_view text, size_t limit = 120);

}  // namespace qstl::rml::style
