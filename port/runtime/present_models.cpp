// The smooth presentation's list of entered models.
#include "qstl/present.h"

#include <vector>

namespace qstl::present {
namespace {

struct EnteredModels {
  unsigned flags = 0;
  bool drawing = false;
  std::vector<const void*> models;
};

EnteredModels& state() {
  static EnteredModels s;
  return s;
}

}  // namespace

void note_entered_model(const void* model) {
  EnteredModels& s = state();
  if ((s.flags & 1) == 0 || s.drawing) return;
  if (s.models.capacity() == 0) s.models.reserve(256);
  if (s.models.size() == s.models.capacity()) s.models.reserve(s.models.capacity() * 2);
  s.models.push_back(model);
}

void set_capture(unsigned flags, bool drawing) {
  state().flags = flags;
  state().drawing = drawing;
}

const void* const* entered_models(std::size_t* count) {
  *count = state().models.size();
  return state().models.data();
}

void clear_entered_models() { state().models.clear(); }

}  // namespace qstl::present
