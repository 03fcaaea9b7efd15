// File: rml/style_types.h
//
// Computed style values of an element: what the cascade hands to layout and
// painting. Lengths are in pixels after dp, em, rem, vw and vh are resolved;
// percentages stay percentages until layout knows what they refer to.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace qstl::rml {

struct Colour {
  uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  bool operator==(const Colour&) const = default;
};

// A length, a percentage or auto ("none" for max sizes is +infinity).
struct LengthPct {
  float value = 0.0f;
  bool percent = false;
  bool automatic = false;

  static LengthPct px(float v) { return {v, false, false}; }
  static LengthPct pct(float v) { return {v, true, false}; }
  static LengthPct autos() { return {0.0f, false, true}; }
  // The length in pixels against a reference length; `fallback` for auto
  // or for a percentage of an unknown (negative) reference.
  float resolve(float reference, float fallback) const {
    if (automatic) return fallback;
    if (percent) return reference < 0.0f ? fallback : value * reference / 100.0f;
    return value;
  }
  bool operator==(const LengthPct&) const = default;
};

inline constexpr float kNoLimit = std::numeric_limits<float>::infinity();

// Keyword order as in RmlUi's property enumerations, so keyword indices
// given by callers (display: 0 none, 5 flex) mean the same.
enum class Display : uint8_t { none, block, inline_, inline_block, flow_root, flex, inline_flex };
enum class Position : uint8_t { static_, relative, absolute, fixed };
enum class Overflow : uint8_t { visible, hidden, auto_, scroll };
enum class FlexDirection : uint8_t { row, row_reverse, column, column_reverse };
enum class FlexWrap : uint8_t { nowrap, wrap, wrap_reverse };
enum class JustifyContent : uint8_t { flex_start, flex_end, center, space_between, space_around, space_evenly };
enum class AlignItems : uint8_t { flex_start, flex_end, center, baseline, stretch };
enum class AlignSelf : uint8_t { auto_, flex_start, flex_end, center, baseline, stretch };
enum class AlignContent : uint8_t { flex_start, flex_end, center, space_between, space_around, space_evenly, stretch };
enum class WhiteSpace : uint8_t { normal, pre, nowrap, pre_wrap, pre_line };
enum class WordBreak : uint8_t { normal, break_all, break_word };
enum class TextAlign : uint8_t { left, right, center, justify };
enum class BoxSizing : uint8_t { content_box, border_box };
enum class Visibility : uint8_t { visible, hidden };
enum class PointerEvents : uint8_t { auto_, none };
enum class FontStyle : uint8_t { normal, italic };
enum class Focus : uint8_t { none, auto_ };
enum class TabIndex : uint8_t { none, auto_ };

enum Side : int { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };

struct ComputedValues {
  Display display = Display::inline_;
  Position position = Position::static_;
  BoxSizing box_sizing = BoxSizing::content_box;
  LengthPct width = LengthPct::autos(), height = LengthPct::autos();
  LengthPct min_width, min_height;
  LengthPct max_width = LengthPct::px(kNoLimit), max_height = LengthPct::px(kNoLimit);
  LengthPct inset[4] = {LengthPct::autos(), LengthPct::autos(), LengthPct::autos(), LengthPct::autos()};
  LengthPct margin[4];
  LengthPct padding[4];
  float border_width[4] = {0, 0, 0, 0};
  Colour border_colour[4];
  LengthPct border_radius[4];  // top-left, top-right, bottom-right, bottom-left
  Overflow overflow_x = Overflow::visible, overflow_y = Overflow::visible;
  int z_index = 0;
  bool z_index_auto = true;
  float opacity = 1.0f;
  Colour background_colour;
  Colour image_colour{255, 255, 255, 255};
  // Inherited.
  Colour colour{0, 0, 0, 255};
  std::string font_family;
  float font_size = 16.0f;
  int font_weight = 400;
  FontStyle font_style = FontStyle::normal;
  float line_height = 1.2f;      // a factor of font_size when line_height_factor
  bool line_height_factor = true;
  float letter_spacing = 0.0f;
  TextAlign text_align = TextAlign::left;
  WhiteSpace white_space = WhiteSpace::normal;
  WordBreak word_break = WordBreak::normal;
  Visibility visibility = Visibility::visible;
  PointerEvents pointer_events = PointerEvents::auto_;
  // Flex.
  FlexDirection flex_direction = FlexDirection::row;
  FlexWrap flex_wrap = FlexWrap::nowrap;
  JustifyContent justify_content = JustifyContent::flex_start;
  AlignItems align_items = AlignItems::stretch;
  AlignSelf align_self = AlignSelf::auto_;
  AlignContent align_content = AlignContent::stretch;
  float flex_grow = 0.0f, flex_shrink = 1.0f;
  LengthPct flex_basis = LengthPct::autos();
  LengthPct row_gap, column_gap;
  // Interaction.
  Focus focus = Focus::auto_;
  TabIndex tab_index = TabIndex::none;
  // Kept as text for the animation and paint stages.
  std::string transition, animation, transform, decorator, box_shadow, filter, backdrop_filter;

  bool operator==(const ComputedValues&) const = default;
  float used_line_height() const { return line_height_factor ? line_height * font_size : line_height; }
};

}  // namespace qstl::rml
