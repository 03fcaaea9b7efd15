// File: vesper/include/vesper/vx/tev.h
//
// The texture environment: the combiner inputs and operations of the
// sixteen TEV stages, their presets, the colour and konst registers, konst
// and swap selections, the stage order and the alpha compare. Each setter
// changes its shadow word (where one exists) and writes the whole word at
// once into the command stream or the display list being recorded; the
// stage count is only stored and flushed with gen_mode.
//
// The thread that issues graphics calls; no lock. Arguments are not
// checked beyond keeping the shadow in range: stages above 15, registers
// above 3 and swap tables above 3 are caller errors.
#pragma once

#include <cstdint>

#include "vesper/vx/copy.h"  // VXColor

// Signed 10-bit colour components (the registers keep the low 11 bits).
struct VXColorS10 {
  int16_t r, g, b, a;
};

namespace vesper::vx {

void set_tev_color_in(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
void set_tev_alpha_in(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// Operation 0 adds, 1 subtracts, 8-15 compare (bias and scale are then
// ignored: the comparison takes their fields).
void set_tev_color_op(uint32_t stage, uint32_t op, uint32_t bias, uint32_t scale, bool clamp,
                      uint32_t out_reg);
void set_tev_alpha_op(uint32_t stage, uint32_t op, uint32_t bias, uint32_t scale, bool clamp,
                      uint32_t out_reg);
// Presets 0 modulate, 1 decal, 2 blend, 3 replace, 4 pass colour; any
// other value keeps the inputs and only resets the operations.
void set_tev_op(uint32_t stage, uint32_t preset);

void set_tev_color(uint32_t reg, VXColor color);
void set_tev_color_s10(uint32_t reg, VXColorS10 color);
void set_tev_k_color(uint32_t konst, VXColor color);
void set_tev_k_color_sel(uint32_t stage, uint32_t selector);
void set_tev_k_alpha_sel(uint32_t stage, uint32_t selector);
void set_tev_swap_mode(uint32_t stage, uint32_t ras_table, uint32_t tex_table);
void set_tev_swap_mode_table(uint32_t table, uint32_t red, uint32_t green, uint32_t blue,
                             uint32_t alpha);

// Map 0xFF (or bit 8 set) leaves the stage untextured; channel 0xFF
// gives the zero colour.
void set_tev_order(uint32_t stage, uint32_t coord, uint32_t map, uint32_t channel);
// 1-16.
void set_num_tev_stages(uint32_t count);
void set_alpha_compare(uint32_t comp0, uint8_t ref0, uint32_t op, uint32_t comp1, uint8_t ref1);
// Depth textures are not drawn on the host: does nothing.
void set_z_texture(uint32_t op, uint32_t format, uint32_t bias);

}  // namespace vesper::vx
