// Fuzz target: particle containers and FVB function-value files come from
// the user's disc. Conversion must stay inside the buffer, leave a refused
// file exactly as it was, and mark a converted one so that a second call
// changes nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qstl/convert/function_values.h"
#include "qstl/convert/particles.h"

namespace {

using qstl::byteswap::Outcome;
using qstl::byteswap::Result;

template <typename Convert>
void check(const uint8_t* data, size_t size, Convert convert) {
  std::vector<uint8_t> file(data, data + size);
  Result first = convert(file);
  if (first.outcome != Outcome::converted) {
    if (size != 0 && std::memcmp(file.data(), data, size) != 0) std::abort();
    return;
  }
  std::vector<uint8_t> converted = file;
  if (convert(file).outcome != Outcome::already_converted || file != converted) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(data, size, [](std::vector<uint8_t>& f) { return qstl::byteswap::convert_particles(f); });
  check(data, size,
        [](std::vector<uint8_t>& f) { return qstl::byteswap::convert_function_values(f); });
  return 0;
}
