// Fuzz target: text messages and close reasons come from servers. The
// UTF-8 check must agree with a plain decoder that spells out RFC 3629.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "skellan/websocket/utf8.h"

namespace {

// Decodes one sequence per turn: the lead byte gives the length and the first value bits, and each
// continuation byte adds six more. Empty input is valid.
bool reference_valid(const uint8_t* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    const uint8_t b = p[i];
    size_t length;
    uint32_t value;
    if (b < 0x80) {
      length = 1;
      value = b;
    } else if ((b & 0xE0) == 0xC0) {
      length = 2;
      value = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3;
      value = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4;
      value = b & 0x07;
    } else {
      return false;
    }
    // Must precede the loop below, which reads up to p[i + length - 1]. Since i < n here, the
    // subtraction cannot wrap.
    if (n - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      value = (value << 6) | (p[i + k] & 0x3F);
    }
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0 with length 2, below 0x80, so it is refused.
    if (value < smallest[length]) return false;  // overlong
    // ED A0 80 gives 0xD800, a surrogate; F4 90 80 80 gives 0x110000, past the last code point.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Aborts on a disagreement in either direction, whether the checker accepts too much or too
  // little.
  if (skellan::ws::detail::is_valid_utf8(text) != reference_valid(data, size)) std::abort();
  return 0;
}
