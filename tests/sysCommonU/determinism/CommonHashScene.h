// File: tests/sysCommonU/determinism/CommonHashScene.h
//
// A fixed run over the common library's numeric paths (table functions,
// angles, quaternions, Jacobi sweeps, the collision tests and stream round
// trips) folded into one 64-bit hash. The tests compare it with a golden
// and with the same code built without optimisation.
#pragma once

#include <cstdint>

namespace common_hash {

std::uint64_t runScene();

}  // namespace common_hash
