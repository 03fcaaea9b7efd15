// File: tests/skellan/testing/log_lines.h
//
// What the process log has queued. The tests never start the log's file
// phase, so every message of the process stays in its early queue (the
// last 1024); tests look for texts that name something unique to them.
#pragma once

#include <string_view>

#include "log/log_core.h"

namespace skellan::testing {

inline bool logged(log::Level level, std::string_view module, std::string_view text) {
  for (const auto& message : log::detail::global_core().early_queue()) {
    if (message.level == level && message.module == module && message.text == text) return true;
  }
  return false;
}

}  // namespace skellan::testing
