// The input bridge: SDL events into the document context. Gamepad buttons
// become the keys the documents navigate with; the kind of the last input
// (gamepad, mouse, keyboard) decides which prompts the documents show.
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>

#include <cstdlib>
#include <string>

#include "qstl/ui/document.h"
#include "ui/foundation/ui_state.h"
#include "vesper/window.h"

namespace qstl::ui {
namespace {

using detail::state;
using namespace Rml::Input;

// A stick pushed past half its travel counts as gamepad input.
constexpr int kStrongStick = 16384;

KeyIdentifier key_of_button(int button) {
  switch (button) {
    case SDL_GAMEPAD_BUTTON_SOUTH: return KI_RETURN;
    case SDL_GAMEPAD_BUTTON_EAST: return KI_ESCAPE;
    case SDL_GAMEPAD_BUTTON_NORTH: return KI_F13;
    case SDL_GAMEPAD_BUTTON_BACK: return KI_F1;
    case SDL_GAMEPAD_BUTTON_LEFT_SHOULDER: return KI_PRIOR;
    case SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER: return KI_NEXT;
    case SDL_GAMEPAD_BUTTON_DPAD_UP: return KI_UP;
    case SDL_GAMEPAD_BUTTON_DPAD_DOWN: return KI_DOWN;
    case SDL_GAMEPAD_BUTTON_DPAD_LEFT: return KI_LEFT;
    case SDL_GAMEPAD_BUTTON_DPAD_RIGHT: return KI_RIGHT;
    default: return KI_UNKNOWN;
  }
}

// A menu command that no shown document took goes to the documents of the
// main stack from the top, so a hidden one can open on it.
void offer_menu_command(Rml::Context& context, bool consumed_elsewhere) {
  if (consumed_elsewhere) return;
  auto& stack = state().main_stack;
  Rml::Event event(Rml::EventId::Keydown, "keydown", nullptr, {{"key_identifier", static_cast<int>(KI_F1)}}, true);
  for (size_t i = stack.size(); i-- > 0;) {
    Document& d = *stack[i];
    if (d.is_open() || !d.is_interactive()) continue;  // shown ones had the event
    if (d.dispatch_nav_event(event)) return;
  }
  (void)context;
}

bool send_key(Rml::Context& context, KeyIdentifier key, int modifiers, bool down) {
  const bool free = down ? context.ProcessKeyDown(key, modifiers) : context.ProcessKeyUp(key, modifiers);
  if (down && nav_command_of_key(key, modifiers) == NavCommand::menu) offer_menu_command(context, !free);
  return free;
}

int modifiers_of(SDL_Keymod mod) {
  int m = 0;
  if ((mod & SDL_KMOD_CTRL) != 0) m |= KM_CTRL;
  if ((mod & SDL_KMOD_SHIFT) != 0) m |= KM_SHIFT;
  if ((mod & SDL_KMOD_ALT) != 0) m |= KM_ALT;
  if ((mod & SDL_KMOD_GUI) != 0) m |= KM_META;
  return m;
}

}  // namespace

namespace input {
bool using_gamepad() { return state().using_gamepad; }
bool using_mouse() { return state().using_mouse; }
bool takes_text() { return state().takes_text; }
}  // namespace input

namespace detail {
void update_text_input() {
  auto& s = state();
  bool field = false;
  if (s.context != nullptr) {
    if (Rml::Element* focus = s.context->GetFocusElement(); focus != nullptr && focus->GetTagName() == "input") {
      const std::string type = focus->GetAttribute("type");
      field = type != "checkbox" && type != "radio" && type != "range" && type != "button" && type != "submit";
    }
  }
  if (field == s.takes_text) return;
  s.takes_text = field;
  // SDL sends text events only while text input is started on the window.
  if (SDL_Window* window = vesper::window::get_sdl_window(); window != nullptr) {
    field ? SDL_StartTextInput(window) : SDL_StopTextInput(window);
  }
}
}  // namespace detail

namespace {
std::uint64_t g_input_events = 0;
}  // namespace

std::uint64_t input_events_seen() { return g_input_events; }

void handle_sdl_event(const void* sdl_event) {
  auto& s = state();
  Rml::Context* context = s.context;
  if (context == nullptr || sdl_event == nullptr) return;
  ++g_input_events;
  forget_picture_probe();
  const auto& event = *static_cast<const SDL_Event*>(sdl_event);
  switch (event.type) {
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
    case SDL_EVENT_GAMEPAD_BUTTON_UP: {
      s.using_gamepad = true;
      s.using_mouse = false;
      const KeyIdentifier key = key_of_button(event.gbutton.button);
      if (key != KI_UNKNOWN) send_key(*context, key, 0, event.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN);
      return;
    }
    case SDL_EVENT_GAMEPAD_AXIS_MOTION:
      if (std::abs(static_cast<int>(event.gaxis.value)) >= kStrongStick) {
        s.using_gamepad = true;
        s.using_mouse = false;
      }
      return;
    case SDL_EVENT_KEY_DOWN:
      s.using_gamepad = false;
      s.using_mouse = false;
      if (event.key.key == SDLK_F1) {
        // F1 goes through the menu routing as well as to the context.
        send_key(*context, KI_F1, modifiers_of(event.key.mod), true);
        return;
      }
      break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
    case SDL_EVENT_MOUSE_WHEEL:
      s.using_gamepad = false;
      s.using_mouse = true;
      break;
    default:
      break;
  }
  Rml::ProcessSdlEvent(*context, sdl_event);
}

}  // namespace qstl::ui
