// The host's match control: barrier margins, drops, time-outs, the desync
// stop, leaving, the end of the match and the order of the service.
#include <gtest/gtest.h>

#include "port/session/host_fixture.h"

namespace {

namespace s = qstl::session;
using host_fixture::HostTest;
using session_fakes::pad_of;

// Builds a command as the game would send it. The meaning of a, b and c depends on the kind: a
// barrier takes its tick in a and its number in b, a checksum its tick in a and its value in c.
// snprintf cuts a long text to the field and still terminates it; a null text leaves the field at
// its default.
s::SessionCommand command(s::CommandKind kind, std::uint32_t a = 0, std::uint32_t b = 0, std::uint32_t c = 0,
                          const char* text = nullptr) {
  s::SessionCommand out;
  out.kind = kind;
  out.a = a;
  out.b = b;
  out.c = c;
  if (text != nullptr) std::snprintf(out.text, sizeof out.text, "%s", text);
  return out;
}

// An INPUT without pads that says which barrier the guest has reached. With 0 it has reached none
// of those used here, which are numbered from 1.
s::InputMsg reached(std::uint16_t seq) {
  s::InputMsg m;
  m.barrier_seq = seq;
  return m;
}

// An INPUT without pads that carries the guest's checksum for one tick, to be compared with the
// host's.
s::InputMsg checksum(std::uint32_t tick, std::uint32_t value) {
  s::InputMsg m;
  m.check_tick = tick;
  m.check_value = value;
  return m;
}

// The cases fit a margin of one and a half times the reported downlink plus 10 ms, held between 30
// ms and 300 ms. A report of 1000 is 100 ms and gives 160 ms; 133 would give 29.95 ms and is
// raised to 30; 1934 would give 300.1 ms and is lowered to 300.
TEST_F(HostTest, TheReleaseMarginFollowsTheSlowestDownlink) {
  struct Case {
    std::uint16_t report;  // 100 µs units
    std::int64_t margin;
  } cases[] = {{133, 30'000'000},      {134, 30'100'000},  {1000, 160'000'000},
               {1933, 299'950'000}, {1934, 300'000'000}, {30000, 300'000'000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    make(base_config());
    env.clear();
    start_with(1);
    s::InputMsg report = reached(0);
    // The report has to arrive before the barrier is released, because the margin is fixed at that
    // moment.
    report.down_p99 = c.report;
    input(101, report);
    host->on_command(command(s::CommandKind::barrier, 40, 1), now);
    EXPECT_TRUE(env.of(s::MsgType::BARRIER).empty());  // the guest is not there yet
    // Bit 1 stands for seat 1, the guest that the barrier still waits for.
    EXPECT_EQ(env.state->waiting[1].load(), 0x02u);
    // The guest's answer releases the barrier at once, without a service call. The clock hasn't
    // moved, so the release time can be compared exactly.
    input(101, reached(1));
    const auto sent = env.of(s::MsgType::BARRIER, 101);
    ASSERT_EQ(sent.size(), 1u);
    s::Barrier b;
    ASSERT_EQ(s::decode_barrier(sent[0].bytes.data(), sent[0].bytes.size(), b), s::DecodeResult::ok);
    EXPECT_EQ(b, (s::Barrier{40, 1, static_cast<std::uint64_t>(now + c.margin)}));
    const auto released = env.events_of(s::EventKind::barrier_release);
    ASSERT_EQ(released.size(), 1u);
    // The host's own game gets the same release time as the message to the guest, so both start
    // together.
    EXPECT_EQ(released[0].d, now + c.margin);
  }
}

TEST_F(HostTest, DroppingAPlayerTellsEveryoneAndReleasesWhatItHeldUp) {
  start_with(3, 1);
  // Seat 2 delivers ticks 1 to 4 but never says that it reached the barrier, so it alone holds the
  // others up later on.
  input(102, pads_for(2, 1, {pad_of(1), pad_of(2), pad_of(3), pad_of(4)}));
  host->on_command(command(s::CommandKind::barrier, 0, 1), now);
  input(101, reached(1));
  input(103, reached(1));
  EXPECT_TRUE(env.of(s::MsgType::BARRIER).empty());
  // Cleared so that everything checked below was caused by the drop.
  env.clear();
  host->drop_slot(2, now);
  // The guest hears END 3 first, then loses its link.
  const auto end = env.of(s::MsgType::END, 102);
  ASSERT_EQ(end.size(), 1u);
  s::EndNotice notice;
  ASSERT_EQ(s::decode_end(end[0].bytes.data(), end[0].bytes.size(), notice), s::DecodeResult::ok);
  EXPECT_EQ(notice, (s::EndNotice{3, "The host removed you from the game."}));
  // Inside a match END carries the match tag, unlike REFUSE, which goes out with 0.
  EXPECT_EQ(end[0].tag(), host->match().tag);
  EXPECT_TRUE(env.logged("drop slot=2 tick=5 reason=host"));  // its pads reached tick 4
  EXPECT_EQ(env.disconnects.back(), std::make_pair(102u, 4u));
  for (const std::uint32_t peer : {101u, 103u}) {
    const auto drops = env.of(s::MsgType::DROP, peer);
    ASSERT_EQ(drops.size(), 1u);
    s::Drop d;
    ASSERT_EQ(s::decode_drop(drops[0].bytes.data(), drops[0].bytes.size(), d), s::DecodeResult::ok);
    // The others learn the seat, the first tick without its pads and the reason. They need the
    // same tick as the host, or their games would part.
    EXPECT_EQ(d, (s::Drop{2, 5, 4}));
  }
  const auto notes = env.notes_of(3);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0].title, "Guest2 left the game");
  EXPECT_EQ(notes[0].text, "Their captain stands still for the rest of the match.");
  EXPECT_EQ(notes[0].value, 2u);
  // The barrier waited only for that seat.
  EXPECT_EQ(env.of(s::MsgType::BARRIER, 101).size(), 1u);
  EXPECT_EQ(env.of(s::MsgType::BARRIER, 103).size(), 1u);
  host->drop_slot(0, now);  // the host's own seat: ignored
  EXPECT_FALSE(host->seat_inputs(0).dropped);
}

