// The game window over SDL: preparation, creation, sizes and the event list.
#include "vesper/window.h"

#include <SDL3/SDL.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/core_log.h"

namespace vesper::window {
namespace {

static_assert(sizeof(SDL_Event) <= sizeof(VesperEvent::payload));

// Window-layer state, main thread only.
struct WindowState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  uint32_t user_event_base = 0;
  bool presentable = true;
  bool focus_seen = false;
  bool reported_paused = false;
  bool watch_added = false;
  std::vector<VesperEvent> events;
  // A deque keeps every string in place as more are added, so the events
  // can point at them.
  std::deque<std::string> drop_strings;
};

WindowState& state() {
  static WindowState* s = new WindowState();  // lives until exit, never destroyed
  return *s;
}

bool event_watch(void*, SDL_Event*) { return true; }

bool set_hint(const char* name, const char* value) {
  if (!SDL_SetHint(name, value)) {
    core::log_error("Error setting {}: {}", name, SDL_GetError());
    return false;
  }
  return true;
}

VesperEvent& append(VesperEventKind kind) {
  VesperEvent& event = state().events.emplace_back();
  std::memset(&event, 0, sizeof event);
  event.kind = kind;
  return event;
}

void append_size(VesperEventKind kind) {
  const VesperWindowSize size = get_window_size();
  std::memcpy(append(kind).payload, &size, sizeof size);
}

bool is_game_window_event(const SDL_Event& event) {
  SDL_Window* window = SDL_GetWindowFromEvent(&event);
  return window == nullptr || window == state().window;
}

void update_paused_state() {
  const bool paused = is_paused();
  if (paused != state().reported_paused) {
    state().reported_paused = paused;
    append(paused ? kVesperEventPaused : kVesperEventUnpaused);
  }
}

// Drop events point at strings SDL frees after the poll: keep copies.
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

void translate(SDL_Event& event) {
  const bool game_window = is_game_window_event(event);
  if (game_window) {
    switch (event.type) {
      case SDL_EVENT_QUIT:
      case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
        append(kVesperEventExit);
        break;
      case SDL_EVENT_WINDOW_MOVED: {
        const int32_t xy[2] = {event.window.data1, event.window.data2};
        std::memcpy(append(kVesperEventWindowMoved).payload, xy, sizeof xy);
        break;
      }
      case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
        append_size(kVesperEventWindowResized);
        break;
      case SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED:
        append_size(kVesperEventDisplayScaleChanged);
        break;
      default:
        if (state().user_event_base != 0 && event.type == state().user_event_base) {
          append_size(kVesperEventWindowResized);
        }
        break;
    }
    update_paused_state();
  }
  if (event.type >= SDL_EVENT_DROP_FILE && event.type <= SDL_EVENT_DROP_POSITION) {
    keep_drop_strings(event);
  }
  std::memcpy(append(kVesperEventSdlEvent).payload, &event, sizeof event);
}

}  // namespace

