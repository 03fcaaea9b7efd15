// Stand-ins for the controller window's host side in tests: the held keys
// and mouse buttons it polls during a capture, the motor commands of the
// rumble test and the writing of the binding files. An empty callback puts
// the program's own (SDL's state, the input layer) back. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace qstl::ui::controller_testing {

// Whether an SDL scancode is held.
void set_key_state(std::function<bool(int scancode)> held);
// SDL_GetMouseState's button mask.
void set_mouse_state(std::function<uint32_t()> buttons);
void set_motor(std::function<void(int port, uint32_t command)> motor);
void set_saver(std::function<void()> saver);

}  // namespace qstl::ui::controller_testing
