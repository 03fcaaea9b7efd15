// Environment value translations.
#include "settings/env_translate.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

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

}  // namespace

std::optional<std::string> translate_env(uint8_t kind, std::string_view text) {
  const std::string value(text);
  switch (kind) {
    case kEnvText:
      return value;
    case kEnvFlag:
      return value == "0" ? "false" : "true";
    case kEnvPercentFactor: {
      char* end = nullptr;
      const double factor = std::strtod(value.c_str(), &end);
      if (end == value.c_str() || !std::isfinite(factor) || factor < 0.0) return std::nullopt;
      const double percent = std::round(factor * 100.0);  // halves away from zero
      if (percent > 2147483647.0) return std::nullopt;
      return std::to_string(static_cast<long long>(percent));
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
