// Fuzz target: the paths a mod lists are outside input and become lookup
// keys in the disc's tree. A path that passes the rules must give a key
// that begins with "/", has no "." or ".." part and no byte but lower-case
// letters, digits, '.', '_', '-', '/' and (for archive entries) one ':'.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "qstl/mods/path_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view listed(reinterpret_cast<const char*>(data), size);
  if (qstl::mods::display_path(listed).size() > 240) std::abort();
  const qstl::mods::ModPath path = qstl::mods::parse_mod_path(listed);
  if (!path.ok) {
    if (path.message.empty() || !path.key.empty()) std::abort();
    return 0;
  }
  const std::string& key = path.key;
  if (key.empty() || key[0] != '/' || key.find("/./") != std::string::npos ||
      key.find("/../") != std::string::npos || key.find("//") != std::string::npos) {
    std::abort();
  }
  size_t colons = 0;
  for (const char c : key) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' ||
                         c == '/' || c == ':';
    if (!allowed) std::abort();
    colons += c == ':';
  }
  if (colons != (path.in_archive ? 1u : 0u)) std::abort();
  if (path.in_archive && key != path.archive + ":" + path.inner) std::abort();
  return 0;
}
