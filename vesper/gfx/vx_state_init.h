// File: gfx/vx_state_init.h
//
// The initial contents of the decoded VX state: what holds before the
// game's first state calls (fog, culling, blending, depth, alpha test,
// channels, TEV stages and swap tables, vertex arrays, viewport and
// scissor, dirty flags, texture slots). Needs no device. Called when the
// state is created and when it is reset, on the thread that owns it.
#pragma once

#include "vx/state.h"

namespace vesper::gfx {

// Fills the record with its initial values (everything not listed is 0).
void init_vx_state(vx::VxState& s);

}  // namespace vesper::gfx
