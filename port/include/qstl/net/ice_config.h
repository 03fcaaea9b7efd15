// File: qstl/net/ice_config.h
//
// The text rules of ICE links: reading the lobby's STUN and TURN server
// URLs, and the relay-only filter over descriptions and candidate lines.
//
// Server URLs are "stun:" or "turn:" followed by a host, an optional
// ":port" (3478 when absent) and an optional "?query". A query that names
// a transport must name udp. Secure schemes ("stuns:", "turns:") are never
// used. A host that holds "]" (a bracketed IPv6 literal) is taken whole.
//
// A candidate line begins with "a=candidate:" or "candidate:"; its type is
// the word after " typ " ("host", "srflx", "prflx", "relay"), "?" when the
// line has none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qstl/net/transport.h"

namespace qstl::net {

inline constexpr std::uint16_t kDefaultIcePort = 3478;

struct IceHost {
  std::string host;
  std::uint16_t port = kDefaultIcePort;
};

struct TurnServer {
  std::string host;
  std::uint16_t port = kDefaultIcePort;
  std::string username;
  std::string credential;
};

// The servers an ICE agent uses: at most one STUN server, any number of
// TURN servers (UDP).
struct IceServerSet {
  std::optional<IceHost> stun;
  std::vector<TurnServer> turn;
};

// Reads `url` as `scheme` ("stun" or "turn"); nothing when it is another
// scheme or is malformed.
std::optional<IceHost> parse_ice_url(std::string_view url, std::string_view scheme);

// In list order: the first entry that reads as STUN becomes the STUN
// server; every entry not taken as STUN that reads as TURN is appended to
// the TURN list with its user name and credential; the rest are ignored.
IceServerSet read_ice_servers(const std::vector<IceServer>& servers);

bool is_candidate_line(std::string_view line);
// The candidate type of a line (trailing "\r" and "\n" ignored).
std::string candidate_type(std::string_view line);

// A description with every candidate line that is not of type relay
// removed; every other line is kept byte for byte, line end included.
std::string relay_only_description(std::string_view description);
// Whether a single candidate line passes the relay-only filter.
bool is_relay_candidate(std::string_view line);

}  // namespace qstl::net