// The limits are exclusive and the clock moves in whole seconds, so a limit of 8 s shows after 9.
// In each case the guest must break one rule and keep the others, or another line would come
// first.
TEST_F(HostTest, SilentOrStuckPeersAreRemovedOnTheFakeClock) {
  struct Case {
    const char* name;
    const char* line;
    // One second of the scenario; the guest (member 1 on 101) acts in it.
    void (*second)(HostTest&, int);
    int seconds;  // the line appears after this many seconds, not before
  } cases[] = {
      {"no input", "peer 1 sent no input for 8 s", [](HostTest&, int) {}, 9},
      {"no progress", "peer 1 made no progress for 10 s",
       [](HostTest& t, int second) {
         // The host's game wants tick 10 on; the guest answers without pads.
         if (second == 0) t.host_pads(1, 1);
         // The wanted tick keeps rising while the guest's pads never come. The host's pad for game
         // tick 1 was given first, so that the host isn't the one that is late.
         t.host->on_command(command(s::CommandKind::tick_info, 10 + static_cast<std::uint32_t>(second)), t.now);
         // An INPUT without pads still counts as input. It keeps the 8 s limit from ending the
         // scenario before the 10 s one.
         t.input(101, s::InputMsg{});
       },
       12},  // the timer starts at the first service that sees the wait
      {"first load", "peer 1 did not finish loading within 60 s",
       [](HostTest& t, int second) {
         if (second == 0) t.host->on_command(command(s::CommandKind::barrier, 0, 1), t.now);
         t.input(101, s::InputMsg{});
       },
       61},
      {"later load", "peer 1 did not finish loading within 30 s",
       [](HostTest& t, int second) {
         if (second == 0) {
           t.host->on_command(command(s::CommandKind::barrier, 0, 1), t.now);
           // Reaching the first barrier ends the first load. The wait for barrier 2 then falls
           // under the shorter limit of 30 s.
           t.input(101, reached(1));
           t.host->on_command(command(s::CommandKind::barrier, 9, 2), t.now);
         }
         t.input(101, s::InputMsg{});
       },
       31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(base_config());
    env.clear();
    start_with(1);
    // Gives the silence timer a known start: the guest was last heard at the current time.
    input(101, s::InputMsg{});
    int appeared = -1;
    // Runs one second past the expected one, so a line that comes late is reported with its own
    // number, and -1 means that it never came.
    for (int second = 0; second <= c.seconds + 1 && appeared < 0; ++second) {
      c.second(*this, second);
      now += 1'000'000'000;
      host->service(now);
      if (env.logged(c.line)) appeared = second + 1;
    }
    EXPECT_EQ(appeared, c.seconds);
    EXPECT_TRUE(host->find_member(1)->gone);
    EXPECT_EQ(env.disconnects.back(), std::make_pair(101u, 2u));
    // The host is peer 0; none of these timers may act on the host itself.
    EXPECT_EQ(env.count_lines("peer 0"), 0u);
  }
}

// The guest also lacks the wanted tick, but the match can't go on without the host's pads either.
// Twenty seconds is twice the progress limit, so a timer that ran against the guest would have
// dropped it by the end.
TEST_F(HostTest, NoGuestTimerRunsWhileTheHostsOwnPadsAreLate) {
  start_with(1);
  for (int second = 0; second < 20; ++second) {
    host->on_command(command(s::CommandKind::tick_info, 5 + static_cast<std::uint32_t>(second)), now);
    // The same four ticks go out each second. They bring no progress, but they show that the guest
    // is alive.
    input(101, pads_for(1, 1, {pad_of(1), pad_of(2), pad_of(3), pad_of(4)}));
    now += 1'000'000'000;
    host->service(now);
  }
  // Bit 0 is the host's own seat.
  EXPECT_EQ(host->waiting_mask() & 1, 1);
  EXPECT_FALSE(host->find_member(1)->gone);
  EXPECT_EQ(env.count_lines("made no progress"), 0u);
}

TEST_F(HostTest, ASeatWhoseSessionEndedIsDroppedOneSecondLater) {
  start_with(1);
  std::vector<std::uint8_t> bye;
  s::encode_bye(bye, host->match().tag, s::Bye{2});
  datagram(101, bye);
  // The bye alone doesn't drop the seat. The drop waits until the host's game needs ticks that
  // this seat will never deliver.
  EXPECT_FALSE(host->seat_inputs(1).dropped);
  host_pads(1, 1);
  // The host now wants tick 9 while seat 1 has delivered nothing.
  host->on_command(command(s::CommandKind::tick_info, 9), now);
  host->service(now);  // the timer starts
  now += 1'000'000'000;
  host->service(now);
  EXPECT_FALSE(host->seat_inputs(1).dropped);
  now += 1;
  // Exactly one second after the timer began the seat is still in; one nanosecond more drops it,
  // with the reason "left" and not a time-out.
  host->service(now);
  EXPECT_TRUE(env.logged("seat 1 ended its session before the host's last tick"));
  EXPECT_TRUE(env.logged("drop slot=1 tick=1 reason=left"));
}

TEST_F(HostTest, APlayersDesyncStopsEveryMachineHalfASecondLater) {
  start_with(3, 1);
  // The host's value and text for tick 30 come first, so the guest's checksum can be compared as
  // soon as it arrives.
  host->on_command(command(s::CommandKind::checksum, 30, 0, 0x1111, "C 30 host"), now);
  input(101, checksum(30, 0x2222));
  input(102, checksum(30, 0x3333));  // a second desync adds nothing
  for (const std::uint32_t peer : {101u, 102u, 103u}) {
    const auto d = env.of(s::MsgType::DESYNC, peer);
    ASSERT_EQ(d.size(), 1u);
    s::Desync desync;
    ASSERT_EQ(s::decode_desync(d[0].bytes.data(), d[0].bytes.size(), desync), s::DecodeResult::ok);
    // All three peers get the first desync, found on seat 1, and no second message for seat 2's
    // value 0x3333.
    EXPECT_EQ(desync, (s::Desync{30, 1, 0x1111, 0x2222}));
    const auto l = env.of(s::MsgType::DESYNC_LINE, peer);
    ASSERT_EQ(l.size(), 1u);
    s::DesyncLine line;
    ASSERT_EQ(s::decode_desync_line(l[0].bytes.data(), l[0].bytes.size(), line), s::DecodeResult::ok);
    EXPECT_EQ(line, (s::DesyncLine{30, "C 30 host"}));
  }
  std::vector<std::uint8_t> answer;
  s::encode_desync_line(answer, host->match().tag, s::DesyncLine{30, "C 30 mine\n"});
  // The guest's own line arrives within the half second before the stop. That delay is what lets
  // it get into the end record.
  datagram(101, answer);
  now += 499'999'999;
  host->service(now);
  EXPECT_FALSE(host->ended());
  now += 1;
  host->service(now);
  ASSERT_TRUE(host->ended());
  // The end record is read under the lock of the shared state. std::mutex is not recursive, so
  // events_of and notes_of, called below while it is held, must not lock it again.
  std::lock_guard<std::mutex> hold(env.state->lock);
  const s::EndRecord& end = env.state->end;
  EXPECT_EQ(end.code, 4);
  EXPECT_EQ(end.key, "desync");
  EXPECT_EQ(end.message, "Desync at tick 30. The match was stopped on every machine.");
  EXPECT_EQ(end.tick, 30u);
  EXPECT_EQ(end.seat, 1);
  EXPECT_EQ(end.host_total, 0x1111u);
  EXPECT_EQ(end.peer_total, 0x2222u);
  EXPECT_EQ(end.host_line, "C 30 host");
  EXPECT_EQ(end.peer_lines, (std::vector<std::string>{"Guest1 (seat 1): C 30 mine\n"}));
  EXPECT_EQ(env.events_of(s::EventKind::ended).size(), 1u);
  EXPECT_EQ(env.notes_of(2).size(), 1u);
}

TEST_F(HostTest, ASpectatorsDesyncStopsOnlyThatSpectator) {
  admit(1, 101, "G1");
  ready(1, 101);
  // The third argument makes this member a spectator; its HELLO doesn't ask to watch. The start
  // below works although it never gets ready.
  host->member_joined(3, "Sam", true, secret(3), now);
  host->connected(103, 3, now, "");
  datagram(103, hello(3));
  ASSERT_TRUE(host->start(now));
  host->on_command(command(s::CommandKind::checksum, 30, 0, 0x1111, "C 30 host"), now);
  input(103, checksum(30, 0x2222));
  const auto d = env.of(s::MsgType::DESYNC);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].peer, 103u);
  s::Desync desync;
  ASSERT_EQ(s::decode_desync(d[0].bytes.data(), d[0].bytes.size(), desync), s::DecodeResult::ok);
  // Seat 255 stands for a member without a seat.
  EXPECT_EQ(desync, (s::Desync{30, 255, 0x1111, 0x2222}));
  EXPECT_TRUE(env.logged("spectator 3 (Sam) desynced at tick 30 (host 00001111, spectator 00002222); it stops"));
  env.clear();
  // Far more than the half second after which a player's desync would have ended the match.
  now += 2'000'000'000;
  input(101, s::InputMsg{});
  host->service(now);
  EXPECT_FALSE(host->ended());
  // The spectator is cut off from the ticks, while the guest still gets them.
  EXPECT_TRUE(env.of(s::MsgType::TICKS, 103).empty());
  EXPECT_FALSE(env.of(s::MsgType::TICKS, 101).empty());
}

