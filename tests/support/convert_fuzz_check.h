// The property every in-place resource converter keeps under fuzzing: a
// refused input is left exactly as it was, and a converted one is marked so
// that converting it again changes nothing. Any breach aborts.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qstl/convert/result.h"

namespace test_support {

template <typename Convert>
void check_in_place_conversion(const uint8_t* data, size_t size, Convert convert) {
  using qstl::byteswap::Outcome;
  std::vector<uint8_t> file(data, data + size);
  const qstl::byteswap::Result first = convert(file);
  if (first.outcome != Outcome::converted) {
    if (size != 0 && std::memcmp(file.data(), data, size) != 0) std::abort();
    return;
  }
  const std::vector<uint8_t> converted = file;
  if (convert(file).outcome != Outcome::already_converted || file != converted) std::abort();
}

}  // namespace test_support
