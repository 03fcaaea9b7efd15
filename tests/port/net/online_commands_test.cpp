// The user interface's commands and snapshots of the online session: a
// host and a guest session on their network workers with a scripted lobby
// client (which records kicks and leaves) and in-process transports; the
// order, nesting and lifetime of posted commands; the room page's member
// order, teams and guest status lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "qstl/exit.h"
#include "qstl/net/online_session.h"
#include "qstl/online.h"
#include "qstl/session/mem_hub.h"
#include "session/harness_testing.h"

namespace qstl::session {
namespace {

using namespace std::chrono_literals;
using net::LobbyEvent;

// The lobby client: events the test scripts, calls it records. The worker
// polls it; the test reads and scripts it from its own thread.
class ScriptedLobby final : public net::LobbyClient {
 public:
  // Shared between the test and the client, so the record can still be read after the session and
  // its lobby client are gone. The mutex guards pending and calls; polls is atomic because the
  // tests read it without the lock.
  struct Record {
    std::mutex mutex;
    std::vector<LobbyEvent> pending;
    std::vector<std::string> calls;
    std::atomic<int> polls{0};  // one for each round of the worker's loop
  };
  explicit ScriptedLobby(std::shared_ptr<Record> record) : record_(std::move(record)) {}

  void create_session(const std::string&, int max_members) override {
    // The text forms written here are what the tests search for: create_session with 8 members
    // gives "create 8", and a kick of member 7 without a ban gives "kick 7 0".
    note("create " + std::to_string(max_members));
  }
  void join_session(const std::string& code, const std::string&, bool) override { note("join " + code); }
  void signal(std::uint32_t, const std::string&, const std::string&) override {}
  void kick(std::uint32_t member, bool ban) override {
    note("kick " + std::to_string(member) + " " + std::to_string(ban ? 1 : 0));
  }
  void leave() override { note("leave"); }
  void poll(std::vector<LobbyEvent>& out) override {
    record_->polls.fetch_add(1);
    const std::lock_guard lock(record_->mutex);
    // Events are moved out and the list is cleared under one lock, so each scripted event is
    // delivered once and one added meanwhile waits for the next poll.
    for (LobbyEvent& e : record_->pending) out.push_back(std::move(e));
    record_->pending.clear();
  }
  bool connected() override { return true; }

 private:
  void note(const std::string& call) {
    const std::lock_guard lock(record_->mutex);
    record_->calls.push_back(call);
  }
  std::shared_ptr<Record> record_;
};

// A transport that notes when it is woken and passes everything on.
class WakeWatch final : public net::Transport {
 public:
  WakeWatch(std::unique_ptr<net::Transport> inner, std::shared_ptr<std::atomic<bool>> woken)
      : inner_(std::move(inner)), woken_(std::move(woken)) {}
  std::string local_address() override { return inner_->local_address(); }
  std::vector<std::string> local_addresses() override { return inner_->local_addresses(); }
  std::uint32_t connect(const std::string& address, std::int32_t tag) override { return inner_->connect(address, tag); }
  void punch(const std::string& address, std::int32_t count) override { inner_->punch(address, count); }
  void set_relay(const std::string& address, const std::array<std::uint8_t, 16>& token) override {
    inner_->set_relay(address, token);
  }
  std::uint32_t ice_create(bool controlling, std::int32_t tag) override { return inner_->ice_create(controlling, tag); }
  std::string ice_local_description(std::uint32_t peer) override { return inner_->ice_local_description(peer); }
  bool ice_set_remote_description(std::uint32_t peer, const std::string& text) override {
    return inner_->ice_set_remote_description(peer, text);
  }
  bool ice_add_remote_candidate(std::uint32_t peer, const std::string& text) override {
    return inner_->ice_add_remote_candidate(peer, text);
  }
  void ice_remote_done(std::uint32_t peer) override { inner_->ice_remote_done(peer); }
  bool ice_gather(std::uint32_t peer) override { return inner_->ice_gather(peer); }
  bool send(std::uint32_t peer, bool unreliable, const std::uint8_t* data, std::size_t length, bool flush) override {
    return inner_->send(peer, unreliable, data, length, flush);
  }
  void disconnect(std::uint32_t peer, std::uint32_t reason) override { inner_->disconnect(peer, reason); }
  void drop(std::uint32_t peer) override { inner_->drop(peer); }
  void poll(std::uint32_t timeout_us, std::vector<net::Event>& out) override { inner_->poll(timeout_us, out); }
  void wake() override {
    // The flag goes up before the inner wake, so a poll that returns because of this wake already
    // finds it set.
    woken_->store(true);
    inner_->wake();
  }
  bool peer_info(std::uint32_t peer, net::PeerInfo& info) override { return inner_->peer_info(peer, info); }

