// File: Game/UpdateMgr.h
//
// The update manager spreads the work of many objects over several frames:
// each frame its phase advances by one, wrapping at its slot count, and an
// object whose slot equals the phase does its full update. The game system
// advances it at the start of every frame. Null outside a game section.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace Game {

class UpdateMgr : public QKRHeapObject {
 public:
  explicit UpdateMgr(int slotCount = 1) : mSlotCount(slotCount < 1 ? 1 : slotCount) {}

  void update() {
    if (++mPhase >= mSlotCount) mPhase = 0;
  }

  int mPhase = 0;
  int mSlotCount;
};

extern UpdateMgr* updateMgr;

}  // namespace Game
