// Two online sessions, a host and a guest, meet through a scripted lobby
// and play over real UDP transports on 127.0.0.1: the lobby events move
// them to the room, the guest's waiting line follows the room, the match
// runs in lockstep, and a flipped bit stops both with a desync report each.
// Also the lobby events' endings, the code file and the notices.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qstl/net/online_session.h"
#include "qstl/online.h"
#include "port/net/online_fixture.h"
#include "qstl/session/guest.h"
#include "qstl/session/host.h"
#include "session/harness_testing.h"
#include "support/scratch_dir.h"

namespace qstl::session {
namespace {

using namespace std::chrono_literals;
using net::LobbyEvent;

// An in-memory lobby: what each client asked for, the events scripted for
// it, and signals passed between members.
struct FakeLobby {
  // One client's side of the lobby, picked by its index in `boxes`. `calls` only grows, so a
  // question about an earlier request can be asked at any later time.
  struct Box {
    // The number signal() delivers by. A box that nobody numbers stays at 0, which is how a
    // guest's signal to member 0 reaches the host's box.
    std::uint32_t member = 0;
    std::vector<std::string> calls;
    std::deque<LobbyEvent> inbox;
  };
  std::mutex mutex;
  std::vector<Box> boxes;

  void push(std::size_t box, LobbyEvent event) {
    std::lock_guard lock(mutex);
    boxes[box].inbox.push_back(std::move(event));
  }
  // True once the client has taken its events. They may still wait to be acted on inside the
  // session, so a test that needs their effect must wait for that as well.
  bool drained(std::size_t box) {
    std::lock_guard lock(mutex);
    return boxes[box].inbox.empty();
  }
  bool called(std::size_t box, const std::string& prefix) {
    std::lock_guard lock(mutex);
    for (const std::string& c : boxes[box].calls) {
      // rfind with position 0 can match only at the start, so this is a prefix test: "create"
      // finds "create  8", while "8" alone finds nothing.
      if (c.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
};

// The client keeps a reference to the lobby and an index, not a pointer to its box, so the boxes
// may be replaced between two sessions. The lobby must outlive the client, and the box must exist
// before the first call.
class FakeLobbyClient final : public net::LobbyClient {
 public:
  FakeLobbyClient(FakeLobby& lobby, std::size_t box) : lobby_(lobby), box_(box) {}
  void create_session(const std::string& password, int max_members) override {
    // An empty password still leaves its separator, so a host without one records "create  8" with
    // two spaces.
    record("create " + password + " " + std::to_string(max_members));
  }
  void join_session(const std::string& code, const std::string& password, bool spectator) override {
    record("join " + code + " " + password + (spectator ? " spectator" : ""));
  }
  // Records the request, then queues a copy for each other box numbered `to`. With no such box the
  // call is recorded and nothing is delivered. It appends to `calls` itself because record() would
  // lock the same non-recursive mutex a second time.
  void signal(std::uint32_t to, const std::string& kind, const std::string& data) override {
    std::lock_guard lock(lobby_.mutex);
    lobby_.boxes[box_].calls.push_back("signal " + std::to_string(to) + " " + kind + " " + data);
    for (FakeLobby::Box& b : lobby_.boxes) {
      // A sender never hears its own signal, even while both boxes still carry number 0.
      if (b.member != to || &b == &lobby_.boxes[box_]) continue;
      LobbyEvent e;
      e.type = LobbyEvent::Type::signal;
      e.from = lobby_.boxes[box_].member;
      e.kind = kind;
      e.data = data;
      b.inbox.push_back(std::move(e));
    }
  }
  void kick(std::uint32_t member, bool ban) override { record("kick " + std::to_string(member) + (ban ? " ban" : "")); }
  void leave() override { record("leave"); }
  // Appends to `out` in the order of the pushes and empties the inbox, so an event is handed over
  // once.
  void poll(std::vector<LobbyEvent>& out) override {
    std::lock_guard lock(lobby_.mutex);
    for (LobbyEvent& e : lobby_.boxes[box_].inbox) out.push_back(std::move(e));
    lobby_.boxes[box_].inbox.clear();
  }
  bool connected() override { return true; }

 private:
  void record(const std::string& call) {
    std::lock_guard lock(lobby_.mutex);
    lobby_.boxes[box_].calls.push_back(call);
  }
  FakeLobby& lobby_;
  std::size_t box_;
};

// Runs up to two machines on the test's own thread. add() makes a machine that plays ticks,
// install() makes the one behind current_session(), and until() is what moves them: a test that
// only waits, without calling it, plays no frames.
class OnlineMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The desync reports list the checksum lines the harness kept, which an
    // earlier test of the run may have left.
    qstl::harness::testing::reset();
    // The boxes must be there before a client indexes them. Tests with two machines give the host
    // box 0 and the guest box 1.
    lobby.boxes.resize(2);
  }
  void TearDown() override {
    if (HasFailure()) {
      for (auto& p : players) std::printf("player lines:\n%s", p->dump().c_str());
    }
    // The session's environment holds raw pointers into the installed Player for its log, hooks
    // and tick, so the session is let go before the Player is destroyed.
    set_current_session(nullptr);
    installed.reset();
    players.clear();
    reset_game_booted();
    qstl::harness::testing::reset();
  }

  Player& add(std::int32_t role, OnlineConfig config, std::size_t box) {
    // The Player goes on the heap before its environment is built, because player_env captures its
    // address. Moving the unique_ptr into `players` leaves that address alone, so the returned
    // reference still holds after another add() grows the vector.
    auto p = std::make_unique<Player>();
    Player* raw = p.get();
    // The empty last path element adds a trailing separator, which lets the tests form a report's
    // path as `reports + name`.
    raw->reports = (scratch.path() / ("reports" + std::to_string(box)) / "").string();
    SessionEnv env = player_env(*raw);
    env.make_lobby = [this, box](const net::LobbyOptions&, std::string&) {
      return std::make_unique<FakeLobbyClient>(lobby, box);
    };
    config.net_bind = "127.0.0.1";
    raw->session = make_session(role, config, "https://lobby.test", role == role_host ? "Hosty" : "Gus", false,
                                std::move(env));
    std::string error;
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a function
    // that returns a reference.
    EXPECT_TRUE(raw->session->start(error)) << error;
    players.push_back(std::move(p));
    return *raw;
  }

  // A machine whose session is the process's current one, which the
  // windows' commands reach.
  Player& install(std::int32_t role, OnlineConfig config, std::size_t box) {
    // This Player lends its log, hooks and report folder only. Its own `session` stays null, so
    // frame() must not be called on it, and it is kept out of `players` for that reason.
    installed = std::make_unique<Player>();
    installed->reports = (scratch.path() / ("reports" + std::to_string(box)) / "").string();
    SessionEnv env = player_env(*installed);
    env.make_lobby = [this, box](const net::LobbyOptions&, std::string&) {
      return std::make_unique<FakeLobbyClient>(lobby, box);
    };
    config.net_bind = "127.0.0.1";
    set_current_session(make_session(role, config, "https://lobby.test", "Gus", false, std::move(env)));
    std::string error;
    EXPECT_TRUE(current_session()->start(error)) << error;
    return *installed;
  }

  // Plays one round on each machine, then asks `done`, so a condition is first tested after at
  // least one frame. It returns at once when the condition holds, and false when the limit runs
  // out; the limit costs time only in a failing test.
  template <typename Done>
  bool until(Done done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      for (auto& p : players) p->frame();
      // The installed machine is polled but plays no ticks, which is enough for tests that stay in
      // the room.
      if (Session* s = current_session()) s->poll(true);
      if (done()) return true;
      std::this_thread::sleep_for(500us);
    }
    return false;
  }

