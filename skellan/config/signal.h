// File: skellan/config/signal.h
//
// A variable's change signal and its slots. Shared between the variable
// (strong reference) and its connections (weak references). Same thread
// rule as the variables; `emitting` guards re-entrance on that thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "skellan/config/var_base.h"

namespace skellan::config::detail {

struct Slot {
  uint64_t id = 0;
  ChangeCallback fn;
  bool connected = true;
};

struct Signal {
  std::vector<std::shared_ptr<Slot>> slots;  // connection order
  uint64_t next_id = 1;
  bool emitting = false;
};

}  // namespace skellan::config::detail
