// File: Q2D/Q2DVtxColorUtil.h (private)
//
// How material panes follow a vertex-colour animation: which of their
// corner colour indices the animation's table 0 drives, and the colour of
// the first entry that drives an index.
#pragma once

#include <cstdint>

class Q2DAnmVtxColor;

// Bit n set for each of `corners` indices (FFFF: none) that an index list
// of the animation's table 0 holds; 0 for a null animation.
std::uint8_t Q2DAnimatedCorners(const Q2DAnmVtxColor* animation, const std::uint16_t* indices, int corners);
// The 0xRRGGBBAA colour of the first table-0 entry listing `index`; false
// (colour unchanged) when none does.
bool Q2DVertexColorOf(const Q2DAnmVtxColor* animation, std::uint16_t index, std::uint32_t* colour);
