// File: Game/Particle2dMgr.h
//
// The 2D particle manager as the screen manager sees it: new scenes clear
// its groups 0 and 1; the title makes it on its heap. The manager may not
// exist (null). Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class TParticle2dMgr : public QKRDisposer {
 public:
  // Goes with the heap of the section that made it.
  ~TParticle2dMgr() override;
  // Deletes the 2D emitters of one group.
  virtual void killGroup(std::uint8_t /*group*/) {}
  virtual void update() {}
  virtual void draw(int /*group*/) {}

  // The manager's heap of `size` bytes in the current heap, then the
  // manager with its emitter file and limits; the emitters come with the
  // effects, so the file is only named.
  static void createHeap(std::uint32_t size);
  static TParticle2dMgr* createMgr(const char* path, int emitters, int groups);

  const char* mPath = nullptr;
  int mEmitterLimit = 0;
  int mGroupLimit = 0;
  std::uint32_t mHeapSize = 0;

  static TParticle2dMgr* sInstance;
};
