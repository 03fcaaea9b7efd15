// File: skellan/web/url.h
//
// Splits an http or https URL into what a connection needs: host, port,
// and the request target (path and query). No state, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skellan::web {

struct CrackedUrl {
  std::string host;  // without brackets for an IPv6 literal; case kept
  std::string path;  // path then query; never empty, always begins with "/"
  uint16_t port = 0;  // 80 or 443 when the URL names none
  bool secure = false;  // https
};

// The URL is "scheme://[user[:password]@]host[:port][/path][?query][#fragment]"
// with an http or https scheme (any letter case); the fragment is dropped.
// Empty on failure, with `error` (when given) set to kErrorUnrecognizedScheme
// for a well-formed URL of another scheme and kErrorInvalidUrl for anything
// else.
std::optional<CrackedUrl> crack_url(std::string_view url, uint32_t* error = nullptr);

}  // namespace skellan::web