 private:
  std::unique_ptr<net::Transport> inner_;
  // Shared with the test, because the transport itself is handed over to the session.
  std::shared_ptr<std::atomic<bool>> woken_;
};

// Hooks with no game behind them: the clock is the plain current time, and hold_until returns at
// once, so a session never waits on a frame.
class TestGameHooks final : public GameHooks {
 public:
  std::int64_t now() override { return now_ns(); }
  std::uint32_t rebase_clock(std::int64_t) override { return 1; }
  void hold_until(std::uint32_t) override {}
  std::int64_t retrace_time(std::uint32_t) override { return now_ns(); }
  std::int64_t next_retrace_time() override { return now_ns(); }
  std::int64_t late_sample_delay() override { return 0; }
  void log(const std::string&) override {}
};

class OnlineCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration is global, so values left by an earlier test would otherwise carry over
    // into this one.
    online_config() = OnlineConfig{};
    env.game_hooks = &hooks;
    env.log = [](const std::string&) {};
    env.synced_settings = [] { return std::string("{}"); };
    env.apply_settings = [](const std::string&) { return true; };
    env.release_settings = [] {};
    env.match_starting = [] {};
    env.current_tick = [] { return 0u; };
    env.live_content = [] { return std::array<std::uint8_t, 32>{}; };
    // Every byte of the planned digest is 0x5A while live_content gives zeros, so the two never
    // compare equal.
    env.planned_content = [](std::array<std::uint8_t, 32>& digest, std::string& text) {
      digest.fill(0x5A);
      text.clear();
    };
    // Any lobby client made from this environment writes to the fixture's one record, which is how
    // the test sees calls made on the worker.
    env.make_lobby = [this](const net::LobbyOptions&, std::string&) {
      return std::make_unique<ScriptedLobby>(lobby);
    };
    // The name is read when the factory runs, not when it is set here, so start_session has to
    // choose it before it starts the session.
    env.make_transport = [this](const net::TransportOptions&, std::string&) -> std::unique_ptr<net::Transport> {
      return hub.make_transport(transport_name, net::Impair{0, 0, 0, 0, 1});
    };
  }
  void TearDown() override {
    // The session goes first: its environment holds a pointer to hooks and lambdas that use this
    // fixture, and those members are destroyed only after TearDown returns.
    set_current_session(nullptr);
    set_default_env({});
    reset_game_booted();
    qstl::harness::testing::reset();
  }

