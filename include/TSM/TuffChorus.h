// File: TSM/TuffChorus.h
//
// The plant creatures' voice chorus of an in-game sound scene, in its first
// form: the scene makes it and runs its frame update; the chorus voices
// come with the plant-creature sound objects. Game thread.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"

namespace TSM {

class TuffChorus : public QKRHeapObject {
 public:
  virtual ~TuffChorus() = default;
  virtual void exec() {}
};

}  // namespace TSM
