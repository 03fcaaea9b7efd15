// The game window over SDL: preparation, creation, the SDL renderer, the
// host's window requests and shutdown.
#include "vesper/window.h"

#include <SDL3/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/core_log.h"
#include "vesper/clock.h"
#include "window/window_state.h"

namespace vesper::window {
namespace {

constexpr core::LogModule kLog{"vesper::window"};

// Does nothing with the event; SDL ignores what a watch returns.
bool event_watch(void*, SDL_Event*) { return true; }

// SDL's off-screen video driver: windows without a display, and no surface
// for any back end but Null.
constexpr const char* kOffscreenDriver = "offscreen";

// A variable set to an empty string counts as unset.
bool env_set(const char* name) {
  const char* value = SDL_getenv(name);
  return value != nullptr && value[0] != '\0';
}

// Without a display server to talk to and no driver asked for, SDL finds no
// video device; the program then runs off screen rather than not at all.
bool display_expected() { return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY"); }
// Either SDL's hint or the environment variable counts as a request, and init_video then does not
// override it with the off-screen driver.
bool driver_requested() {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEO_DRIVER);
  return (hint != nullptr && hint[0] != '\0') || env_set("SDL_VIDEO_DRIVER");
}

// libwayland-client writes its diagnostics straight to standard error,
// among them one line for each failed attempt to reach a compositor when
// the session has no XDG_RUNTIME_DIR: SDL's Wayland driver tries before
// X11, and the system's Vulkan device-selection layer asks the compositor
// for its GPU. They go to the debug log instead. The library stays loaded,
// so the handler holds when SDL and the layer open it in turn (the same
// copy).
void log_wayland_message(const char* format, va_list args) {
  char text[512];
  const int length = std::vsnprintf(text, sizeof text, format, args);
  // A negative length is a formatting error, which leaves no usable text.
  if (length < 0) return;
  // vsnprintf returns the length the full text would need, which can exceed the buffer. A
  // 600-character message is cut to 511, leaving out the terminator.
  std::string_view message(text, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text - 1));
  while (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  kLog.debug("Wayland: {}", message);
}

void route_wayland_messages() {
  static bool routed = false;
  if (routed) return;
  // Set before the library is opened, so a missing library is not looked for again.
  routed = true;
  void* wayland = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  // The library and its handler function are both optional; without either one, Wayland's messages
  // go where they normally would.
  if (wayland == nullptr) return;
  using Handler = void (*)(const char*, va_list);
  auto set_handler = reinterpret_cast<void (*)(Handler)>(dlsym(wayland, "wl_log_set_handler_client"));
  if (set_handler != nullptr) set_handler(log_wayland_message);
}

// Tries the off-screen driver in two cases: at once when nothing points to a display, or after a
// failed first attempt. The message handler goes in first, since SDL may contact a compositor
// during initialization.
bool init_video() {
  route_wayland_messages();
  if (!driver_requested() && !display_expected()) {
    kLog.info("No display; running off screen");
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, kOffscreenDriver);
    return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) return true;
  // A driver the user asked for is not replaced: its failure is returned so that initialize can
  // report it.
  if (driver_requested()) return false;
  // Logged before the next SDL calls, which may overwrite the error text.
  kLog.info("No video device ({}); running off screen", SDL_GetError());
  SDL_SetHint(SDL_HINT_VIDEO_DRIVER, kOffscreenDriver);
  return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// The display the window opens on: the one under its position when one is
// given, else the primary one.
SDL_DisplayID target_display(int64_t x, int64_t y) {
  if (x >= 0 && y >= 0) {
    const SDL_Point point{static_cast<int>(x), static_cast<int>(y)};
    // An id of 0 means SDL found no display for the point; the primary one is used then.
    if (const SDL_DisplayID id = SDL_GetDisplayForPoint(&point); id != 0) return id;
  }
  return SDL_GetPrimaryDisplay();
}

// The window size fitted to the display's usable bounds (unchanged when the
// display cannot tell them).
Size fit_to_display(Size size, SDL_DisplayID display) {
  SDL_Rect usable{};
  // Display 0 is SDL's invalid id, so the size is returned as it came.
  if (display == 0 || !SDL_GetDisplayUsableBounds(display, &usable)) return size;
  const Size fitted = fit_within(size, {usable.w, usable.h});
  if (!(fitted == size)) {
    kLog.debug("Window {}x{} fitted to the display's {}x{}: {}x{}", size.width, size.height,
              usable.w, usable.h, fitted.width, fitted.height);
  }
  return fitted;
}

// Logs the failure under the hint's name, so callers need just return false.
bool set_hint(const char* name, const char* value) {
  if (!SDL_SetHint(name, value)) {
    kLog.error("Error setting {}: {}", name, SDL_GetError());
    return false;
  }
  return true;
}

// The icon is optional, and failing to attach it is a warning, not a reason to give up the window.
void set_icon(SDL_Window* window, const VesperConfig& config) {
  if (config.iconData == nullptr) return;
  // The masks put red in the lowest byte, so on a little-endian machine the pixels are read as R,
  // G, B, A in memory.
  const SDL_PixelFormat format =
      SDL_GetPixelFormatForMasks(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
  // The surface borrows the caller's pixels instead of copying them, with rows packed at four
  // bytes per pixel: a 64-pixel icon has a 256-byte row. The pixels must stay valid until the
  // surface is destroyed.
  SDL_Surface* icon = SDL_CreateSurfaceFrom(config.iconWidth, config.iconHeight, format,
                                            const_cast<void*>(config.iconData),
                                            config.iconWidth * 4);
  if (icon == nullptr) {
    kLog.fatal("Failed to create icon surface: {}", SDL_GetError());
  }
  if (!SDL_SetWindowIcon(window, icon)) {
    kLog.warn("Failed to set window icon: {}", SDL_GetError());
  }
  // Frees the wrapper alone; the pixel data still belongs to the configuration.
  SDL_DestroySurface(icon);
}

}  // namespace

// Created on first use. Since it has no destructor run at exit, code that runs late in the
// program's end can still reach it.
WindowState& state() {
  static WindowState* s = new WindowState();  // never destroyed
  return *s;
}

// Just forgets the pointers and destroys nothing, so the window and renderer must already be gone.
// presentable returns to true, unlike the other flags.
void reset_state() {
  WindowState& s = state();
  s.window = nullptr;
  s.renderer = nullptr;
  s.user_event_base = 0;
  s.watch_added = false;
  s.cached_size = {};
  s.aspect_override = 0;
  s.internal_resolution = 0;
  s.fit_to_video_mode = false;
  s.presentable = true;
  s.reported_paused = false;
  s.focus_seen = false;
  s.events.clear();
  s.drop_strings.clear();
}

// Stops at the first failure and does not undo earlier steps; shutdown handles the teardown. The
// orientation hint comes before the video start so that SDL can read it there, and the screen
// saver call comes after because it needs the video subsystem.
bool initialize() {
  const VesperConfig& config = vesper::config();
  if (!set_hint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight")) return false;
  if (!init_video()) {
    kLog.error("Error initializing SDL: {}", SDL_GetError());
    return false;
  }
  // Hands the clock the current flag, so its pause reason agrees with the state from the start.
  clock::set_paused(clock::kReasonNotPresentable, !state().presentable);
  if (!set_hint(SDL_HINT_SCREENSAVER_INHIBIT_ACTIVITY_NAME, config.appName)) return false;
  if (!set_hint(SDL_HINT_JOYSTICK_HIDAPI_GAMECUBE_RUMBLE_BRAKE, "1")) return false;
  if (!SDL_DisableScreenSaver()) {
    kLog.error("Error disabling screensaver: {}", SDL_GetError());
    return false;
  }
  // When background input is not allowed the hint is left alone and SDL's default applies.
  if (config.allowBackgroundInput && !set_hint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1")) {
    return false;
  }
  return true;
}

bool add_event_watch() {
  if (!SDL_AddEventWatch(event_watch, nullptr)) {
    kLog.error("Error adding SDL event watch: {}", SDL_GetError());
    return false;
  }
  // Tells shutdown that there is a watch to remove.
  state().watch_added = true;
  return true;
}

// Collects the settings in an SDL property set, creates the window hidden and stores it in the
// shared state. The property set is freed on each path out. Showing the window is left to show,
// and the renderer to create_renderer.
bool create_window(uint32_t backend) {
  const VesperConfig& config = vesper::config();
  SDL_PropertiesID props = SDL_CreateProperties();
  // Logs before destroying the property set, so the error text is still that of the failed call.
  auto fail = [&](const char* name) {
    kLog.error("Failed to set {}: {}", name, SDL_GetError());
    SDL_DestroyProperties(props);
    return false;
  };
  if (!SDL_SetStringProperty(props, SDL_PROP_WINDOW_CREATE_TITLE_STRING, config.appName)) {
    return fail(SDL_PROP_WINDOW_CREATE_TITLE_STRING);
  }
  int64_t x = config.windowPosX, y = config.windowPosY;
  // One negative coordinate drops both: (-1, 200) leaves the whole placement to the system.
  if (x < 0 || y < 0) x = y = SDL_WINDOWPOS_UNDEFINED;
  if (!SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_X_NUMBER, x)) {
    return fail(SDL_PROP_WINDOW_CREATE_X_NUMBER);
  }
  if (!SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_Y_NUMBER, y)) {
    return fail(SDL_PROP_WINDOW_CREATE_Y_NUMBER);
  }
  const Size size = fit_to_display(initial_window_size(config.windowWidth, config.windowHeight),
                                   target_display(x, y));
  if (!SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_WIDTH_NUMBER, size.width)) {
    return fail(SDL_PROP_WINDOW_CREATE_WIDTH_NUMBER);
  }
  if (!SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_HEIGHT_NUMBER, size.height)) {
    return fail(SDL_PROP_WINDOW_CREATE_HEIGHT_NUMBER);
  }
  // The configured flags are added to, not replaced. Hidden keeps the window off screen until
  // show, and is_paused reports a pause meanwhile. High pixel density means the size in pixels can
  // differ from the window size.
  const SDL_WindowFlags flags = SDL_WindowFlags(config.windowFlags) | SDL_WINDOW_HIDDEN |
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
  if (!SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_FLAGS_NUMBER,
                             static_cast<int64_t>(flags))) {
    return fail(SDL_PROP_WINDOW_CREATE_FLAGS_NUMBER);
  }
  // For back ends other than Null, SDL is told that the graphics context is managed elsewhere, so
  // it does not set one up for the window.
  if (backend != kVesperBackendNull &&
      !SDL_SetBooleanProperty(props, SDL_PROP_WINDOW_CREATE_EXTERNAL_GRAPHICS_CONTEXT_BOOLEAN,
                              true)) {
    return fail(SDL_PROP_WINDOW_CREATE_EXTERNAL_GRAPHICS_CONTEXT_BOOLEAN);
  }
  SDL_Window* window = SDL_CreateWindowWithProperties(props);
  // The properties are no longer needed once the call returns, whether or not it produced a
  // window.
  SDL_DestroyProperties(props);
  if (window == nullptr) {
    kLog.error("Failed to create window: {}", SDL_GetError());
    return false;
  }
  state().window = window;
  // A display smaller than the usual minimum keeps the window it fitted.
  SDL_SetWindowMinimumSize(window, std::min(size.width, 640), std::min(size.height, 480));
  set_icon(window, config);
  return true;
}

