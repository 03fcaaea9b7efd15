// The game window and the per-frame event list, over SDL3. Everything here
// runs on the main thread; the user events may be pushed from any thread.
#pragma once

#include <cstdint>

#include "vesper/vesper.h"

struct SDL_Window;
struct SDL_Renderer;

namespace vesper::window {

// SDL preparation: hints, video and event subsystems, screen saver. False
// (after an error line) on failure; the runtime makes it fatal.
bool initialize();
// An event watch that accepts every event; false after an error line.
bool add_event_watch();
// Creates the hidden, resizable window for a back end (external graphics
// context for all but the Null back end). False after an error line.
bool create_window(uint32_t backend);
// An SDL renderer on the window (adaptive vsync); false after an error line.
bool create_renderer();
void show();
// Whether the video driver gives windows a surface to draw on (X11 and
// Wayland); the off-screen and dummy drivers do not.
bool has_native_windows();
// Destroys the renderer, then the window, and forgets both.
void destroy_window();
// Removes the watch, destroys renderer and window, re-enables the screen
// saver, quits SDL.
void shutdown();

// Empties and refills the event list; returns its first entry. Blocks for
// one event while the window is paused.
const VesperEvent* poll_events();
bool is_paused();
// Compares the paused test with the last reported state; on a change sets
// the clock's pause reason and appends Paused or Unpaused.
void update_paused_state();
bool is_presentable();
void set_presentable(bool presentable);
// The window's sizes with the framebuffer rules applied. The size queries
// are fatal on failure; all zero without a window.
VesperWindowSize get_window_size();
// Recomputes the sizes; on a change caches them, updates the SDL renderer's
// scale and resizes the surface and render targets.
void refresh_window_size();
// The size record of the last refresh.
VesperWindowSize cached_window_size();
// Pushes an all-zero user event base + k (0 resize, 1 surface
// reconfiguration); SDL's result.
bool push_user_event(int k);
// Defers a size refresh to the next poll (user event base + 0).
void request_resize();
void set_fit_to_video_mode(bool fit);
// Framebuffer rules set through vesper::set_aspect_ratio and friends.
void set_aspect_override(float aspect);
void set_internal_resolution(float factor);

void set_window_title(const char* title);
void set_fullscreen(bool fullscreen);
// True when the window is fullscreen.
bool get_window_flags();
void set_window_size(int32_t width, int32_t height);
void set_window_position(int32_t x, int32_t y);
void center_window();

SDL_Window* get_sdl_window();
SDL_Renderer* get_sdl_renderer();

// The first of the two SDL user event types the runtime registered.
uint32_t user_event_base();
void set_user_event_base(uint32_t base);

// Size rules, pure.
struct Size {
  int32_t width;
  int32_t height;
  bool operator==(const Size&) const = default;
};
// The initial window size: 1280 x 960 when either configured value is 0,
// otherwise at least 640 x 480.
Size initial_window_size(int32_t width, int32_t height);
// The largest size of the same aspect that fits in bounds; size itself when
// it fits or bounds are empty. Never below 1 x 1.
Size fit_within(Size size, Size bounds);
// Shrinks (w, h) in one direction to the aspect a (width / height).
Size fit_aspect(Size size, float aspect);
// Scales (w, h) by s and grows it in one direction to the aspect a.
Size fit_scaled(Size size, float scale, float aspect);
// The framebuffer size for a native window size under the rules: aspect
// override (0 none), internal-resolution factor (0 none), fit to the video
// mode's aspect, and the video mode's framebuffer size.
Size framebuffer_size(Size native, float aspect_override, float internal_resolution,
                      bool fit_to_video_mode, Size video_mode);

}  // namespace vesper::window
