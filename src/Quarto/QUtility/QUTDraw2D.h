// File: Quarto/QUtility/QUTDraw2D.h (private to QUtility)
//
// The few 2D operations the kit's consoles, overlays, fader and frame-time
// bar need: an orthographic context over a screen area and filled boxes
// in one colour. Game thread (or the exception thread, game stopped).
#pragma once

#include <cstdint>

#include "vesper/vx/copy.h"

namespace qut_draw {

// Projection, viewport and scissor over (x, y, width, height), depth
// nearZ to farZ, identity position matrix 0.
void setOrtho(float x, float y, float width, float height, float nearZ, float farZ);
// The render size: the video's render mode, 640 x 480 without one.
void screenSize(std::uint32_t* width, std::uint32_t* height);
// A box from (left, top) to (right, bottom) in one colour, alpha-blended.
void fillBox(float left, float top, float right, float bottom, VXColor color);
// The colour of an RGBA8 word with red in the top byte.
VXColor colorOf(std::uint32_t rgba);

}  // namespace qut_draw