  static LobbyEvent created_event() {
    LobbyEvent e;
    e.type = LobbyEvent::Type::created;
    e.code = "ABCD-EFGH";
    e.session = "s1";
    return e;
  }
  // The tests give the same member and secret here and in the host's member_joined event, so that
  // both sides are told of one and the same guest.
  static LobbyEvent joined_event(std::uint32_t member, std::uint64_t secret) {
    LobbyEvent e;
    e.type = LobbyEvent::Type::joined;
    e.code = "ABCD-EFGH";
    e.session = "s1";
    e.self.member = member;
    e.self.secret = secret;
    return e;
  }
  static LobbyEvent member_event(LobbyEvent::Type type, std::uint32_t member, std::uint64_t secret,
                                 const std::string& reason = "") {
    LobbyEvent e;
    e.type = type;
    e.member.member = member;
    e.member.name = "Gus";
    e.member.secret = secret;
    e.reason = reason;
    return e;
  }
  // The conditional picks the field to write: a `failed` event carries its text in `error`, the
  // other types in `reason`.
  static LobbyEvent closing(LobbyEvent::Type type, const std::string& reason_or_error) {
    LobbyEvent e;
    e.type = type;
    (type == LobbyEvent::Type::failed ? e.error : e.reason) = reason_or_error;
    return e;
  }

