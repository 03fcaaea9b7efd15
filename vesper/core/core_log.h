// Log lines of the runtime core and the window layer, formatted with {fmt}
// and written through the runtime log under the module "vesper".
#pragma once

#include <fmt/format.h>

#include <string_view>

#include "vesper/vesper.h"

namespace vesper::core {

void write_log(VesperLogLevel level, std::string_view message);
[[noreturn]] void write_fatal(std::string_view message);

template <typename... Args>
void log_info(fmt::format_string<Args...> format, Args&&... args) {
  write_log(kVesperLogInfo, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void log_warning(fmt::format_string<Args...> format, Args&&... args) {
  write_log(kVesperLogWarning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void log_error(fmt::format_string<Args...> format, Args&&... args) {
  write_log(kVesperLogError, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
[[noreturn]] void log_fatal(fmt::format_string<Args...> format, Args&&... args) {
  write_fatal(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace vesper::core
