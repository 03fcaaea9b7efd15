// Fuzz target: Q3D model and animation files come from the user's disc.
// Conversion must stay inside the buffer, leave a refused file exactly as
// it was, and a converted file must be marked so that a second call
// changes nothing.
#include <cstdint>
#include <vector>

#include "qstl/convert/q3d.h"
#include "support/convert_fuzz_check.h"

using test_support::check_in_place_conversion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check_in_place_conversion(data, size, [](std::vector<uint8_t>& f) {
    return qstl::byteswap::convert_model(f);
  });
  check_in_place_conversion(data, size, [](std::vector<uint8_t>& f) {
    return qstl::byteswap::convert_animation(f);
  });
  return 0;
}