// Needs the window to exist. Each step in the chain runs only if the one before succeeded, so the
// first failure is the one logged, and all outcomes meet at the single release of the property
// set.
bool create_renderer() {
  if (state().window == nullptr) return false;
  SDL_PropertiesID props = SDL_CreateProperties();
  bool ok = false;
  if (!SDL_SetPointerProperty(props, SDL_PROP_RENDERER_CREATE_WINDOW_POINTER, state().window)) {
    kLog.error("Failed to set {}: {}", SDL_PROP_RENDERER_CREATE_WINDOW_POINTER, SDL_GetError());
  } else if (!SDL_SetNumberProperty(props, SDL_PROP_RENDERER_CREATE_PRESENT_VSYNC_NUMBER, -1)) {
    kLog.error("Failed to set {}: {}", SDL_PROP_RENDERER_CREATE_PRESENT_VSYNC_NUMBER,
               SDL_GetError());
  } else if ((state().renderer = SDL_CreateRendererWithProperties(props)) == nullptr) {
    kLog.error("Failed to create renderer: {}", SDL_GetError());
  } else {
    ok = true;
  }
  SDL_DestroyProperties(props);
  return ok;
}

void show() {
  if (state().window != nullptr && !SDL_ShowWindow(state().window)) {
    kLog.warn("Failed to show window: {}", SDL_GetError());
  }
}

