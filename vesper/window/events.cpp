// The event poll: SDL's queue becomes the frame's VesperEvent list, with
// the UI back ends, the controller layer and the surface reconfiguration
// served on the way, and the window's paused state tracked.
#include <SDL3/SDL.h>

#include <cstring>

#include "core/core_log.h"
#include "vesper/clock.h"
#include "vesper/gpu/gpu.h"
#include "vesper/ui/imgui.h"
#include "vesper/ui/rml.h"
#include "vesper/window.h"
#include "window/controller_hooks.h"
#include "window/window_state.h"

namespace vesper::window {
namespace {

constexpr core::LogModule kLog{"vesper::window"};

// translate copies the whole SDL event into the payload, so the payload must be large enough for
// it.
static_assert(sizeof(SDL_Event) <= sizeof(VesperEvent::payload));

// The reference is good until the next append, which may move the list's storage.
VesperEvent& append(VesperEventKind kind) {
  VesperEvent& event = state().events.emplace_back();
  // Zeroes the payload too, so bytes past a short payload read as 0.
  std::memset(&event, 0, sizeof event);
  event.kind = kind;
  return event;
}

template <typename T>
void append_with(VesperEventKind kind, const T& payload) {
  static_assert(sizeof(T) <= sizeof(VesperEvent::payload));
  std::memcpy(append(kind).payload, &payload, sizeof payload);
}

// Refreshes the cached size first, so the event carries the new size and not the one from before
// the change.
void append_refreshed_size(VesperEventKind kind) {
  refresh_window_size();
  append_with(kind, state().cached_size);
}

bool is_game_window_event(const SDL_Event& event) {
  SDL_Window* window = SDL_GetWindowFromEvent(&event);
  // Events that belong to no window, such as quit or gamepad events, count as the game's.
  return window == nullptr || window == state().window;
}

// SDL frees the dropped text on its own schedule, so the event's pointers are redirected to copies
// in drop_strings. These last until the next poll clears them.
void keep_drop_strings(SDL_Event& event) {
  auto keep = [](const char*& text) {
    if (text != nullptr) {
      state().drop_strings.emplace_back(text);
      text = state().drop_strings.back().c_str();
    }
  };
  keep(event.drop.source);
  keep(event.drop.data);
}

void handle(SDL_Event& event, bool game_window) {
  const uint32_t base = state().user_event_base;
  switch (event.type) {
    case SDL_EVENT_QUIT:
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
      append(kVesperEventExit);
      return;
    case SDL_EVENT_WINDOW_MOVED: {
      const int32_t xy[2] = {event.window.data1, event.window.data2};
      append_with(kVesperEventWindowMoved, xy);
      return;
    }
    case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
      append_refreshed_size(kVesperEventWindowResized);
      return;
    case SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED:
      append_refreshed_size(kVesperEventDisplayScaleChanged);
      return;
    case SDL_EVENT_MOUSE_WHEEL:
      if (game_window) controller_hooks::set_mouse_wheel(event.wheel.x, event.wheel.y);
      return;
    case SDL_EVENT_GAMEPAD_ADDED:
      append_with(kVesperEventControllerAdded, controller_hooks::add_controller(event.gdevice.which));
      return;
    case SDL_EVENT_GAMEPAD_REMOVED:
      controller_hooks::remove_controller(event.gdevice.which);
      append_with(kVesperEventControllerRemoved, static_cast<uint32_t>(event.gdevice.which));
      return;
    default:
      break;
  }
  // A base of 0 means no custom events are registered. The base itself is the resize request
  // pushed by request_resize; the next number asks for a surface reconfiguration.
  if (base != 0 && event.type == base) {
    append_refreshed_size(kVesperEventWindowResized);
  } else if (base != 0 && event.type == base + 1) {
    gpu::reconfigure(false);
  }
}

void translate(SDL_Event& event) {
  const bool game_window = is_game_window_event(event);
  if (game_window) {
    imgui::process_event(&event);
    rmlui::process_event(&event);
    handle(event, game_window);
    // Runs after handle, so a pause or unpause entry follows the translated event that caused it
    // and precedes the raw SDL copy. Events of other windows skip this block but are still passed
    // on raw.
    update_paused_state();
  }
  if (event.type >= SDL_EVENT_DROP_FILE && event.type <= SDL_EVENT_DROP_POSITION) {
    // Must come before the copy below, which would otherwise carry SDL's own pointers.
    keep_drop_strings(event);
  }
  append_with(kVesperEventSdlEvent, event);
}

}  // namespace

const VesperEvent* poll_events() {
  WindowState& s = state();
  // The list returned by the previous call becomes invalid here.
  s.events.clear();
  s.drop_strings.clear();
  // Zeroed before the queue is read, so wheel movement does not carry over from the last poll.
  controller_hooks::set_mouse_wheel(0, 0);
  SDL_Event event;
  // While paused, the call sleeps until one event arrives instead of spinning, then drains the
  // rest as usual.
  if (is_paused()) {
    if (SDL_WaitEvent(&event)) {
      translate(event);
    } else {
      kLog.warn("SDL_WaitEvent failed: {}", SDL_GetError());
    }
  }
  while (SDL_PollEvent(&event)) {
    translate(event);
  }
  // Marks the end of the list and ensures there is at least one entry to point at.
  append(kVesperEventNone);
  return s.events.data();
}

bool is_paused() {
  WindowState& s = state();
  if (!is_presentable()) return true;
  const SDL_WindowFlags flags = SDL_GetWindowFlags(s.window);
  if (flags & SDL_WINDOW_HIDDEN) return true;
  // Until the window has had focus once, lacking it is not a pause; otherwise a window that opens
  // unfocused would stop at once. The check that first sees focus records it.
  if (!s.focus_seen) {
    if (flags & SDL_WINDOW_INPUT_FOCUS) s.focus_seen = true;
    return false;
  }
  return vesper::config().pauseOnFocusLost &&
         ((flags & SDL_WINDOW_MINIMIZED) || !(flags & SDL_WINDOW_INPUT_FOCUS));
}

void update_paused_state() {
  const bool paused = is_paused();
  // Reports changes alone: repeated checks in the same state add no event and leave the clock
  // untouched.
  if (paused == state().reported_paused) return;
  state().reported_paused = paused;
  clock::set_paused(clock::kReasonPaused, paused);
  append(paused ? kVesperEventPaused : kVesperEventUnpaused);
}

}  // namespace vesper::window
