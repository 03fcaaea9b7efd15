// A fixed animated scene for the determinism check: three joints driven
// by a key-frame and a per-frame joint animation (one of them blended),
// envelope, draw, normal and billboard matrices, over a frame controller.
// Built into the kit tests and, from the same sources compiled at -O0,
// into a helper program; both must print the same hash.
#pragma once

#include <cstdint>

namespace anm_hash {

// FNV-1a over every matrix and scale flag of `frames` frames; 0 when the
// scene's animations do not load or its matrices stop being finite.
std::uint64_t runScene(int frames);

}  // namespace anm_hash
