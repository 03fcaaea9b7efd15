// The game-side session link on a fake clock: barriers, inputs, halting,
// stall windows and the command backlog.
#include "qstl/session/game_link.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace s = qstl::session;

// Times here are in nanoseconds. This period gives about 59.94 retraces a second, and kBase is
// both the time of retrace 0 and the clock's first reading.
constexpr std::int64_t kRetrace = 16'683'333;
constexpr std::int64_t kBase = 1'000'000'000;

// A retrace model: retrace n at base + n × 16,683,333 ns.
class FakeHooks final : public s::GameHooks {
 public:
  std::int64_t now() override { return clock; }
  // Records the moment but answers with the preset retrace number, so a test chooses where the
  // barrier opens without modelling how a moment maps to a retrace.
  std::uint32_t rebase_clock(std::int64_t moment) override {
    rebased.push_back(moment);
    return rebase_to;
  }
  void hold_until(std::uint32_t retrace) override { held.push_back(retrace); }
  std::int64_t retrace_time(std::uint32_t n) override { return kBase + static_cast<std::int64_t>(n) * kRetrace; }
  // Follows current, which does not move with clock: by default the next retrace stays 11 however
  // far a test advances the time.
  std::int64_t next_retrace_time() override { return retrace_time(current + 1); }
  // The link opens a released barrier this much, 2 ms, before the retrace it was rebased to.
  std::int64_t late_sample_delay() override { return 2'000'000; }
  void log(const std::string& line) override { lines.push_back(line); }

  std::int64_t clock = kBase;
  std::uint32_t current = 10;
  std::uint32_t rebase_to = 20;
  std::vector<std::int64_t> rebased;
  std::vector<std::uint32_t> held;
  std::vector<std::string> lines;
};

class GameLinkTest : public ::testing::Test {
 protected:
  // The network side's part: events into the ring.
  void inputs(std::uint32_t tick, std::uint8_t mask = 0x3) {
    // The buttons carry the tick number, cut to 16 bits, so a test can prove that the pads it
    // takes belong to the tick it asked for.
    s::GameEvent e;
    e.kind = s::EventKind::tick_inputs;
    e.a = tick;
    e.c = mask;
    e.pads[1].buttons = static_cast<std::uint16_t>(tick);
    ASSERT_TRUE(shared->events.push(e));
  }
  // The tick is the first one allowed to run after the barrier, so a barrier at 100 is released
  // with 101. The sequence, not the tick, decides which barrier a release serves.
  void release(std::uint16_t seq, std::uint32_t tick, std::int64_t moment) {
    s::GameEvent e;
    e.kind = s::EventKind::barrier_release;
    e.a = tick;
    e.b = seq;
    e.d = moment;
    ASSERT_TRUE(shared->events.push(e));
  }
  void event(s::EventKind kind) {
    s::GameEvent e;
    e.kind = kind;
    ASSERT_TRUE(shared->events.push(e));
  }
  // Empties the command ring, so each call returns only what was posted since the last one.
  std::vector<s::SessionCommand> commands() {
    std::vector<s::SessionCommand> out;
    s::SessionCommand c;
    while (shared->commands.pop(c)) out.push_back(c);
    return out;
  }

  // Members are built in the order they are declared, and link is constructed from the two before
  // it, so it has to come last.
  std::unique_ptr<s::SharedState> shared = std::make_unique<s::SharedState>();
  FakeHooks hooks;
  s::GameLink link{*shared, hooks};
};

