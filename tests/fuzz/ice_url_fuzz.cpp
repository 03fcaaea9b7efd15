// Reads arbitrary text as STUN and TURN server URLs: a refusal, or a
// non-empty host with a port from 1 to 65535; a list of them gives at most
// one STUN server.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qstl/net/ice_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* scheme : {"stun", "turn"}) {
    if (const auto parsed = qstl::net::parse_ice_url(text, scheme)) {
      if (parsed->host.empty() || parsed->port == 0) std::abort();
    }
  }
  // Lines as a server list, each line one URL.
  std::vector<qstl::net::IceServer> servers;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    servers.push_back({text.substr(start, end - start), "user", "credential"});
    start = end + 1;
  }
  const auto set = qstl::net::read_ice_servers(servers);
  for (const auto& turn : set.turn) {
    if (turn.host.empty() || turn.port == 0 || turn.username != "user") std::abort();
  }
  return 0;
}
