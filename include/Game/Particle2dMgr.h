// File: Game/Particle2dMgr.h
//
// The 2D particle manager as the screen manager sees it: new scenes clear
// its groups 0 and 1. The manager may not exist (null). Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class TParticle2dMgr : public QKRHeapObject {
 public:
  virtual ~TParticle2dMgr() = default;
  // Deletes the 2D emitters of one group.
  virtual void killGroup(std::uint8_t /*group*/) {}

  static TParticle2dMgr* sInstance;
};
