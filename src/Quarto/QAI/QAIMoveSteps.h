// File: QAI/QAIMoveSteps.h
//
// Steps for the controls' per-frame merges of move groups; private to the
// audio interface.
#pragma once

#include "Quarto/QAI/QAIMove.h"

namespace QAInter {

// Steps every move of a group; true while one is still moving.
inline bool stepAll(QAIMove* moves, int count) {
  bool moving = false;
  for (int i = 0; i < count; ++i) {
    if (moves[i].stepsLeft != 0 && moves[i].step() != 0) moving = true;
  }
  return moving;
}

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace QAInter
