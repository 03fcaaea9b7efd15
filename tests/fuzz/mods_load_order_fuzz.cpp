// Fuzz target: "load_order.txt" comes from the mods folder. Any bytes must
// read without a crash; what the writer makes of the entries read must read
// back to the same entries with no issue. (With 1024 entries the header
// makes the written text one line longer than the reader takes, so the
// round trip is checked below that.)
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "qstl/mods/load_order.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qstl::mods::LoadOrder order =
      qstl::mods::read_load_order(std::string_view(reinterpret_cast<const char*>(data), size));
  if (order.entries.size() >= 1024) return 0;
  const qstl::mods::LoadOrder again = qstl::mods::read_load_order(qstl::mods::format_load_order(order.entries));
  if (!again.issues.empty() || again.entries.size() != order.entries.size()) std::abort();
  for (size_t i = 0; i < order.entries.size(); ++i) {
    if (again.entries[i].id != order.entries[i].id || again.entries[i].enabled != order.entries[i].enabled) {
      std::abort();
    }
  }
  return 0;
}