  // Makes a session for the role, installs it as the current one and starts it. The reference is
  // good only until the current session is replaced or cleared. Changes to env must be made before
  // this call.
  Session& start_session(std::int32_t role) {
    OnlineConfig c;
    c.host = role == role_host;
    c.join_code = role == role_join ? "ABCDEFGH" : "";
    transport_name = role == role_host ? "host" : "guest";
    set_current_session(make_session(role, c, "https://lobby.test", "Pat", false, env));
    std::string error;
    // A failed start marks the test as failed but does not end it; the reason is printed from
    // error.
    EXPECT_TRUE(current_session()->start(error)) << error;
    return *current_session();
  }
  void script(LobbyEvent event) {
    const std::lock_guard lock(lobby->mutex);
    lobby->pending.push_back(std::move(event));
  }
  // Returns a copy taken under the lock, so callers can search it while the worker goes on
  // recording.
  std::vector<std::string> calls() {
    const std::lock_guard lock(lobby->mutex);
    return lobby->calls;
  }
  bool calls_include(const std::string& call) {
    const auto list = calls();
    return std::find(list.begin(), list.end(), call) != list.end();
  }
  template <typename Done>
  bool until(Done done, std::chrono::milliseconds limit = 5s) {
    // The steady clock keeps the limit unaffected by changes to the system time.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      // The limit is looked at only after done() has failed, so a condition that already holds
      // succeeds however late the check comes.
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // Posts a command that only marks that the worker reached it, and waits:
  // every command posted before it has run.
  bool settled() {
    // The flag lives on the heap and the command holds its own reference: if the wait times out,
    // the command may still run after this function has returned.
    auto done = std::make_shared<std::atomic<bool>>(false);
    current_session()->post([done] { done->store(true); });
    return until([&] { return done->load(); });
  }
  // The snapshot once the worker rebuilt it after everything posted so far.
  online::Snapshot fresh() {
    EXPECT_TRUE(settled());
    // The revision is read after the commands have run, so a higher one must come from a rebuild
    // that saw their effects. This needs a moving clock; the test that stops the clock reads
    // online::snapshot() directly.
    const std::uint32_t seen = online::snapshot().revision;
    EXPECT_TRUE(until([&] { return online::snapshot().revision > seen; }));
    return online::snapshot();
  }
  // The pointer leads into s.members and dies with the snapshot. On a temporary snapshot it may
  // only be compared with null within the same expression.
  const online::Member* host_member(const online::Snapshot& s) {
    for (const online::Member& m : s.members) {
      if (m.is_host) return &m;
    }
    return nullptr;
  }

  TestGameHooks hooks;
  SessionEnv env;
  MemHub hub;
  std::string transport_name = "host";
  std::shared_ptr<ScriptedLobby::Record> lobby = std::make_shared<ScriptedLobby::Record>();
};

TEST_F(OnlineCommands, WithoutASessionPostingDoesNothingAndTheSnapshotIsTheDefault) {
  ASSERT_EQ(current_session(), nullptr);
  online::set_ready(true);
  online::take_slot(1);
  online::set_config({1, 3, 4, 5});
  online::start();
  online::kick(3);
  online::drop_slot(1);
  online::leave();
  const online::Snapshot s = online::snapshot();
  EXPECT_EQ(s.phase, 0);
  EXPECT_EQ(s.local_role, 0);
  // Mode 1 was asked for above and gives four seats on a host, so two seats show that the
  // configuration went nowhere.
  EXPECT_EQ(s.seats, 2);
  EXPECT_TRUE(s.members.empty());
  EXPECT_EQ(s.code, "");
  EXPECT_EQ(s.status_text, "");
  EXPECT_EQ(s.revision, 0u);
  EXPECT_FALSE(online::active());
}

TEST_F(OnlineCommands, TheHostsCommandsReachItsSideAndTheLobby) {
  start_session(role_host);
  ASSERT_TRUE(until([&] { return calls_include("create 8"); }));
  EXPECT_EQ(fresh().status_text, "Connecting to the lobby server\u2026");
  LobbyEvent created;
  created.type = LobbyEvent::Type::created;
  created.code = "ABCD-EFGH";
  script(created);
  // The scripted event is handled on the worker at some later poll, so the host's own entry has to
  // be waited for before the pointer is used below.
  ASSERT_TRUE(until([&] { return host_member(online::snapshot()) != nullptr; }));

  online::Snapshot s = online::snapshot();
  EXPECT_EQ(s.phase, 2);
  EXPECT_EQ(s.local_role, 1);
  EXPECT_EQ(s.code, "ABCD-EFGH");
  EXPECT_EQ(host_member(s)->seat, 0);
  EXPECT_FALSE(host_member(s)->ready);

  online::set_ready(true);
  s = fresh();
  EXPECT_TRUE(host_member(s)->ready);
  online::take_slot(1);
  s = fresh();
  EXPECT_EQ(host_member(s)->seat, 1);
  EXPECT_EQ(host_member(s)->team, 1);
  EXPECT_FALSE(host_member(s)->ready) << "a new seat starts unready";
  online::take_slot(2);  // no such seat with two
  s = fresh();
  EXPECT_EQ(host_member(s)->seat, 1);

  // The requested configuration, followed by the values the snapshot should show once the host has
  // limited them.
  struct Config {
    online::Config in;
    std::uint8_t mode;
    std::int32_t stage, red, blue, seats;
  };
  // The second row traces the limits: stage 300 becomes 254, handicap 12 becomes 10 and -3 becomes
  // 0. The third raises stage -5 to 0 and clears both handicaps. The last is within range and
  // passes unchanged, and it also shows the seats going back from four to two when the mode does.
  const Config configs[] = {
      {{2, 40, 5, 5}, 2, 29, 0, 0, 2},      // challenge: stages to 29, no handicaps
      {{0, 300, 12, -3}, 0, 254, 10, 0, 2},  // battle: stages to 254, handicaps 0-10
      {{1, -5, 3, 3}, 1, 0, 0, 0, 4},        // two against two: four seats
      {{0, 7, 2, 9}, 0, 7, 2, 9, 2},
  };
  for (const Config& c : configs) {
    online::set_config(c.in);
    s = fresh();
    EXPECT_EQ(s.mode, c.mode) << int(c.in.mode);
    EXPECT_EQ(s.stage, c.stage) << int(c.in.mode);
    EXPECT_EQ(s.handicap_red, c.red) << int(c.in.mode);
    EXPECT_EQ(s.handicap_blue, c.blue) << int(c.in.mode);
    EXPECT_EQ(s.seats, c.seats) << int(c.in.mode);
  }

  online::start();         // alone in the room: nothing starts
  online::drop_slot(1);    // no match runs
  // No member 7 is in the room, yet the host's kick is still passed on to the lobby.
  online::kick(7);
  ASSERT_TRUE(settled());
  EXPECT_TRUE(calls_include("kick 7 0"));
  s = fresh();
  // An unchanged phase and a single member show that start and drop_slot had no effect.
  EXPECT_EQ(s.phase, 2);
  EXPECT_EQ(s.members.size(), 1u);

  online::leave();
  ASSERT_TRUE(until([&] { return calls_include("leave"); }));
  EXPECT_EQ(online::snapshot().phase, 0) << "a session that is leaving reads as none";
  EXPECT_EQ(online::snapshot().seats, 2);
}

TEST_F(OnlineCommands, OnAGuestOnlyItsOwnCommandsActAndAKickReachesNeitherRoomNorLobby) {
  start_session(role_join);
  ASSERT_TRUE(until([&] { return calls_include("join ABCDEFGH"); }));
  EXPECT_EQ(fresh().status_text, "Connecting to the lobby server\u2026");
  LobbyEvent joined;
  joined.type = LobbyEvent::Type::joined;
  joined.code = "ABCD-EFGH";
  // The member number 5 appears here and in the list below, which is how the guest's own entry is
  // present among the members.
  joined.self = {5, "Pat", false, 77};
  joined.members = {{1, "Hosty", false, 0}, {5, "Pat", false, 0}};
  script(joined);
  // The worker's objects are read on the worker.
  ASSERT_TRUE(until([&] {
    // 0 means the command has not run, 1 that it ran before the guest side existed, 2 that the
    // side is there. The outer wait posts a new command for each try, since the joined event may
    // not have been handled yet.
    auto made = std::make_shared<std::atomic<int>>(0);
    Session* s = current_session();
    s->post([s, made] { made->store(s->guest_side() != nullptr ? 2 : 1); });
    // The result can be ignored: after a timeout the value is still 0 and the comparison below
    // fails.
    until([&] { return made->load() != 0; });
    return made->load() == 2;
  }));
  // Taken once the guest side exists, so that any later difference could come only from the
  // commands and not from joining.
  online::Snapshot before = fresh();
  EXPECT_EQ(before.local_role, 2);
  EXPECT_EQ(before.status_text, "Connecting to the host\u2026");

  // On a host this would switch to mode 1 with four seats, so unchanged mode and seats below show
  // that the guest ignored it.
  online::set_config({1, 9, 9, 9});
  online::start();
  online::drop_slot(0);
  online::set_ready(true);
  online::take_slot(1);
  online::kick(9);
  // The absence of a kick means something only after the worker has passed the command; checked
  // earlier, it might just not have run yet.
  ASSERT_TRUE(settled());
  EXPECT_FALSE(calls_include("kick 9 0")) << "kicking is the host's";
  const online::Snapshot after = fresh();
  EXPECT_EQ(after.mode, before.mode);
  EXPECT_EQ(after.seats, before.seats);
  EXPECT_EQ(after.phase, before.phase);
}

TEST_F(OnlineCommands, CommandsRunInOrderOutsideTheLockAndMayPostMore) {
  Session& session = start_session(role_join);
  ASSERT_TRUE(settled());
  // The vector has no lock. The test reads it only after settled(), whose atomic flag orders the
  // worker's writes before that read.
  auto order = std::make_shared<std::vector<int>>();  // the worker's only
  for (int i = 0; i < 1000; ++i) session.post([order, i] { order->push_back(i); });
  // A command that reads the snapshot (the session lock) and posts another.
  auto nested = std::make_shared<std::atomic<int>>(0);
  // If commands ran with the session lock held, the worker would block on itself here and the wait
  // for 2 would time out.
  session.post([&session, nested, order] {
    (void)session.status_copy();
    session.post([nested, order] {
      order->push_back(-1);
      nested->store(2);
    });
    // This store follows the inner post on purpose: an inner command run inside post would set 2
    // first and have it overwritten with 1.
    nested->store(1);
  });
  ASSERT_TRUE(until([&] { return nested->load() == 2; }));
  ASSERT_TRUE(settled());
  // The 1000 numbered commands plus the nested one, which comes last because it was posted while
  // the others were already ahead of it.
  ASSERT_EQ(order->size(), 1001u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ((*order)[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(order->back(), -1);
}

TEST_F(OnlineCommands, SnapshotsAreCopiesWhoseRevisionMovesOnlyWithARebuild) {
  // Atomic because the worker reads the clock while the test moves it; the value is in
  // nanoseconds.
  std::atomic<std::int64_t> clock{1'000'000'000'000};
  env.now = [&clock] { return clock.load(); };
  start_session(role_join);
  ASSERT_TRUE(settled());
  ASSERT_TRUE(until([&] { return online::snapshot().revision >= 1; }));
  ASSERT_TRUE(settled());
  const online::Snapshot a = online::snapshot();
  // Makes the worker run a command between the two copies, so equal revisions are not just two
  // reads taken before it did anything.
  ASSERT_TRUE(settled());
  const online::Snapshot b = online::snapshot();
  EXPECT_EQ(a.revision, b.revision) << "nothing changed and the clock stood still";
  // 600 ms is more than one 500 ms interval and less than two, so exactly one rebuild is due.
  clock += 600'000'000;  // past the 500 ms rebuild
  ASSERT_TRUE(until([&] { return online::snapshot().revision == a.revision + 1; }));
  ASSERT_TRUE(settled());
  // Checked again after another pass of the worker, to show that the revision stays there while
  // the clock stands still.
  EXPECT_EQ(online::snapshot().revision, a.revision + 1);

  online::Snapshot copy = online::snapshot();
  copy.server += " changed";
  copy.members.push_back(online::Member{});
  EXPECT_EQ(online::snapshot().server, "https://lobby.test");
  EXPECT_TRUE(online::snapshot().members.empty());
}

TEST_F(OnlineCommands, DestroyingASessionStopsItsWorkerPromptlyAndDropsQueuedCommands) {
  // Not started: queued commands are destroyed without running.
  auto ran = std::make_shared<std::atomic<int>>(0);
  // Its use count tells how many queued commands are alive: the local reference plus three
  // commands make 4, and 1 remains once the session has destroyed them.
  auto token = std::make_shared<int>(0);
  {
    auto idle = make_session(role_join, OnlineConfig{}, "https://lobby.test", "Pat", false, env);
    for (int i = 0; i < 3; ++i) idle->post([ran, token] { ran->fetch_add(1); });
    EXPECT_EQ(token.use_count(), 4);
  }
  EXPECT_EQ(ran->load(), 0);
  EXPECT_EQ(token.use_count(), 1);

  // Running, its worker waiting in the transport's poll: the destroy asks
  // it to stop and wakes it. A command holds the worker until that wake;
  // from there the worker ends the round it is in and stops, however long
  // the machine takes over it.
  auto woken = std::make_shared<std::atomic<bool>>(false);
  // Replaces the factory from SetUp and must come before start_session, so that the session's
  // transport is the watched one.
  env.make_transport = [this, woken](const net::TransportOptions&, std::string&) -> std::unique_ptr<net::Transport> {
    return std::make_unique<WakeWatch>(hub.make_transport(transport_name, net::Impair{0, 0, 0, 0, 1}), woken);
  };
  start_session(role_host);
  LobbyEvent created;
  created.type = LobbyEvent::Type::created;
  created.code = "ABCD-EFGH";
  script(created);
  ASSERT_TRUE(until([&] { return host_member(online::snapshot()) != nullptr; }));
  // A flag already raised would let the holding command through at once, before the session is
  // destroyed.
  ASSERT_FALSE(woken->load());
  auto holding = std::make_shared<std::atomic<bool>>(false);
  // Stays at -1 if the command never gets past its wait, which the check for at least 0 below
  // would catch.
  auto polls_at_wake = std::make_shared<std::atomic<int>>(-1);
  current_session()->post([woken, holding, polls_at_wake, record = lobby] {
    holding->store(true);
    while (!woken->load()) std::this_thread::yield();
    polls_at_wake->store(record->polls.load());
  });
  // The command must be running before the session is destroyed; still queued, it could be dropped
  // without running and would record nothing.
  ASSERT_TRUE(until([&] { return holding->load(); }));
  set_current_session(nullptr);
  ASSERT_GE(polls_at_wake->load(), 0);
  // With 12 polls at the wake, 12 or 13 passes: the round in progress may still poll once. A count
  // of 14 would mean a further round was begun.
  EXPECT_LE(lobby->polls.load() - polls_at_wake->load(), 1) << "the worker went on after it was asked to stop";
}

// The current session is destroyed with the program's static objects when
// it ends through the C library's exit, and not on the orderly exit path.
TEST_F(OnlineCommands, OnlyTheCLibrarysExitDestroysTheCurrentSession) {
  // In this style the child process runs the test program anew instead of continuing from a bare
  // fork, which matters in a program that also runs worker threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Reports its destruction on stderr, the stream that EXPECT_EXIT matches against.
  struct Witness {
    ~Witness() { std::fputs("session destroyed\n", stderr); }
  };
  // The session is never started, so its command stays queued. When this lambda returns, that
  // command holds the last reference to the witness, and the message appears only when the
  // session's queue is destroyed.
  const auto make_current = [this] {
    set_current_session(make_session(role_join, OnlineConfig{}, "https://lobby.test", "Pat", false, env));
    auto witness = std::make_shared<Witness>();
    current_session()->post([witness] {});
  };
  EXPECT_EXIT(
      {
        make_current();
        std::exit(0);
      },
      testing::ExitedWithCode(0), testing::HasSubstr("session destroyed"));
  EXPECT_EXIT(
      {
        make_current();
        qstl::exit_orderly();
      },
      testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("session destroyed")));
}

// Without hooks of its own the session's game link runs over the
// session's real hooks, whose log is the session's log; and a new session
// starts with the shared block's rings empty.
TEST_F(OnlineCommands, ANewSessionsGameLinkLogsThroughTheSessionsRealHooks) {
  // Declared before the session and so destroyed after it. No lock is needed, since the session is
  // not started and logs from this thread.
  std::vector<std::string> lines;
  env.game_hooks = nullptr;
  env.log = [&lines](const std::string& line) { lines.push_back(line); };
  auto session = make_session(role_join, OnlineConfig{}, "https://lobby.test", "Pat", false, env);
  EXPECT_EQ(session->shared().commands.unread(), 0u);
  EXPECT_EQ(session->shared().events.unread(), 0u);
  // An unread count of 0 would also fit a ring that was written and then drained; a write count of
  // 0 shows nothing was ever written.
  EXPECT_EQ(session->shared().commands.write_count.load(), 0u);
  // The 900 ticks fill one window and give one line. Only tick 450 stalls, for 3,000,000 ns, hence
  // max_ms=3.0, and 1 of 900 is 0.11 percent.
  for (std::uint32_t tick = 1; tick <= 900; ++tick) session->note_stall(tick, tick == 450 ? 3'000'000 : 0, false);
  EXPECT_EQ(lines, std::vector<std::string>{"stall window_ticks=900 stalled=1 rate=0.11 max_ms=3.0 barrier_ms=0.0"});
}

// The constructor's steps in order: the members first (the shared state
// already zero-filled, nothing built over it yet), then the real hooks, then
// the game link over them; the own seat starts at -1.
TEST_F(OnlineCommands, ASessionIsBuiltMembersFirstThenItsHooksThenTheGameLink) {
  // What the session had built when a step was reported; unread adds up the ring counters, so it
  // is 0 only if all of them are.
  struct Seen {
    std::string step;
    bool hooks;
    bool link;
    std::size_t unread;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> trace;
  env.game_hooks = nullptr;
  // Called from inside the constructor with a session that is only partly built, so it looks at
  // nothing beyond what the step needs.
  env.construction_step = [&trace](const Session& s, const char* step) {
    // The cast is only there to reach shared(); the counters are read and nothing is changed.
    Session& built = const_cast<Session&>(s);
    trace.push_back({step, s.real_hooks() != nullptr, s.built_game_link() != nullptr,
                     built.shared().commands.unread() + built.shared().events.unread() +
                         built.shared().commands.write_count.load()});
  };
  auto session = make_session(role_join, OnlineConfig{}, "https://lobby.test", "Pat", true, env);
  // Each step adds one thing: hooks turn true before the link does, and the counters stay at 0
  // throughout.
  EXPECT_EQ(trace, (std::vector<Seen>{{"members", false, false, 0}, {"real hooks", true, false, 0},
                                      {"game link", true, true, 0}}));
  EXPECT_EQ(session->local_seat(), -1);
  EXPECT_FALSE(session->match_started());
  EXPECT_TRUE(session->from_command_line());
  EXPECT_EQ(session->role(), role_join);
}

// Builds a member who is ready and has matching content, so that each case below spells out only
// what departs from that.
online::Member member(std::uint32_t id, const char* name, std::int32_t seat, bool host = false) {
  online::Member m;
  m.member = id;
  m.name = name;
  m.seat = seat;
  m.is_host = host;
  m.ready = true;
  m.content_ok = true;
  return m;
}

TEST(OnlineRoom, MembersAreOrderedHostSeatedThenUnseatedAndTeamsFollowTheSeats) {
  // The order is mixed up on purpose. The host comes first although Seven has the lower seat; then
  // the seated follow by seat, 7 in seat 0 and 4 in seat 3; the unseated 9 and 2 come out by
  // member number.
  std::vector<online::Member> members = {member(9, "Nine", -1), member(4, "Four", 3), member(2, "Two", -1),
                                         member(0, "Host", 1, true), member(7, "Seven", 0)};
  order_members(members);
  std::vector<std::uint32_t> ids;
  for (const auto& m : members) ids.push_back(m.member);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 7, 4, 2, 9}));

  struct Team {
    std::int32_t seat, seats, team;
  };
  // Even seats belong to team 0 and odd ones to team 1, so seat 2 of four plays with seat 0; no
  // seat means no team, -1.
  for (const Team t : {Team{-1, 2, -1}, Team{0, 2, 0}, Team{1, 2, 1}, Team{-1, 4, -1}, Team{0, 4, 0}, Team{1, 4, 1},
                       Team{2, 4, 0}, Team{3, 4, 1}}) {
    EXPECT_EQ(team_of_seat(t.seat, t.seats), t.team) << t.seat << " of " << t.seats;
  }
}

TEST(OnlineRoom, TheGuestsStatusLine) {
  struct Case {
    const char* what;
    std::int32_t seats;
    std::vector<online::Member> members;
    int me;  // index in members, -1 none
    const char* line;
  };
  // These helpers take a member by value and return the changed copy, so they can wrap member()
  // directly inside the table.
  auto unready = [](online::Member m) {
    m.ready = false;
    return m;
  };
  // An empty text leaves the general line about differing content; any other text is shown as it
  // is.
  auto differs = [](online::Member m, const char* text) {
    m.content_ok = false;
    m.mismatch = text;
    return m;
  };
  auto watching = [](online::Member m) {
    m.spectator = true;
    return m;
  };
  // The rows also fix which line wins. An unseated guest is told to take a seat even though a seat
  // is empty, a spectator with the same seat -1 is not, and differing content is reported although
  // everyone is ready.
  const Case cases[] = {
      {"unseated", 2, {member(0, "Host", 0, true), member(5, "Pat", -1)}, 1, "Take a seat to play."},
      {"watching", 2, {member(0, "Host", 0, true), watching(member(5, "Pat", -1))}, 1, "Waiting for another player."},
      {"two seats, one empty", 2, {member(0, "Host", 0, true), member(5, "Pat", -1)}, -1,
       "Waiting for another player."},
      {"four seats, two empty", 4, {member(0, "Host", 0, true), member(5, "Pat", 1)}, 1, "Waiting for more players."},
      {"another unready", 2, {unready(member(0, "Host", 0, true)), member(5, "Pat", 1)}, 1,
       "Waiting for Host to get ready."},
      {"all ready", 2, {member(0, "Host", 0, true), member(5, "Pat", 1)}, 1, "Waiting for the host to start the game."},
      {"self unready", 2, {member(0, "Host", 0, true), unready(member(5, "Pat", 1))}, 1, "Get ready when you are."},
      {"content differs", 2, {member(0, "Host", 0, true), differs(member(5, "Pat", 1), "")}, 1,
       "Your content differs from the host's."},
      {"mismatch text", 2, {member(0, "Host", 0, true), differs(member(5, "Pat", 1), "Mods differ: pack@2")}, 1,
       "Mods differ: pack@2"},
  };
  for (const Case& c : cases) {
    online::Snapshot s;
    s.seats = c.seats;
    s.members = c.members;
    // The pointer must lead into the snapshot's own members and is therefore taken after they are
    // assigned; null stands for a guest who is not in the list yet.
    const online::Member* me = c.me >= 0 ? &s.members[static_cast<std::size_t>(c.me)] : nullptr;
    EXPECT_EQ(guest_status_line(s, me), c.line) << c.what;
  }
}

}  // namespace
}  // namespace qstl::session
