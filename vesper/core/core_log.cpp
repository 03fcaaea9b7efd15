// The core's log lines: filtered by the configured level and handed to the
// host's callback or written to standard error.
#include "core/core_log.h"

#include <cstdio>
#include <cstdlib>

namespace vesper::core {
namespace {

const char* level_name(VesperLogLevel level) {
  switch (level) {
    case kVesperLogDebug: return "DEBUG";
    case kVesperLogInfo: return "INFO";
    case kVesperLogWarning: return "WARNING";
    case kVesperLogError: return "ERROR";
    case kVesperLogFatal: return "FATAL";
  }
  return "";
}

}  // namespace

void write_log(VesperLogLevel level, std::string_view message) {
  const VesperConfig& config = vesper::config();
  if (level < config.logLevel) {
    return;
  }
  if (config.logCallback != nullptr) {
    config.logCallback(level, "vesper", message.data(), static_cast<uint32_t>(message.size()));
    return;
  }
  std::fprintf(stderr, "[%s] [vesper] %.*s\n", level_name(level), static_cast<int>(message.size()),
               message.data());
}

void write_fatal(std::string_view message) {
  write_log(kVesperLogFatal, message);
  std::fflush(stderr);
  std::abort();
}

}  // namespace vesper::core
