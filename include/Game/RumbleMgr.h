// File: Game/RumbleMgr.h
//
// The game world's rumble manager: for now its enabled switch, which the
// option "rumble" drives. Null outside a game section. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace Game {

class RumbleMgr : public QKRHeapObject {
 public:
  std::uint8_t mEnabled = 1;
};

extern RumbleMgr* rumbleMgr;

}  // namespace Game
