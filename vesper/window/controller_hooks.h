// The calls the window layer and the frame entry points make into the
// controller layer (vesper/input/controllers.h). Main thread.
#pragma once

#include <cstdint>

namespace vesper::window::controller_hooks {

// SDL's joystick, haptic, gamepad and sensor subsystems; fatal under
// "vesper::input" on failure.
void init_input_subsystems();
// Opens and records the gamepad; its instance id, or -1 when it was not
// added.
int32_t add_controller(uint32_t instance_id);
void remove_controller(uint32_t instance_id);
void set_mouse_wheel(float x, float y);
// Stops every motor and closes the host sensors.
void shutdown();

}  // namespace vesper::window::controller_hooks
