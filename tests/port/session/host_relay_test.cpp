// The host's input relay: the store window, assembly with drops, blame,
// the host's own delay schedule, TICKS contents and the INPUT rules.
#include <gtest/gtest.h>

#include "port/session/host_fixture.h"

namespace {

namespace s = qstl::session;
using host_fixture::HostTest;
using session_fakes::pad_of;

s::TicksMsg last_ticks(const session_fakes::FakeEnv& env, std::uint32_t peer) {
  const auto all = env.of(s::MsgType::TICKS, peer);
  s::TicksMsg t;
  EXPECT_FALSE(all.empty());
  if (!all.empty()) {
    EXPECT_EQ(s::decode_ticks(all.back().bytes.data(), all.back().bytes.size(), t), s::DecodeResult::ok);
  }
  return t;
}

std::vector<s::PadRecord> run(std::uint32_t from, std::uint32_t to, std::uint16_t base) {
  std::vector<s::PadRecord> out;
  for (std::uint32_t t = from; t <= to; ++t) out.push_back(pad_of(static_cast<std::uint16_t>(base + t)));
  return out;
}

TEST_F(HostTest, PadsAreStoredUpToSixtyFourAheadAndTheFirstCopyWins) {
  start_with(1);
  input(101, pads_for(1, 64, {pad_of(64)}));
  EXPECT_EQ(host->seat_inputs(1).ring[64].tick, 64u);
  EXPECT_EQ(host->find_member(1)->bad_count, 0);
  input(101, pads_for(1, 65, {pad_of(65)}));
  EXPECT_NE(host->seat_inputs(1).ring[65].tick, 65u);
  EXPECT_EQ(host->find_member(1)->bad_count, 1);

  input(101, pads_for(1, 1, {pad_of(0xA1)}));
  input(101, pads_for(1, 1, {pad_of(0xB2)}));
  host_pads(1, 1);  // the host's ticks 1 and 2 are the zero pads of the start
  ASSERT_GE(host->assembled_tick(), 1u);
  EXPECT_EQ(host->input_history()[0][1], pad_of(0xA1));
  EXPECT_EQ(host->input_history()[0][0], s::PadRecord{});
}

TEST_F(HostTest, ADroppedSeatGivesZeroPadsFromItsDropTickWithoutWaiting) {
  start_with(3, 1);
  input(101, pads_for(1, 1, run(1, 5, 0x100)));
  input(102, pads_for(2, 1, run(1, 2, 0x200)));
  input(103, pads_for(3, 1, run(1, 5, 0x300)));
  host_pads(1, 3);  // ticks 3 to 5
  ASSERT_EQ(host->assembled_tick(), 2u);
  EXPECT_EQ(host->waiting_mask(), 0x04);
  host->drop_seat(2, 4, now);
  EXPECT_TRUE(env.logged("drop slot=2 tick=3 reason=host"));
  ASSERT_EQ(host->assembled_tick(), 5u);
  for (std::uint32_t t = 3; t <= 5; ++t) {
    const auto& pads = host->input_history()[t - 1];
    EXPECT_EQ(pads[1], pad_of(static_cast<std::uint16_t>(0x100 + t)));
    EXPECT_EQ(pads[2], s::PadRecord{});
    EXPECT_EQ(pads[3], pad_of(static_cast<std::uint16_t>(0x300 + t)));
  }
  EXPECT_EQ(host->input_history()[1][2], pad_of(0x202));
  const auto ticks = env.events_of(s::EventKind::tick_inputs);
  ASSERT_EQ(ticks.size(), 5u);
  EXPECT_EQ(ticks[4].a, 5u);
  EXPECT_EQ(ticks[4].c, 0x0F);
  const auto dropped = env.events_of(s::EventKind::seat_dropped);
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].a, 3u);
  EXPECT_EQ(dropped[0].c, 2);
}