TEST_F(GameLinkTest, ABarrierHoldsTheNextTickUntilTheReleasedInstant) {
  EXPECT_FALSE(link.ready(100)) << "no inputs yet";
  link.post_barrier(100);
  const auto posted = commands();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].kind, s::CommandKind::barrier);
  EXPECT_EQ(posted[0].a, 100u);
  // Sequence numbers start at 1.
  EXPECT_EQ(posted[0].b, 1u);
  EXPECT_TRUE(link.barrier_waiting());

  inputs(100);
  inputs(101);
  inputs(102);
  EXPECT_TRUE(link.ready(100)) << "the barrier tick itself looks for no release";
  EXPECT_FALSE(link.ready(101));
  EXPECT_TRUE(hooks.rebased.empty());

  // The barrier was posted with the clock at kBase, so 12,345,678 ns have passed when the release
  // is handled, logged as waited_ms=12.3.
  hooks.clock = kBase + 12'345'678;
  const std::int64_t moment = kBase + 300'000'000;
  release(1, 101, moment);
  EXPECT_FALSE(link.ready(101)) << "released, but its instant has not come";
  EXPECT_EQ(hooks.rebased, std::vector<std::int64_t>{moment});
  EXPECT_EQ(hooks.held, std::vector<std::uint32_t>{20});
  // jump: retrace 20 against the retrace after 10, 9 retraces = 150,149,997 ns.
  EXPECT_EQ(hooks.lines, std::vector<std::string>{"barrier tick=100 waited_ms=12.3 jump_us=150149"});
  EXPECT_FALSE(link.barrier_waiting());

  // Retrace 20 is at kBase + 333,666,660 ns, so the gate opens at kBase + 331,666,660. That is
  // later than the release's own moment of kBase + 300,000,000: the rebased retrace decides, not
  // the moment.
  const std::int64_t instant = hooks.retrace_time(20) - 2'000'000;
  hooks.clock = instant - 1;
  EXPECT_FALSE(link.ready(101));
  hooks.clock = instant;
  EXPECT_TRUE(link.ready(101));
  EXPECT_TRUE(link.ready(102));
  EXPECT_EQ(hooks.lines.size(), 1u) << "one line per barrier";
  EXPECT_EQ(link.totals().barriers, 1u);
}

TEST_F(GameLinkTest, AnOlderReleaseDoesNotOpenALaterBarrier) {
  // Takes sequence 1, so its release below comes too early in the sequence for the barrier at 100.
  link.post_barrier(50);
  link.post_barrier(100);  // awaits sequence 2
  inputs(101);
  release(1, 51, kBase);
  EXPECT_FALSE(link.ready(101));
  release(3, 101, kBase + 5);  // a later one serves
  // Ten seconds on is far past the opening instant of retrace 20, so from here only the sequence
  // can keep the barrier shut.
  hooks.clock = kBase + 10'000'000'000;
  EXPECT_TRUE(link.ready(101));
  // A single rebase: the older release was passed over without moving the clock.
  EXPECT_EQ(hooks.rebased, std::vector<std::int64_t>{kBase + 5});
}

TEST_F(GameLinkTest, ReleasesAreMatchedAcrossTheSequenceWrap) {
  // Barriers up to sequence 65535, the last 64 of them released.
  for (std::uint32_t i = 1; i <= 65535; ++i) {
    link.post_barrier(i);
    // Popping after each post keeps the command ring from filling up and spilling into the link's
    // backlog.
    commands();
  }
  for (std::uint32_t seq = 65472; seq <= 65535; ++seq) release(static_cast<std::uint16_t>(seq), seq + 1, kBase + seq);
  inputs(65536);
  hooks.clock = kBase + 10'000'000'000;
  ASSERT_TRUE(link.ready(65536));
  EXPECT_EQ(hooks.rebased.back(), kBase + 65535);

  // The counter wraps (to 1: 0 means "none" on the wire). Every stored
  // release is numerically larger, yet all of them are older.
  link.post_barrier(70000);
  EXPECT_EQ(commands().back().b, 1u);
  inputs(70001);
  // A plain comparison would let 65535 pass for "1 or later". Seen as a signed 16-bit difference,
  // 65535 - 1 is -2 and 65472 - 1 is -65, so the stored releases all count as older.
  EXPECT_FALSE(link.ready(70001));
  release(1, 70001, kBase + 77);  // the 65th entry: the oldest (65472) goes
  EXPECT_TRUE(link.ready(70001));
  EXPECT_EQ(hooks.rebased.back(), kBase + 77);
}

