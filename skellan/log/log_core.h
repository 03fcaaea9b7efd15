// File: skellan/log/log_core.h
//
// The log's state and its operations as an object. The process has one,
// created on first use and never destroyed (`global_core`); tests build
// their own over temporary streams and a fixed clock.
//
// Every member below `mutex_` is guarded by it. `initialized_`,
// `min_level_` and `fd_` are atomics read without the lock.
#pragma once

#include <atomic>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "skellan/log/log.h"

namespace skellan::log::detail {

// The outside world the log writes to. `abort` must not return.
struct Environment {
  std::FILE* out = nullptr;
  std::FILE* err = nullptr;
  bool (*out_is_terminal)(std::FILE* stream) = nullptr;
  std::time_t (*now)() = nullptr;
  void (*abort)() = nullptr;
};

// The real process streams, clock and abort.
Environment process_environment();

struct StoredMessage {
  Level level;
  std::string module;
  std::string text;

  Message view() const { return Message{level, module, text}; }
};

// The early queue holds at most this many messages before `init`.
inline constexpr size_t kEarlyQueueLimit = 1024;

class LogCore {
 public:
  explicit LogCore(Environment environment);
  ~LogCore();
  LogCore(const LogCore&) = delete;
  LogCore& operator=(const LogCore&) = delete;

  bool should_log(Level level, std::string_view module);
  void write(Level level, std::string_view module, std::string_view text);
  [[noreturn]] void fatal(std::string_view module, std::string_view text);

  void init(const Options& options);
  void shutdown();
  void flush();

  Level level();
  void set_level(Level level);
  void set_module_level(std::string_view module, Level level);
  void clear_module_levels();
  void add_sink(std::shared_ptr<Sink> sink);

  const char* file_path();
  int file_descriptor() const { return fd_.load(std::memory_order_acquire); }
  void for_each_recent(const std::function<void(const Message&)>& visitor);
  // The early queue as it stands (empty once `init` has taken it).
  std::vector<StoredMessage> early_queue();

 private:
  using Lock = std::unique_lock<std::mutex>;

  Level threshold_locked(std::string_view module) const;
  void recompute_min_level_locked();
  void write_console_locked(const Message& message);
  void write_file_locked(const Message& message);
  void dispatch_locked(const Message& message, bool console);
  void flush_all_locked();
  void close_file_locked();
  void open_file_locked();

  const Environment env_;
  std::atomic<bool> initialized_{false};
  std::atomic<int> min_level_{static_cast<int>(Level::info)};
  std::atomic<int> fd_{-1};

  std::mutex mutex_;
  Options options_;                                            // guarded by mutex_
  std::shared_ptr<const std::function<bool(const Message&)>> hook_;  // guarded by mutex_
  Level level_ = Level::info;                                  // guarded by mutex_
  std::vector<std::pair<std::string, Level>> module_levels_;   // guarded by mutex_
  std::FILE* file_ = nullptr;                                  // guarded by mutex_
  std::string file_path_;                                      // guarded by mutex_
  std::deque<StoredMessage> history_;                          // guarded by mutex_
  std::deque<StoredMessage> early_;                            // guarded by mutex_
  std::vector<std::shared_ptr<Sink>> sinks_;                   // guarded by mutex_
  bool colour_ = false;                                        // guarded by mutex_
  bool state_initialized_ = false;                             // guarded by mutex_
};

// The process-wide log, created on first use and never destroyed.
LogCore& global_core();

}  // namespace skellan::log::detail
