// File: Game/EnemyMaterial.h
//
// What the enemy families do to the materials of their shared model data:
// find a material by name, give the shapes of a named material their own
// difference display lists in one model instance (so each object carries
// its own colour registers), and keep a texture animation for the data
// (the BlackMan's shade, the UmiMushi's skin), which every object loops
// with its own `Sys::MatLoopAnimator`. Everything lives in the enemy heap
// with the manager. Game thread only.
#pragma once

#include <cstdint>

class Q3DMaterial;
class Q3DModel;
class Q3DModelData;

namespace Sys {
class MatTexAnimation;
}

namespace Game {

// The first material of that name in the model data, or null (also for
// null data or a data without material names).
Q3DMaterial* findEnemyMaterial(Q3DModelData* data, const char* name);

// Every shape drawn with a material named `name` gets a difference display
// list for `diffFlags` in this model, and the model diffs its materials
// with those flags; the number of shapes given one (0 when none matches).
int allocEnemyDiffDisplayLists(Q3DModel* model, const char* name, std::uint32_t diffFlags);

// Loads the file at `path` through the resource manager (auxiliary memory,
// then the disc) and binds it. A missing file, or model data that is not
// there, is a fatal report; the answer is then null.
Sys::MatTexAnimation* loadEnemyTexAnimation(Q3DModelData* data, const char* path);

// Binds a texture animation file already in memory to the model data
// (its materials get their animation slots first); null for null data or
// a null file.
Sys::MatTexAnimation* bindEnemyTexAnimation(Q3DModelData* data, void* file, std::uint32_t size);

}  // namespace Game
