// The lobby client over a scripted WebSocket transport and a fake clock:
// the server URL rules, one attempt per client, the timers, the failure and
// close events and the dropped sends.
#include "qstl/net/lobby_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "skellan/task/task.h"
#include "skellan/websocket/transport.h"

namespace qstl::net {
namespace {

using skellan::ws::ErrorCode;
using skellan::ws::MessageType;

// The fake clock counts nanoseconds.
constexpr std::int64_t kSecond = 1'000'000'000;

// What the fake transport saw, and its sink to script the server's side.
struct Script {
  skellan::ws::Options started;
  std::vector<std::string> sends;
  int closes = 0;
  bool accept_sends = true;
  std::shared_ptr<skellan::ws::detail::EventSink> sink;
};

// Does nothing on its own: it records what the client asks for, and the test plays the server
// through the sink that start() stores.
class FakeTransport final : public skellan::ws::detail::Transport {
 public:
  explicit FakeTransport(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  void start(const skellan::ws::Options& options, std::shared_ptr<skellan::ws::detail::EventSink> sink) override {
    script_->started = options;
    script_->sink = std::move(sink);
  }
  bool send(MessageType, std::string data) override {
    // A refused message is not recorded, so sends holds only what the transport took.
    if (!script_->accept_sends) return false;
    script_->sends.push_back(std::move(data));
    return true;
  }
  void close(uint16_t, std::string) override { ++script_->closes; }
  // Lets go of the sink. The fixture's server-side helpers use the sink without a check, so they
  // must not be called after this or before start().
  void abort() override { script_->sink.reset(); }

 private:
  std::shared_ptr<Script> script_;
};

// The tests act as the server through script, move clock by hand and then poll, since the client
// hands out its events and acts on its timers in poll(). One script serves one connection: a test
// that goes on with another client first puts a new Script in place.
class LobbyClientTest : public ::testing::Test {
 public:
  // The WebSocket client's time-out worker stops with the test, so that no
  // thread of it outlives the suite (a forked death test could not end).
  void TearDown() override { skellan::task::run_shutdown_hooks(); }

  // The default URL ends in three slashes, which the client has to strip. Plain text is not
  // allowed and the member name is Ann, which the expected JSON repeats.
  std::unique_ptr<LobbyClient> make(const std::string& url = "https://lobby.example/base///") {
    LobbyEnv env;
    env.now = [this] { return clock; };
    env.log = [this](const std::string& line) { lines.push_back(line); };
    env.connect = [this](skellan::ws::Options options) {
      ++connects;
      // script is read when the transport is made, not when make() runs, so it has to be the right
      // one at the time the session is created or joined.
      return skellan::ws::connect(std::move(options), [this] { return std::make_unique<FakeTransport>(script); });
    };
    std::string error;
    auto client = make_lobby_client(LobbyOptions{url, false, "Ann"}, error, env);
    // An EXPECT, because gtest's ASSERT macros need a function that returns void. The caller may
    // therefore get a null client.
    EXPECT_TRUE(client) << error;
    return client;
  }
  std::vector<LobbyEvent> poll(LobbyClient& client) {
    std::vector<LobbyEvent> events;
    client.poll(events);
    return events;
  }
  // The server's side; the client sees each at its next poll.
  void open() { script->sink->on_open("", {}); }
  void server(const std::string& text) { script->sink->on_message(MessageType::Text, text); }
  // status is the HTTP status of a refused upgrade; 0 stands for none.
  void server_closes(ErrorCode error, const std::string& message, int status = 0) {
    script->sink->on_closed(error, message, status, 0, "", {});
  }
  // Compares whole lines, so a test has to give the exact text.
  bool logged(const std::string& line) const {
    for (const std::string& l : lines) {
      if (l == line) return true;
    }
    return false;
  }
  // A host client in its session.
  std::unique_ptr<LobbyClient> hosting() {
    auto client = make();
    client->create_session("pw", 8);
    open();
    server(R"({"t":"created","code":"ABCD-EFGH","session":"s","member":0,"secret":"0000000000000001"})");
    EXPECT_EQ(poll(*client).size(), 1u);
    return client;
  }

