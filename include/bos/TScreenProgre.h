// File: bos/TScreenProgre.h
//
// The progressive-scan prompt of the boot section: asked only when the
// console reports a component cable, which this port never does, so the
// prompt keeps its first version: it opens, counts its open time, is told
// to decide, closes and reports the choice it was given. Tests set
// `mChosen` to script the answer. Owned by the boot section. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class Graphics;

namespace bos {

class TScreenProgre : public QKRHeapObject {
 public:
  TScreenProgre() = default;
  virtual ~TScreenProgre();

  virtual void create() {}
  virtual void loadResource() {}
  // Opens on a page (0 the question, 1 and 2 the confirmations) over
  // `seconds`.
  virtual void open(int page, float seconds);
  virtual void update();
  virtual void draw(Graphics&) {}
  // The player ran out of time: the screen decides by itself.
  virtual void decideNow() { mDecided = 1; }
  virtual void close(float seconds);
  bool isDecided() const { return mDecided != 0; }
  bool isFinished() const { return mFinished != 0; }
  bool isProgressiveChosen() const { return mChosen != 0; }

  std::int32_t mPage = -1;
  std::uint8_t mOpen = 0;
  std::uint8_t mDecided = 0;
  std::uint8_t mFinished = 0;
  std::uint8_t mChosen = 0;
};

}  // namespace bos
