// Drawing helpers the pass code and the shapes share: the constant quad
// display lists and the projection step.
#pragma once

#include "Quarto/QPA/QPAEmitter.h"

namespace QPADrawData {

// 27 quads of four s8 vertices: XY plane, XZ plane, YZ plane, each by
// pivot column and row.
const std::int8_t* positions();
// Four sets of four s8 texture coordinates (tiled S, tiled T).
const std::int8_t* texCoords();
extern const std::uint8_t kQuadList[32];
extern const std::uint8_t kCrossList[32];

// The texture scroll matrix at time t (2x4 rows, a third row 0 0 1 0).
void scrollMatrix(const QPAEmitterWork* work, float t, Mtx out);
// Loads texture matrix 0 for a shape's position matrix by projection type.
void project(QPAEmitterWork* work, const Mtx m);

}  // namespace QPADrawData