TEST_F(GameLinkTest, HaltedRules) {
  EXPECT_FALSE(link.halted(5)) << "running";
  {
    // The end code is shared state guarded by this mutex. The scope closes before halted() is
    // called, so a lock taken there cannot deadlock with this one.
    const std::lock_guard<std::mutex> lock(shared->lock);
    shared->end.code = 5;
  }
  inputs(5);
  EXPECT_FALSE(link.halted(5)) << "ended, but the tick's inputs are there";
  EXPECT_TRUE(link.halted(6));
  {
    const std::lock_guard<std::mutex> lock(shared->lock);
    // Code 0 means the match has not ended, so a tick without inputs is merely waiting and not
    // halted.
    shared->end.code = 0;
  }
  EXPECT_FALSE(link.halted(6));
  // Unlike the shared code, which still lets ticks with inputs run, this event also halts tick 5,
  // whose inputs are there.
  event(s::EventKind::ended);
  EXPECT_TRUE(link.halted(5)) << "an ended match halts every tick";
  EXPECT_TRUE(link.ended());
}

TEST_F(GameLinkTest, TakingEvery256thTickForgetsOlderEntries) {
  for (const std::uint32_t t : {250u, 255u, 256u, 300u}) inputs(t, 0x5);
  // Moves the queued events into the link, where take_input can find them.
  link.drain();
  s::GameLink::Inputs in;
  // 255 is no multiple of 256, so taking it removes that one entry only.
  ASSERT_TRUE(link.take_input(255, in));
  EXPECT_EQ(in.mask, 0x5);
  EXPECT_EQ(in.pads[1].buttons, 255);
  EXPECT_FALSE(link.take_input(255, in)) << "taken once";
  ASSERT_TRUE(link.take_input(256, in));
  // 250 was never taken, so only the pruning explains why it is gone; 300, being newer than 256,
  // survives.
  EXPECT_FALSE(link.take_input(250, in)) << "pruned by tick 256";
  EXPECT_TRUE(link.take_input(300, in));
}

TEST_F(GameLinkTest, StallWindowOf900Ticks) {
  link.post_barrier(0);
  inputs(1);
  // The 4 ms between posting the barrier and passing it become barrier_ms=4.0 in the window's
  // line.
  hooks.clock = kBase + 4'000'000;
  release(1, 1, kBase);
  link.ready(1);  // passes the barrier after 4 ms; tick 1 is the release tick
  link.set_prewait(7, 9'000'000);
  for (std::uint32_t t = 1; t <= 900; ++t) {
    std::int64_t waited = 0;
    bool at_barrier = false;
    // If this wait counted, max_ms would be 50.0; the same goes for the 40 ms spent at a barrier
    // on tick 6.
    if (t == 1) waited = 50'000'000;  // the release tick: not a stall
    if (t == 5) waited = 3'000'000;
    if (t == 6) waited = 40'000'000, at_barrier = true;
    // The larger of the pre-wait and the wait is used: max_ms is 9.0, not the sum of 10.0.
    if (t == 7) waited = 1'000'000;  // the pre-wait of 9 ms counts
    link.note_stall(t, waited, at_barrier);
  }
  // The first line is the barrier's own. In the second, ticks 5 and 7 are the two stalls, and the
  // rate is a percentage: 2 / 900 = 0.22.
  ASSERT_EQ(hooks.lines.size(), 2u);
  EXPECT_EQ(hooks.lines[1], "stall window_ticks=900 stalled=2 rate=0.22 max_ms=9.0 barrier_ms=4.0");
  // A new window starts from zero, its barrier time included, while totals() runs on across both.
  for (std::uint32_t t = 901; t <= 1800; ++t) link.note_stall(t, 0, false);
  EXPECT_EQ(hooks.lines[2], "stall window_ticks=900 stalled=0 rate=0.00 max_ms=0.0 barrier_ms=0.0");
  EXPECT_EQ(link.totals().ticks, 1800u);
  EXPECT_EQ(link.totals().stalled, 2u);
}

