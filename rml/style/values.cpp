// Value parsing: components, numbers with units, colours, times, angles.
#include "style/values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace qstl::rml::style {
namespace {

struct NamedColour {
  const char* name;
  Colour colour;
};

// The names must be in lower case, since parse_colour lowers its input before comparing.
constexpr NamedColour kNamedColours[] = {
    {"transparent", {0, 0, 0, 0}},     {"black", {0, 0, 0, 255}},
    {"white", {255, 255, 255, 255}},   {"red", {255, 0, 0, 255}},
    {"green", {0, 128, 0, 255}},       {"lime", {0, 255, 0, 255}},
    {"blue", {0, 0, 255, 255}},        {"yellow", {255, 255, 0, 255}},
    {"cyan", {0, 255, 255, 255}},      {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},   {"fuchsia", {255, 0, 255, 255}},
    {"grey", {128, 128, 128, 255}},    {"gray", {128, 128, 128, 255}},
    {"silver", {192, 192, 192, 255}},  {"maroon", {128, 0, 0, 255}},
    {"navy", {0, 0, 128, 255}},        {"olive", {128, 128, 0, 255}},
    {"orange", {255, 165, 0, 255}},    {"purple", {128, 0, 128, 255}},
    {"teal", {0, 128, 128, 255}},
};

uint8_t clamp_byte(float v) {
  // Written as a negated test so that NaN also gives 0. With the next line it keeps the value
  // within a byte before the cast; 127.5 rounds to 128.
  if (!(v >= 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(std::lround(v));
}

// Returns -1 for a character that is not a hex digit, so callers must check before doing
// arithmetic with the result.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A colour channel: a number 0..255 or a percentage.
std::optional<float> channel(std::string_view text) {
  auto d = parse_dimension(text);
  if (!d) return std::nullopt;
  if (d->unit == Unit::percent) return d->value * 2.55f;
  if (d->unit == Unit::number) return d->value;
  return std::nullopt;
}

// An alpha value: a number 0..1 or a percentage.
std::optional<float> alpha_value(std::string_view text) {
  auto d = parse_dimension(text);
  if (!d) return std::nullopt;
  if (d->unit == Unit::percent) return d->value / 100.0f;
  if (d->unit == Unit::number) return d->value;
  return std::nullopt;
}

// Gives one channel from the low level p, the high level q and a hue t in turns. The channel
// climbs from p to q over the first sixth, stays at q until a half, falls back by two thirds and
// then rests at p. A single wrap each way is enough because the caller shifts a hue of 0 to 1 by
// at most a third.
float hue_to_rgb(float p, float q, float t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0f / 6) return p + (q - p) * 6 * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
  return p;
}

}  // namespace

// Returns a view into the input, so the result lives no longer than the caller's text.
std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Works byte by byte through tolower, so the length does not change.
std::string to_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

namespace {

// Splits at separators that lie outside quotes and parentheses: "rgb(1, 2, 3), 4px" split at
// commas gives two parts. The parts are trimmed views into value. An unclosed quote or parenthesis
// swallows the remaining separators, and the rest comes out as one last part.
template <typename IsSeparator>
std::vector<std::string_view> split_top(std::string_view value, IsSeparator is_sep, bool keep_empty) {
  std::vector<std::string_view> out;
  int depth = 0;
  char quote = 0;
  size_t start = 0;
  // Runs one step past the end so that the last part is flushed by the same code as the others;
  // the separator test is not reached on that step.
  for (size_t i = 0; i <= value.size(); ++i) {
    char c = i < value.size() ? value[i] : '\0';
    if (i < value.size()) {
      if (quote != 0) {
        if (c == quote) quote = 0;
        // Parentheses and separators inside a quoted string are plain text, so they are skipped
        // before the depth is touched.
        continue;
      }
      if (c == '"' || c == '\'') {
        quote = c;
        continue;
      }
      if (c == '(') ++depth;
      // A stray closing parenthesis is ignored; a negative depth would switch off splitting for
      // the rest of the value.
      if (c == ')' && depth > 0) --depth;
    }
    if (i == value.size() || (depth == 0 && is_sep(c))) {
      std::string_view part = trim(value.substr(start, i - start));
      if (!part.empty() || keep_empty) out.push_back(part);
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

// Empty parts are dropped, so a run of spaces acts as one separator.
std::vector<std::string_view> split_components(std::string_view value) {
  return split_top(value, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }, false);
}

// Empty parts are kept, so callers can notice a missing item: "a,,b" gives three parts, and an
// empty string gives one empty part.
std::vector<std::string_view> split_commas(std::string_view value) {
  return split_top(value, [](char c) { return c == ','; }, true);
}

std::optional<float> parse_number(std::string_view text) {
  auto d = parse_dimension(text);
  if (!d || d->unit != Unit::number) return std::nullopt;
  return d->value;
}

// Finds the end of the number by hand, converts that piece, and treats everything after it as the
// unit. A space before the unit stays in the unit text, so "10 px" fails. Absolute units come out
// as px and turns as degrees, so callers meet fewer units.
std::optional<Dimension> parse_dimension(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  // Digits are counted on both sides of the point, so ".5" passes while "." and "-" do not.
  if (digits == 0) return std::nullopt;
  // An 'e' may begin an exponent or a unit. In "1em" the next character is a letter, so it is left
  // to the unit; "2e3px" reads as 2000 px.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E') && i + 1 < text.size() &&
      (std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '-' || text[i + 1] == '+')) {
    size_t j = i + 1;
    if (text[j] == '-' || text[j] == '+') ++j;
    // The cursor moves only once a real exponent digit is seen. For "1e-" it stays on the 'e', and
    // the leftover "e-" then fails as a unit.
    if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      i = j;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    }
  }
  std::string number(text.substr(0, i));
  // from_chars does not accept a leading plus sign.
  if (number[0] == '+') number.erase(0, 1);
  float value = 0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Refuses numbers outside the float range as well as any piece that was not converted to its
  // end.
  if (ec != std::errc() || ptr != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
  std::string unit = to_lower(text.substr(i));
  Dimension d{value, Unit::number};
  if (unit.empty()) d.unit = Unit::number;
  else if (unit == "px") d.unit = Unit::px;
  else if (unit == "dp") d.unit = Unit::dp;
  else if (unit == "%") d.unit = Unit::percent;
  else if (unit == "em") d.unit = Unit::em;
  else if (unit == "rem") d.unit = Unit::rem;
  else if (unit == "vw") d.unit = Unit::vw;
  else if (unit == "vh") d.unit = Unit::vh;
  else if (unit == "deg") d.unit = Unit::deg;
  else if (unit == "rad") d.unit = Unit::rad;
  else if (unit == "s") d.unit = Unit::s;
  else if (unit == "ms") d.unit = Unit::ms;
  else if (unit == "pt") d = {value * 4.0f / 3.0f, Unit::px};
  else if (unit == "in") d = {value * 96.0f, Unit::px};
  else if (unit == "cm") d = {value * 96.0f / 2.54f, Unit::px};
  else if (unit == "mm") d = {value * 9.6f / 2.54f, Unit::px};
  else if (unit == "turn") d = {value * 360.0f, Unit::deg};
  else return std::nullopt;
  return d;
}

// Resolves a length to pixels using the context; with a dp_ratio of 1.5, "10dp" becomes 15 px.
// Percentages stay percentages, because the size they refer to is not part of the context. Angles
// and times are refused.
std::optional<LengthPct> parse_length(std::string_view text, const UnitContext& ctx, bool allow_auto) {
  text = trim(text);
  if (allow_auto && to_lower(text) == "auto") return LengthPct::autos();
  auto d = parse_dimension(text);
  if (!d) return std::nullopt;
  switch (d->unit) {
    case Unit::number:
      // Unitless lengths are pixels, as RCSS reads them.
      return LengthPct::px(d->value);
    case Unit::px: return LengthPct::px(d->value);
    case Unit::dp: return LengthPct::px(d->value * ctx.dp_ratio);
    case Unit::percent: return LengthPct::pct(d->value);
    case Unit::em: return LengthPct::px(d->value * ctx.font_size);
    case Unit::rem: return LengthPct::px(d->value * ctx.root_font_size);
    case Unit::vw: return LengthPct::px(d->value * ctx.viewport_width / 100.0f);
    case Unit::vh: return LengthPct::px(d->value * ctx.viewport_height / 100.0f);
    default: return std::nullopt;
  }
}

std::optional<Colour> parse_colour(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  if (text[0] == '#') {
    std::string_view hex = text.substr(1);
    // All digits are checked here, so the helpers below never compute with -1.
    for (char c : hex) {
      if (hex_digit(c) < 0) return std::nullopt;
    }
    // Multiplying by 17 doubles a digit: 8 becomes 136, which is 0x88, so "#f80" equals "#ff8800".
    auto nib = [&](size_t i) { return static_cast<uint8_t>(hex_digit(hex[i]) * 17); };
    auto byte = [&](size_t i) { return static_cast<uint8_t>(hex_digit(hex[i]) * 16 + hex_digit(hex[i + 1])); };
    if (hex.size() == 3) return Colour{nib(0), nib(1), nib(2), 255};
    if (hex.size() == 4) return Colour{nib(0), nib(1), nib(2), nib(3)};
    if (hex.size() == 6) return Colour{byte(0), byte(2), byte(4), 255};
    if (hex.size() == 8) return Colour{byte(0), byte(2), byte(4), byte(6)};
    return std::nullopt;
  }
  // The argument views made below point into this copy, so it has to live until the function
  // returns.
  std::string lowered = to_lower(text);
  size_t open = lowered.find('(');
  if (open == std::string::npos) {
    for (const NamedColour& n : kNamedColours) {
      if (lowered == n.name) return n.colour;
    }
    return std::nullopt;
  }
  // With '(' found and ')' as the last character, the string is at least two characters longer
  // than open, so the length computed below cannot wrap.
  if (lowered.back() != ')') return std::nullopt;
  std::string fn = lowered.substr(0, open);
  std::string_view inner(lowered.data() + open + 1, lowered.size() - open - 2);
  std::vector<std::string_view> args = split_commas(inner);
  if (args.size() == 1) {
    // Space syntax: "r g b / a".
    std::string_view all = args[0];
    // The views in args are replaced, but the text they point at is not, so the copy in all stays
    // valid. "255 0 0 / 50%" becomes the three channels followed by "50%".
    args.clear();
    size_t slash = all.find('/');
    for (std::string_view c : split_components(all.substr(0, slash))) args.push_back(c);
    if (slash != std::string_view::npos) args.push_back(trim(all.substr(slash + 1)));
  }
  if (args.size() != 3 && args.size() != 4) return std::nullopt;
  float alpha = 1.0f;
  if (args.size() == 4) {
    auto a = alpha_value(args[3]);
    if (!a) return std::nullopt;
    alpha = *a;
  }
  if (fn == "rgb" || fn == "rgba") {
    auto r = channel(args[0]), g = channel(args[1]), b = channel(args[2]);
    if (!r || !g || !b) return std::nullopt;
    return Colour{clamp_byte(*r), clamp_byte(*g), clamp_byte(*b), clamp_byte(alpha * 255.0f)};
  }
  if (fn == "hsl" || fn == "hsla") {
    auto h = parse_dimension(args[0]);
    auto s = parse_dimension(args[1]);
    auto l = parse_dimension(args[2]);
    if (!h || !s || !l || s->unit != Unit::percent || l->unit != Unit::percent) return std::nullopt;
    // Turns have already become degrees, so they are accepted here; radians are not.
    if (h->unit != Unit::number && h->unit != Unit::deg) return std::nullopt;
    float hue = std::fmod(h->value, 360.0f) / 360.0f;
    // fmod keeps the sign of its input: -120 degrees gives -1/3, which becomes 2/3 of a turn.
    if (hue < 0) hue += 1;
    float sat = std::clamp(s->value / 100.0f, 0.0f, 1.0f);
    float lig = std::clamp(l->value / 100.0f, 0.0f, 1.0f);
    // q is the highest channel level and p the lowest, with the lightness halfway between. For
    // hsl(120, 100%, 50%), q is 1 and p is 0; green sits at t = 1/3 and gets q, while red and blue
    // get p, giving 0, 255, 0.
    float q = lig < 0.5f ? lig * (1 + sat) : lig + sat - lig * sat;
    float p = 2 * lig - q;
    return Colour{clamp_byte(hue_to_rgb(p, q, hue + 1.0f / 3) * 255), clamp_byte(hue_to_rgb(p, q, hue) * 255),
                  clamp_byte(hue_to_rgb(p, q, hue - 1.0f / 3) * 255), clamp_byte(alpha * 255.0f)};
  }
  return std::nullopt;
}

// Returns seconds, so "250ms" gives 0.25. A bare number is accepted only if it is zero.
std::optional<float> parse_time(std::string_view text) {
  auto d = parse_dimension(text);
  if (!d) return std::nullopt;
  if (d->unit == Unit::s) return d->value;
  if (d->unit == Unit::ms) return d->value / 1000.0f;
  if (d->unit == Unit::number && d->value == 0.0f) return 0.0f;
  return std::nullopt;
}

// Returns degrees. As with times, only zero may go without a unit.
std::optional<float> parse_angle(std::string_view text) {
  auto d = parse_dimension(text);
  if (!d) return std::nullopt;
  if (d->unit == Unit::deg) return d->value;
  if (d->unit == Unit::rad) return d->value * 57.29577951308232f;
  if (d->unit == Unit::number && d->value == 0.0f) return 0.0f;
  return std::nullopt;
}

bool has_var(std::string_view text) {
  // Adding to i instead of subtracting from size() avoids unsigned wrap for texts shorter than
  // four characters.
  for (size_t i = 0; i + 4 <= text.size(); ++i) {
    if ((text[i] == 'v' || text[i] == 'V') && to_lower(text.substr(i, 4)) == "var(") return true;
  }
  return false;
}

// The limit is in bytes and covers the kept text only; a shortened result carries three more bytes
// for the closing mark.
std::string excerpt(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // The text is longer than limit here, so reading text[cut] is in range. If that byte continues a
  // character, the cut moves back to the character's first byte and the whole character is
  // dropped.
  size_t cut = limit;
  // Never end inside a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "\xE2\x80\xA6";
}

}  // namespace qstl::rml::style