  std::shared_ptr<Script> script = std::make_shared<Script>();
  std::int64_t clock = 1000 * kSecond;
  int connects = 0;
  std::vector<std::string> lines;
};

// The scheme turns into wss or ws in any letter case, trailing slashes go, and /v1/ws is added
// unless the path already ends in it. The host stays as written, as LOCALHOST shows. Plain text
// needs the switch or a host on this computer: localhost, ::1 or any address that starts with 127.
TEST(LobbyUrl, RewritesAndRefuses) {
  struct Case {
    const char* url;
    bool plaintext_switch;
    const char* ws;  // null: refused with `error`
    const char* error;
  };
  const char* kScheme = "The server URL must start with https:// (or http:// for a server on this computer).";
  const char* kInvalid = "The server URL is not valid.";
  const char* kPort = "The server URL has a bad port.";
  const char* kHost = "The server URL has no host.";
  const char* kPlain =
      "Unencrypted (http://) servers are only allowed on this computer (127.0.0.1, ::1 or localhost); use https://.";
  const Case cases[] = {
      {"https://lobby.example/base///", false, "wss://lobby.example/base/v1/ws", nullptr},
      {"HTTPS://lobby.example", false, "wss://lobby.example/v1/ws", nullptr},
      {"wss://lobby.example:8443/x/v1/ws/", false, "wss://lobby.example:8443/x/v1/ws", nullptr},
      {"http://localhost:9000", false, "ws://localhost:9000/v1/ws", nullptr},
      {"http://127.4.5.6", false, "ws://127.4.5.6/v1/ws", nullptr},
      {"ws://[::1]:80/", false, "ws://[::1]:80/v1/ws", nullptr},
      {"http://[0:0:0:0:0:0:0:1]", false, "ws://[0:0:0:0:0:0:0:1]/v1/ws", nullptr},
      {"http://lobby.example", true, "ws://lobby.example/v1/ws", nullptr},
      {"http://lobby.example", false, nullptr, kPlain},
      {"http://128.0.0.1", false, nullptr, kPlain},
      {"http://126.0.0.1", false, nullptr, kPlain},
      {"http://127.255.255.255", false, "ws://127.255.255.255/v1/ws", nullptr},
      {"http://127.0.0.256", false, nullptr, kPlain},
      {"http://127.0.0", false, nullptr, kPlain},
      {"http://127.0.0.0001", false, nullptr, kPlain},
      {"http://LOCALHOST", false, "ws://LOCALHOST/v1/ws", nullptr},
      {"ftp://lobby.example", false, nullptr, kScheme},
      {"lobby.example", false, nullptr, kScheme},
      {"https://", false, nullptr, kInvalid},
      {"https://a@b", false, nullptr, kInvalid},
      {"https://a/b?c", false, nullptr, kInvalid},
      {"https://a#b", false, nullptr, kInvalid},
      {"https://a\\b", false, nullptr, kInvalid},
      {"https://a b", false, nullptr, kInvalid},
      {"https://[::1", false, nullptr, kInvalid},
      {"https://a:0", false, nullptr, kPort},
      {"https://a:65536", false, nullptr, kPort},
      {"https://a:123456", false, nullptr, kPort},
      {"https://a:", false, nullptr, kPort},
      {"https://[::1]x", false, nullptr, kPort},
      {"https://[]", false, nullptr, kHost},
      {"https://:443", false, nullptr, kHost},
  };
  for (const Case& c : cases) {
    LobbyUrl url;
    std::string error;
    // One comparison covers both outcomes: a case without a ws URL must be refused.
    EXPECT_EQ(lobby_url(c.url, c.plaintext_switch, url, error), c.ws != nullptr) << c.url;
    if (c.ws != nullptr) {
      EXPECT_EQ(url.ws_url, c.ws) << c.url;
    } else {
      EXPECT_EQ(error, c.error) << c.url;
    }
  }
  // A failure must replace the old text and a success must clear it, so a caller may use one
  // string for several calls.
  std::string error = "stale";
  EXPECT_FALSE(make_lobby_client(LobbyOptions{"http://lobby.example", false, "x"}, error));
  EXPECT_EQ(error, kPlain);
  EXPECT_TRUE(make_lobby_client(LobbyOptions{"wss://lobby.example", false, "x"}, error));
  EXPECT_TRUE(error.empty());
  // A plain TEST has no TearDown of the fixture, so it runs the hooks itself.
  skellan::task::run_shutdown_hooks();
}

// The warning is written when the client is made, before any connection. A host on this computer
// gets none, even with the switch on.
TEST_F(LobbyClientTest, PlaintextToAnotherComputerIsWarnedAbout) {
  std::vector<std::string> logged_lines;
  LobbyEnv env;
  env.log = [&](const std::string& line) { logged_lines.push_back(line); };
  std::string error;
  ASSERT_TRUE(make_lobby_client(LobbyOptions{"http://lobby.example", true, "x"}, error, env));
  ASSERT_EQ(logged_lines.size(), 1u);
  // rfind from position 0 with result 0 tests for a prefix, so the rest of the warning is left
  // open.
  EXPECT_EQ(logged_lines[0].rfind("warning: the lobby server ws://lobby.example/v1/ws is not encrypted", 0), 0u);
  logged_lines.clear();
  ASSERT_TRUE(make_lobby_client(LobbyOptions{"http://localhost", true, "x"}, error, env));
  EXPECT_TRUE(logged_lines.empty());
}

TEST_F(LobbyClientTest, CreatesASessionAndKeepsItAlive) {
  auto client = make();
  client->create_session("pw", 8);
  // The connection starts inside create_session, so the options are there before the first poll.
  EXPECT_EQ(script->started.url, "wss://lobby.example/base/v1/ws");
  EXPECT_EQ(script->started.handshake_timeout_ms, 5000);
  EXPECT_EQ(script->started.keepalive_interval_ms, 20000);
  EXPECT_EQ(script->started.max_message_bytes, 65536u);
  EXPECT_FALSE(script->started.allow_plaintext);
  // The first call uses the client up at once, even though its connection has not opened yet. No
  // second connection may be made.
  client->create_session("again", 8);
  EXPECT_TRUE(logged("create_session ignored: the client was already used"));
  EXPECT_EQ(connects, 1);

  open();
  // This poll handles the opening and sends the create message; it gives no event, because the
  // server has not answered yet.
  EXPECT_TRUE(poll(*client).empty());
  ASSERT_EQ(script->sends.size(), 1u);
  // The keys are in alphabetical order, and the test compares the text as a whole, so a new field
  // or another order shows up here.
  EXPECT_EQ(script->sends[0], R"({"maxMembers":8,"name":"Ann","password":"pw","t":"create","v":1})");
  server(R"({"t":"created","code":"ABCD-EFGH","session":"s","member":0,"secret":"0000000000000001"})");
  auto events = poll(*client);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, LobbyEvent::Type::created);
  EXPECT_TRUE(client->connected());
  EXPECT_TRUE(logged("created session ABCD-EFGH"));

