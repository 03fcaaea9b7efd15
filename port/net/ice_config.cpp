// ICE server URLs and the relay-only filter.
#include "qstl/net/ice_config.h"

#include <cstdlib>

namespace qstl::net {
namespace {

// Reads STUN and TURN server URLs and filters session descriptions down to relay candidates.
// read_ice_servers runs the URLs through parse_ice_url, while relay_only_description sorts lines
// with is_candidate_line and candidate_type, ignoring line ends.
std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

}  // namespace

std::optional<IceHost> parse_ice_url(std::string_view url, std::string_view scheme) {
  // The colon must follow the scheme directly, so "turns:host" does not pass as "turn". The
  // comparison is case-sensitive.
  if (url.size() <= scheme.size() || url.substr(0, scheme.size()) != scheme || url[scheme.size()] != ':') {
    return std::nullopt;
  }
  std::string_view target = url.substr(scheme.size() + 1);
  if (const std::size_t q = target.find('?'); q != std::string_view::npos) {
    const std::string_view query = target.substr(q + 1);
    target = target.substr(0, q);
    // A query that names a transport must name udp; other queries are ignored. "transport=" alone
    // has 10 characters, so a shorter query cannot contain it.
    if (query.size() >= 10 && query.find("transport=") != std::string_view::npos &&
        query.find("transport=udp") == std::string_view::npos) {
      return std::nullopt;
    }
  }
  IceHost out;
  const std::size_t colon = target.rfind(':');
  if (colon != std::string_view::npos && target.find(']') == std::string_view::npos) {
    // Read as strtoul reads it: leading blanks, a sign, digits, then any rest.
    const std::string digits(target.substr(colon + 1));
    const unsigned long port = std::strtoul(digits.c_str(), nullptr, 10);
    // strtoul gives 0 when there are no digits, so "host:" is refused here too.
    if (port < 1 || port > 65535) return std::nullopt;
    out.port = static_cast<std::uint16_t>(port);
    target = target.substr(0, colon);
  }
  if (target.empty()) return std::nullopt;
  out.host = std::string(target);
  return out;
}

IceServerSet read_ice_servers(const std::vector<IceServer>& servers) {
  IceServerSet set;
  for (const IceServer& server : servers) {
    // The first usable STUN server wins. Later ones fail the TURN parse below and are skipped.
    if (!set.stun) {
      if (auto stun = parse_ice_url(server.url, "stun")) {
        set.stun = std::move(*stun);
        continue;
      }
    }
    if (auto turn = parse_ice_url(server.url, "turn")) {
      set.turn.push_back(TurnServer{std::move(turn->host), turn->port, server.username, server.credential});
    }
  }
  return set;
}

bool is_candidate_line(std::string_view line) {
  return line.starts_with("a=candidate:") || line.starts_with("candidate:");
}

std::string candidate_type(std::string_view line) {
  line = without_line_end(line);
  const std::size_t typ = line.find(" typ ");
  if (typ == std::string_view::npos) return "?";
  const std::string_view rest = line.substr(typ + 5);
  // With no blank after the type, find returns npos and substr takes the rest, so "typ relay" at
  // the end of a line works as well.
  return std::string(rest.substr(0, rest.find(' ')));
}

bool is_relay_candidate(std::string_view line) { return candidate_type(line) == "relay"; }

std::string relay_only_description(std::string_view description) {
  std::string out;
  out.reserve(description.size());
  std::size_t start = 0;
  while (start < description.size()) {
    std::size_t end = description.find('\n', start);
    // The line keeps its newline, and a last line without one runs to the end of the text, so
    // start moves forward on every pass.
    end = end == std::string_view::npos ? description.size() : end + 1;
    const std::string_view line = description.substr(start, end - start);
    const std::string_view bare = without_line_end(line);
    // The test uses the bare line but the original is appended, which preserves its line end.
    if (!is_candidate_line(bare) || is_relay_candidate(bare)) out.append(line);
    start = end;
  }
  return out;
}

}  // namespace qstl::net
