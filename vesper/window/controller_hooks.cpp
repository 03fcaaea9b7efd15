// The window layer's controller calls, forwarded to the controller layer.
#include "window/controller_hooks.h"

#include "vesper/input/controllers.h"

namespace vesper::window::controller_hooks {

void init_input_subsystems() { input::init_input_subsystems(); }
int32_t add_controller(uint32_t instance_id) { return input::add_controller(instance_id); }
void remove_controller(uint32_t instance_id) { input::remove_controller(instance_id); }
void set_mouse_wheel(float x, float y) { input::set_mouse_wheel(x, y); }
void shutdown() { input::shutdown(); }

}  // namespace vesper::window::controller_hooks
