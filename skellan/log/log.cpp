// File: skellan/log/log.cpp
//
// The public log functions over the process-wide core, the level names and
// the C-style and graphics-runtime front ends.
#include "skellan/log/log.h"

#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "log/log_core.h"

namespace skellan::log {
namespace {

detail::LogCore& core() { return detail::global_core(); }

// Any number outside 0 to 5 counts as info, so a caller passing -1 or 6 still gets its line
// logged. 5 is in range and can select fatal, which ends the process.
Level level_from_int(int level) {
  return level >= 0 && level <= 5 ? static_cast<Level>(level) : Level::info;
}

void vesper_adapter(int32_t level, const char* module, const char* message, uint32_t length) {
  // The index is the runtime's own level number, which starts at debug: 0 gives debug, 3 gives
  // error and 4 gives fatal. Numbers outside that range fall back to info before the table is
  // read.
  static constexpr Level kLevels[] = {Level::debug, Level::info, Level::warning, Level::error,
                                      Level::fatal};
  Level mapped = level >= 0 && level <= 4 ? kLevels[level] : Level::info;
  std::string_view module_name = module ? module : "vesper";
  // A null message gives an empty view whatever `length` says, so no null pointer is ever paired
  // with a non-zero size.
  std::string_view text = message ? std::string_view(message, length) : std::string_view();
  // The core's `fatal` does not return, so the filter below is reached only by the other levels.
  if (mapped == Level::fatal) fatal(module_name, text);
  if (should_log(mapped, module_name)) write(mapped, module_name, text);
}

}  // namespace

Sink::~Sink() = default;

bool should_log(Level level, std::string_view module) { return core().should_log(level, module); }

// Applies no level filter. Callers ask `should_log` first, as the front ends below do, or the line
// is written whatever its level.
void write(Level level, std::string_view module, std::string_view text) {
  core().write(level, module, text);
}

void fatal(std::string_view module, std::string_view text) { core().fatal(module, text); }

void init(const Options& options) { core().init(options); }
void shutdown() { core().shutdown(); }
void flush() { core().flush(); }
Level level() { return core().level(); }
void set_level(Level level) { core().set_level(level); }
void set_module_level(std::string_view module, Level level) {
  core().set_module_level(module, level);
}
void clear_module_levels() { core().clear_module_levels(); }
void add_sink(std::shared_ptr<Sink> sink) { core().add_sink(std::move(sink)); }
// Null while no log file is open. The pointer refers to the core's own string, which `init` and
// `shutdown` change, so it must not be kept across them.
const char* file_path() { return core().file_path(); }
int file_descriptor() { return core().file_descriptor(); }
void for_each_recent(const std::function<void(const Message&)>& visitor) {
  core().for_each_recent(visitor);
}

std::string_view level_name(Level level) {
  switch (level) {
    case Level::trace: return "TRACE";
    case Level::debug: return "DEBUG";
    case Level::info: return "INFO";
    case Level::warning: return "WARNING";
    case Level::error: return "ERROR";
    case Level::fatal: return "FATAL";
  }
  return "??";
}

// Letter case is ignored for ASCII only, and the whole text must match: "Error" becomes "ERROR"
// and matches, " error" with a blank does not. "warn" is accepted as a short form of "warning".
std::optional<Level> parse_level(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == "WARN") return Level::warning;
  for (int value = 0; value <= 5; ++value) {
    Level level = static_cast<Level>(value);
    if (upper == level_name(level)) return level;
  }
  return std::nullopt;
}

void write_cstr(int level, const char* module, const char* text) {
  Level mapped = level_from_int(level);
  std::string_view module_name = module ? module : "app";
  std::string_view body = text ? text : "";
  if (mapped == Level::fatal) fatal(module_name, body);
  if (should_log(mapped, module_name)) write(mapped, module_name, body);
}

void write_vprintf(int level, const char* module, const char* format, va_list args) {
  Level mapped = level_from_int(level);
  std::string_view module_name = module ? module : "app";
  // Filtering comes before formatting, so a dropped message costs no `vsnprintf` call. Fatal skips
  // the filter.
  if (mapped != Level::fatal && !should_log(mapped, module_name)) return;
  std::string text;
  if (format) {
    // Formatting takes two passes, one to measure and one to write. `vsnprintf` uses up the list
    // it is given, so each pass works on its own copy and the caller's `args` stays usable.
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
      write(Level::error, "skellan::log", "Log message formatting failed");
      return;
    }
    // The extra byte is room for the terminator `vsnprintf` writes; the later resize cuts it off.
    // "id %d" with 42 measures 5, gets a buffer of 6 and ends as the 5 bytes "id 42".
    text.resize(static_cast<size_t>(length) + 1);
    va_list copy;
    va_copy(copy, args);
    int written = std::vsnprintf(text.data(), text.size(), format, copy);
    va_end(copy);
    if (written < 0) {
      write(Level::error, "skellan::log", "Log message formatting failed");
      return;
    }
    text.resize(static_cast<size_t>(length));
  }
  if (mapped == Level::fatal) fatal(module_name, text);
  write(mapped, module_name, text);
}

void write_printf(int level, const char* module, const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_vprintf(level, module, format, args);
  va_end(args);
}

VesperCallback vesper_callback() { return &vesper_adapter; }

// Trace and debug share 0 because the runtime has no lower level, so a trace level sent through
// here and back through `vesper_adapter` returns as debug.
int32_t to_vesper_level(Level level) {
  switch (level) {
    case Level::trace:
    case Level::debug: return 0;
    case Level::info: return 1;
    case Level::warning: return 2;
    case Level::error: return 3;
    case Level::fatal: return 4;
  }
  return 1;
}

void Logger::log(Level level, fmt::string_view format, fmt::format_args args) const {
  // The arguments are formatted only once the level has passed for this logger's module.
  if (!should_log(level, module_)) return;
  std::string text = fmt::vformat(format, args);
  write(level, module_, text);
}

void Logger::fatal_formatted(fmt::string_view format, fmt::format_args args) const {
  std::string text = fmt::vformat(format, args);
  skellan::log::fatal(module_, text);
}

}  // namespace skellan::log
