// File: Game/TimeMgr.h
//
// The game world's time manager: for now its day count (from 0). Null
// outside a game section. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace Game {

class TimeMgr : public QKRHeapObject {
 public:
  std::uint32_t mDayCount = 0;
};

extern TimeMgr* timeMgr;

}  // namespace Game
