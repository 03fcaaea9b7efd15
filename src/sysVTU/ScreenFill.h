// File: src/sysVTU/ScreenFill.h
//
// Full-screen fills in an orthographic 2D view over the render mode's frame
// buffer: the reset fade and the disc-status screen.
#pragma once

#include <cstdint>

namespace SysScreen {

// Fills the frame buffer with one colour (r, g, b, a bytes), depth -1 to 1.
void fill(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

}  // namespace SysScreen
