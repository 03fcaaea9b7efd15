// The current drawing label of the game.
#include "qstl/runtime/draw_label.h"

namespace qstl {

namespace {
LabelCallback sCallback = nullptr;
int sIndex = -1;
}  // namespace

LabelCallback set_label_callback(LabelCallback callback) {
  LabelCallback previous = sCallback;
  sCallback = callback;
  return previous;
}

void set_label_index(int index) { sIndex = index; }

int label_index() { return sIndex; }

const char* label_name() { return sCallback != nullptr && sIndex >= 0 ? sCallback(sIndex) : nullptr; }

}  // namespace qstl
