// File: tests/sysCommonU/PanicCapture.h
//
// Collects what the game's panic reports while it lives, instead of
// stopping the test: the code under test then goes on in its safe state.
// `messages()` holds the messages; `stops()` gives each with the source
// file and line that reported it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sysCommonU/SysPanic.h"

namespace common_test {

// One report: where it came from and what it said.
struct PanicStop {
  std::string file;
  int line = 0;
  std::string message;
  // "file:line message".
  std::string where() const { return file + ":" + std::to_string(line) + " " + message; }
};

class PanicCapture {
 public:
  PanicCapture() : previous_(Sys::setPanicHook(&record)) { clear(); }
  ~PanicCapture() { Sys::setPanicHook(previous_); }
  PanicCapture(const PanicCapture&) = delete;
  PanicCapture& operator=(const PanicCapture&) = delete;

  static std::vector<std::string>& messages() {
    static std::vector<std::string> list;
    return list;
  }
  // The reports behind `messages()`, in order (a test that clears the
  // messages clears these with them).
  static std::vector<PanicStop> stops() {
    const std::vector<PanicStop>& all = recorded();
    const std::size_t n = messages().size() < all.size() ? messages().size() : all.size();
    return std::vector<PanicStop>(all.end() - static_cast<std::ptrdiff_t>(n), all.end());
  }
  static void clear() {
    messages().clear();
    recorded().clear();
  }
  // The only message, or "" when there was none (several fail the test).
  static std::string only() {
    if (messages().empty()) return "";
    return messages().size() == 1 ? messages()[0] : "several: " + messages()[0];
  }
  // The only report as "file:line message", or "" when there was none.
  static std::string onlyWhere() {
    const std::vector<PanicStop> list = stops();
    if (list.empty()) return "";
    return list.size() == 1 ? list[0].where() : "several: " + list[0].where();
  }

 private:
  static std::vector<PanicStop>& recorded() {
    static std::vector<PanicStop> list;
    return list;
  }
  static void record(const char* file, int line, const char* message) {
    const std::string text = message != nullptr ? message : "";
    messages().push_back(text);
    recorded().push_back({file != nullptr ? file : "", line, text});
  }
  Sys::PanicHook previous_;
};

}  // namespace common_test