// The two sides get different codes and words for one event: the guest an END with 2, the host's
// own record the code 1. Both are there right after the command, without a service call.
TEST_F(HostTest, TheHostLeavingEndsTheMatchForEveryone) {
  start_with(1);
  host->on_command(command(s::CommandKind::leave, 0, 1), now);
  const auto end = env.of(s::MsgType::END, 101);
  ASSERT_EQ(end.size(), 1u);
  s::EndNotice notice;
  ASSERT_EQ(s::decode_end(end[0].bytes.data(), end[0].bytes.size(), notice), s::DecodeResult::ok);
  EXPECT_EQ(notice, (s::EndNotice{2, "The host left the game."}));
  EXPECT_EQ(end[0].tag(), host->match().tag);
  std::lock_guard<std::mutex> hold(env.state->lock);
  EXPECT_EQ(env.state->end.code, 1);
  EXPECT_EQ(env.state->end.key, "left");
  EXPECT_EQ(env.state->end.message, "You left the game.");
}

TEST_F(HostTest, TheMatchIsOverOnceEveryPeerHasTheLastTickOrAfterTenSeconds) {
  for (const bool prompt : {true, false}) {
    SCOPED_TRACE(prompt);
    make(base_config());
    env.clear();
    start_with(3, 1);
    input(101, pads_for(1, 1, {pad_of(1), pad_of(2), pad_of(3)}));
    input(102, pads_for(2, 1, {pad_of(1), pad_of(2), pad_of(3)}));
    input(103, pads_for(3, 1, {pad_of(1), pad_of(2), pad_of(3)}));
    host_pads(1, 1);
    // Tick 3 is complete because all four seats have delivered it; it has to exist before the
    // match can end on it.
    ASSERT_EQ(host->assembled_tick(), 3u);
    host->on_command(command(s::CommandKind::end_match, 3), now);
    s::InputMsg ack;
    ack.ack = 3;
    input(101, ack);
    // In the second round this one missing acknowledgement holds up the end for all three guests.
    if (prompt) input(102, ack);
    input(103, ack);
    host->service(now);
    EXPECT_EQ(env.of(s::MsgType::END).size(), prompt ? 3u : 0u);
    if (!prompt) {
      // One nanosecond short of ten seconds nothing is sent, and at exactly ten END goes out. The
      // guests are silent for longer than the usual 8 s here and must still be there to get it.
      now += 9'999'999'999;
      host->service(now);
      EXPECT_TRUE(env.of(s::MsgType::END).empty());
      now += 1;
      host->service(now);
      EXPECT_EQ(env.of(s::MsgType::END).size(), 3u);
    }
    EXPECT_EQ(env.count_lines("linger: not every peer acknowledged the last tick within 10 s"), prompt ? 0u : 1u);
    s::EndNotice notice;
    const auto end = env.of(s::MsgType::END, 101);
    ASSERT_EQ(s::decode_end(end[0].bytes.data(), end[0].bytes.size(), notice), s::DecodeResult::ok);
    EXPECT_EQ(notice, (s::EndNotice{8, "The match is over."}));
    // A match that ends normally tells the guests but doesn't set the host's ended state, unlike a
    // desync.
    EXPECT_FALSE(host->ended());
    host->service(now + 1);
    EXPECT_EQ(env.of(s::MsgType::END).size(), 3u);  // once
  }
}

