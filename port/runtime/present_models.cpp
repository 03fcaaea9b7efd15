// The smooth presentation's list of entered models.
#include "qstl/present.h"

#include <vector>

namespace qstl::present {
namespace {

struct EnteredModels {
  unsigned flags = 0;
  bool drawing = false;
  bool tick_rendered = false;
  std::vector<const void*> models;
};

EnteredModels& state() {
  static EnteredModels s;
  return s;
}

}  // namespace

void record_model_entry(const void* model) {
  EnteredModels& s = state();
  // Entries count only with capture bit 0 set and after the tick's render. While drawing they are
  // refused, or a replay would append to the list it is replaying.
  if ((s.flags & 1) == 0 || s.drawing || !s.tick_rendered) return;
  if (s.models.capacity() == 0) s.models.reserve(256);
  if (s.models.size() == s.models.capacity()) s.models.reserve(s.models.capacity() * 2);
  s.models.push_back(model);
}

void set_capture(unsigned flags, bool drawing) {
  state().flags = flags;
  state().drawing = drawing;
}

int is_replaying() { return state().drawing ? 1 : 0; }

void set_tick_rendered(bool rendered) { state().tick_rendered = rendered; }
bool tick_rendered() { return state().tick_rendered; }

// The array belongs to the list: recording another model may move it, so finish with the pointer
// before then. The order is that of entry, duplicates included.
const void* const* entered_models(std::size_t* count) {
  *count = state().models.size();
  return state().models.data();
}

void clear_entered_models() { state().models.clear(); }

}  // namespace qstl::present
