// IPv4 endpoint text and the made-up addresses of ICE links.
#include "qstl/net/endpoint.h"

#include <arpa/inet.h>

namespace qstl::net {

// Converts IPv4 endpoints to and from text and maps ICE channels to made-up addresses. Hosts stay
// in network byte order throughout, so the octets are read in memory order, not by shifting.
std::uint8_t first_octet(std::uint32_t host) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&host);
  return bytes[0];
}

std::optional<std::uint32_t> parse_ipv4(const std::string& text) {
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
  return address.s_addr;
}

std::optional<Endpoint> parse_endpoint(const std::string& text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
  const std::string port_text = text.substr(colon + 1);
  // Five digits keep the sum at 99999 or less, so it cannot overflow before the range check.
  // "00080" passes as 80, "000080" does not.
  if (port_text.size() > 5) return std::nullopt;
  std::uint32_t port = 0;
  for (const char c : port_text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (port == 0 || port > 65535) return std::nullopt;
  const auto host = parse_ipv4(text.substr(0, colon));
  if (!host) return std::nullopt;
  return Endpoint{*host, static_cast<std::uint16_t>(port)};
}

std::string ipv4_text(std::uint32_t host) {
  char buffer[INET_ADDRSTRLEN] = {};
  in_addr address{};
  address.s_addr = host;
  inet_ntop(AF_INET, &address, buffer, sizeof buffer);
  return buffer;
}

std::string endpoint_text(const Endpoint& endpoint) {
  return ipv4_text(endpoint.host) + ":" + std::to_string(endpoint.port);
}

Endpoint ice_address(std::uint32_t channel) {
  const std::uint8_t bytes[4] = {240, 0, 0, static_cast<std::uint8_t>(channel)};
  Endpoint endpoint;
  static_assert(sizeof endpoint.host == sizeof bytes);
  __builtin_memcpy(&endpoint.host, bytes, sizeof bytes);
  endpoint.port = 1;
  return endpoint;
}

std::uint32_t ice_channel(const Endpoint& endpoint) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&endpoint.host);
  if (bytes[0] != 240 || bytes[1] != 0 || bytes[2] != 0 || bytes[3] < 1 || bytes[3] > 254 || endpoint.port != 1) {
    return 0;
  }
  return bytes[3];
}

// Wider than ice_channel: true for first octets 240 to 255, including addresses for which
// ice_channel returns 0.
bool is_ice_address(const Endpoint& endpoint) { return first_octet(endpoint.host) >= 240; }

}  // namespace qstl::net
