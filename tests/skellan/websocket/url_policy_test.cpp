// Tests of the WebSocket client's URL rules and UTF-8 check.
#include "skellan/websocket/url_policy.h"

#include <gtest/gtest.h>

#include "skellan/websocket/utf8.h"

namespace skellan::ws::detail {
namespace {

// Checks which WebSocket URLs the client accepts, how it takes an accepted one apart and which
// byte sequences count as valid UTF-8. The policy table runs check_url with plaintext allowed or
// not and compares both the error and its exact message, using the three shared texts here. A
// second test calls parse_url for the parts themselves, and the last one feeds is_valid_utf8 the
// edges of each encoded length.
constexpr char kInvalid[] = "Invalid WebSocket URL";
constexpr char kPlaintext[] = "Plaintext WebSocket URLs are disabled";
constexpr char kScheme[] = "Only wss:// and explicitly enabled ws:// URLs are supported";

struct UrlCase {
  const char* url;
  bool allow_plaintext;
  ErrorCode error;
  const char* message;
};

TEST(WebSocketUrl, PolicyTable) {
  const UrlCase cases[] = {
      {"WSS://Host/x", false, ErrorCode::None, ""},  // scheme compared lower-cased
      {"wss://[::1]:8443/chat", false, ErrorCode::None, ""},
      {"wss://host:65535?x=1", false, ErrorCode::None, ""},
      {"wss://h\xC3\xA9st/", false, ErrorCode::None, ""},  // bytes 128-255 allowed
      {"ws://host/", true, ErrorCode::None, ""},
      {"wss://a:b:c/", false, ErrorCode::InvalidUrl, kInvalid},
      {"wss://host:/", false, ErrorCode::InvalidUrl, kInvalid},
      {"wss://host:65536/", false, ErrorCode::InvalidUrl, kInvalid},
      {"wss://host:12a/", false, ErrorCode::InvalidUrl, kInvalid},
      {"wss://[]/", false, ErrorCode::InvalidUrl, kInvalid},
      {"wss://[::1]x/", false, ErrorCode::InvalidUrl, kInvalid},
      {"wss://ho]st/", false, ErrorCode::InvalidUrl, kInvalid},
      {"wss://host/#frag", false, ErrorCode::InvalidUrl, kInvalid},
      {"wss://host/a b", false, ErrorCode::InvalidUrl, kInvalid},
      {"wss://host/a\\b", false, ErrorCode::InvalidUrl, kInvalid},
      {"wss://host/\x7F", false, ErrorCode::InvalidUrl, kInvalid},
      {"wss://user@host/", false, ErrorCode::InvalidUrl, kInvalid},
      {"wss:///path", false, ErrorCode::InvalidUrl, kInvalid},  // empty authority
      {"wss://", false, ErrorCode::InvalidUrl, kInvalid},
      {"1ws://host/", false, ErrorCode::InvalidUrl, kInvalid},
      {"host/no/scheme", false, ErrorCode::InvalidUrl, kInvalid},
      {"ws://host/", false, ErrorCode::Unsupported, kPlaintext},
      {"WS://host/", false, ErrorCode::Unsupported, kPlaintext},
      {"https://host/", true, ErrorCode::Unsupported, kScheme},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.url);
    const UrlVerdict verdict = check_url(c.url, c.allow_plaintext);
    EXPECT_EQ(verdict.error, c.error);
    EXPECT_EQ(verdict.message, c.message);
  }
}

TEST(WebSocketUrl, ParsedPartsAreLowerCased) {
  const std::optional<ParsedUrl> bracketed = parse_url("WSS://[::1]:8443/chat");
  ASSERT_TRUE(bracketed);
  EXPECT_EQ(bracketed->scheme, "wss");
  // The brackets are stripped from the host, and the flag below remembers them so that the address
  // can be written back correctly.
  EXPECT_EQ(bracketed->host, "::1");
  EXPECT_EQ(bracketed->port, 8443);
  EXPECT_TRUE(bracketed->bracketed);
  const std::optional<ParsedUrl> named = parse_url("wss://Lobby.Example/x");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->host, "lobby.example");
  // A URL without a port leaves the field empty; the parser does not fill in a default.
  EXPECT_FALSE(named->port);
  EXPECT_FALSE(named->bracketed);
}

TEST(Utf8, Rfc3629Table) {
  // Valid rows sit on the first and last code point of a length, and the invalid ones lie just
  // past such an edge. For example E0 A0 80 is U+0800, the first to need three bytes, while E0 9F
  // BF would spell U+07FF, which fits in two.
  const std::pair<std::string_view, bool> cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xC2\x80\xDF\xBF", true},                  // U+0080, U+07FF
      {"\xE0\xA0\x80\xEF\xBF\xBF", true},          // U+0800, U+FFFF
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},  // U+10000, U+10FFFF
      {"\xED\x9F\xBF\xEE\x80\x80", true},          // around the surrogates
      {"\xC0\xAF", false},                          // overlong "/"
      {"\xC1\xBF", false},                          // overlong
      {"\xE0\x9F\xBF", false},                      // overlong 3-byte
      {"\xF0\x8F\xBF\xBF", false},                  // overlong 4-byte
      {"\xED\xA0\x80", false},                      // U+D800
      {"\xED\xBF\xBF", false},                      // U+DFFF
      {"\xF4\x90\x80\x80", false},                  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xF8\x88\x80\x80\x80", false},              // 5-byte lead
      {"\xFF", false},
      {"a\x80", false},                             // stray continuation
      {"\xC3", false},                              // cut short
      {"\xE2\x82", false},
      {"\xF0\x9F\x98", false},
      {"\xE2\x28\xA1", false},                      // bad continuation
      {std::string_view("a\0b", 3), true},          // NUL is a character
  };
  for (const auto& [text, valid] : cases) {
    // PrintToString escapes unprintable bytes, so a failing case can be recognised in the log.
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    EXPECT_EQ(is_valid_utf8(text), valid);
  }
}

}  // namespace
}  // namespace skellan::ws::detail
