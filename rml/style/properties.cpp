// The property table and the value rules of each property.
#include "style/properties.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace qstl::rml::style {
namespace {

// property_info and find_property use a PropertyId as the row number, so the rows must stand in
// the order of the enum.
constexpr PropertyInfo kProperties[] = {
#define RML_PROPERTY(id, name, inherited, initial) {name, inherited, initial},
#include "style/properties.def"
#undef RML_PROPERTY
};

// Matches one keyword without regard to case or outer white space. The table's names must be lower
// case, since only the value is lowered. On no match it returns false and leaves out as it was, so
// a refused declaration doesn't disturb the value set before it.
template <typename E>
bool keyword(std::string_view value, std::initializer_list<std::pair<const char*, E>> table, E& out) {
  std::string v = to_lower(trim(value));
  for (const auto& [name, e] : table) {
    if (v == name) {
      out = e;
      return true;
    }
  }
  return false;
}

// For properties that may be negative, such as margins and insets. The parsed value goes through a
// temporary, so a failure leaves out alone.
bool length(std::string_view v, const UnitContext& ctx, bool allow_auto, LengthPct& out) {
  auto l = parse_length(v, ctx, allow_auto);
  if (!l) return false;
  out = *l;
  return true;
}

// Auto is let through before the sign is looked at, because its value field carries no length.
// Whether auto parses at all is up to allow_auto.
bool nonneg_length(std::string_view v, const UnitContext& ctx, bool allow_auto, LengthPct& out) {
  auto l = parse_length(v, ctx, allow_auto);
  if (!l || (!l->automatic && l->value < 0)) return false;
  out = *l;
  return true;
}

// "none" is stored as the pixel length kNoLimit, so a maximum is always a length and needs no
// separate flag. Auto is refused, unlike for widths and minimums.
bool max_length(std::string_view v, const UnitContext& ctx, LengthPct& out) {
  if (to_lower(trim(v)) == "none") {
    out = LengthPct::px(kNoLimit);
    return true;
  }
  return nonneg_length(v, ctx, false, out);
}

// The result is a plain float with no percent flag, so percentages are refused rather than stored
// as if they were pixels. The keywords give 1, 3 and 5 pixels.
bool border_width(std::string_view v, const UnitContext& ctx, float& out) {
  std::string k = to_lower(trim(v));
  if (k == "thin") { out = 1; return true; }
  if (k == "medium") { out = 3; return true; }
  if (k == "thick") { out = 5; return true; }
  auto l = parse_length(v, ctx, false);
  if (!l || l->percent || l->value < 0) return false;
  out = l->value;
  return true;
}

bool colour(std::string_view v, Colour& out) {
  auto c = parse_colour(v);
  if (!c) return false;
  out = *c;
  return true;
}

// With nonneg set a negative number is refused, not clamped to zero.
bool number(std::string_view v, float& out, bool nonneg) {
  auto n = parse_number(v);
  if (!n || (nonneg && *n < 0)) return false;
  out = *n;
  return true;
}

// Properties the later stages read as text: anything balanced passes.
bool text_value(std::string_view v, std::string& out) {
  // Keeps the text's case, lowering only a copy for the comparison. "none" becomes an empty
  // string, which is how other stages recognise that nothing is set: creates_stacking_context, for
  // one, tests transform and filter with empty().
  out = std::string(trim(v));
  if (to_lower(out) == "none") out.clear();
  return true;
}

bool overflow(std::string_view v, Overflow& out) {
  return keyword<Overflow>(v, {{"visible", Overflow::visible}, {"hidden", Overflow::hidden},
                               {"auto", Overflow::auto_}, {"scroll", Overflow::scroll}}, out);
}

// Normalises a family list to lower-case names joined by bare commas, with matching quotes
// removed: "'Open Face', Serif" becomes "open face,serif". Spellings that differ only in case or
// quotes thus give equal strings. One empty name refuses the whole list, and out is written only
// at the end.
bool font_family(std::string_view v, std::string& out) {
  std::string joined;
  for (std::string_view part : split_commas(v)) {
    part = trim(part);
    if (part.size() >= 2 && (part.front() == '"' || part.front() == '\'') && part.back() == part.front()) {
      part = part.substr(1, part.size() - 2);
    }
    if (part.empty()) return false;
    if (!joined.empty()) joined += ',';
    joined += to_lower(part);
  }
  out = joined;
  return true;
}

// Relative sizes are measured against the parent's font size, not the element's own, which is
// still being computed. With a parent of 20, "150%" gives 30 and "2em" gives 40; without a parent
// the base is 16.
bool font_size(std::string_view v, const ComputedValues* parent, const UnitContext& ctx, float& out) {
  float parent_size = parent != nullptr ? parent->font_size : 16.0f;
  std::string k = to_lower(trim(v));
  static const std::pair<const char*, float> kSizes[] = {
      {"xx-small", 9}, {"x-small", 10}, {"small", 13}, {"medium", 16},
      {"large", 18},   {"x-large", 24}, {"xx-large", 32}};
  for (const auto& [name, px] : kSizes) {
    if (k == name) { out = px; return true; }
  }
  auto d = parse_dimension(v);
  if (!d) return false;
  UnitContext c = ctx;
  // Set explicitly so that em follows the parent whatever font size the caller's context holds.
  c.font_size = parent_size;
  if (d->unit == Unit::percent) {
    out = d->value * parent_size / 100.0f;
  } else {
    auto l = parse_length(v, c, false);
    if (!l) return false;
    out = l->value;
  }
  return out >= 0;
}

// "bolder" and "lighter" step 300 from the parent's weight, held within 100 and 900: from 700,
// bolder gives 900 and lighter 400. Numbers must lie in 1 to 1000 and are rounded to a whole
// weight.
bool font_weight(std::string_view v, const ComputedValues* parent, int& out) {
  std::string k = to_lower(trim(v));
  int parent_weight = parent != nullptr ? parent->font_weight : 400;
  if (k == "normal") { out = 400; return true; }
  if (k == "bold") { out = 700; return true; }
  if (k == "bolder") { out = std::min(900, parent_weight + 300); return true; }
  if (k == "lighter") { out = std::max(100, parent_weight - 300); return true; }
  auto n = parse_number(v);
  if (!n || *n < 1 || *n > 1000) return false;
  out = static_cast<int>(std::lround(*n));
  return true;
}

// Stores either a factor of the font size or a fixed length, told apart by line_height_factor; the
// two fields must be set together. "1.5" and "150%" both give the factor 1.5, while "24px" gives a
// length. "normal" is the factor 1.2.
bool line_height(std::string_view v, const UnitContext& ctx, ComputedValues& cv) {
  std::string k = to_lower(trim(v));
  if (k == "normal") {
    cv.line_height = 1.2f;
    cv.line_height_factor = true;
    return true;
  }
  auto d = parse_dimension(v);
  if (!d) return false;
  if (d->unit == Unit::number || d->unit == Unit::percent) {
    // A percentage is kept as a factor, so descendants inherit the ratio and scale it by their own
    // font size.
    float f = d->unit == Unit::percent ? d->value / 100.0f : d->value;
    if (f < 0) return false;
    cv.line_height = f;
    cv.line_height_factor = true;
    return true;
  }
  auto l = parse_length(v, ctx, false);
  if (!l || l->value < 0) return false;
  cv.line_height = l->value;
  cv.line_height_factor = false;
  return true;
}

// Serves "inherit" and "unset" in apply_property. Each property with a field in ComputedValues
// needs a row here; one without a row falls to the default and "inherit" then leaves the target
// unchanged. Box sides and corners map to array slots, so a row's index must agree with the one
// apply_property writes.
void copy_property(PropertyId id, const ComputedValues& from, ComputedValues& to) {
  switch (id) {
#define COPY(pid, field) case PropertyId::pid: to.field = from.field; break;
    COPY(display, display) COPY(position, position) COPY(box_sizing, box_sizing)
    COPY(width, width) COPY(height, height) COPY(min_width, min_width) COPY(min_height, min_height)
    COPY(max_width, max_width) COPY(max_height, max_height)
    COPY(top, inset[kTop]) COPY(right, inset[kRight]) COPY(bottom, inset[kBottom]) COPY(left, inset[kLeft])
    COPY(margin_top, margin[kTop]) COPY(margin_right, margin[kRight])
    COPY(margin_bottom, margin[kBottom]) COPY(margin_left, margin[kLeft])
    COPY(padding_top, padding[kTop]) COPY(padding_right, padding[kRight])
    COPY(padding_bottom, padding[kBottom]) COPY(padding_left, padding[kLeft])
    COPY(border_top_width, border_width[kTop]) COPY(border_right_width, border_width[kRight])
    COPY(border_bottom_width, border_width[kBottom]) COPY(border_left_width, border_width[kLeft])
    COPY(border_top_color, border_colour[kTop]) COPY(border_right_color, border_colour[kRight])
    COPY(border_bottom_color, border_colour[kBottom]) COPY(border_left_color, border_colour[kLeft])
    COPY(border_top_left_radius, border_radius[0]) COPY(border_top_right_radius, border_radius[1])
    COPY(border_bottom_right_radius, border_radius[2]) COPY(border_bottom_left_radius, border_radius[3])
    COPY(overflow_x, overflow_x) COPY(overflow_y, overflow_y) COPY(opacity, opacity)
    COPY(background_color, background_colour) COPY(image_color, image_colour) COPY(color, colour)
    COPY(font_family, font_family) COPY(font_size, font_size) COPY(font_weight, font_weight)
    COPY(font_style, font_style) COPY(letter_spacing, letter_spacing) COPY(text_align, text_align)
    COPY(white_space, white_space) COPY(word_break, word_break) COPY(visibility, visibility)
    COPY(pointer_events, pointer_events) COPY(flex_direction, flex_direction) COPY(flex_wrap, flex_wrap)
    COPY(justify_content, justify_content) COPY(align_items, align_items) COPY(align_self, align_self)
    COPY(align_content, align_content) COPY(flex_grow, flex_grow) COPY(flex_shrink, flex_shrink)
    COPY(flex_basis, flex_basis) COPY(row_gap, row_gap) COPY(column_gap, column_gap) COPY(focus, focus)
    COPY(tab_index, tab_index) COPY(transition, transition) COPY(animation, animation)
    COPY(transform, transform) COPY(decorator, decorator) COPY(box_shadow, box_shadow)
    COPY(filter, filter) COPY(backdrop_filter, backdrop_filter)
#undef COPY
    case PropertyId::z_index:
      // The number and the auto flag belong together. Copying the 0 of an auto parent without its
      // flag would read as an explicit z-index of 0, and a positioned box would then form a
      // stacking context.
      to.z_index = from.z_index;
      to.z_index_auto = from.z_index_auto;
      break;
    case PropertyId::line_height:
      // A length copied without its flag would be read as a factor, or the other way round.
      to.line_height = from.line_height;
      to.line_height_factor = from.line_height_factor;
      break;
    default: break;
  }
}

struct Shorthand {
  const char* name;
  // Longhands in top, right, bottom, left order for box shorthands.
  std::vector<const char*> longhands;
};

// Spreads one to four values over four longhands, missing ones taken from the opposite side: "1px
// 2px 3px" gives 1px, 2px, 3px and 2px for the left. The names must come in top, right, bottom,
// left order, or clockwise from the top-left corner for radii. The values themselves are checked
// later, in expand_declaration.
bool expand_box(std::string_view value, const char* const names[4], bool important,
                std::vector<Declaration>& out) {
  auto parts = split_components(value);
  if (parts.empty() || parts.size() > 4) return false;
  std::string_view v[4];
  v[0] = parts[0];
  v[1] = parts.size() > 1 ? parts[1] : v[0];
  v[2] = parts.size() > 2 ? parts[2] : v[0];
  v[3] = parts.size() > 3 ? parts[3] : v[1];
  for (int i = 0; i < 4; ++i) out.push_back({names[i], std::string(v[i]), important, false});
  return true;
}

// Style words are recognised so that they can be accepted, but no longhand stores one. In the
// border shorthands, none and hidden act through the width, and the others change nothing.
bool is_border_style(std::string_view v) {
  std::string k = to_lower(v);
  return k == "none" || k == "solid" || k == "hidden" || k == "dotted" || k == "dashed" ||
         k == "double" || k == "groove" || k == "ridge" || k == "inset" || k == "outset";
}

// "border: 1dp solid #fff" and the per-side forms.
bool expand_border_side(std::string_view value, const char* width_name, const char* colour_name,
                        bool important, std::vector<Declaration>& out) {
  // Starting values for parts the shorthand leaves out. Both longhands are emitted in any case, so
  // "border: red" also sets the width to 0 and overrides an earlier width.
  std::string width = "0", col = "transparent";
  bool any = false;
  for (std::string_view part : split_components(value)) {
    any = true;
    // Parts may come in any order, each recognised by its form: "2px solid red" and "red solid
    // 2px" both give width "2px" and colour "red". A part that is no style, colour or width
    // refuses the declaration.
    if (is_border_style(part)) {
      if (to_lower(part) == "none" || to_lower(part) == "hidden") width = "0";
      continue;
    }
    if (parse_colour(part)) col = std::string(part);
    else if (parse_dimension(part) || part == "thin" || part == "medium" || part == "thick") width = std::string(part);
    else return false;
  }
  if (!any) return false;
  out.push_back({width_name, width, important, false});
  out.push_back({colour_name, col, important, false});
  return true;
}

}  // namespace