  // A ping every 20 s; any message, a pong too, restarts the 65 s.
  clock += 20 * kSecond;
  poll(*client);
  ASSERT_EQ(script->sends.size(), 2u);
  EXPECT_EQ(script->sends[1], R"({"t":"ping"})");
  // The created message came at 1000 s and this pong comes at 1060 s. Without it the 65 s would
  // end at 1065 s; with it they end at 1125 s, so the poll at 1124 s is still quiet and the one at
  // 1125 s closes.
  clock += 40 * kSecond;
  server(R"({"t":"pong"})");
  EXPECT_TRUE(poll(*client).empty());
  clock += 64 * kSecond;
  EXPECT_TRUE(poll(*client).empty());
  clock += 1 * kSecond;
  events = poll(*client);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, LobbyEvent::Type::closed);
  EXPECT_EQ(events[0].reason, "connection_lost");
  // An empty error marks a plain loss of the connection; a protocol error gives the same reason
  // but fills in error.
  EXPECT_TRUE(events[0].error.empty());
  EXPECT_TRUE(logged("closed: connection_lost (The server stopped answering.)"));
  EXPECT_FALSE(client->connected());
  clock += 100 * kSecond;
  // The end is reported once: the timers must not fire again on a closed client.
  EXPECT_TRUE(poll(*client).empty());
}

// Each script brings the attempt to the point of failure but leaves the last poll to the loop,
// which must then get exactly one failed event with the given error and reason.
TEST_F(LobbyClientTest, AttemptsEndInOneFailedEvent) {
  struct Case {
    const char* name;
    std::function<void(LobbyClientTest&, LobbyClient&)> script;
    const char* error;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"first send refused",
       [](LobbyClientTest& t, LobbyClient&) {
         // Set before the opening is polled, because that poll is where the create message is
         // sent.
         t.script->accept_sends = false;
         t.open();
       },
       "unreachable", "Could not send to the server."},
      {"closed before opening",
       [](LobbyClientTest& t, LobbyClient&) { t.server_closes(ErrorCode::TransportError, "Connection refused"); },
       "unreachable", "The server could not be reached (Connection refused)."},
      {"closed without a text",
       [](LobbyClientTest& t, LobbyClient& c) {
         t.open();
         EXPECT_TRUE(t.poll(c).empty());
         // With no text from the transport the reason has no parentheses, unlike the case above.
         t.server_closes(ErrorCode::None, "");
       },
       "unreachable", "The server could not be reached."},
      {"upgrade refused with 429",
       [](LobbyClientTest& t, LobbyClient&) {
         // The status decides here, not the error code: 429 gives rate_limited, and the
         // transport's text is not used.
         t.server_closes(ErrorCode::UpgradeRefused, "WebSocket upgrade was refused", 429);
       },
       "rate_limited", "The server is busy; try again in a few minutes."},
      {"no answer within 10 s",
       [](LobbyClientTest& t, LobbyClient& c) {
         t.open();
         EXPECT_TRUE(t.poll(c).empty());
         // One nanosecond short of 10 s must still be quiet; the attempt fails at exactly 10 s.
         t.clock += 10 * kSecond - 1;
         EXPECT_TRUE(t.poll(c).empty());
         t.clock += 1;
       },
       "unreachable", "The server did not answer."},
      {"server error",
       [](LobbyClientTest& t, LobbyClient&) {
         t.open();
         // The code "forbidden" comes out as bad_request, while the server's msg becomes the
         // reason unchanged.
         t.server(R"({"t":"error","code":"forbidden","msg":"nope"})");
       },
       "bad_request", "nope"},
      {"protocol error",
       [](LobbyClientTest& t, LobbyClient&) {
         t.open();
         // A pong is fine within a session, but before the session exists it is not a valid answer
         // and ends the attempt.
         t.server(R"({"t":"pong"})");
       },
       "protocol", "The server sent something unexpected."},
  };
  for (const Case& c : cases) {
    // A new script for each case, or the refused sends of the first one would carry over. The
    // clock is not set back; it just keeps growing.
    script = std::make_shared<Script>();
    lines.clear();
    auto client = make();
    client->create_session("", 8);
    c.script(*this, *client);
    const auto events = poll(*client);
    ASSERT_EQ(events.size(), 1u) << c.name;
    EXPECT_EQ(events[0].type, LobbyEvent::Type::failed) << c.name;
    EXPECT_EQ(events[0].error, c.error) << c.name;
    EXPECT_EQ(events[0].reason, c.reason) << c.name;
    EXPECT_TRUE(logged(std::string("failed: ") + c.error + " (" + c.reason + ")")) << c.name;
    // 100 s is past both the 10 s answer limit and the 65 s of silence, so a timer left running
    // would show up as a second event.
    clock += 100 * kSecond;
    EXPECT_TRUE(poll(*client).empty()) << c.name;
  }
}