void destroy_window() {
  WindowState& s = state();
  // The renderer draws into the window, so it goes first. Clearing both pointers makes a second
  // call harmless and makes is_presentable false.
  if (s.renderer != nullptr) {
    SDL_DestroyRenderer(s.renderer);
    s.renderer = nullptr;
  }
  if (s.window != nullptr) {
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
  }
}

// Order matters: the watch and window go while SDL is still running, the screen saver call needs
// the video driver, and SDL_Quit ends both. The state is reset last because the earlier steps read
// it.
void shutdown() {
  if (state().watch_added) {
    SDL_RemoveEventWatch(event_watch, nullptr);
  }
  destroy_window();
  if (!SDL_EnableScreenSaver()) {
    // The off-screen and dummy drivers have no screen saver to give back.
    if (has_native_windows()) {
      kLog.warn("Error enabling screensaver: {}", SDL_GetError());
    } else {
      kLog.debug("Error enabling screensaver: {}", SDL_GetError());
    }
  }
  SDL_Quit();
  reset_state();
}

// Asks for the driver actually in use, which may be the off-screen fallback. SDL returns null when
// no video driver is initialized, and that counts as no native windows.
bool has_native_windows() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

// Needs both the flag and a window, so the initial true flag alone is not enough.
bool is_presentable() { return state().window != nullptr && state().presentable; }

