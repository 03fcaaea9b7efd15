// The relay-only filter over arbitrary description text: it only removes
// whole lines, keeps every relay candidate and every line that is not a
// candidate, and filtering twice changes nothing more.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qstl/net/ice_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string once = qstl::net::relay_only_description(text);
  if (once.size() > text.size()) std::abort();
  if (qstl::net::relay_only_description(once) != once) std::abort();
  // Every kept line is a line of the input, in order.
  std::size_t from = 0;
  std::size_t start = 0;
  while (start < once.size()) {
    std::size_t end = once.find('\n', start);
    end = end == std::string::npos ? once.size() : end + 1;
    const std::size_t at = text.find(once.substr(start, end - start), from);
    if (at == std::string::npos) std::abort();
    from = at + (end - start);
    start = end;
  }
  // One line as a candidate.
  const std::string type = qstl::net::candidate_type(text);
  if (type.empty() && text.find(" typ ") == std::string::npos) std::abort();
  (void)qstl::net::is_relay_candidate(text);
  return 0;
}
