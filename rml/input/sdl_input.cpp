// The SDL bridge: SDL3 window events become the context's input calls.
#include <SDL3/SDL.h>

#include "rml/context.h"

namespace qstl::rml {
namespace {

// SDL_KMOD_CTRL and its siblings cover the left and right key alike, so either one sets the flag.
// Caps lock and num lock are not passed on.
int modifiers_of(SDL_Keymod mod) {
  int m = 0;
  if ((mod & SDL_KMOD_CTRL) != 0) m |= Input::KM_CTRL;
  if ((mod & SDL_KMOD_SHIFT) != 0) m |= Input::KM_SHIFT;
  if ((mod & SDL_KMOD_ALT) != 0) m |= Input::KM_ALT;
  if ((mod & SDL_KMOD_GUI) != 0) m |= Input::KM_META;
  return m;
}

Input::KeyIdentifier key_of(SDL_Keycode key) {
  using namespace Input;
  // Relies on both enumerations running without gaps: SDLK_C lies 2 past SDLK_A, so it becomes
  // KI_A + 2.
  if (key >= SDLK_A && key <= SDLK_Z) return static_cast<KeyIdentifier>(KI_A + static_cast<int>(key - SDLK_A));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyIdentifier>(KI_0 + static_cast<int>(key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyIdentifier>(KI_F1 + static_cast<int>(key - SDLK_F1));
  // F13 to F24 need a range of their own, because SDL's keycodes do not continue straight from F12
  // to F13.
  if (key >= SDLK_F13 && key <= SDLK_F24) return static_cast<KeyIdentifier>(KI_F13 + static_cast<int>(key - SDLK_F13));
  switch (key) {
    case SDLK_SPACE: return KI_SPACE;
    case SDLK_BACKSPACE: return KI_BACK;
    case SDLK_TAB: return KI_TAB;
    case SDLK_RETURN: return KI_RETURN;
    case SDLK_ESCAPE: return KI_ESCAPE;
    case SDLK_PAGEUP: return KI_PRIOR;
    case SDLK_PAGEDOWN: return KI_NEXT;
    case SDLK_END: return KI_END;
    case SDLK_HOME: return KI_HOME;
    case SDLK_LEFT: return KI_LEFT;
    case SDLK_UP: return KI_UP;
    case SDLK_RIGHT: return KI_RIGHT;
    case SDLK_DOWN: return KI_DOWN;
    case SDLK_INSERT: return KI_INSERT;
    case SDLK_DELETE: return KI_DELETE;
    case SDLK_KP_ENTER: return KI_NUMPADENTER;
    case SDLK_LSHIFT: return KI_LSHIFT;
    case SDLK_RSHIFT: return KI_RSHIFT;
    case SDLK_LCTRL: return KI_LCONTROL;
    case SDLK_RCTRL: return KI_RCONTROL;
    case SDLK_LALT: return KI_LMENU;
    case SDLK_RALT: return KI_RMENU;
    case SDLK_LGUI: return KI_LMETA;
    case SDLK_RGUI: return KI_RMETA;
    default: return KI_UNKNOWN;
  }
}

// SDL numbers left, middle and right 1, 2 and 3, while the context gets left, right and middle as
// 0, 1 and 2. Extra buttons keep SDL's number, 4 and up, so they cannot collide with these.
int button_of(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return button;
  }
}

}  // namespace

// Returns the context's own answer where there is one to pass on; a null event or one not handled
// here gives true.
bool ProcessSdlEvent(Context& context, const void* sdl_event) {
  if (sdl_event == nullptr) return true;
  const SDL_Event& ev = *static_cast<const SDL_Event*>(sdl_event);
  // SDL's mouse events carry no modifier state, so it is asked for here. Key events use the state
  // stored in the event instead.
  int mods = modifiers_of(SDL_GetModState());
  switch (ev.type) {
    case SDL_EVENT_MOUSE_MOTION:
      return context.ProcessMouseMove(static_cast<int>(ev.motion.x), static_cast<int>(ev.motion.y), mods);
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
      // Moving first puts the pointer where the click happened, even if no motion event came
      // before it. Only the button call's result is returned.
      context.ProcessMouseMove(static_cast<int>(ev.button.x), static_cast<int>(ev.button.y), mods);
      return context.ProcessMouseButtonDown(button_of(ev.button.button), mods);
    case SDL_EVENT_MOUSE_BUTTON_UP:
      context.ProcessMouseMove(static_cast<int>(ev.button.x), static_cast<int>(ev.button.y), mods);
      return context.ProcessMouseButtonUp(button_of(ev.button.button), mods);
    case SDL_EVENT_MOUSE_WHEEL: {
      // A flipped wheel reports negated values, which the sign undoes. The vertical axis is then
      // negated for the context: y = 1 becomes -1 normally and 1 when flipped.
      float sign = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      return context.ProcessMouseWheel(sign * ev.wheel.x, -sign * ev.wheel.y, mods);
    }
    case SDL_EVENT_WINDOW_MOUSE_LEAVE:
      context.ProcessMouseLeave();
      return true;
    case SDL_EVENT_KEY_DOWN:
      return context.ProcessKeyDown(key_of(ev.key.key), modifiers_of(ev.key.mod));
    case SDL_EVENT_KEY_UP:
      return context.ProcessKeyUp(key_of(ev.key.key), modifiers_of(ev.key.mod));
    case SDL_EVENT_TEXT_INPUT:
      return ev.text.text == nullptr || context.ProcessTextInput(ev.text.text);
    default:
      return true;
  }
}

}  // namespace qstl::rml