TEST_F(HostTest, TheServiceRunsItsStepsInOrder) {
  // Lobby: the 5 s refusal, then the roster, then the auto start, then the
  // lobby TICKS round.
  auto c = base_config();
  c.auto_start = 1;
  c.fixed_input_delay = 1;
  make(c);
  admit(1, 101, "G1");
  ready(1, 101);
  s::InputMsg report;
  report.down_p99 = 10;
  input(101, report);
  // Nobody admits member 5 and no HELLO follows, so this connection runs into the 5 s refusal.
  host->connected(9, 5, now, "");
  // One step that makes several things due at once: the refusal after 5 s and the auto start after
  // 1.5 s. It stays below the 8 s silence limit, so no drop gets into the trace.
  now += 5'000'000'001;
  env.clear();
  host->service(now);
  // The refusal is "send 3" and "disconnect 9", the roster "send 4" and "note 0", and the start
  // "send 6", "event 2" and "note 1". The roster thus goes out before the start that relies on its
  // seats.
  EXPECT_EQ(env.trace,
            (std::vector<std::string>{"send 3", "disconnect 9", "send 4", "note 0", "send 6", "event 2", "note 1"}));
  // Match, after a desync: the end first, then the refusal, then the roster.
  host->on_command(command(s::CommandKind::checksum, 30, 0, 1), now);
  // The host reported 1 for tick 30 and the guest reports 2. The messages this causes at once are
  // cleared below, so the trace holds just what the service does.
  input(101, checksum(30, 2));
  host->connected(10, 5, now, "");
  now += 5'000'000'001;
  env.clear();
  host->service(now);
  EXPECT_EQ(env.trace, (std::vector<std::string>{"event 3", "note 2", "send 3", "disconnect 10", "send 4", "note 0"}));
}

}  // namespace