// The last letter makes the code bad; with H in its place the same code is accepted elsewhere. The
// check comes before any connection, and the failure waits for the next poll like other events.
TEST_F(LobbyClientTest, ABadJoinCodeFailsWithoutAConnection) {
  auto client = make();
  client->join_session("ABCD-EFGU", "", false);
  EXPECT_EQ(connects, 0);
  auto events = poll(*client);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].error, "not_found");
  EXPECT_EQ(events[0].reason, "That is not a valid join code.");
  // The failed attempt has used the client up, so even a good code is ignored now.
  client->join_session("ABCD-EFGH", "", false);
  EXPECT_TRUE(logged("join_session ignored: the client was already used"));
  EXPECT_TRUE(poll(*client).empty());
}

TEST_F(LobbyClientTest, InTheSessionEventsFlowAndProtocolErrorsClose) {
  auto client = make();
  // The code may be typed in small letters and with a space; the message below carries it as
  // ABCD-EFGH.
  client->join_session("abcd efgh", "pw", true);
  open();
  EXPECT_TRUE(poll(*client).empty());
  ASSERT_EQ(script->sends.size(), 1u);
  EXPECT_EQ(script->sends.at(0),
            R"({"code":"ABCD-EFGH","name":"Ann","password":"pw","spectator":true,"t":"join","v":1})");
  // All three messages are waiting when the poll comes. Joined and signal become events in that
  // order, while the fatal error is only logged and its text kept for the closing. The newline is
  // logged as \x0a, so a server's text can't start a log line of its own.
  server(R"({"t":"joined","code":"ABCD-EFGH","session":"s","member":4,"secret":"0000000000000002","host":0,"members":[{"member":0,"name":"H","spectator":false},{"member":4,"name":"Ann","spectator":true}]})");
  server(R"({"t":"signal","from":0,"kind":"addr","data":"direct "})");
  server(R"({"t":"error","code":"x","msg":"bad\nline","fatal":true})");
  auto events = poll(*client);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, LobbyEvent::Type::joined);
  EXPECT_EQ(events[1].type, LobbyEvent::Type::signal);
  EXPECT_TRUE(logged("server refused: x (bad\\x0aline)"));
  // The fatal message stands in for the connection's own text.
  server_closes(ErrorCode::TransportError, "reset");
  events = poll(*client);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].reason, "connection_lost");
  EXPECT_TRUE(logged("closed: connection_lost (bad\\x0aline)"));

  // The new script has to be in place before hosting() connects, or the host would write into the
  // guest's script.
  script = std::make_shared<Script>();
  auto host = hosting();
  // The host is member 0, so a signal from 0 claims to come from itself. In a session such an
  // error ends in a closed event, where an attempt would end in a failed one.
  server(R"({"t":"signal","from":0,"kind":"addr","data":"x"})");  // from itself
  events = poll(*host);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, LobbyEvent::Type::closed);
  EXPECT_EQ(events[0].reason, "connection_lost");
  EXPECT_EQ(events[0].error, "protocol");
  EXPECT_TRUE(logged("protocol error: malformed signal"));

  script = std::make_shared<Script>();
  auto closed = hosting();
  // The server's own reason is passed on as it is, and error stays empty because nothing went
  // wrong in the protocol.
  server(R"({"t":"closed","reason":"expired"})");
  events = poll(*closed);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].reason, "expired");
  EXPECT_TRUE(events[0].error.empty());
}

