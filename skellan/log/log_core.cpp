// File: skellan/log/log_core.cpp
//
// The log's state: level filtering, the console and file lines, the early
// queue and history, sinks, and the file phase started by `init`.
#include "log/log_core.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "log/log_files.h"
#include "platform/console.h"

namespace skellan::log::detail {
namespace {

const char* level_colour(Level level) {
  switch (level) {
    case Level::trace: return "\033[90m";
    case Level::debug: return "\033[36m";
    case Level::info: return "\033[0m";
    case Level::warning: return "\033[33m";
    case Level::error: return "\033[31m";
    case Level::fatal: return "\033[1;31m";
  }
  return "\033[0m";
}

// The precision of "%.*s" must be an int, and it is what bounds the read, since a view need not
// end in a zero byte.
int length_of(std::string_view text) { return static_cast<int>(text.size()); }

// An empty view may carry a null pointer, which printf and fwrite must not
// get even for zero bytes.
const char* bytes_of(std::string_view text) { return text.empty() ? "" : text.data(); }

void write_line_prefix(std::FILE* stream, const Message& message) {
  std::string_view name = level_name(message.level);
  std::fprintf(stream, "[%.*s | %.*s] ", length_of(name), name.data(),
               length_of(message.module), bytes_of(message.module));
}

// The text goes out through `fwrite`, so percent signs and zero bytes in a message are written as
// they are.
void write_text_line(std::FILE* stream, std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
}

// Copies module and text into owned strings, so a queued or history entry can outlive the call
// that logged it.
StoredMessage store_message(const Message& message) {
  return StoredMessage{message.level, std::string(message.module), std::string(message.text)};
}

bool is_fatal(Level level) { return level == Level::fatal; }

}  // namespace

Environment process_environment() {
  Environment env;
  env.out = stdout;
  env.err = stderr;
  env.out_is_terminal = &platform::is_terminal;
  env.now = [] { return std::time(nullptr); };
  env.abort = [] { std::abort(); };
  return env;
}

LogCore::LogCore(Environment environment) : env_(environment) {}

// The process-wide core is never destroyed; a test core closes its file.
LogCore::~LogCore() {
  if (file_) std::fclose(file_);
}

// The static is initialized once even when several threads log first at the same moment. As it is
// never destroyed, code that runs during static destruction can still log.
LogCore& global_core() {
  static LogCore* core = new LogCore(process_environment());
  return *core;
}

// Goes from the cheapest test to the dearest. With a general level of info and "net" at debug,
// `min_level_` is debug: a trace message is turned down without the lock, while a debug message
// from "ui" passes that test and is turned down by `threshold_locked`.
bool LogCore::should_log(Level level, std::string_view module) {
  if (is_fatal(level)) return true;
  // Until `init` has set the thresholds everything passes; `init` filters the queued messages
  // itself when it replays them.
  if (!initialized_.load(std::memory_order_acquire)) return true;
  if (static_cast<int>(level) < min_level_.load(std::memory_order_relaxed)) return false;
  Lock lock(mutex_);
  return level >= threshold_locked(module);
}

// The longest module-level prefix that the module name begins with decides;
// of equally long ones the later entry wins. Prefixes are plain bytes, so
// "vesper" also matches "vesperx".
Level LogCore::threshold_locked(std::string_view module) const {
  // With "net" at warning and "net.http" at debug, module "net.http.pool" gets debug and "net.tcp"
  // gets warning. A module that matches no entry keeps the general level, and an entry with an
  // empty name matches every module.
  Level threshold = level_;
  size_t best = 0;
  for (const auto& [prefix, prefix_level] : module_levels_) {
    if (prefix.size() > module.size()) continue;
    if (module.compare(0, prefix.size(), prefix) != 0) continue;
    if (prefix.size() < best) continue;
    threshold = prefix_level;
    best = prefix.size();
  }
  return threshold;
}

// Must follow every change of `level_` or `module_levels_`. `min_level_` has to be no higher than
// any threshold, or `should_log` would drop messages that a module's own level lets through.
void LogCore::recompute_min_level_locked() {
  Level lowest = level_;
  for (const auto& entry : module_levels_) lowest = std::min(lowest, entry.second);
  min_level_.store(static_cast<int>(lowest), std::memory_order_relaxed);
}

void LogCore::write_console_locked(const Message& message) {
  // Error and fatal lines go to the error stream, the rest to the output stream. The colour covers
  // only the bracketed prefix and is reset before the text.
  std::FILE* stream = message.level >= Level::error ? env_.err : env_.out;
  if (colour_) {
    std::string_view name = level_name(message.level);
    std::fprintf(stream, "%s[%.*s | %.*s]\033[0m ", level_colour(message.level),
                 length_of(name), name.data(), length_of(message.module),
                 bytes_of(message.module));
  } else {
    write_line_prefix(stream, message);
  }
  write_text_line(stream, message.text);
  if (message.level >= options_.flush_level) std::fflush(stream);
}

void LogCore::write_file_locked(const Message& message) {
  // Without an open file this does nothing, so logging goes on when the file could not be created.
  // File lines use the plain prefix, with no colour codes.
  if (!file_) return;
  write_line_prefix(file_, message);
  write_text_line(file_, message.text);
  if (message.level >= options_.flush_level) std::fflush(file_);
}

// Sends one message to the console, file, history and sinks, in that order. `console` is false for
// replayed messages, which were already shown. Sinks run with `mutex_` held and the mutex is not
// recursive, so a sink must not call back into the log.
void LogCore::dispatch_locked(const Message& message, bool console) {
  if (console && options_.console) write_console_locked(message);
  write_file_locked(message);
  // A size of 0 turns the history off; otherwise the oldest entries fall out, so with a size of 2
  // the third message pushes out the first.
  if (options_.history_size != 0) {
    history_.push_back(store_message(message));
    while (history_.size() > options_.history_size) history_.pop_front();
  }
  bool flush = message.level >= options_.flush_level;
  for (const auto& sink : sinks_) {
    sink->write(message);
    if (flush) sink->flush();
  }
}

void LogCore::write(Level level, std::string_view module, std::string_view text) {
  Message message{level, module, text};
  Lock lock(mutex_);
  // Before `init` a message is shown and queued but reaches neither hook nor sinks. When the queue
  // is full the oldest entry is dropped, so the latest 1024 survive.
  if (!state_initialized_) {
    if (options_.console) write_console_locked(message);
    early_.push_back(store_message(message));
    while (early_.size() > kEarlyQueueLimit) early_.pop_front();
    return;
  }
  // A fatal message written here is not offered to the hook, so the hook cannot swallow it.
  if (!is_fatal(level)) {
    // The copied pointer keeps the function alive if another thread's `init` replaces `hook_`
    // while it runs. The lock is released for the call, so the hook may itself use the log. A true
    // result means the hook has taken the message and nothing else is written.
    auto hook = hook_;
    if (hook) {
      lock.unlock();
      if ((*hook)(message)) return;
      lock.lock();
    }
  }
  dispatch_locked(message, true);
}

// Records the message and flushes every output before the handler runs, so the line is out even if
// the handler crashes or never returns.
void LogCore::fatal(std::string_view module, std::string_view text) {
  Message message{Level::fatal, module, text};
  std::function<void(std::string_view)> handler;
  {
    Lock lock(mutex_);
    if (state_initialized_) {
      dispatch_locked(message, true);
    } else {
      if (options_.console) write_console_locked(message);
      early_.push_back(store_message(message));
      while (early_.size() > kEarlyQueueLimit) early_.pop_front();
    }
    flush_all_locked();
    // Copied so that it can be called after the lock is released; the handler may therefore log.
    handler = options_.fatal_handler;
  }
  if (handler) handler(text);
  env_.abort();
  // Reached only if the environment's `abort` returns; it keeps the promise of `[[noreturn]]`.
  std::abort();
}

void LogCore::flush_all_locked() {
  if (options_.console) {
    std::fflush(env_.out);
    std::fflush(env_.err);
  }
  if (file_) std::fflush(file_);
  for (const auto& sink : sinks_) sink->flush();
}

void LogCore::flush() {
  Lock lock(mutex_);
  flush_all_locked();
}

void LogCore::close_file_locked() {
  if (!file_) return;
  // The descriptor is withdrawn before the file is closed, because `file_descriptor` reads it
  // without the lock and the system may reuse the number after the close.
  fd_.store(-1, std::memory_order_release);
  std::fflush(file_);
  std::fclose(file_);
  file_ = nullptr;
  file_path_.clear();
}

void LogCore::open_file_locked() {
  namespace fs = std::filesystem;
  fs::path path;
  // The first try uses the plain name and the next nine add "-1" to "-9". The clock is read again
  // each time, so the stamp may move on between tries. If all ten fail, `file_` stays null and one
  // line on the error stream names the last path.
  for (unsigned attempt = 0; attempt < 10; ++attempt) {
    path = options_.directory / log_file_name(options_.file_prefix, env_.now(), attempt);
    // "x": fails when the name exists, so two runs in one second never
    // share a file.
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file) {
      file_ = file;
      file_path_ = path_utf8(path);
      fd_.store(platform::stream_descriptor(file), std::memory_order_release);
      return;
    }
  }
  std::fprintf(env_.err, "[WARNING | skellan::log] Failed to open log file '%s'\n",
               path_utf8(path).c_str());
}

