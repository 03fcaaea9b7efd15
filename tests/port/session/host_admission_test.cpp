// The host's admission: connection limits, the HELLO handshake, refusals,
// names, the content text and the policing of datagrams.
#include <gtest/gtest.h>

#include "port/session/host_fixture.h"

namespace {

namespace s = qstl::session;
using host_fixture::HostTest;
using session_fakes::FakeEnv;

// Decodes a captured REFUSE datagram. A bad decode is recorded with EXPECT because ASSERT can't be
// used in a function that returns a value, so the caller still gets r and goes on to compare it.
s::Refuse refuse_of(const FakeEnv::Sent& m) {
  s::Refuse r;
  EXPECT_EQ(s::decode_refuse(m.bytes.data(), m.bytes.size(), r), s::DecodeResult::ok);
  return r;
}

TEST(AddressKey, LoopbackIsEmptyAndIpv4LosesItsPort) {
  struct Case {
    const char* description;
    const char* key;
  } cases[] = {
      {"127.0.0.1:5000", ""},          {"[::1]:7000", ""},
      {"10.1.2.3:4000", "10.1.2.3"},   {"[fe80::1]:5000", "[fe80::1]:5000"},
      {"relay 1.2.3.4:9", "relay 1.2.3.4:9"}, {":80", ":80"},
      {"mem:host", "mem:host"},        {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(s::address_key(c.description), c.key) << c.description;
}

// Each setup brings the host to the edge of one limit and stays below the others, so the reason in
// the log shows which check refused connection 99. The edges are four pending in total, two for
// one address and two for one member.
TEST_F(HostTest, ConnectionLimitsRefuseWithTheirReasons) {
  struct Case {
    const char* reason;
    std::uint32_t claimed;
    void (*setup)(HostTest&);
    const char* key;
  } cases[] = {
      {"no member id", 0, [](HostTest&) {}, "10.0.0.9"},
      {"the member was removed", 4, [](HostTest& t) { t.host->member_left(4, 3, t.now); }, "10.0.0.9"},
      {"too many unverified connections",
       5,
       [](HostTest& t) {
         // The lambdas capture nothing so that they convert to plain function pointers. They can
         // name secret() directly because it is static; other fixture members must go through t.
         for (std::uint32_t id = 1; id <= 5; ++id) t.host->member_joined(id, "G", false, secret(id), t.now);
         // Four connections with four members and four addresses: the total is reached while each
         // address and each member counts one.
         for (std::uint32_t c = 1; c <= 4; ++c) t.host->connected(c, c, t.now, "10.0.0." + std::to_string(c));
       },
       "10.0.0.5"},
      {"too many unverified connections from one address",
       3,
       [](HostTest& t) {
         for (std::uint32_t id = 1; id <= 3; ++id) t.host->member_joined(id, "G", false, secret(id), t.now);
         t.host->connected(1, 1, t.now, "10.0.0.7");
         // The second pending connection from 10.0.0.7. It claims another member, so the limit per
         // member stays out of play when connection 99 arrives as the third.
         t.host->connected(2, 2, t.now, "10.0.0.7");
       },
       "10.0.0.7"},
      {"too many unverified connections for one member",
       1,
       [](HostTest& t) {
         t.host->member_joined(1, "G", false, secret(1), t.now);
         t.host->connected(1, 1, t.now, "10.0.0.1");
         // The same member again but from another address, so the third claim meets the member
         // limit and not the address limit.
         t.host->connected(2, 1, t.now, "10.0.0.2");
       },
       "10.0.0.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // The environment outlives the host that make() replaces. Without clearing it, a line or a
    // disconnect from the previous case could satisfy this one.
    env.clear();
    make(base_config());
    c.setup(*this);
    // Counted after the setup, which may leave connections pending (4 in the third case), so the
    // check below sees just the effect of connection 99.
    const std::size_t pending = host->pending_count();
    host->connected(99, c.claimed, now, c.key);
    EXPECT_EQ(host->pending_count(), pending);
    EXPECT_TRUE(env.logged("connection claiming member " + std::to_string(c.claimed) + " refused: " + c.reason));
    ASSERT_FALSE(env.disconnects.empty());
    // A connection refused on arrival is closed with reason 0 and gets no REFUSE message; the
    // reason text appears in the host's log.
    EXPECT_EQ(env.disconnects.back(), std::make_pair(99u, 0u));
    EXPECT_TRUE(env.of(s::MsgType::REFUSE).empty());
  }
}

TEST_F(HostTest, AGoneMemberIsNotAdmittedAndLoopbackHasNoAddressLimit) {
  start_with(1);
  now += 2 * kSecond;
  host->member_left(1, 1, now);  // silent for 2 s: removed at once, its record kept
  // The kept record no longer counts as admitted. The claim therefore gets this reason and not
  // "the member was removed", which the case above gets after a member_left with 3.
  host->connected(50, 1, now, "10.0.0.50");
  EXPECT_TRUE(env.logged("connection claiming member 1 refused: the lobby has not admitted that member"));

  make(base_config());
  for (std::uint32_t id = 1; id <= 3; ++id) host->member_joined(id, "G", false, secret(id), now);
  // on_connected takes the transport's description with its port, while connected takes a finished
  // key. All three reduce to the empty loopback key, so the limit of two per address doesn't
  // apply.
  for (std::uint32_t c = 1; c <= 3; ++c) host->on_connected(c, c, now, "127.0.0.1:" + std::to_string(4000 + c));
  EXPECT_EQ(host->pending_count(), 3u);  // three from one loopback address
}

// The connection and its HELLO may overtake the lobby's report. The host has to keep the early
// HELLO, because the guest isn't made to send it again.
TEST_F(HostTest, AHelloBeforeAdmissionWaitsForTheLobbyElseTimesOut) {
  host->connected(7, 3, now, "10.0.0.7");
  datagram(7, hello(3, "Early"));
  EXPECT_EQ(host->pending_count(), 1u);
  EXPECT_TRUE(env.of(s::MsgType::WELCOME).empty());
  // The lobby's report alone completes the handshake: WELCOME goes out inside this call, with no
  // new datagram and no service. The name comes from the stored HELLO because the lobby name is
  // "Player".
  host->member_joined(3, "Player", false, secret(3), now);
  ASSERT_EQ(env.of(s::MsgType::WELCOME, 7).size(), 1u);
  EXPECT_EQ(host->find_member(3)->name, "Early");
  EXPECT_TRUE(host->find_member(3)->verified);
  EXPECT_EQ(host->pending_count(), 0u);

  // No admission ever: refused 5 s after the connection, not before.
  host->connected(8, 4, now, "10.0.0.8");
  datagram(8, hello(4));
  // The limit is exclusive: at exactly 5,000,000,000 ns the connection is still pending, and one
  // nanosecond later it is refused.
  now += 5 * kSecond;
  host->service(now);
  EXPECT_EQ(host->pending_count(), 1u);
  now += 1;
  host->service(now);
  const auto refused = env.of(s::MsgType::REFUSE, 8);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refuse_of(refused[0]), (s::Refuse{2, "no verified hello within 5 s"}));
  EXPECT_TRUE(env.logged("connection claiming member 4 refused: no verified hello within 5 s"));
  EXPECT_EQ(env.disconnects.back(), std::make_pair(8u, 2u));
}

// Each run leaves one refusal on connection 9. The code must be the same in the REFUSE message and
// in the disconnect reason, and the text must be the same in the message and in the log. The empty
// address key keeps the address limit out of the way.
TEST_F(HostTest, RefusalsCarryTheirCodesAndTextsWordForWord) {
  struct Case {
    const char* name;
    std::uint8_t code;
    const char* text;
    // Makes the refused connection 9 and its datagram.
    void (*run)(HostTest&);
  } cases[] = {
      {"short header", 1, "Bad hello.",
       [](HostTest& t) {
         t.host->member_joined(1, "G", false, secret(1), t.now);
         t.host->connected(9, 1, t.now, "");
         // Three bytes end before the header does. An unverified connection gets a REFUSE for
         // this, whereas a verified peer is disconnected without one counted as a refusal.
         t.datagram(9, {0xB5, 1, 1});
       }},
      {"broken body", 1, "Bad hello.",
       [](HostTest& t) {
         t.host->member_joined(1, "G", false, secret(1), t.now);
         t.host->connected(9, 1, t.now, "");
         auto bytes = t.hello(1);
         // Cuts a valid HELLO inside its body, so the header still decodes and the body doesn't.
         // The text is the same as for a short header.
         bytes.resize(20);
         t.datagram(9, bytes);
       }},
      {"protocol 2", 1, "This game uses another version of the online protocol.",
       [](HostTest& t) {
         t.host->member_joined(1, "G", false, secret(1), t.now);
         t.host->connected(9, 1, t.now, "");
         // The last argument is the protocol number. Id, secret, build and content are right, so
         // the number 2 alone leads to this refusal.
         t.datagram(9, session_fakes::hello_bytes(1, secret(1), "", t.config.build, t.config.content, "", 0, 2));
       }},
      {"wrong secret", 2, "The join secret is wrong.",
       [](HostTest& t) {
         t.host->member_joined(1, "G", false, secret(1), t.now);
         t.host->connected(9, 1, t.now, "");
         t.datagram(9, session_fakes::hello_bytes(1, secret(1) + 1, "", t.config.build, t.config.content));
       }},
      {"full", 3, "The lobby is full.",
       [](HostTest& t) {
         // Seven guests and the host make eight. The lobby may still report member 8, and its
         // connection is accepted; the refusal comes when its HELLO arrives.
         for (std::uint32_t id = 1; id <= 7; ++id) t.admit(id, 10 + id);
         t.host->member_joined(8, "G", false, secret(8), t.now);
         t.host->connected(9, 8, t.now, "");
         t.datagram(9, t.hello(8));
       }},
      {"kicked", 4, "The host removed you from the game.",
       [](HostTest& t) {
         t.host->member_joined(1, "G", false, secret(1), t.now);
         t.host->connected(9, 1, t.now, "");
         // The kick comes before any HELLO, so it has to reach a connection that is still pending
         // and not just a verified member.
         t.host->kick(1, t.now);
       }},
      {"started", 5, "The game has already started.",
       [](HostTest& t) {
         t.start_with(1);
         // Member 1 already plays on connection 101. A second connection claiming it gets as far
         // as the HELLO and is then refused because the match runs.
         t.host->connected(9, 1, t.now, "");
         t.datagram(9, t.hello(1));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env.clear();
    make(base_config());
    c.run(*this);
    const auto refused = env.of(s::MsgType::REFUSE, 9);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refuse_of(refused[0]), (s::Refuse{c.code, c.text}));
    // Refusals carry tag 0 even in the "started" case, where the match itself has the tag
    // 0x0A0B0C0D.
    EXPECT_EQ(refused[0].tag(), 0u);
    EXPECT_EQ(env.disconnects.back(), std::make_pair(9u, static_cast<std::uint32_t>(c.code)));
    EXPECT_EQ(env.count_lines(std::string("refused: ") + c.text), 1u);
  }
}

TEST_F(HostTest, AWrongSecretKeepsTheMemberAdmittedForALaterCorrectHello) {
  host->member_joined(1, "G", false, secret(1), now);
  host->connected(9, 1, now, "");
  datagram(9, session_fakes::hello_bytes(1, 1234, "", config.build, config.content));
  // The failed HELLO costs the connection but not the member. If the record went too, the correct
  // HELLO on connection 10 would find nobody to verify.
  ASSERT_NE(host->find_member(1), nullptr);
  EXPECT_TRUE(host->find_member(1)->admitted);
  host->connected(10, 1, now, "");
  datagram(10, hello(1));
  EXPECT_TRUE(host->find_member(1)->verified);
  EXPECT_EQ(env.of(s::MsgType::WELCOME, 10).size(), 1u);
  EXPECT_TRUE(env.logged("member 1 (G) joined the lobby as a player"));
}

// The lobby's name wins unless it is "Player" or empty. The HELLO name "Hosty" isn't taken because
// the host already has it. Cleaning removes outer spaces and control characters, including the
// two-byte form \xC2\x85, so "Ev\nil\xC2\x85" becomes "Evil".
TEST_F(HostTest, OnlyAMemberNamedPlayerTakesTheHelloName) {
  struct Case {
    const char* lobby;
    const char* hello;
    const char* result;
  } cases[] = {
      {"Player", "Alice", "Alice"}, {"Bob", "Alice", "Bob"},     {"", "", "Player"},
      {"Player", "Player", "Player"}, {"Player", "Hosty", "Player"}, {"Player", "  Al\x01ice  ", "Alice"},
      {"Ev\nil\xC2\x85", "x", "Evil"},  // a lobby name is cleaned as well
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lobby + std::string("/") + c.hello);
    make(base_config());
    host->member_joined(1, c.lobby, false, secret(1), now);
    host->connected(9, 1, now, "");
    datagram(9, hello(1, c.hello));
    EXPECT_EQ(host->find_member(1)->name, c.result);
  }
}

// The two flags say whether build and content match; with both true the text is empty even if the
// mods differ. The mods are listed in the member's order first, then the host's missing ones. In
// the last case the second "a" without a version replaces a@1, so no item differs and just the
// order text is left.
TEST(ContentText, DescribesTheDifference) {
  const std::string long_mods_member = "alpha@1.0.0,bravo@2.0.0,charlie@3.0.0,delta@4.0.0";
  struct Case {
    const char* host_mods;
    std::string member_mods;
    bool build;
    bool content;
    std::string text;
  } cases[] = {
      {"a@1", "a@2", true, true, ""},
      {"a@1", "a@1", false, true, "Ann has a different build of qstl."},
      {"a@1", "a@1", true, false, "Ann has different game files."},
      {"a@1,b@2", "b@3,c@1", true, false, "Ann has different mods: b 3 (host 2), c 1 (host has none), no a (host 1)."},
      {"a@1,b@2", "b@2,a@1", true, false, "Ann has the mods in another order."},
      {"a@1,,a", "a", true, false, "Ann has the mods in another order."},  // empty items skipped, the last wins
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s::content_difference_text("Ann", c.host_mods, c.member_mods, c.build, c.content), c.text)
        << c.member_mods;
  }
  // The cut: 120 bytes stay whole, 121 become at most 117 bytes and "...".
  const std::string prefix = "Ann has different mods: x 1 (host has none).";
  // The sample text is 44 bytes, so 76 are added and the name grows to 79. The subtraction is
  // unsigned: a sample longer than 120 bytes would wrap round to a huge length.
  const std::string pad120(120 - prefix.size(), 'n');  // a longer name makes the text longer
  const std::string exact = s::content_difference_text("Ann" + pad120, "", "x@1", true, false);
  ASSERT_EQ(exact.size(), 120u);
  EXPECT_EQ(exact.substr(exact.size() - 1), ".");
  const std::string cut = s::content_difference_text("Ann" + pad120 + "n", "", "x@1", true, false);
  EXPECT_LE(cut.size(), 120u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  // The kept part must be the unchanged start of the full 121-byte text, not a shortened name or
  // list.
  EXPECT_EQ(cut.substr(0, cut.size() - 3), ("Ann" + pad120 + "n has different mods: x 1 (host has none).").substr(0, 117));
  // A cut never splits a character: "é" (2 bytes) straddling byte 117.
  const std::string name = std::string(116, 'n') + "\xC3\xA9";
  // The character fills bytes 117 and 118. Keeping 117 bytes would leave half of it, so the cut
  // goes back to 116 and the result is 119 bytes long.
  const std::string split = s::content_difference_text(name, "", "x@1", true, false);
  EXPECT_EQ(split, std::string(116, 'n') + "...");
}

TEST_F(HostTest, AHelloWithOtherContentIsFlaggedAndCannotGetReady) {
  host->member_joined(1, "Ann", false, secret(1), now);
  host->connected(9, 1, now, "");
  // The digest differs from the host's 0xC1 one and so do the mods. This HELLO is not refused: the
  // member joins with a flag that blocks getting ready.
  datagram(9, session_fakes::hello_bytes(1, secret(1), "", config.build, session_fakes::digest_of(0xEE), "b@3,c@1"));
  const auto* m = host->find_member(1);
  EXPECT_FALSE(m->content_ok);
  EXPECT_TRUE(env.logged("member 1 (Ann) joined the lobby as a player (content differs)"));
  ready(1, 9);
  EXPECT_FALSE(host->find_member(1)->ready);
  // The difference takes the place of "Waiting for Ann to get ready.", since Ann can't do so with
  // this content.
  EXPECT_EQ(host->status_text(), "Ann has different mods: b 3 (host 2), c 1 (host has none), no a (host 1).");
}

TEST_F(HostTest, FiftyBadDatagramsASecondAreKeptTheFiftyFirstRemoves) {
  admit(1, 9);
  // The eight header bytes are complete, so the datagram counts as bad without being malformed,
  // and a peer is allowed 50 of these in a window.
  const std::vector<std::uint8_t> unknown = {0xB5, 1, 20, 0, 0, 0, 0, 0};  // type 20 does not exist
  for (int i = 0; i < 50; ++i) datagram(9, unknown);
  EXPECT_FALSE(host->find_member(1) == nullptr);
  EXPECT_TRUE(env.disconnects.empty());
  // A new window after a second starts the count again.
  now += kSecond + 1;
  // These make 100 in all. No disconnect here shows that the count began again, and the next one
  // is number 51 of the new window.
  for (int i = 0; i < 50; ++i) datagram(9, unknown);
  EXPECT_TRUE(env.disconnects.empty());
  datagram(9, unknown);
  EXPECT_TRUE(env.logged("peer 1 sent more than 50 bad datagrams in a second; disconnecting it"));
  EXPECT_EQ(env.disconnects.back(), std::make_pair(9u, 4u));
  EXPECT_EQ(host->find_member(1), nullptr);  // erased in the lobby phase
  EXPECT_EQ(env.notes_of(5).back().value, 1u);

  admit(2, 10);
  // A broken header gets no allowance: the first one ends the connection, with the same reason 4
  // as the flood above.
  datagram(10, {0xB5, 1, 5});  // a malformed header
  EXPECT_TRUE(env.logged("peer 2 sent a malformed datagram; disconnecting it"));
  EXPECT_EQ(env.disconnects.back(), std::make_pair(10u, 4u));
}

TEST_F(HostTest, ALobbyReportOfATalkingMemberWaitsForOneSecondOfSilence) {
  start_with(1);
  now += 100'000'000;
  input(101, pads_for(1, 0, {}));
  // The guest was heard at this very moment, so the report from the lobby is held back. The
  // silence is measured from the last datagram: 0.9 s is too short, and exactly 1 s is enough.
  host->member_left(1, 2, now);
  EXPECT_TRUE(env.logged("lobby says member 1 timed out; dropped once its connection is silent"));
  now += 900'000'000;
  host->service(now);
  EXPECT_FALSE(host->find_member(1)->gone);
  now += 100'000'000;
  host->service(now);
  EXPECT_TRUE(host->find_member(1)->gone);
  EXPECT_EQ(env.disconnects.back(), std::make_pair(101u, 2u));
  // No pads ever came from this seat, so the first tick without its input, and with it the drop
  // tick, is 1.
  EXPECT_TRUE(env.logged("drop slot=1 tick=1 reason=timeout"));
}

TEST_F(HostTest, DisconnectReasonsAndByeRemoveTheMember) {
  struct Case {
    const char* text;
    std::uint32_t reason;
  } cases[] = {{"timeout", 1}, {"peer timeout", 2}, {"remote disconnect", 1}};
  for (const Case& c : cases) {
    make(base_config());
    env.clear();
    admit(1, 9);
    host->on_disconnected(9, c.text, now);
    EXPECT_TRUE(env.logged(std::string("peer 1 disconnected reason=") + c.text));
    EXPECT_EQ(host->find_member(1), nullptr);
    EXPECT_TRUE(env.disconnects.empty());  // its connection was already closed
  }
  // Peer texts are logged with their control characters escaped.
  admit(2, 10);
  // A raw newline would let a peer's text begin what looks like a new line of the host's log. It
  // is written as the four characters \x0a instead.
  host->on_disconnected(10, "bye\nqstl: net: forged", now);
  EXPECT_TRUE(env.logged("peer 2 disconnected reason=bye\\x0aqstl: net: forged"));

  admit(3, 11);
  std::vector<std::uint8_t> bye;
  // The tag is 0 because no match runs yet. The reason 2 inside the message is just logged; the
  // host closes the connection with its own reason 1.
  s::encode_bye(bye, 0, s::Bye{2});
  datagram(11, bye);
  EXPECT_TRUE(env.logged("peer 3 said bye (reason 2)"));
  EXPECT_EQ(env.disconnects.back(), std::make_pair(11u, 1u));
}

TEST_F(HostTest, ATestBotSecretIsRefusedUnlessTheHostRunsTheBots) {
  // The refusal comes with the lobby's report, before any connection exists, and leaves no member
  // record behind.
  host->member_joined(1, "Bot 1", false, 0x51534C424F540001ull, now);
  EXPECT_EQ(host->find_member(1), nullptr);
  EXPECT_TRUE(env.logged("member 1 refused: it presents a test bot's secret"));
  auto c = base_config();
  c.admit_test_bots = 1;
  make(c);
  host->member_joined(1, "Bot 1", false, 0x51534C424F540001ull, now);
  EXPECT_NE(host->find_member(1), nullptr);
}

}  // namespace
