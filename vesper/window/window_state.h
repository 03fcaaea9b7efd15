// The window layer's process-wide state. Main thread only.
#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "vesper/window.h"

namespace vesper::window {

struct WindowState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  uint32_t user_event_base = 0;
  bool watch_added = false;
  VesperWindowSize cached_size{};
  float aspect_override = 0.0f;
  float internal_resolution = 0.0f;
  bool fit_to_video_mode = false;
  std::atomic<bool> presentable{true};  // the render worker reads it too
  bool reported_paused = false;
  bool focus_seen = false;
  std::vector<VesperEvent> events;
  // Copies of drop-event strings until the next poll; a deque keeps each
  // string in place while more are added.
  std::deque<std::string> drop_strings;
};

WindowState& state();
// Puts the state back to its start values (a later initialize starts over).
void reset_state();

}  // namespace vesper::window
