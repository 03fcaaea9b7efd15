// File: vesper/vx/channel_color.h
//
// The colour channels' ambient and material colours and the fog range
// adjustment, written at once into the command stream (or the display list
// being recorded). Game thread only.
#pragma once

#include <cstdint>

namespace vesper::vx {

// Channels 0 and 2 address colour 0, 1 and 3 colour 1; 4 writes colour 0
// for both its colour and alpha channel, 5 the same for colour 1. The colour
// holds red, green, blue and alpha in memory order. The register shadow
// keeps the value, red in the most significant byte.
void set_chan_amb_color(int32_t channel, uint32_t color);
void set_chan_mat_color(int32_t channel, uint32_t color);

// Writes the ten 12-bit range factors (when enabled) and the centre with
// the enable bit.
void set_fog_range_adj(bool enable, uint16_t center, const uint16_t table[10]);

}  // namespace vesper::vx
