// File: skellan/web/platform_error.cpp
#include "skellan/web/platform_error.h"

#include <fmt/format.h>

namespace skellan::web {

// Formats an error as its context followed by the decimal code, as in "open (5)".
std::string error_text(std::string_view context, uint32_t code) {
  return fmt::format("{} ({})", context, code);
}

}  // namespace skellan::web
