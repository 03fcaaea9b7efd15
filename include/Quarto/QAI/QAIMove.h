// File: Quarto/QAI/QAIMove.h
//
// One moving parameter value: the value now, the value it moves to and the
// per-frame step. Every sound parameter is an array of these, one per
// owner, combined once per game frame by the sound's control module.
#pragma once

#include <cstdint>

struct QAIMove {
  enum SetResult : int { kJumped = 0, kMoving = 1, kUnchanged = 2 };

  // Moves to `value` over `frames` frames (0: at once). Unchanged when it
  // already is at `value`, or already moves there.
  int set(float value, std::uint32_t frames);
  // One frame: 1 while still moving, 0 when done (or not moving). A move of
  // n frames lands exactly on its target on its (n + 1)-th step.
  int step();
  void reset(float value) {
    target = current = value;
    stepAmount = 0.0f;
    stepsLeft = 0;
  }

  float target = 0.0f;
  float current = 0.0f;
  float stepAmount = 0.0f;
  std::int32_t stepsLeft = 0;
};
static_assert(sizeof(QAIMove) == 16);
