// File: skellan/websocket/url_policy.cpp
#include "skellan/websocket/url_policy.h"

namespace skellan::ws::detail {
namespace {

// Decides whether a connection may be opened to a URL. check_url has parse_url split the text into
// scheme, host and port, and then judges the scheme, so a malformed URL is reported as invalid
// whatever its scheme. Letters and digits are tested as ASCII, independent of the locale.
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<uint16_t> parse_port(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // Tested after each digit, so value never exceeds 655359 and cannot overflow, however long the
    // text is.
    if (value > 65535) return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

}  // namespace

std::optional<ParsedUrl> parse_url(std::string_view url) {
  const size_t separator = url.find("://");
  if (url.size() <= 2 || separator == std::string_view::npos || separator == 0) return std::nullopt;
  const std::string_view scheme = url.substr(0, separator);
  if (!is_alpha(scheme[0])) return std::nullopt;
  for (char c : scheme) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  if (separator + 3 >= url.size()) return std::nullopt;
  for (char c : url) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass for a control
    // character, hence the cast.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '#' || c == '\\' || byte <= 32 || byte == 127) return std::nullopt;
  }

  const std::string_view rest = url.substr(separator + 3);
  // The authority ends at the first '/' or '?', or at the end of the text when neither is there.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?"));
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

  ParsedUrl out;
  out.scheme = lower_ascii(scheme);
  std::string_view host;
  std::optional<std::string_view> port_text;
  if (authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // The host is kept without its brackets: "[::1]:443" gives host "::1" and port 443, with
    // bracketed set.
    host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return std::nullopt;
      port_text = after.substr(1);
    }
    out.bracketed = true;
  } else {
    if (authority.find_first_of("[]") != std::string_view::npos) return std::nullopt;
    const size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      // A second colon is refused, so an IPv6 address has to be written in brackets.
      if (authority.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
      port_text = authority.substr(colon + 1);
    }
    host = authority.substr(0, colon);
  }
  if (host.empty()) return std::nullopt;
  if (port_text) {
    // A colon with nothing after it, as in "host:", fails here; without a colon the port is left
    // unset.
    out.port = parse_port(*port_text);
    if (!out.port) return std::nullopt;
  }
  out.host = lower_ascii(host);
  return out;
}

UrlVerdict check_url(std::string_view url, bool allow_plaintext) {
  const std::optional<ParsedUrl> parsed = parse_url(url);
  if (!parsed) return {ErrorCode::InvalidUrl, "Invalid WebSocket URL"};
  if (parsed->scheme == "wss") return {};
  if (parsed->scheme == "ws") {
    if (allow_plaintext) return {};
    return {ErrorCode::Unsupported, "Plaintext WebSocket URLs are disabled"};
  }
  return {ErrorCode::Unsupported, "Only wss:// and explicitly enabled ws:// URLs are supported"};
}

}  // namespace skellan::ws::detail