void set_presentable(bool presentable) {
  // The flag and the clock's pause reason change together; is_paused reads the former through
  // is_presentable.
  state().presentable = presentable;
  clock::set_paused(clock::kReasonNotPresentable, !presentable);
}

// Offsets the registered base: 0 requests a resize and 1 a surface reconfiguration, as handle in
// the event poll reads them. The base must have been set first, because handle ignores these
// events while it is 0.
bool push_user_event(int k) {
  SDL_Event event;
  SDL_zero(event);
  event.type = state().user_event_base + static_cast<uint32_t>(k);
  return SDL_PushEvent(&event);
}

// The size is not read here. The queued event makes the next poll refresh it and report a resize,
// and it also wakes a poll that is waiting while paused.
void request_resize() {
  if (state().window != nullptr && !push_user_event(0)) {
    kLog.warn("Failed to push SDL event for future resize: {}", SDL_GetError());
  }
}

void set_window_title(const char* title) {
  if (!SDL_SetWindowTitle(state().window, title)) {
    kLog.warn("Failed to set window title: {}", SDL_GetError());
  }
}

void set_fullscreen(bool fullscreen) {
  // No exclusive display mode is chosen: fullscreen is borderless at the
  // desktop resolution.
  if (!SDL_SetWindowFullscreen(state().window, fullscreen)) {
    kLog.warn("Failed to set window fullscreen: {}", SDL_GetError());
  }
}

// Despite the plural name, the result is a single yes or no: whether the window is fullscreen.
// Without a window it is false.
bool get_window_flags() {
  return state().window != nullptr &&
         (SDL_GetWindowFlags(state().window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void set_window_size(int32_t width, int32_t height) {
  // A maximized window may not take a new size, so it is restored first. A failure here is logged
  // and the resize is still attempted.
  if (!SDL_RestoreWindow(state().window)) {
    kLog.warn("Failed to un-maximize window: {}", SDL_GetError());
  }
  if (!SDL_SetWindowSize(state().window, width, height)) {
    kLog.warn("Failed to set window size: {}", SDL_GetError());
  }
}

void set_window_position(int32_t x, int32_t y) {
  if (!SDL_SetWindowPosition(state().window, x, y)) {
    kLog.warn("Failed to set window position: {}", SDL_GetError());
  }
}

void center_window() {
  if (!SDL_SetWindowPosition(state().window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED)) {
    kLog.warn("Failed to center window: {}", SDL_GetError());
  }
}

SDL_Window* get_sdl_window() { return state().window; }
SDL_Renderer* get_sdl_renderer() { return state().renderer; }
uint32_t user_event_base() { return state().user_event_base; }
void set_user_event_base(uint32_t base) { state().user_event_base = base; }

}  // namespace vesper::window
