// File: tests/sysCommonU/PanicCapture.h
//
// Collects the messages the game's panic reports while it lives, instead of
// stopping the test: the code under test then goes on in its safe state.
#pragma once

#include <string>
#include <vector>

#include "sysCommonU/SysPanic.h"

namespace common_test {

class PanicCapture {
 public:
  PanicCapture() : previous_(Sys::setPanicHook(&record)) { messages().clear(); }
  ~PanicCapture() { Sys::setPanicHook(previous_); }
  PanicCapture(const PanicCapture&) = delete;
  PanicCapture& operator=(const PanicCapture&) = delete;

  static std::vector<std::string>& messages() {
    static std::vector<std::string> list;
    return list;
  }
  // The only message, or "" when there was none (several fail the test).
  static std::string only() {
    if (messages().empty()) return "";
    return messages().size() == 1 ? messages()[0] : "several: " + messages()[0];
  }

 private:
  static void record(const char*, int, const char* message) { messages().emplace_back(message); }
  Sys::PanicHook previous_;
};

}  // namespace common_test