TEST_F(HostTest, LateTicksBlameTheLastArriverExceptNearAReleaseOrTheHostsOwnLateness) {
  struct Case {
    const char* name;
    bool released;      // a barrier released at tick 0 before the ticks
    bool guest_last;    // the guest's pads arrive after the host's
    std::int32_t share;  // the guest's late share after 17 ticks, per mille
  } cases[] = {
      {"guest late", false, true, 1000},
      {"host behind", false, false, 0},
      {"after a release", true, true, 1000 / 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(base_config());
    start_with(1);
    if (c.released) {
      s::SessionCommand barrier;
      barrier.kind = s::CommandKind::barrier;
      barrier.a = 0;
      barrier.b = 1;
      host->on_command(barrier, now);
      s::InputMsg reached;
      reached.barrier_seq = 1;
      input(101, reached);
      ASSERT_EQ(env.events_of(s::EventKind::barrier_release).size(), 1u);
    }
    for (std::uint32_t t = 1; t <= 17; ++t) {
      // The host's game runs each tick late: its due time lies in the past.
      s::SessionCommand info;
      info.kind = s::CommandKind::tick_info;
      info.a = t;
      info.d = now - 1;
      if (c.guest_last) {
        host->on_command(info, now);
        host_pads(t, t);
        now += 1'000'000;
        input(101, pads_for(1, t, {pad_of(1)}));
      } else {
        // The host's pad for t comes last (its game tick t - 2); ticks 1
        // and 2 hold the zero pads of the start and have no due time.
        if (t >= 3) host->on_command(info, now);
        input(101, pads_for(1, t, {pad_of(1)}));
        now += 1'000'000;
        if (t >= 3) host_pads(t - 2, t - 2);
      }
    }
    ASSERT_GE(host->assembled_tick(), 17u);
    EXPECT_EQ(host->late_share(1, now), c.share);
    EXPECT_EQ(host->late_share(0, now), 0);
  }
}

TEST_F(HostTest, TheHostsOwnDelayRepeatsAPadWhenItGrowsAndSkipsAFilledTickWhenItShrinks) {
  start_with(1);
  host_pads(1, 3);  // ticks 3, 4, 5
  const auto& ring = host->seat_inputs(0).ring;
  EXPECT_EQ(ring[5].pad, pad_of(3));
  s::InputMsg report;
  report.down_p99 = 640;  // 64 ms: three ticks
  input(101, report);
  now += 1'000'000'000;
  host->service(now);
  EXPECT_TRUE(env.logged("delay slot=0 d=3 path_us=64000 reason=path"));
  host_pads(4, 4);  // lands on 7; tick 6 repeats the earlier pad
  EXPECT_EQ(ring[6].tick, 6u);
  EXPECT_EQ(ring[6].pad, pad_of(3));
  EXPECT_EQ(ring[7].pad, pad_of(4));

  report.down_p99 = 400;  // 40 ms: two ticks again, taken at the next barrier
  input(101, report);
  now += 1'000'000'000;
  host->service(now);
  EXPECT_EQ(host->delay().current, 3);
  s::SessionCommand barrier;
  barrier.kind = s::CommandKind::barrier;
  barrier.a = 5;
  barrier.b = 1;
  host->on_command(barrier, now);
  s::InputMsg reached;
  reached.barrier_seq = 1;
  input(101, reached);
  EXPECT_TRUE(env.logged("delay slot=0 d=2 path_us=40000 reason=boundary"));
  host_pads(5, 5);  // 5 + 2 = 7 is filled already: not stored again
  EXPECT_EQ(ring[7].pad, pad_of(4));
  host_pads(6, 6);
  EXPECT_EQ(ring[8].pad, pad_of(6));
}

TEST_F(HostTest, AGuestFarBehindGetsThirtyTwoTicksFromItsAcknowledgement) {
  start_with(1);
  for (std::uint32_t first = 1; first <= 97; first += 32) {
    input(101, pads_for(1, first, run(first, std::min(first + 31, 100u), 0)));
    host_pads(first, std::min(first + 31, 98u));
  }
  ASSERT_EQ(host->assembled_tick(), 100u);
  s::InputMsg ack;
  ack.ack = 5;
  input(101, ack);
  now += 33'000'000;
  env.clear();
  host->service(now);
  const s::TicksMsg t = last_ticks(env, 101);
  EXPECT_EQ(t.first, 6u);
  ASSERT_EQ(t.ticks.size(), 32u);
  EXPECT_EQ(t.ticks[0].pads[1], pad_of(6));
  EXPECT_EQ(t.ticks[31].pads[1], pad_of(37));
  EXPECT_EQ(t.slotMask, 0x03);
  EXPECT_EQ(env.of(s::MsgType::TICKS, 101).back().tag(), host->match().tag);
}

TEST_F(HostTest, LobbyTicksGoToEveryGuestAboutEveryThirtyThreeMilliseconds) {
  admit(1, 101);
  admit(2, 102);
  host->service(now);
  for (const std::uint32_t peer : {101u, 102u}) {
    const auto sent = env.of(s::MsgType::TICKS, peer);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].tag(), 0u);
    EXPECT_FALSE(sent[0].reliable);
    const s::TicksMsg t = last_ticks(env, peer);
    EXPECT_EQ(t.slotMask, 0);
    EXPECT_TRUE(t.ticks.empty());
    EXPECT_EQ(t.up_ms, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(t.down_ms, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(t.late, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  }
  host->service(now + 32'999'999);
  EXPECT_EQ(env.of(s::MsgType::TICKS, 101).size(), 1u);
  host->service(now + 33'000'000);
  EXPECT_EQ(env.of(s::MsgType::TICKS, 101).size(), 2u);
}

// A guest's uplink delay is known while its window holds samples of the
// last 5 s; once they have aged out the seat reads unknown (255) again.
TEST_F(HostTest, AnUplinkWindowWhoseSamplesAgedOutReadsUnknown) {
  start_with(1);
  s::InputMsg timed;
  timed.echo_us = static_cast<std::uint32_t>(now / 1000) - 1'000;  // our TICKS of 1 ms ago
  timed.sent_us = 7'000'000;
  input(101, timed);
  ASSERT_TRUE(host->find_member(1)->clock.ready());
  now += 33'000'000;
  host->service(now);
  EXPECT_EQ(last_ticks(env, 101).up_ms[1], 1) << "a one-way delay of 500 us";
  now += 5'100'000'000;
  env.clear();
  host->service(now);
  EXPECT_EQ(last_ticks(env, 101).up_ms[1], 255);
}

TEST(TicksFields, ConversionsAtTheirEdges) {
  struct Up {
    std::int32_t v;
    std::uint8_t out;
  } ups[] = {{254'001, 254}, {254'000, 254}, {253'001, 254}, {253'000, 253}, {1, 1},
             {0, 0},         {-998, 0},      {-1'998, 0},    {-1'999, 0},    {-5'000'000, 0}};
  for (const Up& c : ups) EXPECT_EQ(s::Host::up_ms_field(c.v), c.out) << c.v;
  struct Down {
    std::uint16_t v;
    std::uint8_t out;
  } downs[] = {{0, 255}, {1, 1}, {10, 1}, {11, 2}, {2531, 254}, {2540, 254}, {65535, 254}};
  for (const Down& c : downs) EXPECT_EQ(s::Host::down_ms_field(c.v), c.out) << c.v;
  struct Late {
    std::int32_t v;
    std::uint8_t out;
  } lates[] = {{0, 0}, {3, 0}, {4, 1}, {1000, 250}};
  for (const Late& c : lates) EXPECT_EQ(s::Host::late_field(c.v), c.out) << c.v;
}

TEST_F(HostTest, PadsFromAnyoneButTheSeatsOccupantAreBadDatagrams) {
  struct Case {
    const char* name;
    std::uint32_t member;
    std::uint8_t seat;
  } cases[] = {
      {"spectator", 3, 1}, {"seatless", 2, 1}, {"foreign seat", 1, 0}, {"dropped seat", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(base_config());
    admit(1, 101, "G1");
    admit(2, 102, "G2");  // both seats are taken: no seat
    host->member_joined(3, "S", false, secret(3), now);
    host->connected(103, 3, now, "");
    datagram(103, hello(3, "", 1));
    ready(1, 101);
    host->set_ready(true);
    ASSERT_TRUE(host->start(now));
    if (std::string(c.name) == "dropped seat") host->drop_seat(1, 4, now);
    const auto before = host->seat_inputs(c.seat).ring[10];
    input(100 + c.member, pads_for(c.seat, 10, {pad_of(9)}));
    EXPECT_EQ(host->find_member(c.member)->bad_count, 1);
    EXPECT_EQ(host->seat_inputs(c.seat).ring[10].tick, before.tick);
  }
}

TEST_F(HostTest, AThousandInputsASecondAreTakenTheNextIsBad) {
  start_with(1);
  s::InputMsg empty;
  for (int i = 0; i < 1000; ++i) input(101, empty);
  EXPECT_EQ(host->find_member(1)->bad_count, 0);
  input(101, empty);
  EXPECT_EQ(host->find_member(1)->bad_count, 1);
}

TEST_F(HostTest, ACappedDelayIsNoticedOnce) {
  start_with(1);
  s::InputMsg report;
  report.down_p99 = 0xFFFF;
  for (int second = 1; second <= 3; ++second) {
    input(101, report);
    now += 1'000'000'000;
    host->service(now);
  }
  EXPECT_EQ(host->delay().current, 8);
  EXPECT_EQ(env.count_lines("delay slot=0 d=8 path_us=6553500 reason=path capped"), 1u);
  std::vector<s::CoreNote> notes;
  for (const s::CoreNote& n : env.notes_of(3)) {
    if (n.title != "Guest1 joined") notes.push_back(n);
  }
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].value, 2u);
  EXPECT_EQ(notes[0].title, "A connection is slow");
  EXPECT_EQ(notes[0].text, "The input delay is held at its limit of 8 ticks, so the game may pause now and then.");
}

}  // namespace
