// Captures the runtime log lines of one test (module and message).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "vesper/log.h"

namespace vesper::texture::test {

// Routes the runtime's log callback into one process-wide list guarded by one mutex, so that a
// test can read back what was logged, whichever thread logged it. Constructing a LogCapture
// empties the list and installs the callback; destroying it sets the callback to null.
struct LogLine {
  int32_t level;
  std::string module, message;
};

inline std::mutex& log_mutex() {
  static std::mutex m;
  return m;
}
inline std::vector<LogLine>& log_lines() {
  static std::vector<LogLine> lines;
  return lines;
}

inline void capture_line(int32_t level, const char* module, const char* message, uint32_t) {
  std::lock_guard lock(log_mutex());
  log_lines().push_back({level, module, message});
}

class LogCapture {
 public:
  LogCapture() {
    clear();
    set_log_callback(capture_line);
  }
  ~LogCapture() { set_log_callback(nullptr); }
  void clear() {
    std::lock_guard lock(log_mutex());
    log_lines().clear();
  }
  std::vector<LogLine> lines() const {
    std::lock_guard lock(log_mutex());
    return log_lines();
  }
  std::vector<std::string> messages(const std::string& module) const {
    std::vector<std::string> out;
    // lines() returns a copy made under the lock, so this loop runs without holding the mutex.
    for (const LogLine& l : lines()) {
      if (l.module == module) out.push_back(l.message);
    }
    return out;
  }
};

}  // namespace vesper::texture::test
