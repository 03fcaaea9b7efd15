// Tests of the web clients' URL splitter.
#include "skellan/web/url.h"

#include <gtest/gtest.h>

#include "skellan/web/platform_error.h"

namespace skellan::web {
namespace {

// Checks that crack_url splits a web URL into host, port, request target and a secure flag, and
// that it reports a distinct error code for a foreign scheme and for a malformed URL. Each
// accepted case is one record of a URL and its expected parts, and each refused case pairs a URL
// with its error code. The last test covers error_text, which joins a message and a numeric code.
struct CrackCase {
  const char* url;
  const char* host;
  const char* path;
  uint16_t port;
  bool secure;
};

TEST(CrackUrl, SplitsHostPortAndTarget) {
  const CrackCase cases[] = {
      {"https://example.org", "example.org", "/", 443, true},  // bare host
      {"http://example.org", "example.org", "/", 80, false},
      {"HTTPS://Example.org:8443/a/b?x=1", "Example.org", "/a/b?x=1", 8443, true},
      {"https://example.org?q=2", "example.org", "/?q=2", 443, true},  // query only
      {"http://[::1]:8080/p", "::1", "/p", 8080, false},
      {"https://user:pw@host.test/p", "host.test", "/p", 443, true},
      {"https://host.test/p?q#frag", "host.test", "/p?q", 443, true},  // fragment dropped
  };
  for (const CrackCase& c : cases) {
    SCOPED_TRACE(c.url);
    // Starts at 0 so that the last check of the loop shows that success leaves no error code
    // behind.
    uint32_t error = 0;
    const std::optional<CrackedUrl> cracked = crack_url(c.url, &error);
    ASSERT_TRUE(cracked);
    EXPECT_EQ(cracked->host, c.host);
    EXPECT_EQ(cracked->path, c.path);
    EXPECT_EQ(cracked->port, c.port);
    EXPECT_EQ(cracked->secure, c.secure);
    EXPECT_EQ(error, 0u);
  }
}

TEST(CrackUrl, RefusesOtherSchemesAndNonUrls) {
  // A well-formed URL with another scheme, wss included, gets the scheme error. A port above
  // 65535, a colon without a port, an unclosed bracket or a scheme starting with a digit makes the
  // URL itself invalid.
  const std::pair<const char*, uint32_t> cases[] = {
      {"ftp://example.org/", kErrorUnrecognizedScheme},
      {"wss://example.org/", kErrorUnrecognizedScheme},
      {"no url at all", kErrorInvalidUrl},
      {"https://", kErrorInvalidUrl},
      {"https://host:99999/", kErrorInvalidUrl},
      {"https://host:/", kErrorInvalidUrl},
      {"https://[::1/", kErrorInvalidUrl},
      {"1http://host/", kErrorInvalidUrl},
  };
  for (const auto& [url, expected] : cases) {
    SCOPED_TRACE(url);
    uint32_t error = 0;
    EXPECT_FALSE(crack_url(url, &error));
    EXPECT_EQ(error, expected);
  }
}

TEST(ErrorText, PutsTheCodeInParentheses) {
  EXPECT_EQ(error_text("Failed to send WebSocket data", 12030),
            "Failed to send WebSocket data (12030)");
  // The largest uint32_t has to print as unsigned, not as -1.
  EXPECT_EQ(error_text("x", 4294967295u), "x (4294967295)");
}

}  // namespace
}  // namespace skellan::web