bool initialize() {
  const VesperConfig& config = vesper::config();
  if (!set_hint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight")) return false;
  if (!SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
    core::log_error("Error initializing SDL: {}", SDL_GetError());
    return false;
  }
  if (!set_hint(SDL_HINT_SCREENSAVER_INHIBIT_ACTIVITY_NAME, config.appName)) return false;
  if (!set_hint(SDL_HINT_JOYSTICK_HIDAPI_GAMECUBE_RUMBLE_BRAKE, "1")) return false;
  if (!SDL_DisableScreenSaver()) {
    core::log_error("Error disabling screensaver: {}", SDL_GetError());
    return false;
  }
  if (config.allowBackgroundInput &&
      !set_hint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1")) {
    return false;
  }
  return true;
}

bool add_event_watch() {
  if (!SDL_AddEventWatch(event_watch, nullptr)) {
    core::log_error("Error adding SDL event watch: {}", SDL_GetError());
    return false;
  }
  state().watch_added = true;
  return true;
}

bool create_window(uint32_t backend) {
  const VesperConfig& config = vesper::config();
  SDL_PropertiesID props = SDL_CreateProperties();
  auto fail = [&](const char* name) {
    core::log_error("Failed to set {}: {}", name, SDL_GetError());
    SDL_DestroyProperties(props);
    return false;
  };
  if (!SDL_SetStringProperty(props, SDL_PROP_WINDOW_CREATE_TITLE_STRING, config.appName)) {
    return fail(SDL_PROP_WINDOW_CREATE_TITLE_STRING);
  }
  int64_t x = config.windowPosX, y = config.windowPosY;
  if (x < 0 || y < 0) x = y = SDL_WINDOWPOS_UNDEFINED;
  if (!SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_X_NUMBER, x)) {
    return fail(SDL_PROP_WINDOW_CREATE_X_NUMBER);
  }
  if (!SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_Y_NUMBER, y)) {
    return fail(SDL_PROP_WINDOW_CREATE_Y_NUMBER);
  }
  int64_t width = 1280, height = 960;
  if (config.windowWidth != 0 && config.windowHeight != 0) {
    width = config.windowWidth < 640 ? 640 : config.windowWidth;
    height = config.windowHeight < 480 ? 480 : config.windowHeight;
  }
  if (!SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_WIDTH_NUMBER, width)) {
    return fail(SDL_PROP_WINDOW_CREATE_WIDTH_NUMBER);
  }
  if (!SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_HEIGHT_NUMBER, height)) {
    return fail(SDL_PROP_WINDOW_CREATE_HEIGHT_NUMBER);
  }
  const SDL_WindowFlags flags = SDL_WindowFlags(config.windowFlags) | SDL_WINDOW_HIDDEN |
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
  if (!SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_FLAGS_NUMBER,
                             static_cast<int64_t>(flags))) {
    return fail(SDL_PROP_WINDOW_CREATE_FLAGS_NUMBER);
  }
  if (backend != kVesperBackendNull &&
      !SDL_SetBooleanProperty(props, SDL_PROP_WINDOW_CREATE_EXTERNAL_GRAPHICS_CONTEXT_BOOLEAN,
                              true)) {
    return fail(SDL_PROP_WINDOW_CREATE_EXTERNAL_GRAPHICS_CONTEXT_BOOLEAN);
  }
  state().window = SDL_CreateWindowWithProperties(props);
  SDL_DestroyProperties(props);
  if (state().window == nullptr) {
    core::log_error("Failed to create window: {}", SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(state().window, 640, 480);
  if (config.iconData != nullptr) {
    const SDL_PixelFormat format =
        SDL_GetPixelFormatForMasks(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    SDL_Surface* icon =
        SDL_CreateSurfaceFrom(config.iconWidth, config.iconHeight, format,
                              const_cast<void*>(config.iconData), config.iconWidth * 4);
    if (icon == nullptr) {
      core::log_fatal("Failed to create icon surface: {}", SDL_GetError());
    }
    if (!SDL_SetWindowIcon(state().window, icon)) {
      core::log_warning("Failed to set window icon: {}", SDL_GetError());
    }
    SDL_DestroySurface(icon);
  }
  return true;
}

bool create_renderer() {
  if (state().window == nullptr) return false;
  SDL_PropertiesID props = SDL_CreateProperties();
  bool ok = true;
  if (!SDL_SetPointerProperty(props, SDL_PROP_RENDERER_CREATE_WINDOW_POINTER, state().window)) {
    core::log_error("Failed to set {}: {}", SDL_PROP_RENDERER_CREATE_WINDOW_POINTER, SDL_GetError());
    ok = false;
  } else if (!SDL_SetNumberProperty(props, SDL_PROP_RENDERER_CREATE_PRESENT_VSYNC_NUMBER, -1)) {
    core::log_error("Failed to set {}: {}", SDL_PROP_RENDERER_CREATE_PRESENT_VSYNC_NUMBER,
                    SDL_GetError());
    ok = false;
  } else {
    state().renderer = SDL_CreateRendererWithProperties(props);
    if (state().renderer == nullptr) {
      core::log_error("Failed to create renderer: {}", SDL_GetError());
      ok = false;
    }
  }
  SDL_DestroyProperties(props);
  return ok;
}

void show_window() {
  if (state().window != nullptr && !SDL_ShowWindow(state().window)) {
    core::log_warning("Failed to show window: {}", SDL_GetError());
  }
}

void destroy_window() {
  if (state().renderer != nullptr) {
    SDL_DestroyRenderer(state().renderer);
    state().renderer = nullptr;
  }
  if (state().window != nullptr) {
    SDL_DestroyWindow(state().window);
    state().window = nullptr;
  }
}

void shutdown() {
  if (state().watch_added) {
    SDL_RemoveEventWatch(event_watch, nullptr);
    state().watch_added = false;
  }
  destroy_window();
  if (!SDL_EnableScreenSaver()) {
    core::log_warning("Error enabling screensaver: {}", SDL_GetError());
  }
  SDL_Quit();
}

const VesperEvent* poll_events() {
  WindowState& s = state();
  s.events.clear();
  s.drop_strings.clear();
  SDL_Event event;
  if (is_paused()) {
    if (SDL_WaitEvent(&event)) {
      translate(event);
    } else {
      core::log_warning("SDL_WaitEvent failed: {}", SDL_GetError());
    }
  }
  while (SDL_PollEvent(&event)) {
    translate(event);
  }
  append(kVesperEventNone);
  return s.events.data();
}

bool is_paused() {
  WindowState& s = state();
  if (!s.presentable || s.window == nullptr) return !s.presentable;
  const SDL_WindowFlags flags = SDL_GetWindowFlags(s.window);
  if (flags & SDL_WINDOW_HIDDEN) return true;
  if (!s.focus_seen) {
    if (flags & SDL_WINDOW_INPUT_FOCUS) s.focus_seen = true;
    return false;
  }
  return vesper::config().pauseOnFocusLost &&
         ((flags & SDL_WINDOW_MINIMIZED) || !(flags & SDL_WINDOW_INPUT_FOCUS));
}

bool is_presentable() { return state().window != nullptr && state().presentable; }
void set_presentable(bool presentable) { state().presentable = presentable; }

VesperWindowSize get_window_size() {
  VesperWindowSize size{};
  SDL_Window* window = state().window;
  if (window == nullptr) return size;
  if (!SDL_GetWindowSize(window, &size.width, &size.height)) {
    core::log_fatal("Failed to get window size: {}", SDL_GetError());
  }
  if (!SDL_GetWindowSizeInPixels(window, &size.native_width, &size.native_height)) {
    core::log_fatal("Failed to get window size in pixels: {}", SDL_GetError());
  }
  size.framebuffer_width = size.native_width;
  size.framebuffer_height = size.native_height;
  size.scale = SDL_GetWindowDisplayScale(window);
  return size;
}

bool push_user_event(int k) {
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = state().user_event_base + static_cast<uint32_t>(k);
  return SDL_PushEvent(&event);
}

void request_resize() {
  if (state().window != nullptr && !push_user_event(0)) {
    core::log_warning("Failed to push SDL event for future resize: {}", SDL_GetError());
  }
}

void set_window_title(const char* title) {
  if (!SDL_SetWindowTitle(state().window, title)) {
    core::log_warning("Failed to set window title: {}", SDL_GetError());
  }
}

void set_fullscreen(bool fullscreen) {
  if (!SDL_SetWindowFullscreen(state().window, fullscreen)) {
    core::log_warning("Failed to set window fullscreen: {}", SDL_GetError());
  }
}

bool get_window_flags() {
  return state().window != nullptr &&
         (SDL_GetWindowFlags(state().window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void set_window_size(int32_t width, int32_t height) {
  if (!SDL_RestoreWindow(state().window)) {
    core::log_warning("Failed to un-maximize window: {}", SDL_GetError());
  }
  if (!SDL_SetWindowSize(state().window, width, height)) {
    core::log_warning("Failed to set window size: {}", SDL_GetError());
  }
}

void set_window_position(int32_t x, int32_t y) {
  if (!SDL_SetWindowPosition(state().window, x, y)) {
    core::log_warning("Failed to set window position: {}", SDL_GetError());
  }
}

void center_window() {
  if (!SDL_SetWindowPosition(state().window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED)) {
    core::log_warning("Failed to center window: {}", SDL_GetError());
  }
}

SDL_Window* get_sdl_window() { return state().window; }
SDL_Renderer* get_sdl_renderer() { return state().renderer; }
uint32_t user_event_base() { return state().user_event_base; }
void set_user_event_base(uint32_t base) { state().user_event_base = base; }

}  // namespace vesper::window