TEST_F(GameLinkTest, AFullCommandRingKeepsCommandsInABacklog) {
  // One post more than the ring holds: ticks 0 to kCommandRingSize - 1 fill it and the last one
  // waits in the backlog.
  for (std::uint32_t t = 0; t < s::kCommandRingSize + 1; ++t) link.post_input(t, s::PadRecord{});
  EXPECT_EQ(link.backlog_size(), 1u);
  s::SessionCommand c;
  ASSERT_TRUE(shared->commands.pop(c));
  EXPECT_EQ(c.a, 0u);
  // The pop freed one slot. The waiting command takes it and 99999 takes its place in the backlog,
  // so the size stays 1 and the order of posting is kept.
  link.post_input(99999, s::PadRecord{});  // the backlog moves first, the new one waits
  EXPECT_EQ(link.backlog_size(), 1u);
  for (std::uint32_t expected = 1; expected <= s::kCommandRingSize; ++expected) {
    ASSERT_TRUE(shared->commands.pop(c));
    ASSERT_EQ(c.a, expected);
  }
  // The ring is empty now, so this post first moves 99999 into it and then adds its own command
  // behind.
  link.post_input(100000, s::PadRecord{});
  EXPECT_EQ(link.backlog_size(), 0u);
  ASSERT_TRUE(shared->commands.pop(c));
  EXPECT_EQ(c.a, 99999u);
  ASSERT_TRUE(shared->commands.pop(c));
  EXPECT_EQ(c.a, 100000u);
  EXPECT_TRUE(hooks.lines.empty());
}

TEST_F(GameLinkTest, CommandsCarryTheirFields) {
  link.post_tick_info(7, 123, -4);
  // 400 characters go in and 300 come out: longer text is cut, and the result still ends in a
  // terminator.
  link.post_checksum(30, 0xCAFEF00D, std::string(400, 'c').c_str());
  // A null text is accepted and arrives as an empty string.
  link.post_checksum(60, 1, nullptr);
  link.post_leave(2);
  link.post_end_match(900);
  link.post_session_started();
  // Published through the shared atomic and not as a command: the list below holds just the six
  // posts. Ending the wait stores 0, whatever tick is passed.
  link.set_wait_state(true, 41, 77, true);
  EXPECT_EQ(shared->waiting_tick.load(), 41u);
  link.set_wait_state(false, 41, 77, false);
  EXPECT_EQ(shared->waiting_tick.load(), 0u);
  const auto c = commands();
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[0].kind, s::CommandKind::tick_info);
  EXPECT_EQ(c[0].d, 123);
  EXPECT_EQ(c[0].e, -4);
  EXPECT_EQ(c[1].c, 0xCAFEF00Du);
  EXPECT_EQ(std::string(c[1].text), std::string(300, 'c'));
  EXPECT_EQ(c[2].text[0], '\0');
  EXPECT_EQ(c[3].kind, s::CommandKind::leave);
  EXPECT_EQ(c[3].b, 2u);
  EXPECT_EQ(c[4].kind, s::CommandKind::end_match);
  EXPECT_EQ(c[4].a, 900u);
  EXPECT_EQ(c[5].kind, s::CommandKind::session_started);
}

}  // namespace

namespace {

TEST(GameLinkBacklog, AnUnreadRingIsLoggedOnceAndLosesNothing) {
  auto shared = std::make_unique<s::SharedState>();
  FakeHooks hooks;
  s::GameLink link(*shared, hooks);
  // The first kCommandRingSize posts fill the ring and the remaining kBacklogHighWater + 5 wait.
  // Posting goes on past the high-water mark to show that the warning is not repeated and that
  // nothing is dropped.
  for (std::uint32_t t = 0; t < s::kCommandRingSize + s::GameLink::kBacklogHighWater + 5; ++t) {
    link.post_input(t, s::PadRecord{});
  }
  EXPECT_EQ(hooks.lines, std::vector<std::string>{"warning: 4096 session commands wait beyond the full command ring"});
  EXPECT_EQ(link.backlog_size(), s::GameLink::kBacklogHighWater + 5);
}

}  // namespace
