// File: Game/ItemWarp.h
//
// What the ways off a floor share (the geyser, the exit hole, the cave
// entrance): the sink depth an appearing item rises out of over 1.2
// seconds, the key's appear scene in the challenge modes and its command
// 100 that lifts the pellets lying around the item, and the barrel that
// blocks an entrance or hole standing within 40 of it. Game thread only.
#pragma once

#include <cstdint>

#include "Game/BaseItem.h"

class Platform;

namespace Game {

class PlatInstance;

namespace WarpItem {

// The system sound of a way out opening.
inline constexpr std::uint32_t kOpenSystemSound = 0x181c;

// The rise: one frame of time t (seconds) out of a full depth; the depth
// left, 0 once risen (then `done`).
float riseStep(float& timer, float fullDepth, bool& done);
// The appear scene of a key found, at the item's place and angle; false
// when none will play (the disc lacks it): the item then opens as after a
// skipped scene.
bool playAppearScene(const char* name, BaseItem& item);
// Command 100: every alive pellet lying in its normal state whose
// horizontal distance from the item less its bounding radius is below 60
// is raised by 120.
void liftPellets(BaseItem& item);
// The first alive barrel in the barrels' list within 40 horizontally.
BaseItem* findBlockingBarrel(BaseItem& item);
// Whether the cut-scene player was told to skip the scene playing.
bool sceneSkipped();
// The item's matrix copied into its model, which then calculates.
void placeModel(BaseItem& item);
// A static platform instance `id` of the shape following the model's root
// joint (the item's matrix without a model), enabled at once; `radius` 0
// takes the shape's own. Once per slot; nothing without a platform
// manager or a shape.
void addPlatform(BaseItem& item, PlatInstance*& slot, const char* id, Platform* shape, float radius);

}  // namespace WarpItem

}  // namespace Game
