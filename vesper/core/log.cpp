// The runtime log's threshold, sink and fatal path.
#include "vesper/log.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vesper {
namespace {

// Read by every log call on any thread; relaxed ordering is enough, since
// a line racing a level change may go either way.
std::atomic<int32_t> g_level{kVesperLogInfo};
std::atomic<VesperLogCallback> g_callback{nullptr};

}  // namespace

void set_log_callback(VesperLogCallback callback) noexcept {
  g_callback.store(callback, std::memory_order_relaxed);
}

void set_log_level(int32_t level) { g_level.store(level, std::memory_order_relaxed); }

int32_t log_level() noexcept { return g_level.load(std::memory_order_relaxed); }

const char* log_level_name(int32_t level) noexcept {
  switch (level) {
    case kVesperLogDebug: return "debug";
    case kVesperLogInfo: return "info";
    case kVesperLogWarning: return "warning";
    case kVesperLogError: return "error";
    case kVesperLogFatal: return "fatal";
    default: return "unknown";
  }
}

void log_internal(int32_t level, const char* module, const char* message,
                  size_t length) noexcept {
  if (module == nullptr) module = "";
  const std::string_view text(message == nullptr ? "" : message, message == nullptr ? 0 : length);
  if (VesperLogCallback callback = g_callback.load(std::memory_order_relaxed)) {
    const std::string copy(text);  // the callback may read a terminated string
    callback(level, module, copy.c_str(), static_cast<uint32_t>(copy.size()));
    return;
  }
  fmt::memory_buffer line;
  fmt::format_to(std::back_inserter(line), "[{}] [{}] {}\n", log_level_name(level), module, text);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void log_formatted(int32_t level, const char* module, fmt::string_view format,
                   fmt::format_args args) noexcept {
  fmt::memory_buffer message;
  fmt::vformat_to(std::back_inserter(message), format, args);
  log_internal(level, module, message.data(), message.size());
}

void log_fatal_formatted(const char* module, fmt::string_view format,
                         fmt::format_args args) noexcept {
  if (kVesperLogFatal >= log_level()) {
    log_formatted(kVesperLogFatal, module, format, args);
  }
  std::abort();
}

}  // namespace vesper
