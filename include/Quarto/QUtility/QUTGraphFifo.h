// File: Quarto/QUtility/QUTGraphFifo.h
//
// The memory block of the VX command FIFO. The first FIFO initialises the
// VX layer over its memory and becomes the current FIFO; later ones only
// record theirs. Created once at kit start-up on the system heap. Game
// thread only.
#pragma once

#include <cstdint>

#include "vesper/vx/shadow.h"

class QUTGraphFifo {
 public:
  // `size` is rounded up to 32 bytes. The block comes from the system
  // heap; without one the FIFO has no memory.
  explicit QUTGraphFifo(std::uint32_t size);
  virtual ~QUTGraphFifo();
  QUTGraphFifo(const QUTGraphFifo&) = delete;
  QUTGraphFifo& operator=(const QUTGraphFifo&) = delete;

  vesper::vx::VXFifoObj* getFifo() const { return mFifo; }
  void* getMemory() const { return mMemory; }
  std::uint32_t getSize() const { return mSize; }

  static QUTGraphFifo* getCurrent() { return sCurrent; }
  static bool sFirstCreated;
  static QUTGraphFifo* sCurrent;

 private:
  vesper::vx::VXFifoObj* mFifo = nullptr;
  void* mMemory = nullptr;
  std::uint32_t mSize = 0;
  void* mBlock = nullptr;
};
