// File: skellan/log/log.h
//
// The support library's process-wide log. A module writes a message with a
// level and its module name; the log decides by level and module whether the
// message is wanted and writes it, synchronously on the caller's thread, to
// the standard streams, the current run's log file, a history of recent
// messages and any registered sinks.
//
// Two phases: before `init` every message goes to standard output (TRACE to
// WARNING) or standard error (ERROR, FATAL) as "[LEVEL | module] text" and
// into an early queue of the last 1024 messages; `init` opens a per-run file
// in a log folder, prunes old ones and replays the early queue into it.
//
// Every operation may be called from any thread; all of them except
// `file_descriptor` and the first test of `should_log` take the log's one
// mutex. Sinks run under that mutex and must not log themselves.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

namespace skellan::log {

enum class Level : int32_t {
  trace = 0,
  debug = 1,
  info = 2,
  warning = 3,
  error = 4,
  fatal = 5,
};

// What every destination sees. The views live only for the call that
// receives the message.
struct Message {
  Level level = Level::info;
  std::string_view module;
  std::string_view text;
};

// What `init` takes. The defaults are those the log holds before `init`.
struct Options {
  Level level = Level::info;          // threshold of modules without their own
  Level flush_level = Level::warning;  // at or above: flush what was written
  bool console = true;                 // write to standard output / error
  std::filesystem::path directory;     // log folder; empty: no file
  std::string file_prefix = "skellan";  // empty is replaced by "skellan"
  std::vector<std::string> prune_prefixes;  // further names of old log files
  uint32_t max_files = 10;             // files kept, the new one included
  uint64_t max_total_bytes = 104857600;  // 100 MiB for the kept old files
  uint64_t history_size = 1024;        // recent messages kept; 0 keeps none
  // Sees each message first (not FATAL); returning true swallows it. Called
  // without the log's lock held.
  std::function<bool(const Message&)> hook;
  // Gets the text of a fatal message before the process aborts.
  std::function<void(std::string_view)> fatal_handler;
};

// A further destination, called with the log's lock held.
class Sink {
 public:
  virtual ~Sink();
  virtual void write(const Message& message) = 0;
  virtual void flush() = 0;
};

// True for FATAL and for every message before `init`; otherwise whether the
// level reaches the module's threshold (longest matching module prefix).
// Below the smallest threshold it costs two atomic loads and no lock.
bool should_log(Level level, std::string_view module);
// Writes one message. Callers test `should_log` first; FATAL goes to `fatal`.
void write(Level level, std::string_view module, std::string_view text);
// Writes a FATAL message everywhere, flushes, calls the fatal handler and
// aborts the process.
[[noreturn]] void fatal(std::string_view module, std::string_view text);

// Starts or restarts the file phase (see the file comment).
void init(const Options& options);
// Flushes and closes the log file; the log stays initialised.
void shutdown();
void flush();

Level level();
void set_level(Level level);
// Replaces the level of the entry whose prefix equals `module` exactly, or
// appends one. Prefixes match module names byte for byte.
void set_module_level(std::string_view module, Level level);
void clear_module_levels();
void add_sink(std::shared_ptr<Sink> sink);

// UTF-8 path of the open log file, or null when none is open. The pointer
// stays valid until the next `init` or `shutdown`.
const char* file_path();
// Descriptor of the open log file, -1 when none. Takes no lock.
int file_descriptor();
// Calls `visitor` for every history entry, oldest first, under the lock.
// Throws std::bad_function_call for an empty visitor.
void for_each_recent(const std::function<void(const Message&)>& visitor);

// "TRACE" ... "FATAL"; "??" for a value outside the enumeration.
std::string_view level_name(Level level);
// Case-insensitive level name, "WARN" also giving WARNING; no value for
// anything else, the empty text included.
std::optional<Level> parse_level(std::string_view text);

// C-style front ends. A level outside 0 to 5 becomes INFO; a null module
// becomes "app"; a null text or format writes an empty text.
void write_cstr(int level, const char* module, const char* text);
void write_vprintf(int level, const char* module, const char* format, va_list args);
void write_printf(int level, const char* module, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The graphics runtime's log callback: level (0 debug .. 4 fatal), module
// C string, message bytes and their length.
using VesperCallback = void (*)(int32_t level, const char* module, const char* message,
                                uint32_t length);
VesperCallback vesper_callback();
// TRACE and DEBUG give 0, INFO 1, WARNING 2, ERROR 3, FATAL 4, others 1.
int32_t to_vesper_level(Level level);

// A module's logger: holds the module name and formats with {fmt} only when
// the message is wanted.
class Logger {
 public:
  explicit constexpr Logger(std::string_view module) : module_(module) {}

  std::string_view module() const { return module_; }

  template <typename... Args>
  void trace(fmt::format_string<Args...> format, Args&&... args) const {
    log(Level::trace, format, fmt::make_format_args(args...));
  }
  template <typename... Args>
  void debug(fmt::format_string<Args...> format, Args&&... args) const {
    log(Level::debug, format, fmt::make_format_args(args...));
  }
  template <typename... Args>
  void info(fmt::format_string<Args...> format, Args&&... args) const {
    log(Level::info, format, fmt::make_format_args(args...));
  }
  template <typename... Args>
  void warning(fmt::format_string<Args...> format, Args&&... args) const {
    log(Level::warning, format, fmt::make_format_args(args...));
  }
  template <typename... Args>
  void error(fmt::format_string<Args...> format, Args&&... args) const {
    log(Level::error, format, fmt::make_format_args(args...));
  }
  template <typename... Args>
  [[noreturn]] void fatal(fmt::format_string<Args...> format, Args&&... args) const {
    fatal_formatted(format, fmt::make_format_args(args...));
  }

 private:
  void log(Level level, fmt::string_view format, fmt::format_args args) const;
  [[noreturn]] void fatal_formatted(fmt::string_view format, fmt::format_args args) const;

  std::string_view module_;
};

}  // namespace skellan::log

// A level formats as its printed name.
template <>
struct fmt::formatter<skellan::log::Level> : fmt::formatter<fmt::string_view> {
  template <typename Context>
  auto format(skellan::log::Level level, Context& context) const {
    return fmt::formatter<fmt::string_view>::format(skellan::log::level_name(level), context);
  }
};
