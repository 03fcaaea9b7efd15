// The lobby client and two online sessions against the test lobby server
// on 127.0.0.1, over the support library's real WebSocket client and real
// UDP transports: the session meets its guest, the server's faults reach
// the client as its failed events, and a lobby the server closes ends each
// side as its role says.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "port/net/online_fixture.h"
#include "qstl/net/lobby_client.h"
#include "session/harness_testing.h"
#include "skellan/task/task.h"
#include "support/lobby_test_server.h"
#include "support/scratch_dir.h"

namespace qstl::session {
namespace {

using namespace std::chrono_literals;
using net::LobbyEvent;
using test_support::LobbyTestServer;

// Calls `done` about once a millisecond until it holds or `limit` runs out. The clock is read
// before each call, so a limit of zero returns false without asking `done` at all. A steady clock
// keeps a change of the system time from stretching or cutting the wait.
template <typename Done>
bool wait_for(Done done, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

class LobbyLoopback : public ::testing::Test {
 protected:
  void TearDown() override {
    // The lines are printed while the players still exist, as the next step destroys them together
    // with what they logged.
    if (HasFailure()) {
      for (auto& p : players) std::printf("player lines:\n%s", p->dump().c_str());
    }
    players.clear();
    reset_game_booted();
    qstl::harness::testing::reset();
    // The WebSocket client's worker thread goes with the test.
    skellan::task::run_shutdown_hooks();
  }

  // The environment keeps the pointer `fake_clock`, not its value, so the integer must outlive the
  // client. Without one, the client runs on its default clock.
  std::unique_ptr<net::LobbyClient> client(const std::string& url, std::int64_t* fake_clock = nullptr) {
    net::LobbyEnv env;
    if (fake_clock != nullptr) env.now = [fake_clock] { return *fake_clock; };
    env.log = [](const std::string&) {};
    std::string error;
    auto c = net::make_lobby_client(net::LobbyOptions{url, false, "Ann"}, error, env);
    EXPECT_TRUE(c) << error;
    return c;
  }

  // Polls until an event arrives; none when `limit` passed.
  static std::vector<LobbyEvent> next_events(net::LobbyClient& c, std::chrono::milliseconds limit = 5s) {
    std::vector<LobbyEvent> events;
    // Stops at the first poll that yields anything, so a test that then asserts a size of one also
    // checks that no second event came along with it.
    wait_for([&] {
      c.poll(events);
      return !events.empty();
    }, limit);
    return events;
  }

  // The returned reference stays good when more players are added, because the vector holds
  // pointers and a Player never moves. It ends with `players.clear()`.
  Player& add(std::int32_t role, OnlineConfig config, const std::string& server) {
    auto p = std::make_unique<Player>();
    Player* raw = p.get();
    // The directory is numbered by position: the first player gets reports0, the second reports1.
    // Joining an empty name puts a separator at the end of the path.
    raw->reports = (scratch.path() / ("reports" + std::to_string(players.size())) / "").string();
    config.net_bind = "127.0.0.1";
    config.net_mode = 1;
    raw->session = make_session(role, config, server, role == role_host ? "Hosty" : "Gus", false, player_env(*raw));
    std::string error;
    EXPECT_TRUE(raw->session->start(error)) << error;
    players.push_back(std::move(p));
    return *raw;
  }

  // Runs a frame of every player before each look at `done`. Waiting for the guest to connect
  // therefore keeps the host going too, which the guest needs in order to get anywhere.
  template <typename Done>
  bool until(Done done, std::chrono::milliseconds limit = 10s) {
    return wait_for([&] {
      for (auto& p : players) p->frame();
      return done();
    }, limit);
  }

  // Declared before the players, so the directory is destroyed after them even if a session still
  // writes there while it shuts down.
  test_support::ScratchDir scratch{"lobby-loopback"};
  std::vector<std::unique_ptr<Player>> players;
};

TEST_F(LobbyLoopback, ClientsCreateJoinAndSignalThroughTheServer) {
  LobbyTestServer server;
  auto host = client(server.url());
  host->create_session("pw", 8);
  auto events = next_events(*host);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, LobbyEvent::Type::created);
  EXPECT_EQ(events[0].code, "ABCD-EFGH");
  EXPECT_TRUE(host->connected());

  auto guest = client(server.url());
  // Typed in lower case with a space, the code still has to find the lobby that the server
  // announced as ABCD-EFGH.
  guest->join_session("abcd efgh", "pw", false);
  events = next_events(*guest);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, LobbyEvent::Type::joined);
  EXPECT_EQ(events[0].self.member, 5u);
  ASSERT_EQ(events[0].members.size(), 2u);
  events = next_events(*host);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, LobbyEvent::Type::member_joined);
  EXPECT_EQ(events[0].member.member, 5u);
  // The host is told the newcomer's secret along with its id; zero would mean that none was read.
  EXPECT_NE(events[0].member.secret, 0u);

  host->signal(5, "addr", "direct 127.0.0.1:9");
  events = next_events(*guest);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, LobbyEvent::Type::signal);
  EXPECT_EQ(events[0].data, "direct 127.0.0.1:9");

  guest->leave();
  events = next_events(*host);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, LobbyEvent::Type::member_left);
  EXPECT_EQ(events[0].reason, "left");

  server.close_lobby("expired");
  events = next_events(*host);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, LobbyEvent::Type::closed);
  EXPECT_EQ(events[0].reason, "expired");
}

