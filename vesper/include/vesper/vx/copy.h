// File: vesper/vx/copy.h
//
// Frame-buffer copies of the VX interface. Texture copies become escape
// subcommands and a copy-execute register write in the command stream; the
// FIFO processor later copies the render target into a texture cached
// under the destination address. Display copies have no effect: the
// runtime presents the frame itself. The thread that issues graphics calls.
#pragma once

#include <cstdint>

struct VXColor {
  uint8_t r, g, b, a;
};

namespace vesper::vx {

void set_tex_copy_src(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
void set_tex_copy_dst(uint16_t width, uint16_t height, uint32_t format, bool mipmap);
void set_copy_clear(VXColor color, uint32_t depth);
// Copies into the texture at dest (clearing afterwards when asked) and
// publishes early in immediate mode.
void copy_tex(void* dest, bool clear);

void set_disp_copy_src(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
void set_disp_copy_dst(uint16_t width, uint16_t height);
void set_copy_filter(uint8_t anti_alias, const uint8_t sample_pattern[12][2], uint8_t v_filter,
                     const uint8_t v_filter_coeffs[7]);
void set_disp_copy_gamma(uint32_t gamma);
void copy_disp(void* dest, bool clear);
// Always 0.
uint32_t set_disp_copy_y_scale(float v_scale);

}  // namespace vesper::vx
