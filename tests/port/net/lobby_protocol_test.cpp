// The lobby protocol: the client's messages as written, the server's as
// read in each client state, and the value rules of join codes, ids, ICE
// servers and relay grants.
#include "qstl/net/lobby_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qstl::net {
namespace {

using Kind = ServerMessage::Kind;

// The state between the request and its answer. The stage decides which answer is accepted,
// `created` or `joined`, and the name is kept because a `created` message carries none.
DecodeContext before(bool create) {
  DecodeContext c;
  c.stage = create ? LobbyStage::sent_create : LobbyStage::sent_join;
  c.is_host = create;
  c.player_name = "Me";
  return c;
}

// The host's id is 0 whatever `self` says. A guest is 7 by default, the id that `joined` below
// gives out, so a message about member 7 is one about the guest itself.
DecodeContext in_session(bool host, std::uint32_t self = 7) {
  DecodeContext c;
  c.stage = LobbyStage::in_session;
  c.is_host = host;
  c.self_id = host ? 0 : self;
  return c;
}

// `extra` goes in right before the closing brace, so it must be empty or begin with a comma.
// `member` goes in without quotes, which lets a case pass a negative number, a fraction or a
// quoted string.
std::string created(const std::string& extra, const std::string& code = "ABCD-EFGH", const std::string& member = "0") {
  return R"({"t":"created","code":")" + code + R"(","session":"s_1","member":)" + member +
         R"(,"secret":"0123456789abcdef")" + extra + "}";
}

// `members` is the whole JSON array as text. The receiver is member 7 and the host is 0, so a
// valid list has to name both. The secret ends in capital FF to show that upper-case hex is read.
std::string joined(const std::string& members, const std::string& extra = "") {
  return R"({"t":"joined","code":"ABCD-EFGH","session":"abc","member":7,"secret":"00000000000000FF","host":0,"members":)" +
         members + extra + "}";
}

// One ICE entry whose list repeats the same URL: `ice_entry(2)` gives
// {"urls":["stun:a.b","stun:a.b"]}. A scheme without its colon makes an entry that must be
// refused.
std::string ice_entry(int urls, const std::string& scheme = "stun:a.b") {
  std::string list = "[";
  for (int i = 0; i < urls; ++i) list += std::string(i ? "," : "") + "\"" + scheme + "\"";
  return R"({"urls":)" + list + "]}";
}

TEST(LobbyProtocol, ClientMessagesAreCompactWithSortedKeys) {
  EXPECT_EQ(kPingMessage, R"({"t":"ping"})");
  EXPECT_EQ(kPingMessage.size(), 12u);
  // The member limit is forced into 2 to 8: a wish for 12 is sent as 8, and the 1 in the next call
  // is sent as 2.
  EXPECT_EQ(encode_create("Ann", "pw", 12), R"({"maxMembers":8,"name":"Ann","password":"pw","t":"create","v":1})");
  EXPECT_EQ(encode_create("Ann", "", 1), R"({"maxMembers":2,"name":"Ann","password":"","t":"create","v":1})");
  EXPECT_EQ(encode_join("ABCD-EFGH", "B\xC3\xA9", "x", true),
            "{\"code\":\"ABCD-EFGH\",\"name\":\"B\xC3\xA9\",\"password\":\"x\",\"spectator\":true,\"t\":\"join\",\"v\":1}");
  EXPECT_EQ(encode_signal(3, "addr", "public 1.2.3.4:5"),
            R"({"data":"public 1.2.3.4:5","kind":"addr","t":"signal","to":3})");
  EXPECT_EQ(encode_kick(4, true), R"({"ban":true,"member":4,"t":"kick"})");
  EXPECT_EQ(encode_leave(), R"({"t":"leave"})");
  // Invalid UTF-8 becomes U+FFFD; a cut name never splits a character.
  EXPECT_EQ(encode_kick(1, false), R"({"ban":false,"member":1,"t":"kick"})");
  EXPECT_NE(encode_create("a\xFF", "", 8).find("a\xEF\xBF\xBD"), std::string::npos);
  // 95 bytes and a character of two make 97. A cut at 96 would keep the first half of that
  // character, so both halves go and 95 bytes remain.
  const std::string long_name = std::string(95, 'x') + "\xC3\xA9";
  EXPECT_NE(encode_create(long_name, "", 8).find("\"" + std::string(95, 'x') + "\""), std::string::npos);
  EXPECT_EQ(truncate_utf8(long_name, 96), std::string(95, 'x'));
  EXPECT_EQ(truncate_utf8("abc", 96), "abc");
}

TEST(LobbyProtocol, JoinCodes) {
  struct Case {
    const char* input;
    const char* code;  // null: refused
  };
  const Case cases[] = {
      {"abcd efgh", "ABCDEFGH"},  {"ABCD-EFGH", "ABCDEFGH"}, {"abcdefgh", "ABCDEFGH"},
      {"--AB CD-EF  GH-", "ABCDEFGH"}, {"iLoO2345", "1100" "2345"}, {"ABCDEFGU", nullptr},
      {"ABCDEFGHJ", nullptr},     {"ABCDEFG", nullptr},       {"ABCD_EFGH", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    // Filled beforehand so that a refused code shows its effect: the output must come back empty
    // and not keep the old text.
    std::string code = "junk";
    EXPECT_EQ(normalize_join_code(c.input, code), c.code != nullptr) << c.input;
    EXPECT_EQ(code, c.code != nullptr ? c.code : "") << c.input;
  }
  std::string code;
  // The limit of 64 bytes is on the text as typed, before separators are dropped: 56 spaces and 8
  // letters pass, 57 spaces and the same letters do not.
  EXPECT_TRUE(normalize_join_code(std::string(56, ' ') + "ABCDEFGH", code));  // 64 bytes
  EXPECT_FALSE(normalize_join_code(std::string(57, ' ') + "ABCDEFGH", code));
  EXPECT_EQ(join_code_text("ABCDEFGH"), "ABCD-EFGH");
  EXPECT_TRUE(is_canonical_join_code("ABCD-EFGH"));
  // The canonical check corrects nothing: lower case, a missing or misplaced hyphen and a space
  // are each refused. So is the I, which the reader of typed codes would have turned into a 1.
  for (const char* bad : {"abcd-efgh", "ABCDEFGH", "ABCD-EFGI", "ABC-DEFGH", "ABCD EFGH"}) {
    EXPECT_FALSE(is_canonical_join_code(bad)) << bad;
  }
}

TEST(LobbyProtocol, ErrorCodesAndDefaultTexts) {
  // `code` is what the client reports for the server's word. A known word may be folded into
  // another, as `forbidden` into `bad_request`, and an unknown one becomes `protocol`.
  struct Case {
    const char* server;
    const char* code;
    const char* text;
  };
  const Case cases[] = {
      {"full", "full", "The session is full."},
      {"version", "version", "The server speaks a different protocol version; update the game."},
      {"not_found", "not_found", "No session has this code."},
      {"bad_request", "bad_request", "The server sent something unexpected."},
      {"forbidden", "bad_request", "The server sent something unexpected."},
      {"bad_password", "bad_password", "The password is wrong."},
      {"rate_limited", "rate_limited", "The server is busy; try again in a few minutes."},
      {"weird", "protocol", "The server sent something unexpected."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(canonical_error_code(c.server), c.code) << c.server;
    EXPECT_STREQ(default_failure_text(c.code), c.text) << c.server;
  }
  // Not in the table because no server sends it: the client reports this code itself when it gets
  // no connection or no answer.
  EXPECT_STREQ(default_failure_text("unreachable"), "The server could not be reached.");
}

TEST(LobbyProtocol, CreatedAndJoinedBecomeEvents) {
  // The ICE entry gives its URL as a plain string here, while the entries made by `ice_entry` use
  // a list. Both forms are accepted.
  const ServerMessage c = decode_server_message(
      before(true), false,
      created(R"(,"ice":[{"urls":"turn:x","username":"u","credential":"p"}],"relay":{"addr":"10.1.2.3:4000","token":"000102030405060708090a0b0c0d0e0f"})"));
  ASSERT_EQ(c.kind, Kind::event) << c.problem;
  EXPECT_EQ(c.event.type, LobbyEvent::Type::created);
  EXPECT_EQ(c.event.code, "ABCD-EFGH");
  // The message holds no name, so this one comes from the context, where the client's own name was
  // put when it asked.
  EXPECT_EQ(c.event.self.name, "Me");
  EXPECT_EQ(c.event.self.secret, 0x0123456789abcdefull);
  ASSERT_EQ(c.event.members.size(), 1u);
  // The own secret is handed over in `self` only; its entry in the member list stays at zero.
  EXPECT_EQ(c.event.members[0].secret, 0u);
  ASSERT_EQ(c.event.ice.size(), 1u);
  EXPECT_EQ(c.event.ice[0].url, "turn:x");
  EXPECT_EQ(c.event.ice[0].credential, "p");
  EXPECT_EQ(c.event.relay.addr, "10.1.2.3:4000");
  // 32 hex digits make 16 bytes, so the last pair, 0f, lands at index 15.
  EXPECT_EQ(c.event.relay.token[15], 0x0F);

  // The list arrives in the order 9, 7, 0 and must come out sorted by id. The own name and
  // spectator flag are taken from entry 7, so the name is Ann and not the context's Me.
  const ServerMessage j = decode_server_message(
      before(false), false,
      joined(R"([{"member":9,"name":"Zed","spectator":false},{"member":7,"name":"Ann","spectator":true},{"member":0,"name":"Host","spectator":false}])"));
  ASSERT_EQ(j.kind, Kind::event) << j.problem;
  EXPECT_EQ(j.event.self.member, 7u);
  EXPECT_EQ(j.event.self.name, "Ann");
  EXPECT_TRUE(j.event.self.spectator);
  EXPECT_EQ(j.event.self.secret, 0xFFu);
  ASSERT_EQ(j.event.members.size(), 3u);
  EXPECT_EQ(j.event.members[0].member, 0u);
  EXPECT_EQ(j.event.members[2].member, 9u);
}

TEST(LobbyProtocol, ProtocolErrorsNameTheirFault) {
  const std::string ok_members = R"([{"member":0,"name":"H","spectator":false},{"member":7,"name":"A","spectator":false}])";
  // The context is part of each case because the same text fails differently by state: a bare
  // `joined` is unexpected for a client that asked to create, and a second one for a guest already
  // in a session.
  struct Case {
    DecodeContext context;
    bool binary;
    std::string text;
    const char* problem;
  };
  // Ids must be plain whole numbers of 32 bits: 1.0, a quoted 0 and 4294967296, which is 2^32, all
  // fail. ICE URLs are counted over all entries, so 16 and 1 are too many. A relay needs a dotted
  // IPv4 address with parts up to 255 and no more than three digits, a port from 1 to 65535, and
  // 32 hex digits of token. Host names and IPv6 are refused.
  const std::vector<Case> cases = {
      {before(true), true, "{}", "binary message"},
      {before(true), false, "[1]", "not a JSON object"},
      {before(true), false, "{nope", "not a JSON object"},
      {before(true), false, R"({"t":5})", "no message type"},
      {before(true), false, R"({"t":"pong"})", "unexpected pong before the session started"},
      {before(true), false, R"({"t":"joined"})", "unexpected joined before the session started"},
      {before(false), false, R"({"t":"created"})", "unexpected created before the session started"},
      {before(true), false, R"({"t":"whatever"})", "unexpected whatever before the session started"},
      {in_session(true), false, created(""), "second created"},
      {in_session(false), false, R"({"t":"joined"})", "second joined"},
      {before(true), false, created("", "abcd-efgh"), "malformed created"},
      {before(true), false, created("", "ABCDEFGH"), "malformed created"},
      {before(true), false, created("", "ABCD-EFGH", "-1"), "malformed created"},
      {before(true), false, created("", "ABCD-EFGH", "1.0"), "malformed created"},
      {before(true), false, created("", "ABCD-EFGH", "\"0\""), "malformed created"},
      {before(true), false, created("", "ABCD-EFGH", "4294967296"), "malformed created"},
      {before(true), false, created("", "ABCD-EFGH", "3"), "created with a member id other than 0"},
      {before(true), false, created(",\"ice\":[" + ice_entry(16) + "," + ice_entry(1) + "]"), "malformed created"},
      {before(true), false, created(",\"ice\":[{\"urls\":[]}]"), "malformed created"},
      {before(true), false, created(",\"ice\":[" + ice_entry(1, "turn") + "]"), "malformed created"},
      {before(true), false, created(",\"ice\":[" + ice_entry(1, "http:x") + "]"), "malformed created"},
      {before(true), false, created(",\"ice\":{}"), "malformed created"},
      {before(true), false, created(R"(,"relay":{"addr":"[::1]:4000","token":"000102030405060708090a0b0c0d0e0f"})"),
       "malformed created"},
      {before(true), false, created(R"(,"relay":{"addr":"relay.example:4000","token":"000102030405060708090a0b0c0d0e0f"})"),
       "malformed created"},
      {before(true), false, created(R"(,"relay":{"addr":"1.2.3.4:0","token":"000102030405060708090a0b0c0d0e0f"})"),
       "malformed created"},
      {before(true), false, created(R"(,"relay":{"addr":"1.2.3.4:9","token":"0001"})"), "malformed created"},
      {before(true), false, created(R"(,"relay":{"addr":"1.2.3.256:4000","token":"000102030405060708090a0b0c0d0e0f"})"), "malformed created"},
      {before(true), false, created(R"(,"relay":{"addr":"1.2.3:4000","token":"000102030405060708090a0b0c0d0e0f"})"), "malformed created"},
      {before(true), false, created(R"(,"relay":{"addr":"1..3.4:4000","token":"000102030405060708090a0b0c0d0e0f"})"), "malformed created"},
      {before(true), false, created(R"(,"relay":{"addr":"1.2.3.0004:4000","token":"000102030405060708090a0b0c0d0e0f"})"), "malformed created"},
      {before(true), false, created(R"(,"relay":{"addr":"1.2.3.4:65536","token":"000102030405060708090a0b0c0d0e0f"})"), "malformed created"},
      {before(true), false, created(R"(,"relay":{"addr":"1.2.3.4:4000","token":"000102030405060708090a0b0c0d0e0g"})"), "malformed created"},
      {before(false), false, joined(ok_members, R"(,"host":1)"), "malformed joined"},
      {before(false), false, joined(R"([{"member":0,"name":"H"}])"), "malformed member list"},
      {before(false), false, joined(R"([{"member":0,"name":"","spectator":false}])"), "malformed member list"},
      {before(false), false, joined(R"([{"member":0,"name":"a\u0007","spectator":false}])"), "malformed member list"},
      {before(false), false,
       joined(R"([{"member":0,"name":"H","spectator":false},{"member":0,"name":"I","spectator":false}])"),
       "duplicate member id"},
      {before(false), false, joined(R"([{"member":0,"name":"H","spectator":false}])"),
       "member list without the host or ourselves"},
      {in_session(false), false, R"({"t":"error","code":""})", "error without a code"},
      {before(true), false, R"({"t":"error"})", "error without a code"},
      {in_session(false), false, R"({"t":"signal","from":0,"kind":"nope","data":""})", "malformed signal"},
      {in_session(false), false, R"({"t":"signal","from":7,"kind":"addr","data":""})", "malformed signal"},
      {in_session(false), false, R"({"t":"signal","from":0,"kind":"addr","data":")" + std::string(4097, 'x') + "\"}",
       "malformed signal"},
      {in_session(false), false, R"({"t":"signal","from":5,"kind":"cand","data":"x"})",
       "signal from a member other than the host"},
      {in_session(false), false, R"({"t":"closed","reason":"bored"})", "malformed closed"},
      {in_session(true), false, R"({"t":"member_left","member":3,"reason":"x"})", "malformed member_left"},
      {in_session(true), false, R"({"t":"member_joined","member":0,"name":"A","spectator":false})",
       "malformed member_joined"},
      {in_session(false), false, R"({"t":"member_joined","member":7,"name":"A","spectator":false})",
       "malformed member_joined"},
      {in_session(true), false, R"({"t":"member_joined","member":3,"name":"A","spectator":false})",
       "member_joined without auth"},
  };
  // The problem text is compared word for word, so a change of wording in the decoder has to be
  // made in the table as well. It also shows which check fired first when a message breaks several
  // rules.
  for (const Case& c : cases) {
    const ServerMessage m = decode_server_message(c.context, c.binary, c.text);
    // Failure output is cut to 120 characters because one of the signals carries 4,097 bytes of
    // data.
    EXPECT_EQ(m.kind, Kind::protocol_error) << c.text.substr(0, 120);
    EXPECT_EQ(m.problem, c.problem) << c.text.substr(0, 120);
  }
}

TEST(LobbyProtocol, AcceptedEdges) {
  // Sixteen URLs in one entry give sixteen servers; a null or absent relay
  // means none.
  const ServerMessage ice = decode_server_message(before(true), false,
                                                  created(",\"ice\":[" + ice_entry(16, "turn:") + "],\"relay\":null"));
  ASSERT_EQ(ice.kind, Kind::event) << ice.problem;
  // Sixteen is the most that is taken. The table of refused messages holds the other side of this
  // edge, 16 and 1 in two entries, which makes 17.
  EXPECT_EQ(ice.event.ice.size(), 16u);
  EXPECT_TRUE(ice.event.relay.addr.empty());
  // The relay's address at the top of every range it checks.
  const ServerMessage top = decode_server_message(
      before(true), false,
      created(R"(,"relay":{"addr":"255.255.255.255:65535","token":"ffFF0102030405060708090a0b0c0d0e"})"));
  ASSERT_EQ(top.kind, Kind::event) << top.problem;
  EXPECT_EQ(top.event.relay.addr, "255.255.255.255:65535");
  // Hex digits of either case are read, even mixed in one token: ffFF gives two bytes of 255.
  EXPECT_EQ(top.event.relay.token[0], 0xFF);
  EXPECT_EQ(top.event.relay.token[1], 0xFF);

  // The decoder keeps the server's word as sent; folding `forbidden` into `bad_request` is a
  // separate step for the caller. `fatal` is the number 1 here and not `true`, which counts as
  // false and does not spoil the message.
  const ServerMessage error = decode_server_message(before(true), false,
                                                    R"({"t":"error","code":"forbidden","msg":"go away","fatal":1})");
  ASSERT_EQ(error.kind, Kind::error);
  EXPECT_EQ(canonical_error_code(error.error_code), "bad_request");
  EXPECT_EQ(error.message, "go away");
  EXPECT_FALSE(error.fatal);

  // A host takes signals from any of its guests. A guest takes them from member 0 alone, so the
  // same sender would be an error there.
  const ServerMessage from5 =
      decode_server_message(in_session(true), false, R"({"t":"signal","from":5,"kind":"desc","data":"sdp"})");
  ASSERT_EQ(from5.kind, Kind::event);
  EXPECT_EQ(from5.event.from, 5u);
  EXPECT_EQ(from5.event.data, "sdp");

  // The context holds no roster, so the decoder cannot tell that nobody has id 99. Whoever handles
  // the event has to cope with a member it does not know.
  const ServerMessage left =
      decode_server_message(in_session(true), false, R"({"t":"member_left","member":99,"reason":"banned"})");
  ASSERT_EQ(left.kind, Kind::event);
  EXPECT_EQ(left.event.member.member, 99u);
  EXPECT_EQ(left.event.reason, "banned");

  // The `auth` field becomes the member's secret. A host must get it with each newcomer; the table
  // above has the same message without it as an error.
  const ServerMessage joined_member = decode_server_message(
      in_session(true), false, R"({"t":"member_joined","member":3,"name":"Bo","spectator":true,"auth":"00000000000000a1"})");
  ASSERT_EQ(joined_member.kind, Kind::event);
  EXPECT_EQ(joined_member.event.member.secret, 0xA1u);
  EXPECT_TRUE(joined_member.event.member.spectator);

  // Once the session runs, a pong and a message of an unknown type are skipped, so a server that
  // adds types does not end a game in progress. Before the session starts both are protocol
  // errors.
  for (const char* text : {R"({"t":"pong"})", R"({"t":"brand_new"})"}) {
    EXPECT_EQ(decode_server_message(in_session(false), false, text).kind, Kind::ignored) << text;
  }
  // A name of 24 characters counts its UTF-8 characters, not its bytes.
  EXPECT_TRUE(is_member_name(std::string(23, 'a') + "\xC3\xA9"));
  // The name accepted above is 25 bytes long as well, 23 and 2, but has 24 characters. With 25
  // characters this one is over the limit.
  EXPECT_FALSE(is_member_name(std::string(25, 'a')));
}

}  // namespace
}  // namespace qstl::net
