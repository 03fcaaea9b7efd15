// File: TSSystem/Director.h
//
// The director manager of a directed music sequence: it runs the music's
// directors each playing frame and resets them (and empties the tracks'
// task lists) when the music stops or jumps. First version: a manager
// without directors; the directors come with the music directors' work.
#pragma once

#include "Quarto/QAI/QADPrmSet.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace TSSystem {

class DirectedBgm;

class DirectorMgrBase : public QADHioNode, public QKRHeapObject {
 public:
  DirectorMgrBase();
  ~DirectorMgrBase() override = default;
  // Every director's frame, in index order.
  virtual void exec() {}
  // Empties the task lists of the music's root track and of every child
  // track that exists, then resets every director.
  virtual void reset(DirectedBgm* music);
};

}  // namespace TSSystem