// May be called again: the old file is closed, the history starts afresh and the new options
// replace the old. Module levels and sinks set earlier are kept, while a level from an earlier
// `set_level` gives way to the one in `options`.
void LogCore::init(const Options& options) {
  std::deque<StoredMessage> replay;
  std::shared_ptr<const std::function<bool(const Message&)>> hook;
  {
    Lock lock(mutex_);
    close_file_locked();
    options_ = options;
    hook_ = options_.hook ? std::make_shared<const std::function<bool(const Message&)>>(
                                options_.hook)
                          : nullptr;
    hook = hook_;
    level_ = options_.level;
    history_.clear();
    recompute_min_level_locked();
    colour_ = env_.out_is_terminal && env_.out_is_terminal(env_.out);
    // Set before pruning and opening, which both read the prefix from `options_`.
    if (options_.file_prefix.empty()) options_.file_prefix = "skellan";
    // Only the first call takes the early queue. Later messages then go through `dispatch_locked`
    // instead of being queued.
    if (!state_initialized_) {
      replay.swap(early_);
      state_initialized_ = true;
    }
    if (!options_.directory.empty()) {
      std::error_code error;
      std::filesystem::create_directories(options_.directory, error);
      if (error) {
        std::fprintf(env_.err,
                     "[WARNING | skellan::log] Failed to create log directory '%s': %s\n",
                     path_utf8(options_.directory).c_str(), error.message().c_str());
      } else {
        // Pruning runs before the new file exists, so it leaves a place for that file and cannot
        // remove it.
        prune_log_files(options_.directory, options_, env_.err);
        open_file_locked();
      }
    }
  }
  // Set after the options and thresholds are in place, so a thread that sees true here also sees
  // the new `min_level_`.
  initialized_.store(true, std::memory_order_release);

  // Queued messages were shown on the console when they came; they now go
  // to the file, the history and the sinks.
  for (const StoredMessage& stored : replay) {
    // The view points into `stored`, so `replay` must stay alive and unchanged while the message
    // is handled. The queue took every level, so the threshold is applied now, and the lock is
    // dropped before the hook as in `write`.
    Message message = stored.view();
    {
      Lock lock(mutex_);
      if (message.level < threshold_locked(message.module)) continue;
    }
    if (hook && (*hook)(message)) continue;
    Lock lock(mutex_);
    dispatch_locked(message, false);
  }

  Lock lock(mutex_);
  if (file_) {
    // Goes straight to the file, past the level filter, the console, the history and the sinks. It
    // comes after the replay, so the queued messages stand above it.
    write_file_locked(Message{Level::info, "skellan::log", "File logging initialized"});
    std::fflush(file_);
  }
}

