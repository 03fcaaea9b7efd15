// ICE server URLs and the relay-only filter over descriptions and lines.
#include "qstl/net/ice_config.h"

#include <gtest/gtest.h>

namespace {

using qstl::net::IceServer;
using qstl::net::parse_ice_url;

TEST(IceUrl, SchemesHostsPortsAndQueries) {
  // `scheme` is the one the caller asks for, which may differ from the one in the URL. For a
  // refused URL the port is not looked at.
  struct Case {
    const char* url;
    const char* scheme;
    const char* host;  // null: refused
    std::uint16_t port;
  };
  // Without a port the default is 3478, and a given port must lie in 1 to 65535. The bracketed
  // IPv6 text becomes the host as a whole, its ":3478" included, so the port beside it is the
  // default and was not read from the URL. A query is refused when it holds "transport=" without
  // udp, wherever in the query that stands. Schemes must match exactly, so "STUN" and "stuns" are
  // not "stun".
  const Case cases[] = {
      {"stun:stun.example.org", "stun", "stun.example.org", 3478},
      {"stun:203.0.113.5:19302", "stun", "203.0.113.5", 19302},
      {"turn:relay.example.org:3479", "turn", "relay.example.org", 3479},
      {"turn:h:080", "turn", "h", 80},       // read as strtoul reads it
      {"turn:h:65535", "turn", "h", 65535},
      {"turn:h:0", "turn", nullptr, 0},
      {"turn:h:65536", "turn", nullptr, 0},
      {"turn:h:70000", "turn", nullptr, 0},
      {"turn:h:port", "turn", nullptr, 0},
      {"turn::3478", "turn", nullptr, 0},    // empty host
      {"turn:", "turn", nullptr, 0},
      {"turn:?transport=udp", "turn", nullptr, 0},
      {"turn:[2001:db8::1]:3478", "turn", "[2001:db8::1]:3478", 3478},  // taken whole
      {"turn:h:3478?transport=udp", "turn", "h", 3478},
      {"turn:h:3478?transport=tcp", "turn", nullptr, 0},
      {"turn:h?transport=", "turn", nullptr, 0},                 // ten characters, no udp
      {"turn:h?x=transport=", "turn", nullptr, 0},
      {"turn:h?transport", "turn", "h", 3478},                   // no "transport="
      {"turn:h?a=1", "turn", "h", 3478},                         // short query
      {"turn:h:3478?foo=bar&transport=udp", "turn", "h", 3478},
      {"stun:h", "turn", nullptr, 0},
      {"turns:h:5349", "turn", nullptr, 0},
      {"stuns:h", "stun", nullptr, 0},
      {"STUN:h", "stun", nullptr, 0},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_ice_url(c.url, c.scheme);
    // There is no parsed value to look into after a refusal, so the case ends here.
    if (c.host == nullptr) {
      EXPECT_FALSE(parsed) << c.url;
      continue;
    }
    ASSERT_TRUE(parsed) << c.url;
    EXPECT_EQ(parsed->host, c.host) << c.url;
    EXPECT_EQ(parsed->port, c.port) << c.url;
  }
}

TEST(IceUrl, TheFirstStunServerWinsAndTurnServersKeepTheirCredentials) {
  // The entries with "stuns", "turns" and "https" and the one asking for tcp are passed over
  // without spoiling the rest. The third entry is therefore the first usable STUN server.
  const std::vector<IceServer> servers = {
      {"stuns:secure.example.org", "", ""},
      {"turns:secure.example.org", "u0", "c0"},
      {"stun:first.example.org:3480", "", ""},
      {"stun:second.example.org", "", ""},
      {"turn:relay-a.example.org?transport=udp", "alice", "one"},
      {"turn:relay-b.example.org:5000", "bob", "two"},
      {"turn:relay-c.example.org?transport=tcp", "carol", "three"},
      {"https://example.org", "", ""},
  };
  const auto set = qstl::net::read_ice_servers(servers);
  ASSERT_TRUE(set.stun);
  EXPECT_EQ(set.stun->host, "first.example.org");
  EXPECT_EQ(set.stun->port, 3480);
  // Two of the four TURN entries remain, in their given order. The assertion stops the test before
  // the indexing below can run past the end.
  ASSERT_EQ(set.turn.size(), 2u);
  EXPECT_EQ(set.turn[0].host, "relay-a.example.org");
  EXPECT_EQ(set.turn[0].port, 3478);
  EXPECT_EQ(set.turn[0].username, "alice");
  EXPECT_EQ(set.turn[0].credential, "one");
  EXPECT_EQ(set.turn[1].host, "relay-b.example.org");
  EXPECT_EQ(set.turn[1].port, 5000);
  EXPECT_EQ(set.turn[1].username, "bob");
  EXPECT_EQ(set.turn[1].credential, "two");
}

TEST(RelayOnly, CandidateTypes) {
  // `type` is the word after "typ", without a line ending. It is "?" when there is no "typ" and
  // empty when nothing follows it.
  struct Case {
    const char* line;
    const char* type;
    bool candidate;
  };
  const Case cases[] = {
      {"a=candidate:1 1 UDP 2015363327 10.0.0.2 40000 typ host", "host", true},
      {"candidate:2 1 UDP 1677721855 203.0.113.9 40001 typ srflx raddr 10.0.0.2 rport 40000", "srflx", true},
      {"a=candidate:3 1 UDP 16777215 198.51.100.4 50000 typ relay raddr 203.0.113.9 rport 40001", "relay", true},
      {"a=candidate:4 1 UDP 16777215 198.51.100.4 50000 typ relay\r\n", "relay", true},
      {"a=candidate:5 1 UDP 16777215 198.51.100.4 50000", "?", true},
      {"a=candidate:6 1 UDP 1 1.2.3.4 5 typ ", "", true},
      {"a=ice-ufrag:abcd", "?", false},
      {"m=application 9 UDP", "?", false},
  };
  for (const Case& c : cases) {
    // The two functions answer separate questions: a line without a type is still a candidate
    // line, and a line that is no candidate gives "?" as well.
    EXPECT_EQ(qstl::net::candidate_type(c.line), c.type) << c.line;
    EXPECT_EQ(qstl::net::is_candidate_line(c.line), c.candidate) << c.line;
  }
  // The type must be the whole word, so "relayed" does not pass as "relay", and a candidate
  // without a type is not taken for a relay.
  EXPECT_TRUE(qstl::net::is_relay_candidate("candidate:3 1 UDP 1 1.2.3.4 5 typ relay"));
  EXPECT_FALSE(qstl::net::is_relay_candidate("candidate:3 1 UDP 1 1.2.3.4 5 typ relayed"));
  EXPECT_FALSE(qstl::net::is_relay_candidate("candidate:3 1 UDP 1 1.2.3.4 5"));
}

TEST(RelayOnly, KeepsRelayCandidatesAndEveryOtherLineByteForByte) {
  const std::string description =
      "a=ice-ufrag:Ab12\r\n"
      "a=ice-pwd:0123456789abcdefghijkl\r\n"
      "a=candidate:1 1 UDP 2015363327 10.0.0.2 40000 typ host\r\n"
      "candidate:2 1 UDP 1677721855 203.0.113.9 40001 typ srflx raddr 10.0.0.2 rport 40000\n"
      "a=candidate:3 1 UDP 16777215 198.51.100.4 50000 typ relay raddr 203.0.113.9 rport 40001\r\n"
      "a=candidate:4 1 UDP 99 10.0.0.3 40002\r\n"
      "x=a=candidate:5 typ host\n"
      " a=candidate:6 1 UDP 1 10.0.0.4 40003 typ host\r\n"
      "a=end-of-candidates\r\n"
      "candidate:7 1 UDP 16777214 198.51.100.5 50001 typ relay";
  // A removed line takes its own line ending with it, so no blank lines are left behind, and the
  // last line gains no ending.
  const std::string expected =
      "a=ice-ufrag:Ab12\r\n"
      "a=ice-pwd:0123456789abcdefghijkl\r\n"
      "a=candidate:3 1 UDP 16777215 198.51.100.4 50000 typ relay raddr 203.0.113.9 rport 40001\r\n"
      "x=a=candidate:5 typ host\n"
      " a=candidate:6 1 UDP 1 10.0.0.4 40003 typ host\r\n"
      "a=end-of-candidates\r\n"
      "candidate:7 1 UDP 16777214 198.51.100.5 50001 typ relay";
  EXPECT_EQ(qstl::net::relay_only_description(description), expected);
  EXPECT_EQ(qstl::net::relay_only_description(""), "");
  // Blank lines are kept with the endings they had.
  EXPECT_EQ(qstl::net::relay_only_description("\n\r\n"), "\n\r\n");
}

}  // namespace
