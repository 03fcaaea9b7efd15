// The host's room: status lines, seats across mode changes, swaps, clamps,
// the roster, the settings hash and the start.
#include <gtest/gtest.h>

#include "port/session/host_fixture.h"

namespace {

namespace s = qstl::session;
using host_fixture::HostTest;

// Returns the seats in the order of the given ids, with -1 for a member that watches. Each id must
// belong to a known member, as the pointer isn't checked.
std::vector<std::int32_t> seats_of(const s::Host& host, std::initializer_list<std::uint32_t> ids) {
  std::vector<std::int32_t> out;
  for (const std::uint32_t id : ids) out.push_back(host.find_member(id)->seat);
  return out;
}

// Sends the request that asks for a seat. The seat travels as a byte, so -1, which gives the seat
// up, is sent as 255. The tag is 0 because the room has no match yet.
void seat_request(HostTest& t, std::uint32_t connection, std::int8_t seat) {
  std::vector<std::uint8_t> out;
  s::encode_request(out, 0, s::Request{1, static_cast<std::uint8_t>(seat)});
  t.datagram(connection, out);
}

TEST_F(HostTest, StatusLinesFollowTheRoom) {
  EXPECT_EQ(host->status_text(), "Waiting for another player.");
  host->set_config(1, 0, 0, 0);
  EXPECT_EQ(host->status_text(), "Waiting for more players.");
  host->set_config(0, 0, 0, 0);
  admit(1, 101, "Ann");
  // Neither side is ready now, and the line about the host itself comes before the one about Ann.
  host->set_ready(false);
  EXPECT_EQ(host->status_text(), "Get ready to start.");
  host->set_ready(true);
  EXPECT_EQ(host->status_text(), "Waiting for Ann to get ready.");
  EXPECT_FALSE(host->can_start());
  ready(1, 101);
  EXPECT_EQ(host->status_text(), "Everyone is ready.");
  EXPECT_TRUE(host->can_start());
  ASSERT_TRUE(host->start(now));
  EXPECT_EQ(host->status_text(), "");
  EXPECT_FALSE(host->can_start());
}

// Seats 2 and 3 exist in mode 1 but not in mode 0. Their holders stay in the room as watchers, and
// member 1 keeps seat 1 because it is still there.
TEST_F(HostTest, LeavingTwoAgainstTwoTurnsTheUpperSeatsIntoWatchers) {
  host->set_config(1, 0, 0, 0);
  for (std::uint32_t id = 1; id <= 3; ++id) {
    admit(id, 100 + id, "G" + std::to_string(id));
    ready(id, 100 + id);
  }
  EXPECT_EQ(seats_of(*host, {1, 2, 3}), (std::vector<std::int32_t>{1, 2, 3}));
  env.clear();
  host->set_config(0, 0, 0, 0);
  EXPECT_EQ(seats_of(*host, {1, 2, 3}), (std::vector<std::int32_t>{1, -1, -1}));
  EXPECT_TRUE(env.logged("member 2 (G2) has no seat in battle; it watches"));
  EXPECT_TRUE(env.logged("member 3 (G3) has no seat in battle; it watches"));
  ASSERT_EQ(env.notes_of(3).size(), 2u);
  EXPECT_EQ(env.notes_of(3)[0].title, "G2 is watching");
  EXPECT_EQ(env.notes_of(3)[0].text, "There's no free seat for them in this mode.");
  // The mode change clears the ready state of the guests, even of member 1, whose seat didn't
  // change. The host, first in the member list, stays ready.
  for (std::uint32_t id = 1; id <= 3; ++id) EXPECT_FALSE(host->find_member(id)->ready);
  EXPECT_TRUE(host->members().front().ready);
  host->set_config(1, 0, 0, 0);  // back to four seats: nobody is seated by itself
  EXPECT_EQ(seats_of(*host, {1, 2, 3}), (std::vector<std::int32_t>{1, -1, -1}));
}

// Seat 3 disappears and the host must still play, so one guest has to give way. A guest that
// didn't choose its seat goes before one that did; if both or neither chose, the one in seat 1
// goes.
TEST_F(HostTest, AHostDisplacedByAModeChangeTakesTheSeatOfAnUnchosenGuest) {
  struct Case {
    bool first_chose;   // the guest in seat 0
    bool second_chose;  // the guest in seat 1
    std::uint32_t watcher;
  } cases[] = {{false, false, 2}, {true, true, 2}, {false, true, 1}, {true, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first_chose) + std::to_string(c.second_chose));
    auto config = base_config();
    config.mode = 1;
    config.host_seat = 3;
    make(config);
    env.clear();
    admit(1, 101, "G1");
    admit(2, 102, "G2");
    // The guests fill the lowest free seats, which leaves seat 2 empty for the moves below.
    ASSERT_EQ(seats_of(*host, {1, 2}), (std::vector<std::int32_t>{0, 1}));
    // Choosing a seat: away and back again sets the flag.
    if (c.first_chose) seat_request(*this, 101, 2), seat_request(*this, 101, 0);
    // Going to seat 2 and back leaves the seating as it was, so the flag is the one thing that
    // differs between the cases.
    if (c.second_chose) seat_request(*this, 102, 2), seat_request(*this, 102, 1);
    ASSERT_EQ(seats_of(*host, {1, 2}), (std::vector<std::int32_t>{0, 1}));
    host->set_config(0, 0, 0, 0);
    // Member 1 sat in seat 0 and member 2 in seat 1, so the watcher's number tells which seat the
    // host must hold now.
    const std::int32_t freed = c.watcher == 1 ? 0 : 1;
    EXPECT_EQ(host->find_member(c.watcher)->seat, -1);
    EXPECT_EQ(host->host_seat(), freed);
    EXPECT_EQ(env.count_lines("has no seat in battle; it watches"), 1u);
  }
}

