// Fuzz target: particle containers and FVB function-value files come from
// the user's disc. Conversion must stay inside the buffer, leave a refused
// file exactly as it was, and mark a converted one so that a second call
// changes nothing.
#include <cstdint>
#include <vector>

#include "qstl/convert/function_values.h"
#include "qstl/convert/particles.h"
#include "support/convert_fuzz_check.h"

using test_support::check_in_place_conversion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check_in_place_conversion(data, size, [](std::vector<uint8_t>& f) {
    return qstl::byteswap::convert_particles(f);
  });
  check_in_place_conversion(data, size, [](std::vector<uint8_t>& f) {
    return qstl::byteswap::convert_function_values(f);
  });
  return 0;
}