TEST_F(LobbyLoopback, TheServersFaultsBecomeFailedEvents) {
  LobbyTestServer server;
  server.set_fault(LobbyTestServer::Fault::refuse_429);
  auto busy = client(server.url());
  busy->create_session("", 8);
  auto events = next_events(*busy);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].error, "rate_limited");
  EXPECT_EQ(events[0].reason, "The server is busy; try again in a few minutes.");

  server.set_fault(LobbyTestServer::Fault::malformed);
  auto odd = client(server.url());
  odd->create_session("", 8);
  events = next_events(*odd);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].error, "protocol");

  // Silence: the answer's 10 s run on the client's clock.
  server.set_fault(LobbyTestServer::Fault::silent);
  // In nanoseconds, and declared before the client that reads it through a pointer.
  std::int64_t clock = 0;
  auto quiet = client(server.url(), &clock);
  quiet->create_session("", 8);
  std::vector<LobbyEvent> none;
  // Real time for the connection and the request to go through while the client's own clock stands
  // at 0. The poll after it must give no event, which shows that the silence alone is not yet a
  // failure.
  std::this_thread::sleep_for(100ms);
  quiet->poll(none);
  EXPECT_TRUE(none.empty());
  // 10,000,000,000 ns are the full 10 s, so the next poll must give up at once without the test
  // waiting that long.
  clock += 10'000'000'000;
  quiet->poll(none);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].error, "unreachable");
  EXPECT_EQ(none[0].reason, "The server did not answer.");

  std::uint16_t closed_port = 0;
  {
    LobbyTestServer gone;
    // Takes a port the system has just handed out. The server is gone at the end of the block, so
    // nothing listens there when the client tries it.
    closed_port = gone.port();
  }
  auto nobody = client("http://127.0.0.1:" + std::to_string(closed_port));
  nobody->create_session("", 8);
  events = next_events(*nobody);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].error, "unreachable");
  // `rfind` with position 0 tests for a prefix. What stands in the parentheses is the cause of the
  // failed connection and is left open here.
  EXPECT_EQ(events[0].reason.rfind("The server could not be reached (", 0), 0u) << events[0].reason;
}

TEST_F(LobbyLoopback, SessionsMeetAndALobbyClosedByTheServerEndsThem) {
  // The host ends with 9 for both reasons. The guest tells them apart: 8 when the host left, 9
  // when the server went down.
  for (const std::string reason : {"host_left", "server_shutdown"}) {
    // Drops the sessions of the pass before, so that `until` runs frames for this pass's two
    // players only and `add` numbers the report directories from 0 again.
    players.clear();
    LobbyTestServer server;
    OnlineConfig hc;
    hc.host = true;
    Player& host = add(role_host, hc, server.url());
    // The lobby has to exist before the guest asks for its code, so the host must reach phase 2
    // before the guest is added.
    ASSERT_TRUE(until([&] { return host.session->status_copy().phase == 2; })) << reason;
    OnlineConfig gc;
    gc.join_code = "ABCDEFGH";
    Player& guest = add(role_join, gc, server.url());
    ASSERT_TRUE(until([&] { return guest.session->status_copy().phase == 2; })) << reason;
    EXPECT_TRUE(host.has("peer 5 connected link=direct remote=127.0.0.1:")) << reason;
    EXPECT_TRUE(guest.has("peer 0 connected link=direct remote=127.0.0.1:")) << reason;
    // The host publishes its roster on its worker's next pass.
    until([&] { return host.session->status_copy().members.size() == 2u; });
    ASSERT_EQ(host.session->status_copy().members.size(), 2u);

    server.close_lobby(reason);
    ASSERT_TRUE(until([&] { return host.session->ended() && guest.session->ended(); })) << reason;
    EXPECT_EQ(host.session->exit_code(), 9) << reason;
    // The phase and the end message are read from a copy of the status, so the test waits for
    // phase 5 as well and does not take `ended()` as proof that the copy is up to date.
    ASSERT_TRUE(until([&] { return host.session->status_copy().phase == 5; }));
    EXPECT_EQ(host.session->status_copy().end_message, "The lobby server closed the lobby.");
    ASSERT_TRUE(until([&] { return guest.session->status_copy().phase == 5; }));
    if (reason == "host_left") {
      EXPECT_EQ(guest.session->exit_code(), 8);
      EXPECT_EQ(guest.session->status_copy().end_message, "The host closed the lobby.");
    } else {
      EXPECT_EQ(guest.session->exit_code(), 9);
      EXPECT_EQ(guest.session->status_copy().end_message, "Lost the connection to the lobby server.");
    }
  }
}

TEST_F(LobbyLoopback, AServerThatIsNotThereFailsTheSession) {
  std::uint16_t closed_port = 0;
  {
    LobbyTestServer gone;
    closed_port = gone.port();
  }
  OnlineConfig hc;
  hc.host = true;
  Player& host = add(role_host, hc, "http://127.0.0.1:" + std::to_string(closed_port));
  ASSERT_TRUE(until([&] { return host.session->ended(); }));
  EXPECT_EQ(host.session->exit_code(), 9);
  EXPECT_TRUE(host.has("lobby failed error=unreachable msg=Couldn't reach the lobby server."));
}

}  // namespace
}  // namespace qstl::session
