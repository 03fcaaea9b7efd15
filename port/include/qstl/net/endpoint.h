// File: qstl/net/endpoint.h
//
// IPv4 endpoints as the UDP transport keeps them (the address in network
// byte order, the port in host order, like an ENet address) and their text
// form "a.b.c.d:port".
//
// Addresses whose first octet is 240 or more never appear on the wire: the
// transport gives every ICE link the made-up address 240.0.0.c port 1, c
// being the link's channel from 1 to 254.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qstl::net {

struct Endpoint {
  std::uint32_t host = 0;  // network byte order
  std::uint16_t port = 0;  // host order
  friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// The first octet of `host` (network byte order), 127 for loopback.
std::uint8_t first_octet(std::uint32_t host);

// "a.b.c.d:port": the text after the last colon is 1 to 5 decimal digits
// with a value from 1 to 65535, the text before it a numeric IPv4 address.
std::optional<Endpoint> parse_endpoint(const std::string& text);
// A numeric IPv4 address alone.
std::optional<std::uint32_t> parse_ipv4(const std::string& text);

std::string endpoint_text(const Endpoint& endpoint);
std::string ipv4_text(std::uint32_t host);

Endpoint ice_address(std::uint32_t channel);
// c for exactly 240.0.0.c port 1 with c from 1 to 254; 0 for any other.
std::uint32_t ice_channel(const Endpoint& endpoint);
bool is_ice_address(const Endpoint& endpoint);

}  // namespace qstl::net