  // Members are destroyed in reverse order, so the folder and the lobby, declared before the
  // machines, are still there while sessions shut down.
  test_support::ScratchDir scratch{"online-match"};
  FakeLobby lobby;
  std::vector<std::unique_ptr<Player>> players;
  std::unique_ptr<Player> installed;  // its session is current_session()
};

// A file that cannot be opened gives no lines, so the callers check the size before they index the
// result.
std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(OnlineMatch, HostAndGuestMeetPlayInLockstepAndStopAtADesync) {
  OnlineConfig hc;
  hc.host = true;
  hc.ready = true;
  // Mode 1 is the direct link, as the "link=direct" checks below confirm.
  hc.net_mode = 1;
  hc.code_file = (scratch.path() / "code.txt").string();
  Player& host = add(role_host, hc, 0);
  ASSERT_TRUE(until([&] { return lobby.called(0, "create  8"); }));
  lobby.push(0, created_event());
  ASSERT_TRUE(until([&] { return host.session->status_copy().phase == 2; })) << host.dump();
  EXPECT_TRUE(host.has("lobby created code=ABCD-EFGH server=https://lobby.test"));
  std::ifstream code(hc.code_file);
  std::stringstream text;
  text << code.rdbuf();
  EXPECT_EQ(text.str(), "ABCD-EFGH\n");
  // The temporary name beside the code file must be gone by the time the code can be read.
  EXPECT_FALSE(std::filesystem::exists(hc.code_file + ".tmp"));
  EXPECT_EQ(host.session->status_copy().code, "ABCD-EFGH");
  EXPECT_EQ(host.session->status_copy().local_role, 1);

  OnlineConfig gc;
  // The code is typed without its dash. The dashed form in the guest's log comes from the joined
  // event.
  gc.join_code = "ABCDEFGH";
  gc.net_mode = 1;
  Player& guest = add(role_join, gc, 1);
  // Numbered before the host hears of member 5. The host then signals its address to 5, and with
  // no box of that number the signal would be recorded but never arrive.
  lobby.boxes[1].member = 5;
  ASSERT_TRUE(until([&] { return lobby.called(1, "join ABCDEFGH"); }));
  // Checked before the joined event is pushed, since that event moves the guest on from this text.
  ASSERT_TRUE(until([&] { return guest.session->status_copy().status_text == "Connecting to the lobby server\u2026"; }));
  lobby.push(1, joined_event(5, 0x1234));
  lobby.push(0, member_event(LobbyEvent::Type::member_joined, 5, 0x1234));
  ASSERT_TRUE(until([&] { return guest.session->status_copy().phase == 2; })) << guest.dump();
  EXPECT_TRUE(guest.has("lobby joined code=ABCD-EFGH member=5 server=https://lobby.test"));
  EXPECT_TRUE(lobby.called(0, "signal 5 addr direct 127.0.0.1:"));
  EXPECT_TRUE(guest.has("peer 0 connected link=direct remote=127.0.0.1:"));
  EXPECT_TRUE(host.has("peer 5 connected link=direct remote=127.0.0.1:"));
  ASSERT_TRUE(until([&] { return guest.session->status_copy().status_text == "Get ready when you are."; }))
      << guest.session->status_copy().status_text;
  const online::Snapshot room = host.session->status_copy();
  ASSERT_EQ(room.members.size(), 2u);
  EXPECT_TRUE(room.members[0].is_host);
  EXPECT_TRUE(room.members[0].is_me);
  EXPECT_EQ(room.members[1].name, "Gus");
  EXPECT_EQ(room.members[1].seat, 1);
  EXPECT_EQ(room.members[1].team, 1);
  EXPECT_EQ(room.members[1].link, 1);
  // The host is ready through its config, but the guest has not said so yet.
  EXPECT_FALSE(room.can_start);

  Session* g = guest.session.get();
  // The call is posted to the session and its effect awaited below. The pointer is captured by
  // value because the lambda may run after this statement has ended. No start command follows:
  // with both sides ready the match begins.
  g->post([g] { g->guest_side()->set_ready(true); });
  ASSERT_TRUE(until([&] { return host.session->match_started() && guest.session->match_started(); })) << guest.dump();
  EXPECT_TRUE(guest.has("online start mode=battle stage=0 seats=2 seat=1 code=ABCD-EFGH seed="));

  // frame() counts `next` up after each tick and stops when it passes the limit, so 601 ends the
  // run with exactly 600 records.
  host.limit = guest.limit = 600;
  ASSERT_TRUE(until([&] { return host.done && guest.done; }, 60s));
  ASSERT_EQ(host.stream.size(), 600u);
  // Pads differ by seat and tick, so swapped seats or a shifted tick would show. At tick 600 seat
  // 0 sends buttons 600 * 7 = 4200 with stick 1, and seat 1 sends 5200 with stick 11.
  EXPECT_EQ(host.stream, guest.stream);
  // One bit for each seat that plays: seats 0 and 1 give 0b11.
  EXPECT_EQ(host.stream.back().mask, 3);
  EXPECT_EQ(guest.session->status_copy().phase, 4);

  // A limit of 0 means none, and clearing `done` lets both go on from tick 601.
  host.limit = guest.limit = 0;
  host.done = guest.done = false;
  // Checksums are reported at multiples of 30, and 630 is past when the bit flips, so the first
  // report to differ is that of tick 660. The difference lasts until then: the running value is
  // multiplied by 31, which is odd, so under equal inputs two different 32-bit values never become
  // equal again.
  guest.flip_at = 631;
  ASSERT_TRUE(until([&] { return host.session->ended() && guest.session->ended(); }, 30s));
  EXPECT_EQ(host.session->exit_code(), 7);
  EXPECT_EQ(guest.session->exit_code(), 7);
  const std::string name = "desync-ABCD-EFGH-t660.txt";
  const auto host_report = read_lines(host.reports + name);
  const auto guest_report = read_lines(guest.reports + name);
  ASSERT_GE(host_report.size(), 12u);
  ASSERT_EQ(guest_report.size(), 11u) << "no peer lines and no checksum lines kept by the harness";
  EXPECT_EQ(guest_report[10], "this machine's last checksum lines:");
  EXPECT_EQ(host_report[9], guest_report[9]) << "both know the host's line of the tick";
  EXPECT_EQ(host_report[10].rfind("peer line: ", 0), 0u);
  EXPECT_EQ(host_report[0], "qstl desync report");
  EXPECT_EQ(host_report[1], "session ABCD-EFGH  tick 660  seat 0  (slot reported: 1)");
  EXPECT_EQ(guest_report[1], "session ABCD-EFGH  tick 660  seat 1  (slot reported: 1)");
  for (std::size_t i = 2; i < 8; ++i) EXPECT_EQ(host_report[i], guest_report[i]) << i;
  EXPECT_EQ(host_report[6], "mods none");
  EXPECT_EQ(host_report[8], "recording -");
  // The snapshot may trail ended(), so its end fields are waited for instead of read once.
  EXPECT_TRUE(until([&] { return host.session->status_copy().end_tick == 660u; }));
  EXPECT_TRUE(until([&] {
    return guest.session->status_copy().end_message ==
           "Desync at tick 660. The match was stopped on every machine. A report was saved to " + guest.reports +
               name + ".";
  })) << guest.session->status_copy().end_message;
  EXPECT_EQ(guest.session->status_copy().report_path, guest.reports + name);
  EXPECT_TRUE(guest.has("desync at tick 660 (slot 1: host "));
  EXPECT_TRUE(guest.has("session end reason=desync"));

  guest.session->end_of_run(false, 660);
  host.session->end_of_run(false, 660);
  EXPECT_TRUE(guest.has("summary ticks="));
  EXPECT_TRUE(host.has("summary ticks="));
}

TEST_F(OnlineMatch, AFinishedGuestLeavesWithoutWaiting) {
  OnlineConfig hc;
  hc.host = true;
  hc.ready = true;
  hc.net_mode = 1;
  Player& host = add(role_host, hc, 0);
  ASSERT_TRUE(until([&] { return lobby.called(0, "create"); }));
  lobby.push(0, created_event());
  ASSERT_TRUE(until([&] { return host.session->status_copy().phase == 2; }));
  OnlineConfig gc;
  gc.join_code = "ABCDEFGH";
  gc.net_mode = 1;
  // Ready by config this time, so no command has to be posted before the match can start.
  gc.ready = true;
  Player& guest = add(role_join, gc, 1);
  lobby.boxes[1].member = 5;
  ASSERT_TRUE(until([&] { return lobby.called(1, "join"); }));
  lobby.push(1, joined_event(5, 0x99));
  lobby.push(0, member_event(LobbyEvent::Type::member_joined, 5, 0x99));
  // Set before until() plays any tick, so each machine stops after ticks 1 to 60.
  host.limit = guest.limit = 60;
  ASSERT_TRUE(until([&] { return host.done && guest.done; }, 20s)) << guest.dump();
  // The run above passes false here after a desync. With true, after a finished match, the guest
  // logs that it left at once.
  guest.session->end_of_run(true, 60);
  EXPECT_FALSE(guest.has("the match is over; waiting")) << "only the host waits for the match's end to be taken";
  EXPECT_TRUE(guest.has("session end reason=left"));
  // The goodbye travels over the link, so the host must be polled further before its log shows it.
  ASSERT_TRUE(until([&] { return host.has("peer 5 said bye (reason 2)"); })) << host.dump();
}

// The room's commands of a guest's windows go to its host over the link: the
// host's own snapshot shows the guest leaving its seat, seated again, ready,
// and no longer ready once it leaves the seat.
TEST_F(OnlineMatch, AGuestsReadyAndSeatCommandsReachTheHost) {
  OnlineConfig hc;
  hc.host = true;
  Player& host = add(role_host, hc, 0);
  ASSERT_TRUE(until([&] { return lobby.called(0, "create"); }));
  lobby.push(0, created_event());
  ASSERT_TRUE(until([&] { return host.session->status_copy().phase == 2; })) << host.dump();

  OnlineConfig gc;
  gc.join_code = "ABCDEFGH";
  lobby.boxes[1].member = 5;
  // Installed, not added, because the `online::` commands below act on the process's current
  // session.
  Player& guest = install(role_join, gc, 1);
  ASSERT_TRUE(until([&] { return lobby.called(1, "join ABCDEFGH"); }));
  lobby.push(1, joined_event(5, 0x1234));
  lobby.push(0, member_event(LobbyEvent::Type::member_joined, 5, 0x1234));
  ASSERT_TRUE(until([&] {
    return current_session()->status_copy().status_text == "Get ready when you are.";
  })) << guest.dump() << current_session()->status_copy().status_text;

  // The guest as the host sees it: (seat, ready), or (-2, false) while absent.
  const auto seen = [&] {
    const online::Snapshot room = host.session->status_copy();
    for (const online::Member& m : room.members) {
      if (m.member == 5) return std::pair<std::int32_t, bool>{m.seat, m.ready};
    }
    // -2 cannot be mistaken for -1, the seat of a member who is present but has none.
    return std::pair<std::int32_t, bool>{-2, false};
  };
  // The host seats a newcomer at 1 without being asked, which is why the steps begin with leaving.
  ASSERT_EQ(seen(), (std::pair<std::int32_t, bool>{1, false}));

  struct Step {
    const char* what;
    // A plain function pointer, so the lambdas in the table can capture nothing.
    void (*command)();
    std::int32_t seat;
    bool ready;
  };
  // The order matters, as each step starts from what the last one left. Neighbouring results
  // differ, from (1, false) to (-1, false), (1, false), (1, true) and (-1, false), so a command
  // that does nothing cannot pass on the old state.
  const Step steps[] = {
      {"leave the seat", [] { online::take_slot(-1); }, -1, false},
      {"take seat 1", [] { online::take_slot(1); }, 1, false},
      {"ready", [] { online::set_ready(true); }, 1, true},
      {"leave the seat while ready", [] { online::take_slot(-1); }, -1, false},
  };
  for (const Step& step : steps) {
    step.command();
    EXPECT_TRUE(until([&] { return seen() == std::pair<std::int32_t, bool>{step.seat, step.ready}; }))
        << step.what << ": seat " << seen().first << " ready " << seen().second;
  }
  EXPECT_FALSE(host.session->match_started());
}

TEST_F(OnlineMatch, LobbyEndingsBeforeTheMatch) {
  struct Case {
    const char* name;
    std::int32_t role;
    bool session_first;  // created or joined before the ending
    LobbyEvent ending;
    std::uint32_t kind;
    const char* message;
    int exit;
  };
  using T = LobbyEvent::Type;
  // In this table exit code 8 goes with the host closing the lobby or removing the guest, and 9
  // with the lobby service ending, refusing or not being reached.
  const std::vector<Case> cases = {
      {"host: lobby closed", role_host, true, closing(T::closed, "expired"), 7, "The lobby server closed the lobby.", 9},
      {"guest: host left", role_join, true, closing(T::closed, "host_left"), 2, "The host closed the lobby.", 8},
      {"guest: kicked", role_join, true, closing(T::closed, "kicked"), 3, "The host removed you from the game.", 8},
      {"guest: banned", role_join, false, closing(T::closed, "banned"), 3, "The host removed you from the game.", 8},
      {"guest: server shutdown", role_join, true, closing(T::closed, "server_shutdown"), 7,
       "Lost the connection to the lobby server.", 9},
      {"failed: full", role_join, false, closing(T::failed, "full"), 6, "That game is full.", 9},
      {"failed: unreachable", role_host, false, closing(T::failed, "unreachable"), 7,
       "Couldn't reach the lobby server.", 9},
  };
  for (const Case& c : cases) {
    // The last case's machine goes first, while the box its client uses still exists. Fresh boxes
    // then keep its old "create" or "join" from satisfying the wait below.
    players.clear();
    lobby.boxes.assign(2, {});
    OnlineConfig config;
    config.host = c.role == role_host;
    config.join_code = c.role == role_host ? "" : "ABCDEFGH";
    Player& p = add(c.role, config, 0);
    ASSERT_TRUE(until([&] { return lobby.called(0, c.role == role_host ? "create" : "join"); })) << c.name;
    // Both events share one inbox, so the session sees the room open before the ending even when
    // one poll takes the two together.
    if (c.session_first) lobby.push(0, c.role == role_host ? created_event() : joined_event(5, 9));
    lobby.push(0, c.ending);
    ASSERT_TRUE(until([&] { return p.session->ended(); }, 5s)) << c.name;
    EXPECT_EQ(p.session->exit_code(), c.exit) << c.name;
    ASSERT_TRUE(until([&] { return p.session->status_copy().phase == 5; }, 2s)) << c.name;
    EXPECT_EQ(p.session->status_copy().end_kind, c.kind) << c.name;
    EXPECT_EQ(p.session->status_copy().end_message, c.message) << c.name;
    // Compares two truths: the failure line must be logged in the cases with exit code 9 and be
    // absent in the others.
    EXPECT_EQ(p.has("lobby failed error="), c.exit == 9) << c.name;
  }
}

TEST_F(OnlineMatch, MembersLeavingAndNotices) {
  OnlineConfig hc;
  hc.host = true;
  hc.code_file = (scratch.path() / "missing" / "code.txt").string();
  Player& host = add(role_host, hc, 0);
  ASSERT_TRUE(until([&] { return lobby.called(0, "create"); }));
  lobby.push(0, created_event());
  ASSERT_TRUE(until([&] { return host.session->status_copy().phase == 2; }));
  EXPECT_FALSE(std::filesystem::exists(hc.code_file)) << "a folder that does not exist: no file, no error";

  // A ban keeps the member out; a time-out does not.
  Session* s = host.session.get();
  using T = LobbyEvent::Type;
  // Members 5 and 6 go through the same join, leave and join again with an unchanged secret. Only
  // the reason for leaving differs, so that alone decides who is found afterwards.
  lobby.push(0, member_event(T::member_joined, 5, 0x55));
  lobby.push(0, member_event(T::member_left, 5, 0, "banned"));
  lobby.push(0, member_event(T::member_joined, 5, 0x55));
  lobby.push(0, member_event(T::member_joined, 6, 0x66));
  lobby.push(0, member_event(T::member_left, 6, 0, "timeout"));
  lobby.push(0, member_event(T::member_joined, 6, 0x66));
  ASSERT_TRUE(until([&] { return lobby.drained(0); }));
  bool checked = false;
  // An empty inbox does not prove that the events were handled, so the lookup is posted to the
  // session and `checked` reports that it has run.
  s->post([&] {
    EXPECT_EQ(s->host_side()->find_member(5), nullptr);
    EXPECT_NE(s->host_side()->find_member(6), nullptr);
    checked = true;
  });
  ASSERT_TRUE(until([&] { return checked; }));

  // One more than the 32 that are kept. The newest is dropped, not the oldest: t0 to t31 stay and
  // t32 is lost.
  for (int i = 0; i < 33; ++i) s->add_notice(i % 4, "t" + std::to_string(i), "x");
  const auto notices = s->take_notices();
  ASSERT_EQ(notices.size(), 32u);
  EXPECT_EQ(notices.front().title, "t0");
  EXPECT_EQ(notices.back().title, "t31");
  EXPECT_TRUE(s->take_notices().empty());
}

TEST_F(OnlineMatch, WaitInfoFollowsTheWait) {
  OnlineConfig hc;
  hc.host = true;
  Player& host = add(role_host, hc, 0);
  OnlineConfig gc;
  gc.join_code = "ABCDEFGH";
  Player& guest = add(role_join, gc, 1);
  // One reading serves as the end of the wait and, less the case's seconds, as its start. The
  // elapsed time is therefore exact and the cases can sit right on a threshold.
  const std::int64_t now = now_ns();
  struct Case {
    Player* player;
    double seconds;
    bool barrier;
    bool waiting;
    bool can_drop;
    bool can_leave;
  };
  // The table brackets the limits. A wait shows at 0.3 s but not at 0.2 s; the host may drop
  // players from 5 s in a tick and from 10 s at a barrier; a guest may leave from 10 s in both.
  const Case cases[] = {
      {&host, 0.2, false, false, false, false}, {&host, 4.9, false, true, false, false},
      {&host, 5.0, false, true, true, false},   {&host, 9.9, true, true, false, false},
      {&host, 10.0, true, true, true, false},   {&guest, 9.9, false, true, false, false},
      {&guest, 10.0, true, true, false, true},  {&guest, 10.0, false, true, false, true},
      {&host, 0.3, false, true, false, false},
  };
  for (const Case& c : cases) {
    Session& s = *c.player->session;
    // Bits 1 and 3 mark the seats waited for, giving seats {1, 3} and, counted from one, the names
    // P2 and P4. Entry 0 serves ticks and entry 1 barriers.
    s.shared().waiting[c.barrier ? 1 : 0].store(0b1010);
    s.set_wait(true, 77, now - static_cast<std::int64_t>(c.seconds * 1e9), c.barrier);
    const online::WaitInfo w = s.wait_info(now);
    EXPECT_EQ(w.waiting, c.waiting) << c.seconds;
    EXPECT_EQ(w.can_drop, c.can_drop) << c.seconds;
    EXPECT_EQ(w.can_leave, c.can_leave) << c.seconds;
    if (!c.waiting) continue;
    EXPECT_EQ(w.tick, 77u);
    EXPECT_EQ(w.at_barrier, c.barrier);
    EXPECT_EQ(w.seats, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(w.names, (std::vector<std::string>{"Player (P2)", "Player (P4)"}));
  }
}

}  // namespace
}  // namespace qstl::session
