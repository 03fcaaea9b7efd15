// File: skellan/http/header_fields.cpp
//
// Reading response and request header fields.
#include <cstddef>

#include "skellan/http/response_engine.h"

namespace skellan::http::detail {
namespace {

// Maps only ASCII letters, so header comparison does not depend on the locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// The first match wins when a name repeats. The pointer leads into `headers` and must not outlive
// that vector or a change to it.
const std::string* find_header(const std::vector<Header>& headers, std::string_view name) {
  for (const auto& header : headers) {
    if (equal_ignoring_case(header.name, name)) return &header.value;
  }
  return nullptr;
}

std::string_view trim_header_value(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty()) {
    const char c = value.back();
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
    value.remove_suffix(1);
  }
  return value;
}

// An empty `value` asks only whether the header is present. Otherwise the whole trimmed value must
// match, so "gzip, identity" does not match "identity".
bool has_header_value(const std::vector<Header>& headers, std::string_view name,
                      std::string_view value) {
  const std::string* found = find_header(headers, name);
  if (found == nullptr) return false;
  if (value.empty()) return true;
  const std::string_view trimmed = trim_header_value(*found);
  return !trimmed.empty() && equal_ignoring_case(trimmed, value);
}

std::optional<uint64_t> parse_decimal(std::string_view text) {
  text = trim_header_value(text);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests for overflow before multiplying. With value at 1844674407370955161, a digit 5 still
    // gives UINT64_MAX, while a digit 6 lowers the bound to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<uint64_t> content_length(const std::vector<Header>& headers) {
  const std::string* value = find_header(headers, "Content-Length");
  if (value == nullptr) return std::nullopt;
  return parse_decimal(*value);
}

// No Content-Encoding means the body is not encoded; a present but empty one does not count as
// identity.
bool has_identity_encoding(const std::vector<Header>& headers) {
  const std::string* value = find_header(headers, "Content-Encoding");
  return value == nullptr || equal_ignoring_case(trim_header_value(*value), "identity");
}

// A weak tag such as W/"abc" fails because it starts with W; only a strong one promises
// byte-for-byte equality, which joining two partial bodies needs.
bool is_strong_etag(std::string_view value) {
  value = trim_header_value(value);
  return value.size() > 1 && value.front() == '"' && value.back() == '"';
}

// A strong ETag comes first; a weak or missing one falls back to a non-empty Last-Modified.
std::optional<Validator> response_validator(const std::vector<Header>& headers) {
  if (const std::string* etag = find_header(headers, "ETag"); etag != nullptr && is_strong_etag(*etag)) {
    return Validator{"ETag", std::string(trim_header_value(*etag))};
  }
  if (const std::string* modified = find_header(headers, "Last-Modified")) {
    const std::string_view trimmed = trim_header_value(*modified);
    if (!trimmed.empty()) return Validator{"Last-Modified", std::string(trimmed)};
  }
  return std::nullopt;
}

std::optional<ContentRange> parse_content_range(std::string_view text) {
  text = trim_header_value(text);
  if (text.size() <= 6 || !equal_ignoring_case(text.substr(0, 6), "bytes ")) return std::nullopt;
  const std::string_view rest = text.substr(6);
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  ContentRange range;
  const std::string_view length = rest.substr(slash + 1);
  if (length != "*") {
    range.complete_length = parse_decimal(length);
    if (!range.complete_length) return std::nullopt;
  }
  const std::string_view span = rest.substr(0, slash);
  if (span == "*") return range;
  const size_t dash = span.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  range.first = parse_decimal(span.substr(0, dash));
  range.last = parse_decimal(span.substr(dash + 1));
  if (!range.first || !range.last || *range.last < *range.first) return std::nullopt;
  return range;
}

}  // namespace skellan::http::detail
