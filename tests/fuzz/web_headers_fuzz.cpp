// Fuzz target: response heads come from servers. Every record the parser
// gives is one line's name and trimmed value, and no record spans lines.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "skellan/web/headers.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view block(reinterpret_cast<const char*>(data), size);
  std::vector<skellan::web::Header> headers;
  skellan::web::parse_raw_headers(block, headers);
  size_t lines = 1;
  for (size_t at = block.find("\r\n"); at != std::string_view::npos; at = block.find("\r\n", at + 2)) {
    ++lines;
  }
  check(headers.size() < lines);
  for (const auto& header : headers) {
    check(header.name.find(':') == std::string::npos);
    check(header.name.find("\r\n") == std::string::npos && header.value.find("\r\n") == std::string::npos);
    check(header.value.empty() || (!blank(header.value.front()) && !blank(header.value.back())));
  }
  return 0;
}
