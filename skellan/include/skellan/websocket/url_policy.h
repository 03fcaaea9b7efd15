// File: skellan/websocket/url_policy.h
//
// The WebSocket client's URL rules: what a connection URL may look like and
// which schemes it may use. No state, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "skellan/websocket/websocket.h"

namespace skellan::ws::detail {

struct ParsedUrl {
  std::string scheme;  // lower-cased
  std::string host;    // lower-cased, without brackets
  std::optional<uint16_t> port;
  bool bracketed = false;  // the host was written in brackets
};

// Empty when the URL breaks a rule: "scheme://authority[/…|?…]", a scheme
// of a letter then letters, digits, "+", "-" or "."; no "#", backslash,
// space, control byte or 127; a non-empty authority without "@"; a
// non-empty host, in brackets or with at most one ":"; a port of digits
// up to 65535.
std::optional<ParsedUrl> parse_url(std::string_view url);

struct UrlVerdict {
  ErrorCode error = ErrorCode::None;
  std::string message;  // empty when the URL passes
};

// InvalidUrl for a URL that does not parse; Unsupported for "ws" without
// `allow_plaintext` and for every scheme other than "ws" and "wss".
UrlVerdict check_url(std::string_view url, bool allow_plaintext);

}  // namespace skellan::ws::detail
