// Environment value translations.
#include "settings/env_translate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qstl::settings_detail {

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
      unsigned first = 0, second = 0;
      char middle = 0;
      if (std::sscanf(value.c_str(), "%u%c%u", &first, &middle, &second) != 3) return std::nullopt;
      if (middle != 'x' && middle != 'X' && middle != '*' && middle != ',') return std::nullopt;
      return std::to_string(kind == kEnvFirstNumber ? first : second);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace qstl::settings_detail
