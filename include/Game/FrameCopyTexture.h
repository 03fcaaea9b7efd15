// File: Game/FrameCopyTexture.h
//
// Models that show the picture behind them (the treasures of glass, the
// water) point one of their texture entries at the section's frame-buffer
// copy: the copy's 32-byte header is written over the entry in the model
// data, its image and palette offsets moved by the distance between the
// two headers so that they still reach the copy's image. Game thread only.
#pragma once

#include <cstdint>

namespace Game {

// False, and the entry unchanged, when the copy lies too far away for a
// 32-bit offset: the model keeps its own texture rather than drawing from
// a wrong address.
bool pointTextureAtCopy(std::uint8_t* entry, const std::uint8_t* copyHeader);

}  // namespace Game
