// Small settings services.
#include "qstl/settings/services.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace qstl {

// Reduces a settings object to a 32-bit FNV-1a hash over sorted "key=value" lines, so the order of
// the keys does not change the result; anything but an object hashes like an empty one. The number
// reader beside it is independent and turns frame rate text into a number.
uint32_t synced_settings_hash(const nlohmann::json& values) {
  uint32_t hash = 0x811c9dc5u;
  if (!values.is_object()) return hash;
  std::vector<std::pair<std::string, std::string>> lines;
  for (const auto& [key, value] : values.items()) {
    lines.emplace_back(key, key + "=" + value.dump(-1, ' ', false,
                                                    nlohmann::json::error_handler_t::replace) +
                                "\n");
  }
  std::sort(lines.begin(), lines.end());
  for (const auto& [key, line] : lines) {
    for (const char c : line) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 0x01000193u;
    }
  }
  return hash;
}

unsigned frame_rate_number(std::string_view text) {
  // Words such as "original" give 0, while four digits are enough for "1000".
  if (text.empty() || text.size() > 4) return 0;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

const char* default_server_url() { return ""; }

}  // namespace qstl
