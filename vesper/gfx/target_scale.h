// File: gfx/target_scale.h
//
// The console viewport, scissor and copy rectangles converted from console
// frame-buffer units to render-target units, unless viewport mode 2 turns
// the scaling off. Results land in the emulated VX state and go to the
// renderer. FIFO processor thread.
#pragma once

#include <array>
#include <cstdint>

namespace vesper::gfx {

// While an offscreen pass is open, the size of its target; otherwise the
// video mode's frame size.
void logical_framebuffer_size(uint32_t& width, uint32_t& height);

// The game's viewport (console units): stored, scaled, handed on.
void set_game_viewport(float left, float top, float width, float height, float near_z,
                       float far_z);
// The effective viewport (render-target units): stored, handed on.
void set_viewport(const float viewport[6]);
void set_game_scissor(int32_t left, int32_t top, int32_t width, int32_t height);
void set_scissor(const int32_t scissor[4]);
// The game's viewport and scissor scaled to the current target, with no
// side effect (the start of each frame's recording).
std::array<float, 6> scaled_viewport();
std::array<int32_t, 4> scaled_scissor();
// A console rectangle in render-target pixels, clamped to the target.
std::array<int32_t, 4> copy_rect_to_target(int32_t left, int32_t top, int32_t width,
                                           int32_t height);

}  // namespace vesper::gfx
