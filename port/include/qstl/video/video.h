// File: qstl/video/video.h
//
// The video module: ties the video settings to the graphics runtime and to
// the widescreen layout, chooses the output aspect, tracks the display's
// refresh rate for the frame pacer and records the windowed size in the
// settings. Main thread only.
#pragma once

#include <cstdint>

struct SDL_Window;
struct VesperEvent;

namespace qstl::video {

// Once per process, when the start-menu UI comes up; later calls do
// nothing.
void init(SDL_Window* window);
bool initialized();
// Applies every video setting; nothing before init.
void apply_settings();
// Chooses the output aspect and the widescreen mode.
void apply_aspect();
// Records a new output size (ignored when a side is 0).
void set_window_aspect(uint32_t width, uint32_t height);
// The graphics runtime's window-size event.
void window_resized(const VesperEvent& event);

// The display's refresh rate in Hz (0 unknown), re-reading it, and the
// counter raised whenever it changes.
float refresh_rate();
float refresh_display();
uint32_t display_generation();

void set_start_menu_active(bool active);
// The live change of "video.msaa" while the start menu is in front; false
// before init.
bool apply_msaa_live(int32_t count);
void toggle_fullscreen();
// The full-window fade document of a relaunch: its body covers the window
// above everything, transparent until given the class "on"; "instant"
// drops the transition, "opening" is the slower fade back.
const char* fade_document_markup();
void reset_window();

// The output aspect the rules choose: 0 x 0 means "follow the window".
struct Aspect {
  int32_t width = 0, height = 0;
};
Aspect choose_aspect(uint8_t aspect_setting, float window_aspect, bool start_menu_active,
                     bool widescreen_held);

}  // namespace qstl::video
