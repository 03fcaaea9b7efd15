// File: qstl/runtime/widescreen.h
//
// The widescreen layout of the game's 2D screens. The console frame is
// 608 x 448 layout units with its centre at x = 304; on a wider output the
// frame is stretched by the scale s, the 3D cameras widen by s, and 2D is
// compressed about x = 304 by 1/s. Game thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace qstl::widescreen {

// Recomputes the scale from the output frame size; tells the hold callback
// when the hold state changed. Called at each end of frame.
void update();
// The scale for an output of width x height pixels (1 to 3.6).
float scale_for_output(uint32_t width, uint32_t height, bool held, bool stretch);

// From the video module: stretch without compensation, the HUD layout
// (0 centred, 1 edges, 2 stretched) and the widest HUD shape (0: no limit).
void set_mode(bool stretch, int hud_layout, float max_hud_aspect);
void set_hold_callback(std::function<void()> callback);
// A screen that must fill the console frame (the picture book) holds the
// scale at 1 while it is open.
void hold(bool on);
bool held();
// Drawing that must fill the console frame unwidened.
void suspend();
void resume();

float scale();
// 1 when the HUD layout is stretched or drawing is suspended, else scale().
float effective_scale();
float to_screen_x(float x);
float left_edge();
float right_edge();
float effect_width();

// A 2D scissor mapped to the compressed frame: edges at the frame's borders
// stay there.
struct Scissor {
  uint32_t x, y, width, height;
};
Scissor map_scissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height);

// --- Hooks of the kit's 2D drawing ---

// Maps a 2D context's scissor (map_scissor) and sets it.
void adjust_scissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
// A widening bracket is open and the effective scale is not 1.
bool widening();
// A 2D context sets its viewport (left to right in layout units) while
// widening: the projection correction that load_projection applies.
void context_widen(float left, float right);
// Loads a 2D projection (row-major 4 x 4; kind 0 perspective, 1
// orthographic), corrected while widening.
void load_projection(const float projection[4][4], uint32_t kind);
// Around a filled box from left to right: a box over the whole layout
// width drawn in the compressed full frame covers the whole output.
// Returns whether the viewport was widened; fill_end restores it.
bool fill_begin(float left, float right);
void fill_end();
// Around the quad of a picture with its position matrix (3 x 4), its left
// and right edges and the s texture coordinates (8 fraction bits) of its
// top-left, top-right, bottom-left and bottom-right corners: a picture over
// the whole frame is drawn widened; a narrow or wrapping texture also has
// its edges moved out to the output's borders and its s coordinates
// extended to match. Returns whether it widened; picture_end ends it.
bool picture_begin(const float matrix[3][4], float* left, float* right, int16_t* s_top_left,
                   int16_t* s_top_right, int16_t* s_bottom_left, int16_t* s_bottom_right,
                   uint16_t texture_width, uint8_t wrap_mode);
void picture_end();
// A bracket that lets the drawing inside reach the whole output; nests,
// only the outermost changes viewport and projection.
void widen_begin();
void widen_end();
// Around the 2D particle manager's drawing: particles laid out for the
// 608-unit frame keep their place and proportions on a widened output
// (the viewport narrowed by 1/scale about its compressed centre; nothing
// changes when that would leave the frame). Nests, only the outermost
// changes anything; an unmatched end does nothing.
void begin_2d_particles();
void end_2d_particles();

// HUD anchors: -1 left, 1 right, 2 spread, 0 none, by screen file name
// (QSTL_HUD_ANCHORS may override, "name:L,name:R,..."); the horizontal
// shift of a HUD screen of a kind.
int anchor_kind(const char* screen_file);
float anchor_offset(int kind);
float right_anchor_offset();

}  // namespace qstl::widescreen