// Closes only the file. The log stays initialized, so later messages still reach the console,
// history and sinks.
void LogCore::shutdown() {
  Lock lock(mutex_);
  flush_all_locked();
  close_file_locked();
}

Level LogCore::level() {
  Lock lock(mutex_);
  return level_;
}

void LogCore::set_level(Level level) {
  Lock lock(mutex_);
  level_ = level;
  recompute_min_level_locked();
}

// Keeps one entry per name: setting a name again changes its level in place.
void LogCore::set_module_level(std::string_view module, Level level) {
  Lock lock(mutex_);
  bool found = false;
  for (auto& entry : module_levels_) {
    if (entry.first == module) {
      entry.second = level;
      found = true;
      break;
    }
  }
  if (!found) module_levels_.emplace_back(std::string(module), level);
  recompute_min_level_locked();
}

void LogCore::clear_module_levels() {
  Lock lock(mutex_);
  module_levels_.clear();
  recompute_min_level_locked();
}

void LogCore::add_sink(std::shared_ptr<Sink> sink) {
  Lock lock(mutex_);
  sinks_.push_back(std::move(sink));
}

const char* LogCore::file_path() {
  Lock lock(mutex_);
  return file_ ? file_path_.c_str() : nullptr;
}

void LogCore::for_each_recent(const std::function<void(const Message&)>& visitor) {
  // Checked before the lock is taken. The visitor then runs under the lock, oldest message first,
  // and must not call the log.
  if (!visitor) throw std::bad_function_call();
  Lock lock(mutex_);
  for (const StoredMessage& stored : history_) visitor(stored.view());
}

std::vector<StoredMessage> LogCore::early_queue() {
  Lock lock(mutex_);
  return std::vector<StoredMessage>(early_.begin(), early_.end());
}

}  // namespace skellan::log::detail