const PropertyInfo& property_info(PropertyId id) { return kProperties[static_cast<size_t>(id)]; }

// A linear search for the exact name, so the caller must pass it in the table's spelling.
// PropertyId::count is one past the last real property and bounds the loop.
std::optional<PropertyId> find_property(std::string_view name) {
  for (size_t i = 0; i < static_cast<size_t>(PropertyId::count); ++i) {
    if (name == kProperties[i].name) return static_cast<PropertyId>(i);
  }
  return std::nullopt;
}

// Names that have no PropertyId of their own. Each one listed needs a branch in
// expand_declaration, since apply_property can't take it.
bool is_shorthand(std::string_view name) {
  static const char* const kShorthands[] = {
      "margin", "padding", "border-width", "border-color", "border-style", "border", "border-top",
      "border-right", "border-bottom", "border-left", "border-radius", "inset", "overflow", "flex",
      "flex-flow", "gap", "font", "background", "place-items"};
  for (const char* s : kShorthands) {
    if (name == s) return true;
  }
  return false;
}

// Custom properties pass by their "--" prefix alone, whatever follows it.
bool is_known_property(std::string_view name) {
  return find_property(name).has_value() || is_shorthand(name) || name.substr(0, 2) == "--";
}

// Turns one declaration into checked longhands. They are collected in a local vector and moved to
// out only once all of them pass, so a refused shorthand adds nothing, not even its good parts.
// Returns false for an empty value, an unknown name or a value that any longhand refuses.
bool expand_declaration(std::string_view name, std::string_view value, bool important,
                        std::vector<Declaration>& out) {
  value = trim(value);
  if (value.empty()) return false;
  // With var() the value is unknown until an element's custom properties are, so the declaration
  // is kept whole under its own name, shorthand or not, with has_var set. compute_element calls
  // this function again with the substituted text.
  if (has_var(value)) {
    out.push_back({std::string(name), std::string(value), important, true});
    return true;
  }
  std::string lowered = to_lower(value);
  // A keyword that stands for the whole value is handed to each longhand as it is; apply_property
  // resolves it there, against the parent or the property table.
  bool global = lowered == "inherit" || lowered == "initial";
  static const char* const kMargin[4] = {"margin-top", "margin-right", "margin-bottom", "margin-left"};
  static const char* const kPadding[4] = {"padding-top", "padding-right", "padding-bottom", "padding-left"};
  static const char* const kBorderWidth[4] = {"border-top-width", "border-right-width", "border-bottom-width",
                                              "border-left-width"};
  static const char* const kBorderColour[4] = {"border-top-color", "border-right-color", "border-bottom-color",
                                               "border-left-color"};
  static const char* const kRadius[4] = {"border-top-left-radius", "border-top-right-radius",
                                         "border-bottom-right-radius", "border-bottom-left-radius"};
  static const char* const kInset[4] = {"top", "right", "bottom", "left"};
  std::vector<Declaration> longhands;
  // Gives each named longhand the whole value. It returns true so that it can stand in the
  // conditional expressions below.
  auto all = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) longhands.push_back({n, std::string(value), important, false});
    return true;
  };
  // One or two values; a single one serves both longhands.
  auto pair = [&](const char* first, const char* second) {
    // "gap: 4px 8px" gives row-gap 4px and column-gap 8px. A global keyword needs no branch of its
    // own, being a single value that goes to both.
    auto parts = split_components(value);
    if (parts.empty() || parts.size() > 2) return false;
    longhands.push_back({first, std::string(parts[0]), important, false});
    longhands.push_back({second, std::string(parts.size() > 1 ? parts[1] : parts[0]), important, false});
    return true;
  };
  bool ok = true;
  if (name == "margin") ok = global ? all({kMargin[0], kMargin[1], kMargin[2], kMargin[3]}) : expand_box(value, kMargin, important, longhands);
  else if (name == "padding") ok = global ? all({kPadding[0], kPadding[1], kPadding[2], kPadding[3]}) : expand_box(value, kPadding, important, longhands);
  else if (name == "border-width") ok = global ? all({kBorderWidth[0], kBorderWidth[1], kBorderWidth[2], kBorderWidth[3]}) : expand_box(value, kBorderWidth, important, longhands);
  else if (name == "border-color") ok = global ? all({kBorderColour[0], kBorderColour[1], kBorderColour[2], kBorderColour[3]}) : expand_box(value, kBorderColour, important, longhands);
  else if (name == "border-radius") ok = global ? all({kRadius[0], kRadius[1], kRadius[2], kRadius[3]}) : expand_box(value, kRadius, important, longhands);
  else if (name == "inset") ok = global ? all({"top", "right", "bottom", "left"}) : expand_box(value, kInset, important, longhands);
  else if (name == "border-style") {
    // Checks the words but emits no longhand, so a valid border-style is accepted and leaves the
    // computed values unchanged.
    for (std::string_view p : split_components(value)) ok = ok && is_border_style(p);
  } else if (name == "border") {
    if (global) {
      all({kBorderWidth[0], kBorderWidth[1], kBorderWidth[2], kBorderWidth[3], kBorderColour[0],
           kBorderColour[1], kBorderColour[2], kBorderColour[3]});
    } else {
      // The same text is parsed once for each side, and the loop stops at the first failure. What
      // was already collected is dropped with the local vector.
      for (int i = 0; i < 4 && ok; ++i) ok = expand_border_side(value, kBorderWidth[i], kBorderColour[i], important, longhands);
    }
  } else if (name == "border-top" || name == "border-right" || name == "border-bottom" || name == "border-left") {
    // The index picks the same side from both name arrays, which share the order top, right,
    // bottom, left.
    int side = name == "border-top" ? 0 : name == "border-right" ? 1 : name == "border-bottom" ? 2 : 3;
    ok = global ? all({kBorderWidth[side], kBorderColour[side]})
                : expand_border_side(value, kBorderWidth[side], kBorderColour[side], important, longhands);
  } else if (name == "overflow") {
    ok = pair("overflow-x", "overflow-y");
  } else if (name == "gap") {
    ok = pair("row-gap", "column-gap");
  } else if (name == "flex") {
    auto parts = split_components(value);
    // The values a flex shorthand starts from: 0 1 auto. "none" turns this into 0 0 auto and
    // "auto" into 1 1 auto.
    std::string grow = "0", shrink = "1", basis = "auto";
    if (lowered == "none") { grow = "0"; shrink = "0"; }
    else if (lowered == "auto") { grow = "1"; shrink = "1"; }
    else if (global) { grow = shrink = basis = lowered; }
    else {
      ok = !parts.empty() && parts.size() <= 3;
      // The first number is the grow factor and the second the shrink factor; a third part, even a
      // bare number, can only be the basis. "2 30px" gives 2, 1, 30px, and "1 0 0" gives 1, 0, 0.
      // A second part that fits neither role refuses the value.
      size_t numbers = 0;
      bool basis_set = false;
      for (std::string_view p : parts) {
        auto n = parse_number(p);
        if (n && numbers < 2 && !(basis_set && numbers == 0 && false)) {
          (numbers == 0 ? grow : shrink) = std::string(p);
          ++numbers;
        } else if (!basis_set) {
          basis = std::string(p);
          basis_set = true;
        } else {
          ok = false;
        }
      }
      // "flex: 1" means a zero basis.
      if (ok && numbers > 0 && !basis_set) basis = "0";
    }
    longhands.push_back({"flex-grow", grow, important, false});
    longhands.push_back({"flex-shrink", shrink, important, false});
    longhands.push_back({"flex-basis", basis, important, false});
  } else if (name == "flex-flow") {
    // Direction and wrap are told apart by their keywords, so they may come in either order. Any
    // other word refuses the declaration.
    for (std::string_view p : split_components(value)) {
      std::string k = to_lower(p);
      if (k == "row" || k == "row-reverse" || k == "column" || k == "column-reverse") {
        longhands.push_back({"flex-direction", k, important, false});
      } else if (k == "nowrap" || k == "wrap" || k == "wrap-reverse") {
        longhands.push_back({"flex-wrap", k, important, false});
      } else {
        ok = false;
      }
    }
  } else if (name == "background") {
    // Only a colour is drawn as a background; images go through decorators.
    ok = global || parse_colour(value).has_value() || lowered == "none";
    // "none" isn't a colour that the check below would accept, so it is replaced by transparent,
    // which overrides a colour set earlier in the cascade.
    longhands.push_back({"background-color", lowered == "none" ? "transparent" : std::string(value), important, false});
  } else if (name == "place-items") {
    // The whole value goes to align-items, so it must be a single keyword of that property; two
    // words fail the check at the end.
    longhands.push_back({"align-items", std::string(value), important, false});
  } else if (name == "font") {
    // "[style] [weight] size[/line-height] family".
    auto parts = split_components(value);
    // Stays false until a size is found, so a value with only style or weight words is refused.
    // "italic 700 16px/1.5 Open Face" gives style italic, weight 700, size 16px, line height 1.5
    // and the family "Open Face".
    ok = false;
    for (size_t i = 0; i < parts.size(); ++i) {
      std::string_view p = parts[i];
      std::string k = to_lower(p);
      if (k == "italic" || k == "normal") {
        longhands.push_back({"font-style", k, important, false});
      } else if (k == "bold" || (parse_number(p) && i + 1 < parts.size())) {
        // A bare number counts as a weight only while another part follows it. As the last part it
        // is taken for the size instead.
        longhands.push_back({"font-weight", k, important, false});
      } else {
        // The first part that is neither style nor weight is the size, and the loop ends with it:
        // everything after belongs to the family. Without a slash, substr takes the whole part.
        size_t slash = p.find('/');
        longhands.push_back({"font-size", std::string(p.substr(0, slash)), important, false});
        if (slash != std::string_view::npos) {
          longhands.push_back({"line-height", std::string(p.substr(slash + 1)), important, false});
        }
        std::string family;
        for (size_t j = i + 1; j < parts.size(); ++j) {
          // Splitting removed the white space, so the parts are joined again with single spaces
          // and font_family does the separating at commas.
          if (!family.empty()) family += ' ';
          family += std::string(parts[j]);
        }
        if (!family.empty()) longhands.push_back({"font-family", family, important, false});
        ok = true;
        break;
      }
    }
  } else if (auto id = find_property(name)) {
    longhands.push_back({std::string(name), std::string(value), important, false});
  } else {
    return false;
  }
  if (!ok) return false;
  // Check every longhand's value against default units.
  ComputedValues scratch;
  // This pass only tests whether the values are valid; scratch is thrown away and the longhands
  // keep their text. "2em" is accepted here by default units and measured later, for each element,
  // by compute_element. Custom properties don't pass either, as they have no PropertyId.
  UnitContext ctx;
  for (const Declaration& d : longhands) {
    auto id = find_property(d.name);
    if (!id || !apply_property(*id, d.value, nullptr, ctx, scratch)) return false;
  }
  for (Declaration& d : longhands) out.push_back(std::move(d));
  return true;
}

