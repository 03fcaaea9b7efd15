// Fuzz target: FONT resources come from the user's disc. Conversion must
// stay inside the buffer, leave a refused font exactly as it was, and mark
// a converted one so that a second call changes nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qstl/convert/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using qstl::byteswap::Outcome;
  std::vector<uint8_t> font(data, data + size);
  Outcome first = qstl::byteswap::convert_font(font).outcome;
  if (first != Outcome::converted) {
    if (size != 0 && std::memcmp(font.data(), data, size) != 0) std::abort();
    return 0;
  }
  std::vector<uint8_t> converted = font;
  if (qstl::byteswap::convert_font(font).outcome != Outcome::already_converted || font != converted) {
    std::abort();
  }
  return 0;
}
