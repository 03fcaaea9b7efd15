// File: Game/CarryInfoMgr.h
//
// The carry-number displays over carried pellets: a pool of entries, 48 in
// the story mode and 64 in the others, made with each day's or floor's
// float memory. A first version that holds the pool's size; the displays
// come with the carried pellets. Null outside a day or floor. Game thread.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"

namespace Game {

class CarryNumberMgr : public QKRHeapObject {
 public:
  explicit CarryNumberMgr(int count) : mCount(count) {}
  int mCount;
};

extern CarryNumberMgr* carryNumberMgr;

}  // namespace Game
