// Fuzz target: a mod's "mod.json" is outside input. Any bytes must be read
// or refused with issues, in bounded time (nesting is checked before the
// parser sees the text), and the texts kept from it stay within their
// limits.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "qstl/mods/mod_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qstl::mods::ModDescription d = qstl::mods::read_mod_json(
      std::string_view(reinterpret_cast<const char*>(data), size), "fuzz-mod", "1.2.3-rc.1");
  if (qstl::mods::count_code_points(d.author) > 64 || qstl::mods::count_code_points(d.description) > 1024 ||
      d.files.size() > 4096 || d.min_version.size() > 32 || (!d.id.empty() && d.id != "fuzz-mod")) {
    std::abort();
  }
  return 0;
}
