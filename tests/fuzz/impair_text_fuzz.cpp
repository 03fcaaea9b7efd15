// Parses arbitrary text as an impairment setting ("--net-impair",
// QSTL_NET_IMPAIR). It gives a value within the bounds or a refusal with a
// message, and a refusal leaves the record untouched.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qstl/net/impair.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  qstl::net::Impair impair{11, 22, 33, 44, 55};
  std::string error;
  if (qstl::net::parse_impair(text, impair, error)) {
    if (impair.delay_us > 10'000'000 || impair.jitter_us > 10'000'000 || impair.loss_ppm > 1'000'000 ||
        impair.dup_ppm > 1'000'000 || impair.seed == 0) {
      std::abort();
    }
  } else if (error.empty() || impair.delay_us != 11 || impair.seed != 55) {
    std::abort();
  }
  return 0;
}
