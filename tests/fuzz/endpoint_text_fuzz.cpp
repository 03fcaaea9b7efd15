// Parses arbitrary text as a peer or relay address ("a.b.c.d:port"). A
// parsed endpoint has a port from 1 to 65535 and prints back as text that
// parses to the same endpoint.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qstl/net/endpoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto endpoint = qstl::net::parse_endpoint(text);
  if (!endpoint) return 0;
  if (endpoint->port == 0) std::abort();
  const auto again = qstl::net::parse_endpoint(qstl::net::endpoint_text(*endpoint));
  if (!again || !(*again == *endpoint)) std::abort();
  (void)qstl::net::ice_channel(*endpoint);
  return 0;
}