// Members 1 and 2 start in seats 1 and 2. A granted request exchanges the two, giving {2, 1}, so
// the holder gets a seat and isn't turned out. The host's seat and a seat number past the last one
// leave things unchanged, while -1 is granted to anybody and frees the seat.
TEST_F(HostTest, ASeatRequestSwapsOnlyWithAnUnchosenIdleHolder) {
  struct Case {
    const char* name;
    void (*holder)(HostTest&);  // prepares the holder of seat 2 (member 2 on 102)
    std::int8_t wanted;
    std::vector<std::int32_t> seats;  // members 1 and 2 afterwards
  } cases[] = {
      {"idle and placed", [](HostTest&) {}, 2, {2, 1}},
      {"ready", [](HostTest& t) { t.ready(2, 102); }, 2, {1, 2}},
      {"chose", [](HostTest& t) { seat_request(t, 102, 3), seat_request(t, 102, 2); }, 2, {1, 2}},
      {"the host's seat", [](HostTest&) {}, 0, {1, 2}},
      {"beyond the seats", [](HostTest&) {}, 4, {1, 2}},
      {"give up", [](HostTest&) {}, -1, {-1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(base_config());
    host->set_config(1, 0, 0, 0);
    admit(1, 101, "G1");
    admit(2, 102, "G2");
    // The holder must be ready or have chosen before the request comes in, since the request is
    // decided when it arrives.
    c.holder(*this);
    seat_request(*this, 101, c.wanted);
    EXPECT_EQ(seats_of(*host, {1, 2}), c.seats);
  }
}

// Handicaps count in mode 0 alone, where 11 becomes 10 and -2 becomes 0; the other modes set both
// to 0. The highest stage depends on the mode: 300 becomes 254 in mode 0 and 40 becomes 29 in mode
// 2. A negative stage becomes 0.
TEST_F(HostTest, ConfigurationIsClamped) {
  struct Case {
    std::uint8_t mode;
    std::int32_t stage, red, blue;
    std::uint8_t stage_out, red_out, blue_out, seats;
  } cases[] = {
      {2, 40, 5, 5, 29, 0, 0, 2},
      {0, 300, 11, 3, 254, 10, 3, 2},
      {1, -5, 4, 4, 0, 0, 0, 4},
      {0, 29, -2, 10, 29, 0, 10, 2},
  };
  for (const Case& c : cases) {
    host->set_config(c.mode, c.stage, c.red, c.blue);
    // The roster shows the new values at once, without a service call. One host runs through all
    // cases, so a value left over from the row before would show up here.
    const s::Roster r = host->roster();
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_EQ(r.stage, c.stage_out);
    EXPECT_EQ(r.handicap[0], c.red_out);
    EXPECT_EQ(r.handicap[1], c.blue_out);
    EXPECT_EQ(r.seats, c.seats);
  }
}

TEST_F(HostTest, ManyChangesBetweenTwoServicesPublishOneRoster) {
  admit(1, 101, "G1");
  ready(1, 101);
  host->set_config(0, 5, 3, 4);
  env.clear();
  // The first service sends the roster with all changes since the last one; the second finds
  // nothing new and sends nothing.
  host->service(now);
  host->service(now);
  const auto rosters = env.of(s::MsgType::ROSTER, 101);
  ASSERT_EQ(rosters.size(), 1u);
  s::Roster r;
  ASSERT_EQ(s::decode_roster(rosters[0].bytes.data(), rosters[0].bytes.size(), r), s::DecodeResult::ok);
  // The message must carry the latest revision, not that of an earlier change.
  EXPECT_EQ(r.revision, host->roster_revision());
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0], (s::RosterEntry{0, 0, 0x1D, 0, 2, 4, "Hosty", ""}));
  EXPECT_EQ(r.entries[1], (s::RosterEntry{1, 1, 0x14, 0xFFFF, 0, 0, "G1", ""}));  // ready was cleared
  EXPECT_EQ(env.notes_of(0).size(), 1u);
}

