// Fuzz target: URLs come from settings, the command line and servers (a
// lobby's redirect to another endpoint). The web clients' splitter and the
// WebSocket URL rules must refuse what they cannot use and hand out only
// parts that keep their promises.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "skellan/web/platform_error.h"
#include "skellan/web/url.h"
#include "skellan/websocket/url_policy.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool has_upper(std::string_view text) {
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);

  uint32_t error = 0;
  if (const auto cracked = skellan::web::crack_url(url, &error)) {
    check(!cracked->host.empty());
    check(!cracked->path.empty() && cracked->path[0] == '/');
    check(cracked->path.find('#') == std::string::npos);
    check(cracked->port != 0);
  } else {
    check(error == skellan::web::kErrorInvalidUrl ||
          error == skellan::web::kErrorUnrecognizedScheme);
  }

  if (const auto parsed = skellan::ws::detail::parse_url(url)) {
    check(!parsed->host.empty() && !has_upper(parsed->host) && !has_upper(parsed->scheme));
    check(url.find_first_of("#\\ ") == std::string::npos);
  }
  const auto verdict = skellan::ws::detail::check_url(url, size % 2 == 0);
  check((verdict.error == skellan::ws::ErrorCode::None) == verdict.message.empty());
  return 0;
}