// The properties listed have no case of their own in apply_property, which accepts any non-empty
// value for them and stores nothing. When one of them gains a field, take it off this list and
// give it a case there and a row in copy_property.
bool has_effect(PropertyId id) {
  switch (id) {
    case PropertyId::cursor:
    case PropertyId::text_decoration:
    case PropertyId::text_transform:
    case PropertyId::vertical_align:
    case PropertyId::transform_origin:
    case PropertyId::perspective:
    case PropertyId::drag:
    case PropertyId::clip:
    case PropertyId::caret_color:
    case PropertyId::scrollbar_margin:
    case PropertyId::mask_image: return false;
    default: return true;
  }
}

// Parses one longhand's text and writes its field in cv. Shorthands must be expanded and var()
// substituted beforehand. The context supplies the base for relative units, so its font size must
// be the element's own by the time properties other than font-size are applied. A null parent is
// allowed and stands for default values.
bool apply_property(PropertyId id, std::string_view value, const ComputedValues* parent,
                    const UnitContext& ctx, ComputedValues& cv) {
  std::string lowered = to_lower(trim(value));
  if (lowered == "inherit") {
    // Without a parent, "inherit" takes the values of a default-constructed ComputedValues.
    static const ComputedValues kDefaults;
    copy_property(id, parent != nullptr ? *parent : kDefaults, cv);
    return true;
  }
  if (lowered == "initial" || lowered == "unset") {
    const PropertyInfo& info = property_info(id);
    // "unset" means inherit for a property the table marks as inherited, and initial for the
    // others.
    if (lowered == "unset" && info.inherited) {
      static const ComputedValues kDefaults;
      copy_property(id, parent != nullptr ? *parent : kDefaults, cv);
      return true;
    }
    // Runs the table's initial text through the same parser. That text must not itself be
    // "initial", or the recursion would not end.
    return apply_property(id, info.initial, parent, ctx, cv);
  }
  switch (id) {
    case PropertyId::display:
      return keyword<Display>(value, {{"none", Display::none}, {"block", Display::block},
                                      {"inline", Display::inline_}, {"inline-block", Display::inline_block},
                                      {"flow-root", Display::flow_root}, {"flex", Display::flex},
                                      {"inline-flex", Display::inline_flex}}, cv.display);
    // Keywords outside the table, "sticky" among them, are refused, so the declaration is dropped
    // and an earlier one stays in force.
    case PropertyId::position:
      return keyword<Position>(value, {{"static", Position::static_}, {"relative", Position::relative},
                                       {"absolute", Position::absolute}, {"fixed", Position::fixed}}, cv.position);
    case PropertyId::box_sizing:
      return keyword<BoxSizing>(value, {{"content-box", BoxSizing::content_box},
                                        {"border-box", BoxSizing::border_box}}, cv.box_sizing);
    // Sizes and minimums take auto but no negative length; for the maximums, "none" takes the
    // place of auto.
    case PropertyId::width: return nonneg_length(value, ctx, true, cv.width);
    case PropertyId::height: return nonneg_length(value, ctx, true, cv.height);
    case PropertyId::min_width: return nonneg_length(value, ctx, true, cv.min_width);
    case PropertyId::min_height: return nonneg_length(value, ctx, true, cv.min_height);
    case PropertyId::max_width: return max_length(value, ctx, cv.max_width);
    case PropertyId::max_height: return max_length(value, ctx, cv.max_height);
    // Insets and margins may be negative or auto, so they use the unrestricted length rule.
    case PropertyId::top: return length(value, ctx, true, cv.inset[kTop]);
    case PropertyId::right: return length(value, ctx, true, cv.inset[kRight]);
    case PropertyId::bottom: return length(value, ctx, true, cv.inset[kBottom]);
    case PropertyId::left: return length(value, ctx, true, cv.inset[kLeft]);
    case PropertyId::margin_top: return length(value, ctx, true, cv.margin[kTop]);
    case PropertyId::margin_right: return length(value, ctx, true, cv.margin[kRight]);
    case PropertyId::margin_bottom: return length(value, ctx, true, cv.margin[kBottom]);
    case PropertyId::margin_left: return length(value, ctx, true, cv.margin[kLeft]);
    // Padding takes neither auto nor a negative length.
    case PropertyId::padding_top: return nonneg_length(value, ctx, false, cv.padding[kTop]);
    case PropertyId::padding_right: return nonneg_length(value, ctx, false, cv.padding[kRight]);
    case PropertyId::padding_bottom: return nonneg_length(value, ctx, false, cv.padding[kBottom]);
    case PropertyId::padding_left: return nonneg_length(value, ctx, false, cv.padding[kLeft]);
    case PropertyId::border_top_width: return border_width(value, ctx, cv.border_width[kTop]);
    case PropertyId::border_right_width: return border_width(value, ctx, cv.border_width[kRight]);
    case PropertyId::border_bottom_width: return border_width(value, ctx, cv.border_width[kBottom]);
    case PropertyId::border_left_width: return border_width(value, ctx, cv.border_width[kLeft]);
    case PropertyId::border_top_color: return colour(value, cv.border_colour[kTop]);
    case PropertyId::border_right_color: return colour(value, cv.border_colour[kRight]);
    case PropertyId::border_bottom_color: return colour(value, cv.border_colour[kBottom]);
    case PropertyId::border_left_color: return colour(value, cv.border_colour[kLeft]);
    // One length for each corner, clockwise from the top left, the same order as in kRadius and
    // copy_property.
    case PropertyId::border_top_left_radius: return nonneg_length(value, ctx, false, cv.border_radius[0]);
    case PropertyId::border_top_right_radius: return nonneg_length(value, ctx, false, cv.border_radius[1]);
    case PropertyId::border_bottom_right_radius: return nonneg_length(value, ctx, false, cv.border_radius[2]);
    case PropertyId::border_bottom_left_radius: return nonneg_length(value, ctx, false, cv.border_radius[3]);
    case PropertyId::overflow_x: return overflow(value, cv.overflow_x);
    case PropertyId::overflow_y: return overflow(value, cv.overflow_y);
    case PropertyId::z_index: {
      if (lowered == "auto") {
        // The number is reset along with the flag so that two auto styles compare equal whatever
        // z-index was set before; a leftover number would look like a change.
        cv.z_index = 0;
        cv.z_index_auto = true;
        return true;
      }
      auto n = parse_number(value);
      // Only whole numbers pass, so "2.5" is refused. The bound of 1e9 keeps the cast within a
      // 32-bit int.
      if (!n || std::floor(*n) != *n || std::fabs(*n) > 1e9f) return false;
      cv.z_index = static_cast<int>(*n);
      cv.z_index_auto = false;
      return true;
    }
    case PropertyId::opacity: {
      auto d = parse_dimension(value);
      if (!d || (d->unit != Unit::number && d->unit != Unit::percent)) return false;
      float o = d->unit == Unit::percent ? d->value / 100.0f : d->value;
      // Out-of-range values are clamped rather than refused: "150%" becomes 1 and "-0.2" becomes
      // 0. A result of exactly 1 matters, since anything below it makes the box a stacking
      // context.
      cv.opacity = std::clamp(o, 0.0f, 1.0f);
      return true;
    }
    case PropertyId::background_color: return colour(value, cv.background_colour);
    case PropertyId::image_color: return colour(value, cv.image_colour);
    case PropertyId::color: return colour(value, cv.colour);
    case PropertyId::font_family:
      // Empty text is accepted here, ahead of font_family, which refuses empty names.
      if (trim(value).empty()) {
        cv.font_family.clear();
        return true;
      }
      return font_family(value, cv.font_family);
    // Takes the parent as well as the context, because relative sizes are measured against the
    // parent's font size.
    case PropertyId::font_size: return font_size(value, parent, ctx, cv.font_size);
    case PropertyId::font_weight: return font_weight(value, parent, cv.font_weight);
    case PropertyId::font_style:
      // "oblique" is stored as italic, so later stages have only two styles to tell apart.
      return keyword<FontStyle>(value, {{"normal", FontStyle::normal}, {"italic", FontStyle::italic},
                                        {"oblique", FontStyle::italic}}, cv.font_style);
    case PropertyId::line_height: return line_height(value, ctx, cv);
    case PropertyId::letter_spacing: {
      if (lowered == "normal") {
        cv.letter_spacing = 0;
        return true;
      }
      auto l = parse_length(value, ctx, false);
      // The field is a plain float, so a percentage can't be represented and is refused. Negative
      // spacing is allowed and draws the letters closer.
      if (!l || l->percent) return false;
      cv.letter_spacing = l->value;
      return true;
    }
    case PropertyId::text_align:
      // "start" and "end" are fixed to left and right and take no account of text direction.
      return keyword<TextAlign>(value, {{"left", TextAlign::left}, {"right", TextAlign::right},
                                        {"center", TextAlign::center}, {"justify", TextAlign::justify},
                                        {"start", TextAlign::left}, {"end", TextAlign::right}}, cv.text_align);
    case PropertyId::white_space:
      return keyword<WhiteSpace>(value, {{"normal", WhiteSpace::normal}, {"pre", WhiteSpace::pre},
                                         {"nowrap", WhiteSpace::nowrap}, {"pre-wrap", WhiteSpace::pre_wrap},
                                         {"pre-line", WhiteSpace::pre_line}}, cv.white_space);
    case PropertyId::word_break:
      return keyword<WordBreak>(value, {{"normal", WordBreak::normal}, {"break-all", WordBreak::break_all},
                                        {"break-word", WordBreak::break_word}}, cv.word_break);
    case PropertyId::visibility:
      // "collapse" is stored as hidden, so the box keeps its place in the layout.
      return keyword<Visibility>(value, {{"visible", Visibility::visible}, {"hidden", Visibility::hidden},
                                         {"collapse", Visibility::hidden}}, cv.visibility);
    case PropertyId::pointer_events:
      return keyword<PointerEvents>(value, {{"auto", PointerEvents::auto_}, {"none", PointerEvents::none}},
                                    cv.pointer_events);
    case PropertyId::flex_direction:
      return keyword<FlexDirection>(value, {{"row", FlexDirection::row}, {"row-reverse", FlexDirection::row_reverse},
                                            {"column", FlexDirection::column},
                                            {"column-reverse", FlexDirection::column_reverse}}, cv.flex_direction);
    case PropertyId::flex_wrap:
      return keyword<FlexWrap>(value, {{"nowrap", FlexWrap::nowrap}, {"wrap", FlexWrap::wrap},
                                       {"wrap-reverse", FlexWrap::wrap_reverse}}, cv.flex_wrap);
    case PropertyId::justify_content:
      // "start" and "end" are aliases of the flex forms, so they follow the flex direction,
      // reversed ones included. The same holds for the alignment properties below.
      return keyword<JustifyContent>(value, {{"flex-start", JustifyContent::flex_start}, {"start", JustifyContent::flex_start},
                                             {"flex-end", JustifyContent::flex_end}, {"end", JustifyContent::flex_end},
                                             {"center", JustifyContent::center},
                                             {"space-between", JustifyContent::space_between},
                                             {"space-around", JustifyContent::space_around},
                                             {"space-evenly", JustifyContent::space_evenly}}, cv.justify_content);
    case PropertyId::align_items:
      return keyword<AlignItems>(value, {{"flex-start", AlignItems::flex_start}, {"start", AlignItems::flex_start},
                                         {"flex-end", AlignItems::flex_end}, {"end", AlignItems::flex_end},
                                         {"center", AlignItems::center}, {"baseline", AlignItems::baseline},
                                         {"stretch", AlignItems::stretch}}, cv.align_items);
    case PropertyId::align_self:
      // "auto" has its own value here, which align-items lacks, so that an item can defer to its
      // container.
      return keyword<AlignSelf>(value, {{"auto", AlignSelf::auto_}, {"flex-start", AlignSelf::flex_start},
                                        {"start", AlignSelf::flex_start}, {"flex-end", AlignSelf::flex_end},
                                        {"end", AlignSelf::flex_end}, {"center", AlignSelf::center},
                                        {"baseline", AlignSelf::baseline}, {"stretch", AlignSelf::stretch}}, cv.align_self);
    case PropertyId::align_content:
      return keyword<AlignContent>(value, {{"flex-start", AlignContent::flex_start}, {"start", AlignContent::flex_start},
                                           {"flex-end", AlignContent::flex_end}, {"end", AlignContent::flex_end},
                                           {"center", AlignContent::center},
                                           {"space-between", AlignContent::space_between},
                                           {"space-around", AlignContent::space_around},
                                           {"space-evenly", AlignContent::space_evenly},
                                           {"stretch", AlignContent::stretch}}, cv.align_content);
    // Flex factors must not be negative; zero is valid.
    case PropertyId::flex_grow: return number(value, cv.flex_grow, true);
    case PropertyId::flex_shrink: return number(value, cv.flex_shrink, true);
    case PropertyId::flex_basis:
      // "content" is stored as auto, so layout can't tell the two apart.
      if (lowered == "content") {
        cv.flex_basis = LengthPct::autos();
        return true;
      }
      return nonneg_length(value, ctx, true, cv.flex_basis);
    case PropertyId::row_gap:
      // "normal" resets the gap to a default LengthPct; the keyword itself isn't kept.
      if (lowered == "normal") { cv.row_gap = {}; return true; }
      return nonneg_length(value, ctx, false, cv.row_gap);
    case PropertyId::column_gap:
      if (lowered == "normal") { cv.column_gap = {}; return true; }
      return nonneg_length(value, ctx, false, cv.column_gap);
    case PropertyId::focus:
      return keyword<Focus>(value, {{"none", Focus::none}, {"auto", Focus::auto_}}, cv.focus);
    case PropertyId::tab_index:
      return keyword<TabIndex>(value, {{"none", TabIndex::none}, {"auto", TabIndex::auto_}}, cv.tab_index);
    // From here on the text is stored as written and parsed by the stages that use it, so a
    // malformed transform or filter is not refused at this point.
    case PropertyId::transition: return text_value(value, cv.transition);
    case PropertyId::animation: return text_value(value, cv.animation);
    case PropertyId::transform: return text_value(value, cv.transform);
    case PropertyId::decorator: return text_value(value, cv.decorator);
    case PropertyId::box_shadow: return text_value(value, cv.box_shadow);
    case PropertyId::filter: return text_value(value, cv.filter);
    case PropertyId::backdrop_filter: return text_value(value, cv.backdrop_filter);
    default:
      // Accepted properties without an effect yet: any non-empty value.
      return !trim(value).empty();
  }
}

// Starts an element's style from its parent's, and must run before any declaration is applied, or
// it would overwrite them. For a text node it gives the whole style. The fields copied must agree
// with the inherited flags in the property table, since "unset" goes by those flags.
void inherit_values(const ComputedValues& parent, ComputedValues& cv) {
  cv.colour = parent.colour;
  cv.font_family = parent.font_family;
  cv.font_size = parent.font_size;
  cv.font_weight = parent.font_weight;
  cv.font_style = parent.font_style;
  // The factor flag goes with the value: a parent's factor of 1.5 reaches the child as a factor
  // and applies to the child's own font size.
  cv.line_height = parent.line_height;
  cv.line_height_factor = parent.line_height_factor;
  cv.letter_spacing = parent.letter_spacing;
  cv.text_align = parent.text_align;
  cv.white_space = parent.white_space;
  cv.word_break = parent.word_break;
  cv.visibility = parent.visibility;
  cv.pointer_events = parent.pointer_events;
  cv.focus = parent.focus;
}

}  // namespace qstl::rml::style
