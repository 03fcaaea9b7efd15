// Controllers as the program's start-up sees them: the console's pad
// initialisation and the keyboard fallback for port 0.
#pragma once

#include "vesper/input/pad.h"

namespace vesper::input {

// Gives a port (0-3) the default keyboard bindings when it has none and no
// keyboard binding file exists (or always, with force). False when nothing
// was done or the port is above 3.
bool ensure_keyboard_port(int port, bool force);

}  // namespace vesper::input
