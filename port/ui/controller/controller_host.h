// The controller window's view of the host: held keys and mouse buttons,
// the port's pad, the motor and the binding files, each through the
// program's own services unless a test put a stand-in there.
#pragma once

#include <cstdint>

struct SDL_Gamepad;

namespace qstl::ui::controller_host {

bool key_held(int scancode);
bool any_key_held();
uint32_t mouse_buttons();
// The SDL gamepad of a port, null without one.
SDL_Gamepad* port_pad(int port);
// Any button but Back and Guide pressed, or any axis past half travel.
bool pad_active(SDL_Gamepad* pad);
void motor(int port, uint32_t command);
void save_bindings();
// The pad type the window names inputs by: 11 for the console's own pad on
// an adapter, else SDL's type (0 without a pad).
int pad_type(int port);

}  // namespace qstl::ui::controller_host