TEST_F(LobbyClientTest, SendsThatCannotGoAreLoggedAndDropped) {
  auto idle = make();
  idle->signal(1, "addr", "x");
  EXPECT_TRUE(logged("signal dropped: not connected to a session"));

  auto client = hosting();
  // Counted here so that the check further down proves that none of the refused messages reached
  // the transport.
  const std::size_t before = script->sends.size();
  client->signal(1, "nope", "x");
  // One byte over the limit; the kind in the line above is wrong instead, and both give the same
  // log line.
  client->signal(1, "addr", std::string(4097, 'x'));
  EXPECT_TRUE(logged("signal dropped: bad kind or data over 4096 bytes"));
  client->signal(1, "cand", std::string(4096, '\x01'));  // escaped past 16 KiB
  EXPECT_TRUE(logged("signal dropped: over 16 KiB as JSON"));
  script->accept_sends = false;
  // A refused send in a session costs only that message: the client stays in the session, and the
  // signal after it goes out.
  client->kick(3, true);
  EXPECT_TRUE(logged("kick dropped: the WebSocket refused it"));
  script->accept_sends = true;
  client->signal(2, "addr", "public 1.2.3.4:5");
  ASSERT_EQ(script->sends.size(), before + 1);
  EXPECT_EQ(script->sends.back(), R"({"data":"public 1.2.3.4:5","kind":"addr","t":"signal","to":2})");

  // Leaving sends its message and gives no event, as the caller asked for it. From then on the
  // client counts as not connected.
  client->leave();
  EXPECT_EQ(script->sends.back(), R"({"t":"leave"})");
  EXPECT_TRUE(poll(*client).empty());
  client->kick(3, false);
  EXPECT_TRUE(logged("kick dropped: not connected to a session"));

  script = std::make_shared<Script>();
  auto guest = make();
  guest->join_session("ABCDEFGH", "", false);
  // The guest has not joined yet either, but the log names the role, so that is checked before the
  // connection.
  guest->kick(1, false);
  EXPECT_TRUE(logged("kick dropped: only the host can kick"));
}

}  // namespace
}  // namespace qstl::net