// The keys are sorted before hashing, so two machines that store the same settings in another
// order agree: both spellings of a and b give 0x49830da8. Arrays, broken text and empty text give
// the same value as an empty object.
TEST(SettingsHash, SortsKeysAndIgnoresAnythingButAnObject) {
  struct Case {
    const char* json;
    std::uint32_t hash;
  } cases[] = {
      {"{}", 0x811C9DC5u},        {"[1,2]", 0x811C9DC5u},           {"not json", 0x811C9DC5u},
      {"", 0x811C9DC5u},          {"{\"b\":2,\"a\":\"x\"}", 0x49830da8u}, {"{\"a\":\"x\",\"b\":2}", 0x49830da8u},
      {"{\"video.vsync\":true}", 0xd68fea8cu},
  };
  for (const Case& c : cases) EXPECT_EQ(s::settings_hash(c.json), c.hash) << c.json;
}

TEST_F(HostTest, StartFreezesTheSeatsIntoTheStartMessage) {
  auto c = base_config();
  // Asks the host to supply a tag itself; the match is expected to get 1. Zero can't serve as a
  // match tag because datagrams of the lobby phase use it.
  c.tag = 0;
  c.synced_settings = "{\"a\":1}";
  c.synced_hash = 0x1234;
  c.handicap_red = 4;
  c.handicap_blue = 6;
  c.stage = 9;
  c.tick_order = 0;
  c.simK = 2.5f;
  make(c);
  start_with(1);
  s::MatchConfig expected;
  expected.tag = 1;
  expected.seed = 77;
  expected.mode = 0;
  expected.stage = 9;
  expected.seats = 2;
  expected.slotMask = 0x03;
  // Indexed by seat: the host is member 0 in seat 0, the guest member 1 in seat 1, and the two
  // seats that the mode doesn't have are marked empty.
  expected.members = {0, 1, s::kNoMember, s::kNoMember};
  expected.handicap = {4, 6};
  expected.tickOrder = 0;
  expected.simK = 2.5f;
  // The interval and the largest delay aren't set in this test, so these two check the defaults of
  // the configuration.
  expected.interval = 30;
  expected.maxDelay = 8;
  expected.synced = 0x1234;
  expected.settings = "{\"a\":1}";
  expected.build = c.build;
  expected.content = c.content;
  expected.mods = "a@1,b@2";
  std::vector<std::uint8_t> golden;
  // START itself still travels with the tag 0, and the guest learns the match tag from its body.
  // Comparing the encoded bytes checks every field on the wire at once.
  s::encode_start(golden, 0, expected);
  const auto starts = env.of(s::MsgType::START, 101);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].bytes, golden);
  EXPECT_EQ(host->match(), expected);
  EXPECT_TRUE(env.logged("start mode=battle stage=9 seats=0:0,1:1 seed=77 tag=00000001"));
  EXPECT_TRUE(env.logged("delay slot=0 d=2 path_us=0 reason=init"));
  {
    // The lock has a scope of its own, so it is released before the host is called again below.
    std::lock_guard<std::mutex> hold(env.state->lock);
    EXPECT_EQ(env.state->config, expected);
    EXPECT_EQ(env.state->local_seat, 0);
  }
  EXPECT_EQ(env.events_of(s::EventKind::started).size(), 1u);
  EXPECT_EQ(env.notes_of(1).size(), 1u);
  EXPECT_FALSE(host->start(now));  // once

  make(base_config());
  env.clear();
  // With four seats all mask bits are set. The tag given in the configuration isn't zero this time
  // and is kept as it is.
  start_with(3, 1);
  EXPECT_EQ(host->match().slotMask, 0x0F);
  EXPECT_EQ(host->match().members, (std::array<std::uint32_t, 4>{0, 1, 2, 3}));
  EXPECT_TRUE(env.logged("start mode=2v2 stage=3 seats=0:0,1:1,2:2,3:3 seed=77 tag=0a0b0c0d"));
}

