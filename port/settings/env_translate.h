// How an environment variable's text becomes a setting's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qstl::settings_detail {

enum EnvKind : uint8_t {
  kEnvText = 0,           // unchanged
  kEnvFlag = 1,           // exactly "0" is "false", anything else "true"
  kEnvPercentFactor = 2,  // a factor such as 1.5 becomes the percent 150
  kEnvFirstNumber = 3,    // "1920x1080" gives 1920
  kEnvSecondNumber = 4,   // "1920x1080" gives 1080
};

// The setting text for an environment value, or nothing when the value does
// not translate.
std::optional<std::string> translate_env(uint8_t kind, std::string_view text);

}  // namespace qstl::settings_detail
