// File: vesper/log.h
//
// The runtime log: one named module object per component, five levels
// (VesperLogLevel), one threshold, {fmt} placeholders, and one sink that
// hands each line to the host's callback or writes it to standard error as
// "[<level>] [<module>] <message>".
//
// Any thread may log. No lock is taken: the threshold is one relaxed atomic
// load, the message is formatted in the caller's own buffer and the
// standard-error line is written with a single call. The callback must be
// safe to call from several threads at once. Nothing thrown while
// formatting or in the sink leaves it: such an exception ends the process.
#pragma once

#include <fmt/core.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vesper/vesper.h"  // VesperLogLevel, VesperLogCallback

namespace vesper {

// The sink target, fixed at start-up from VesperConfig::logCallback; null
// writes to standard error.
void set_log_callback(VesperLogCallback callback) noexcept;
// The threshold: lines below it are dropped before formatting. Above 4 even
// fatal lines are silent (a fatal call still aborts).
void set_log_level(int32_t level);
int32_t log_level() noexcept;
// "debug", "info", "warning", "error", "fatal"; "unknown" for other values.
const char* log_level_name(int32_t level) noexcept;

// The sink. A null module prints as "". The message need not be
// NUL-terminated; the callback receives a terminated copy and its length
// without the terminator. Never fails visibly.
void log_internal(int32_t level, const char* module, const char* message,
                  size_t length) noexcept;
// Formats and sinks a line; used by Module.
void log_formatted(int32_t level, const char* module, fmt::string_view format,
                   fmt::format_args args) noexcept;
// Reports a fatal line (subject to the threshold) and aborts.
[[noreturn]] void log_fatal_formatted(const char* module, fmt::string_view format,
                                      fmt::format_args args) noexcept;

// A log module: only a pointer to its constant name. Several components
// may define modules of the same name.
struct Module {
  const char* name;

  // Below the threshold this costs one comparison and formats nothing.
  template <typename... Args>
  void report(int32_t level, fmt::format_string<Args...> format, Args&&... args) const {
    if (level >= log_level()) {
      log_formatted(level, name, format, fmt::make_format_args(args...));
    }
  }
  template <typename... Args>
  void debug(fmt::format_string<Args...> format, Args&&... args) const {
    report(kVesperLogDebug, format, static_cast<Args&&>(args)...);
  }
  template <typename... Args>
  void info(fmt::format_string<Args...> format, Args&&... args) const {
    report(kVesperLogInfo, format, static_cast<Args&&>(args)...);
  }
  template <typename... Args>
  void warn(fmt::format_string<Args...> format, Args&&... args) const {
    report(kVesperLogWarning, format, static_cast<Args&&>(args)...);
  }
  template <typename... Args>
  void error(fmt::format_string<Args...> format, Args&&... args) const {
    report(kVesperLogError, format, static_cast<Args&&>(args)...);
  }
  // Reports at level fatal, then aborts through the C runtime: no cleanup,
  // no runtime shutdown.
  template <typename... Args>
  [[noreturn]] void fatal(fmt::format_string<Args...> format, Args&&... args) const {
    log_fatal_formatted(name, format, fmt::make_format_args(args...));
  }
};

}  // namespace vesper
