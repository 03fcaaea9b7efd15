// The UI layer: the shared document context, its fonts and style sheets,
// the per-frame update, the input bridge from SDL, navigation commands,
// sound cues and the menu scale. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "rml/draw_list.h"
#include "rml/rml.h"

namespace qstl::ui {

// The navigation command of a key event.
enum class NavCommand : int {
  none = 0,
  up = 1,
  down = 2,
  left = 3,
  right = 4,
  next_tab = 5,      // Page Down
  previous_tab = 6,  // Page Up
  confirm = 7,       // Return, keypad Enter
  close = 8,         // Escape
  menu = 9,          // F1 without Shift
};
NavCommand nav_command_of_key(int key_identifier, int modifiers);
NavCommand nav_command_of(const Rml::Event& event);

// Whether a document context exists for the UI to draw in.
bool context_available();
Rml::Context* context();
// The context the back end draws (null detaches it). Tests attach a
// headless one.
void set_context(Rml::Context* context);
// Has the runtime start the WebGPU back end with the window: it creates the
// context at the framebuffer size and dp ratio and attaches it. Call
// before vesper::initialize.
void install_render_backend();

// Once: loads the UI fonts and notes a gallery request. False when no
// context exists or no font could be loaded.
bool init();
// QSTL_UI_GALLERY is set, not empty and not exactly "0".
bool gallery_requested();
// What runs a pending gallery request (the gallery installs it).
void set_gallery_opener(std::function<void()> opener);
// Opens the design gallery through the installed opener; nothing without
// one.
void open_gallery();

// Follows the interface settings live: the menu scale when
// "interface.uiScale" changes, and the body classes "reduce-motion",
// "high-contrast" and "glass-off", "glass-blur" or "glass-full" on every
// document. The update runs it each frame.
void apply_interface_look();

// The per-frame update: input bridge, scale, gallery request, document
// updates, removal of closed documents, focus and input capture.
void update();
inline void update_documents() { update(); }
// Closes every document and forgets the context.
void shutdown();

// The UI picture of the coming frame: builds the context's draw list and
// compares it, command by command and texel by texel, with the list last
// drawn. True when they differ, before anything was drawn and without a
// context. A changed list is the one the frame then draws, unless the
// documents are updated, touched by input or resized first.
bool picture_changed();
// Whether a transition, animation or scroll glide of the UI is running.
bool picture_in_motion();
// The draw list the render back end draws this frame: the one
// picture_changed built when it is still current, else a new one. It
// becomes the last drawn picture.
const Rml::DrawList& draw_list_for_frame(Rml::Context& context);
// The list picture_changed built is no longer current (the documents
// changed since).
void forget_picture_probe();
// Forgets the last drawn picture too: the next frame counts as changed.
void forget_drawn_picture();

// The input bridge: feeds one SDL event (an SDL_Event) to the context,
// gamepad buttons as keys (south Return, east Escape, north F13, Back F1,
// shoulders Page Up and Page Down, d-pad arrows).
void handle_sdl_event(const void* sdl_event);
// How many events the input bridge has been fed: a picture compared before
// the count moved may have changed since.
std::uint64_t input_events_seen();

namespace input {
bool using_gamepad();
bool using_mouse();
// Whether the window takes typed text: on while a text field (an input that
// is not a checkbox, radio button, range or button) has the focus, so the
// keyboard's text, and an on-screen keyboard where there is one, reach it.
bool takes_text();
}  // namespace input

// The UI sound cues (1 to 13), played through the installed callback while
// "audio.menuSounds" is on.
using SoundCallback = std::function<void(int cue)>;
void set_sound_callback(SoundCallback callback);
void play_sound(int cue);

// The clock the UI reads (steady nanoseconds); tests inject their own.
using Clock = std::function<uint64_t()>;
void set_clock(Clock clock);
uint64_t now_ns();

// The largest menu size in percent the window can hold, and the scale that
// follows from the window and "interface.uiScale".
int max_ui_scale_percent();
void apply_ui_scale();
inline void update_scale() { apply_ui_scale(); }
// The window size the scale is computed from (the back end or a test sets
// it); display_scale is the window's pixel density.
void set_window_size(int width, int height, float display_scale);
float ui_scale();

}  // namespace qstl::ui
