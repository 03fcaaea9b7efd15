// Environment value translations.
#include "settings/env_translate.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qstl::settings_detail {
namespace {

// An unsigned 32-bit decimal number as "%u" reads one (leading blanks
// skipped, an optional "+"), but refusing a value that does not fit and a
// minus sign (which "%u" would wrap around). Advances `at` past it.
std::optional<uint32_t> read_unsigned(std::string_view text, size_t& at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  const size_t start = at;
  uint64_t value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + static_cast<uint64_t>(text[at] - '0');
    if (value > 0xFFFF'FFFFu) return std::nullopt;
    ++at;
  }
  if (at == start) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// The length of the decimal floating-point number at the start of `text`
// (sign, digits with an optional point, optional exponent); 0 when there
// is none. Hexadecimal numbers, "inf" and "nan" are not decimal numbers.
std::size_t decimal_prefix(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return 0;
  const std::size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() > 0) return i;
  }
  return end;
}

}  // namespace

std::optional<std::string> translate_env(uint8_t kind, std::string_view text) {
  const std::string value(text);
  switch (kind) {
    case kEnvText:
      return value;
    case kEnvFlag:
      return value == "0" ? "false" : "true";
    case kEnvPercentFactor: {
      const std::size_t length = decimal_prefix(value);
      if (length == 0) return std::nullopt;
      // strtod reads the decimal prefix alone; the "C" locale's point is
      // the only one a decimal prefix holds.
      const double factor = std::strtod(value.substr(0, length).c_str(), nullptr);
      if (!std::isfinite(factor) || factor < 0.0) return std::nullopt;
      const double percent = std::round(factor * 100.0);  // halves away from zero
      // Beyond a double the number still is a whole number out of any
      // setting's range: the largest double stands for it.
      const double whole = std::isfinite(percent) ? percent : DBL_MAX;
      // The whole number in decimal, however large: the setting's own
      // parser refuses what does not fit, with its own message.
      char digits[400];
      std::snprintf(digits, sizeof digits, "%.0f", whole == 0.0 ? 0.0 : whole);
      return std::string(digits);
    }
    case kEnvFirstNumber:
    case kEnvSecondNumber: {
      // "<width><x, X, * or ,><height>"; text after the height is ignored.
      size_t at = 0;
      const std::optional<uint32_t> first = read_unsigned(text, at);
      if (!first || at >= text.size()) return std::nullopt;
      const char middle = text[at++];
      if (middle != 'x' && middle != 'X' && middle != '*' && middle != ',') return std::nullopt;
      const std::optional<uint32_t> second = read_unsigned(text, at);
      if (!second) return std::nullopt;
      return std::to_string(kind == kEnvFirstNumber ? *first : *second);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace qstl::settings_detail