TEST_F(HostTest, AutoStartWaitsForADownlinkReportAndOneAndAHalfSeconds) {
  auto c = base_config();
  c.auto_start = 1;
  make(c);
  const std::int64_t joined = now;
  admit(1, 101, "G1");
  ready(1, 101);
  // The guest is ready, but it has sent no downlink report and no time has passed.
  host->service(now);
  EXPECT_FALSE(host->started());
  s::InputMsg report;
  report.down_p99 = 1000;  // 100 ms
  input(101, report);
  // The report is there now, so the one nanosecond missing from 1.5 s is what holds the start
  // back.
  now = joined + 1'499'999'999;
  host->service(now);
  EXPECT_FALSE(host->started());
  now = joined + 1'500'000'000;
  host->service(now);
  ASSERT_TRUE(host->started());
  // The report of 1000 units of 100 µs is the path of 100000 µs. It raises the first delay to 4,
  // where a path of 0 gave 2.
  EXPECT_TRUE(env.logged("delay slot=0 d=4 path_us=100000 reason=init"));
  EXPECT_EQ(host->delay().current, 4);
}

// Both limits are inclusive: 2048 bytes of settings and 1023 bytes of mods still start, and one
// byte more in either refuses. The member is ready in all cases, so the size decides.
TEST_F(HostTest, OversizedSettingsOrModsRefuseTheStart) {
  struct Case {
    std::size_t settings;
    std::size_t mods;
    bool starts;
    const char* line;
  } cases[] = {
      {2048, 1023, true, nullptr},
      {2049, 3, false, "start refused: the synced settings text is 2049 bytes (at most 2048)"},
      {10, 1024, false, "start refused: the mods text is 1024 bytes (at most 1023)"},
  };
  for (const Case& c : cases) {
    auto config = base_config();
    config.synced_settings = std::string(c.settings, 'x');
    config.mods = std::string(c.mods, 'm');
    make(config);
    env.clear();
    // The HELLO takes its mods from the fixture's current configuration, so the long mods text is
    // the same on both sides and doesn't block getting ready.
    admit(1, 101);
    ready(1, 101);
    EXPECT_EQ(host->start(now), c.starts);
    EXPECT_EQ(env.of(s::MsgType::START).size(), c.starts ? 1u : 0u);
    if (c.line != nullptr) {
      // Shows the last log line if the expected one is missing. The test for an empty list is
      // needed because back() on an empty vector is undefined.
      EXPECT_TRUE(env.logged(c.line)) << (env.lines.empty() ? "" : env.lines.back());
      EXPECT_EQ(env.notes_of(3).back().title, "The match can't start");
    }
  }
}

}  // namespace
