// File: skellan/platform/posix/console.cpp
//
// POSIX back end of the log's OS calls.
#include "platform/console.h"

#include <unistd.h>

namespace skellan::platform {

bool is_terminal(std::FILE* stream) {
  int fd = stream_descriptor(stream);
  return fd >= 0 && ::isatty(fd) == 1;
}

bool local_time(std::time_t moment, std::tm* out) {
  return ::localtime_r(&moment, out) != nullptr;
}

int stream_descriptor(std::FILE* stream) { return stream ? ::fileno(stream) : -1; }

}  // namespace skellan::platform
