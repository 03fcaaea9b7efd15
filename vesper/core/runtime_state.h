// The runtime core's process-wide state: the configuration copy and the
// flags shared by start-up, the frame entry points and the setters. Main
// thread, except the atomics.
#pragma once

#include <atomic>

#include "vesper/vesper.h"

namespace vesper::core {

struct RuntimeState {
  VesperConfig config{};
  bool initialized = false;
  // Set at the end of initialize, consumed by the first update.
  bool first_update = false;
  bool frame_open = false;
  std::atomic<int32_t> pending_viewport_mode{-1};
  int32_t viewport_mode = 0;
  std::atomic<bool> async_pipelines{false};
  std::atomic<int32_t> presents_in_flight{0};
};

RuntimeState& runtime();

}  // namespace vesper::core
