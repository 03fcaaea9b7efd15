// The calls the window layer and the frame entry points make into the
// controller layer. Until the controller layer with its bindings and ports
// exists, these open and close SDL gamepads and keep the mouse wheel; the
// controller layer takes these call sites over. Main thread.
#pragma once

#include <cstdint>

namespace vesper::window::controller_hooks {

// SDL's joystick, haptic, gamepad and sensor subsystems; fatal under
// "vesper::input" on failure.
void init_input_subsystems();
// Opens the gamepad; its instance id, or -1 when it could not be opened.
int32_t add_controller(uint32_t instance_id);
void remove_controller(uint32_t instance_id);
void set_mouse_wheel(float x, float y);
// Closes every open gamepad.
void shutdown();

}  // namespace vesper::window::controller_hooks
