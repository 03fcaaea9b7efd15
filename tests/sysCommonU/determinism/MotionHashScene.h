// File: tests/sysCommonU/determinism/MotionHashScene.h
//
// 600 frames of a moving scene folded into one 64-bit hash: the matrices
// the builders make from changing scales, angles and positions, an
// animator playing a looping animation with key events, and a sphere
// falling and sliding over a box tree with trace moves. The tests compare
// it with the same code built without optimisation.
#pragma once

#include <cstdint>

namespace motion_hash {
std::uint64_t runScene();
}  // namespace motion_hash
