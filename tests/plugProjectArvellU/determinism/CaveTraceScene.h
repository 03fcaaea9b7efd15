// File: tests/plugProjectArvellU/determinism/CaveTraceScene.h
//
// The cave trace scene of the determinism check: spheres dropped onto a
// floor, bounced off a slope and thrown at a wall, traced in the cave's
// sub-steps over a collision grid for a few seconds of frames; the hash of
// every position and velocity.
#pragma once

#include <cstdint>

namespace cave_trace_hash {

std::uint64_t runScene();

}  // namespace cave_trace_hash
