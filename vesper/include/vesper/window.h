// The game window and the event list, over SDL. Main thread only.
#pragma once

#include <cstdint>

#include "vesper/vesper.h"

struct SDL_Window;
struct SDL_Renderer;

namespace vesper::window {

// Prepares SDL's video and event subsystems and the hints the runtime
// needs; false (after an error line) on failure.
bool initialize();
bool add_event_watch();
// Creates the (hidden) window for a back end; false on failure.
bool create_window(uint32_t backend);
bool create_renderer();
void show_window();
void destroy_window();
void shutdown();

// Empties and refills the event list; returns its first entry.
const VesperEvent* poll_events();
bool is_paused();
bool is_presentable();
void set_presentable(bool presentable);
VesperWindowSize get_window_size();
bool push_user_event(int k);
void request_resize();
void set_window_title(const char* title);
void set_fullscreen(bool fullscreen);
bool get_window_flags();
void set_window_size(int32_t width, int32_t height);
void set_window_position(int32_t x, int32_t y);
void center_window();
// The host's name for showing the window.
inline void show() { show_window(); }

SDL_Window* get_sdl_window();
SDL_Renderer* get_sdl_renderer();

// The first of the two SDL user event types the runtime registered.
uint32_t user_event_base();
void set_user_event_base(uint32_t base);

}  // namespace vesper::window
