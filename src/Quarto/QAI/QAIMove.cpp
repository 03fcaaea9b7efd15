#include "Quarto/QAI/QAIMove.h"

int QAIMove::set(float value, std::uint32_t frames) {
  if (stepsLeft == 0 ? value == current : value == target) return kUnchanged;
  target = value;
  if (frames == 0) {
    current = value;
    // A jump ends any move in progress.
    stepsLeft = 0;
    return kJumped;
  }
  stepAmount = (current - value) / static_cast<float>(frames + 1);
  stepsLeft = static_cast<std::int32_t>(frames + 1);
  return kMoving;
}

int QAIMove::step() {
  if (stepsLeft == 0) return 0;
  if (stepsLeft-- == 1) {
    current = target;
    return 0;
  }
  current -= stepAmount;
  return 1;
}
