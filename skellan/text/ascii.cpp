// ASCII letter-case comparison.
#include "skellan/text/ascii.h"

#include <cstddef>

namespace skellan::text {

// Compares two strings byte by byte, folding just A-Z to lower case, so locale has no effect and
// non-ASCII bytes must match exactly.
bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace skellan::text
