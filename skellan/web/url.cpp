// File: skellan/web/url.cpp
#include "skellan/web/url.h"

#include "skellan/text/ascii.h"
#include "skellan/web/platform_error.h"

namespace skellan::web {
namespace {

// Splits an http or https URL into a secure flag, host, port and request path including the query.
// crack_url() checks the scheme and the characters of the whole string first, then cuts away the
// fragment, separates authority from target and takes the authority apart. Failures go through
// fail(), which stores the code if the caller passed a pointer; on success that variable is left
// untouched.
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<uint16_t> parse_port(std::string_view text) {
  // Five digits at most keep the value at or below 99999, so it cannot overflow before the range
  // check. "00080" is accepted as 80.
  if (text.empty() || text.size() > 5) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}

std::optional<CrackedUrl> fail(uint32_t* error, uint32_t code) {
  if (error) *error = code;
  return std::nullopt;
}

}  // namespace

std::optional<CrackedUrl> crack_url(std::string_view url, uint32_t* error) {
  const size_t separator = url.find("://");
  if (separator == std::string_view::npos || separator == 0) return fail(error, kErrorInvalidUrl);
  const std::string_view scheme = url.substr(0, separator);
  if (!is_alpha(scheme[0])) return fail(error, kErrorInvalidUrl);
  for (char c : scheme) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') {
      return fail(error, kErrorInvalidUrl);
    }
  }
  for (char c : url) {
    // The cast keeps bytes above 127 from looking negative where char is signed, so they pass
    // while control characters, spaces and DEL are rejected.
    if (static_cast<unsigned char>(c) <= 32 || c == 127) return fail(error, kErrorInvalidUrl);
  }

  CrackedUrl out;
  if (skellan::text::equals_ascii_nocase(scheme, "https")) {
    out.secure = true;
    out.port = 443;
  } else if (skellan::text::equals_ascii_nocase(scheme, "http")) {
    out.port = 80;
  } else {
    return fail(error, kErrorUnrecognizedScheme);
  }

  std::string_view rest = url.substr(separator + 3);
  // The fragment goes first, so a "/", "?" or "@" inside it cannot affect the splits below.
  const size_t fragment = rest.find('#');
  if (fragment != std::string_view::npos) rest = rest.substr(0, fragment);
  const size_t authority_end = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view target =
      authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);

  // Everything up to the last "@" is user information and is discarded: "u:p@host" leaves "host".
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority = authority.substr(at + 1);
  if (authority.empty()) return fail(error, kErrorInvalidUrl);

  std::string_view host;
  std::string_view port_text;
  bool has_port = false;
  // Brackets protect the colons of an IPv6 address: "[::1]:8080" gives host "::1" and port 8080,
  // with the brackets removed.
  if (authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos || close == 1) return fail(error, kErrorInvalidUrl);
    host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return fail(error, kErrorInvalidUrl);
      port_text = after.substr(1);
      has_port = true;
    }
  } else {
    if (authority.find_first_of("[]") != std::string_view::npos) {
      return fail(error, kErrorInvalidUrl);
    }
    const size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      port_text = authority.substr(colon + 1);
      has_port = true;
    }
  }
  if (host.empty()) return fail(error, kErrorInvalidUrl);
  // The flag separates "host:", which fails on its empty port, from "host", which keeps the
  // default of its scheme.
  if (has_port) {
    const std::optional<uint16_t> port = parse_port(port_text);
    if (!port) return fail(error, kErrorInvalidUrl);
    out.port = *port;
  }
  out.host.assign(host);
  if (target.empty() || target[0] != '/') out.path = "/";
  out.path.append(target);
  return out;
}

}  // namespace skellan::web
