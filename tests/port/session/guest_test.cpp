// The guest side: the handshake, the roster, the start and its delay, the
// tick stream, desyncs and every way the session ends.
#include <gtest/gtest.h>

#include <memory>

#include "port/session/session_fakes.h"
#include "qstl/session/guest.h"

namespace {

namespace s = qstl::session;
using session_fakes::FakeEnv;
using session_fakes::pad_of;

// kLink is the connection that the fake environment lists as this machine's own. kTag is the tag
// that start() hands out for the match. kMe has to agree in the configuration, WELCOME, the roster
// and START.
constexpr std::uint32_t kLink = 5;
constexpr std::uint32_t kTag = 0x55;
constexpr std::uint32_t kMe = 7;

// One guest runs against a FakeEnv that records what it sends, logs and reports. The guest gets
// the time as an argument, so a test moves `now` by hand and then calls service() or delivers a
// message.
class GuestTest : public ::testing::Test {
 public:
  static s::GuestConfig base_config() {
    s::GuestConfig c;
    c.member = kMe;
    c.secret = 0xABCDEF;
    c.name = "Gina";
    c.build = session_fakes::digest_of(0xB1);
    c.content = session_fakes::digest_of(0xC1);
    c.mods = "a@1";
    return c;
  }
  void SetUp() override { make(base_config()); }
  // A test can call this again: it replaces both the environment and the guest, so messages,
  // events and log lines start empty, while `now` keeps its value. The link goes into `own`
  // because the guest turns away a connection that is not listed there.
  void make(const s::GuestConfig& c) {
    env = std::make_unique<FakeEnv>();
    env->own.insert(kLink);
    guest = std::make_unique<s::Guest>(*env, c);
  }
  void connect() { guest->on_connected(kLink, 0, now, ""); }
  // A receive time of 0 stands for `now`. Passing a later one gives a packet a travel time without
  // moving the test's clock, as the round trip samples do with now + 40 ms.
  void from_host(const std::vector<std::uint8_t>& bytes, std::int64_t receive = 0) {
    guest->on_datagram(kLink, bytes.data(), bytes.size(), receive != 0 ? receive : now, now);
  }
  void welcome(std::uint8_t role = 1) {
    std::vector<std::uint8_t> out;
    s::encode_welcome(out, 0, s::Welcome{kMe, role});
    from_host(out);
  }
  // This member's entry is at index 1, where the tests look for its name and seat. A my_seat of
  // 255 means that it has no seat.
  void roster(std::uint32_t revision, std::uint8_t seats, std::uint8_t my_seat, const std::string& name = "Gina",
              std::uint8_t flags = s::RosterEntry::kVerified | s::RosterEntry::kContentMatches) {
    s::Roster r;
    r.revision = revision;
    r.seats = seats;
    r.entries.push_back(s::RosterEntry{0, 0, 0x1D, 0, 2, 4, "Hosty", ""});
    r.entries.push_back(s::RosterEntry{kMe, my_seat, flags, 10, 0, 1, name, ""});
    std::vector<std::uint8_t> out;
    s::encode_roster(out, 0, r);
    from_host(out);
  }
  // START with this member in seat 1 of two (or as a watcher).
  void start(bool seated = true) {
    s::MatchConfig m;
    m.tag = kTag;
    m.seats = 2;
    m.slotMask = 3;
    // The index is the seat. With 99 in seat 1 this guest is in none of the seats and only
    // watches. START itself travels with tag 0, because the guest learns kTag from its contents.
    m.members = {0, seated ? kMe : 99, s::kNoMember, s::kNoMember};
    std::vector<std::uint8_t> out;
    s::encode_start(out, 0, m);
    from_host(out);
  }
  void join_and_start(bool seated = true) {
    connect();
    welcome();
    roster(1, 2, 1);
    start(seated);
  }
  void ticks(const s::TicksMsg& t, std::int64_t receive = 0) {
    std::vector<std::uint8_t> out;
    // The tag follows the guest's state, so the same helper can feed clock samples before START
    // and confirmed ticks after it.
    s::encode_ticks(out, guest->started() ? kTag : 0, t);
    from_host(out, receive);
  }
  static s::TicksMsg tick_run(std::uint32_t first, std::uint32_t count) {
    s::TicksMsg t;
    t.slotMask = 3;
    t.first = first;
    for (std::uint32_t k = 0; k < count; ++k) {
      s::TickPads p;
      // Seat 0's pad is made from the tick number, so a pad shows which tick it belongs to:
      // tick_run(5, 3) holds pad_of(5), pad_of(6) and pad_of(7).
      p.pads[0] = pad_of(static_cast<std::uint16_t>(first + k));
      t.ticks.push_back(p);
    }
    return t;
  }
  void command(s::CommandKind kind, std::uint32_t a, std::uint32_t b = 0, s::PadRecord pad = {},
               const char* text = nullptr) {
    s::SessionCommand c;
    c.kind = kind;
    c.a = a;
    c.b = b;
    c.c = b;
    c.pad = pad;
    if (text != nullptr) std::snprintf(c.text, sizeof c.text, "%s", text);
    guest->on_command(c, now);
  }
  s::InputMsg last_input() const {
    const auto all = env->of(s::MsgType::INPUT);
    s::InputMsg m;
    // EXPECT is used because ASSERT returns without a value, which does not compile here. If no
    // INPUT was sent, the check fails and the caller gets a default message.
    EXPECT_FALSE(all.empty());
    if (!all.empty()) {
      EXPECT_EQ(s::decode_input(all.back().bytes.data(), all.back().bytes.size(), m), s::DecodeResult::ok);
    }
    return m;
  }
  s::EndRecord end() const {
    std::lock_guard<std::mutex> hold(env->state->lock);
    return env->state->end;
  }
  template <typename Encode, typename Msg>
  void host_says(Encode encode, const Msg& m, std::uint32_t tag = 0) {
    std::vector<std::uint8_t> out;
    encode(out, tag, m);
    from_host(out);
  }

  // Members are destroyed in reverse order, so the guest goes before the environment it was given.
  std::unique_ptr<FakeEnv> env;
  std::unique_ptr<s::Guest> guest;
  // In nanoseconds: 500'000'000 is half a second. Dividing by 1000 gives the microseconds that the
  // echo and sent fields of TICKS use.
  std::int64_t now = 5'000'000'000;
};

TEST_F(GuestTest, EveryEndingHasItsCodeKeyAndMessage) {
  struct Case {
    const char* name;
    // A lambda without captures converts to this plain function pointer, so each case receives the
    // fixture as an argument. The comma operator runs the calls of a case from left to right.
    void (*run)(GuestTest&);
    std::int32_t code;
    const char* key;
    const char* message;
    // False where the end is recorded but the guest goes on: when the host is lost in a match, the
    // code, key and message are set, yet ended() is false and there is no `ended` event.
    bool ended;
  } cases[] = {
      {"leave", [](GuestTest& t) { t.connect(), t.welcome(), t.command(s::CommandKind::leave, 0, 1); }, 1, "left",
       "You left the game.", true},
      {"lobby closed",
       [](GuestTest& t) { t.connect(), t.welcome(), t.guest->on_disconnected(kLink, "remote disconnect", t.now); }, 2,
       "host_left", "The host closed the lobby.", true},
      {"host lost in the match",
       [](GuestTest& t) { t.join_and_start(), t.guest->on_disconnected(kLink, "timeout", t.now); }, 2, "host_left",
       "The match can't go on without the host.", false},
      {"removed with a text",
       [](GuestTest& t) { t.join_and_start(), t.host_says(s::encode_end, s::EndNotice{3, "Go away."}, kTag); }, 3,
       "dropped", "Go away.", true},
      {"removed", [](GuestTest& t) { t.join_and_start(), t.host_says(s::encode_end, s::EndNotice{3, ""}, kTag); }, 3,
       "dropped", "The host removed you from the game.", true},
      {"desync",
       [](GuestTest& t) {
         t.join_and_start();
         t.host_says(s::encode_desync, s::Desync{60, 0, 1, 2}, kTag);
         t.now += 500'000'000;
         t.guest->service(t.now);
       },
       4, "desync", "Desync at tick 60. The match was stopped on every machine.", true},
      {"own seat dropped",
       [](GuestTest& t) { t.join_and_start(), t.host_says(s::encode_drop, s::Drop{1, 9, 2}, kTag); }, 5, "dropped",
       "You were disconnected from the game.", true},
      {"no welcome", [](GuestTest& t) { t.connect(), t.guest->on_disconnected(kLink, "timeout", t.now); }, 5, "error",
       "Couldn't connect to the host.", true},
      {"refused", [](GuestTest& t) { t.connect(), t.host_says(s::encode_refuse, s::Refuse{2, "Nope\n"}); }, 6, "error",
       "Nope\n", true},
      {"refused with code 7",
       [](GuestTest& t) {
         std::vector<std::uint8_t> out;
         s::encode_refuse(out, 0, s::Refuse{1, "x"});
         out[8] = 7;  // the code byte
         t.connect();
         t.from_host(out);
       },
       6, "error", "The host refused the connection.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh guest. After the loop env still belongs to the last case, and the log
    // check that follows relies on its refusal, so a new case has to go before that one.
    make(base_config());
    c.run(*this);
    const s::EndRecord e = end();
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.key, c.key);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(guest->ended(), c.ended);
    EXPECT_EQ(env->events_of(s::EventKind::ended).size(), c.ended ? 1u : 0u);
  }
  // A REFUSE text is logged with its control characters escaped.
  EXPECT_TRUE(env->logged("the host refused the connection: The host refused the connection."));
  make(base_config());
  connect();
  // The line break would start a log line of its own if it were written as it is. The end record
  // does keep it, as the "refused" case above shows.
  host_says(s::encode_refuse, s::Refuse{2, "Nope\nqstl: net: forged"});
  EXPECT_TRUE(env->logged("the host refused the connection: Nope\\x0aqstl: net: forged"));
}

TEST_F(GuestTest, OneHelloGoesToItsOwnConnectionOnly) {
  guest->on_connected(9, 0, now, "");  // a stranger's inbound link
  EXPECT_TRUE(env->of(s::MsgType::HELLO).empty());
  EXPECT_EQ(env->disconnects.back(), std::make_pair(9u, 0u));
  EXPECT_TRUE(env->logged("ignoring connection 9 that this machine did not open"));
  connect();
  env->own.insert(6);
  guest->on_connected(6, 0, now, "");
  const auto hellos = env->of(s::MsgType::HELLO);
  ASSERT_EQ(hellos.size(), 1u);
  EXPECT_EQ(hellos[0].peer, kLink);
  EXPECT_TRUE(hellos[0].reliable);
  EXPECT_EQ(hellos[0].tag(), 0u);
  s::Hello h;
  ASSERT_EQ(s::decode_hello(hellos[0].bytes.data(), hellos[0].bytes.size(), h), s::DecodeResult::ok);
  EXPECT_EQ(h, (s::Hello{1, kMe, 0xABCDEF, 0, "Gina", base_config().build, base_config().content, "a@1"}));

  auto c = base_config();
  c.secret = 0x51534C424F540002ull;  // a test bot's
  c.test_bot = 1;
  make(c);
  connect();
  EXPECT_EQ(env->of(s::MsgType::HELLO).size(), 1u);  // the bots' own guests may use it
}

TEST_F(GuestTest, RosterRevisionsAndTheWatchingNotice) {
  connect();
  welcome();
  roster(5, 4, 2, "Ev\nil");
  EXPECT_EQ(guest->roster().revision, 5u);
  EXPECT_EQ(guest->roster().entries[1].name, "Evil");
  roster(4, 4, 3);
  EXPECT_EQ(guest->roster().entries[1].seat, 2);  // older: ignored
  roster(5, 4, 1);
  EXPECT_EQ(guest->roster().entries[1].seat, 1);  // the same revision is taken again
  // The match shrinks from four seats to two and this member goes from seat 1 to none, which
  // brings the notice. In the second half the seats shrink too, but the member keeps seat 0 and no
  // notice comes.
  roster(6, 2, 255);
  auto notes = env->notes_of(3);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "You're watching");
  EXPECT_EQ(notes[0].text, "The new mode has no free seat for you.");
  EXPECT_EQ(env->notes_of(0).size(), 3u);

  make(base_config());
  connect();
  welcome();
  roster(1, 4, 0);
  roster(2, 2, 0);
  EXPECT_TRUE(env->notes_of(3).empty());
}

TEST_F(GuestTest, LobbyRequestsAskForTheSeatThenGetReady) {
  auto c = base_config();
  c.wanted_seat = 1;
  c.auto_ready = 1;
  make(c);
  connect();
  welcome();
  roster(1, 2, 255);
  roster(2, 2, 255);  // within 250 ms: no second seat request
  auto requests = env->of(s::MsgType::REQUEST);
  ASSERT_EQ(requests.size(), 1u);
  s::Request r;
  ASSERT_EQ(s::decode_request(requests[0].bytes.data(), requests[0].bytes.size(), r), s::DecodeResult::ok);
  EXPECT_EQ(r, (s::Request{1, 1}));
  // The wanted seat is now taken, so the guest goes on to ask for ready: kind 2, value 1. `now`
  // has not moved since the seat request, so the 250 ms pause does not hold this request back.
  roster(3, 2, 1);
  requests = env->of(s::MsgType::REQUEST);
  ASSERT_EQ(requests.size(), 2u);
  ASSERT_EQ(s::decode_request(requests[1].bytes.data(), requests[1].bytes.size(), r), s::DecodeResult::ok);
  EXPECT_EQ(r, (s::Request{2, 1}));
}

TEST_F(GuestTest, TheFirstDelayComesFromTheMeasuredPath) {
  struct Case {
    const char* name;
    bool samples;
    std::int32_t fixed;
    const char* line;
    std::int32_t delay;
  } cases[] = {
      {"no samples", false, 0, "delay slot=1 d=2 path_us=0 reason=init", 2},
      {"rtt 40 ms, p99 20 ms", true, 0, "delay slot=1 d=2 path_us=40000 reason=init", 2},
      {"fixed", true, 5, "delay slot=1 d=5 path_us=40000 reason=init", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = base_config();
    // With 5 set here the log still shows the measured path of 40000 us, but the delay is 5. With
    // 0 the path decides, and paths of 0 and 40000 us both give 2.
    config.fixed_input_delay = c.fixed;
    make(config);
    connect();
    welcome();
    if (c.samples) {
      for (int i = 0; i < 3; ++i) {
        // Our INPUT left at E; the host answered 20 ms later on the same
        // clock; the answer took 20 ms back: a 40 ms round trip.
        const auto e = static_cast<std::uint32_t>(now / 1000);
        s::TicksMsg t;
        t.echo_us = e;
        t.sent_us = e + 20'000;
        ticks(t, now + 40'000'000);
      }
      ASSERT_TRUE(guest->clock().ready());
      EXPECT_EQ(guest->clock().min_rtt(), 40'000);
    }
    start();
    EXPECT_TRUE(env->logged(c.line)) << (env->lines.empty() ? "" : env->lines.back());
    EXPECT_EQ(guest->delay().current, c.delay);
  }
}

TEST_F(GuestTest, PadsAreScheduledAheadByTheDelayAndRepeatedWhenItGrows) {
  auto c = base_config();
  // This fixes the delay at the start and not for the whole match: the path raises it to five
  // further down.
  c.fixed_input_delay = 3;
  make(c);
  join_and_start();
  s::InputMsg m = last_input();
  EXPECT_EQ(m.seat, 1);
  EXPECT_EQ(m.delay, 3);
  EXPECT_EQ(m.first, 1u);
  EXPECT_EQ(m.pads, (std::vector<s::PadRecord>(3, s::PadRecord{})));
  // Game tick t lands on tick t + 3, so ten pads fill ticks 4 to 13 behind the three empty ones.
  // No tick is confirmed yet, so the INPUT still begins at tick 1 and pads[i] belongs to tick i +
  // 1.
  for (std::uint32_t t = 1; t <= 10; ++t) command(s::CommandKind::input, t, 0, pad_of(static_cast<std::uint16_t>(t)));
  m = last_input();
  ASSERT_EQ(m.pads.size(), 13u);
  EXPECT_EQ(m.pads[3], pad_of(1));  // game tick 1 lands on tick 4
  // The links now ask for 140 ms: five ticks.
  s::TicksMsg slow;
  slow.slotMask = 3;
  // Index 1 is this guest's seat: 100 ms up and 40 ms down make the path of 140000 us. Seats 2 and
  // 3 are outside the slot mask.
  slow.up_ms = {0, 100, 255, 255};
  slow.down_ms = {0, 40, 255, 255};
  ticks(slow);
  now += 1'000'000'000;
  // With the delay now five, game tick 11 lands on tick 16. The last pad before it was on tick 13,
  // so ticks 14 and 15 have none of their own and repeat that of game tick 10.
  command(s::CommandKind::input, 11, 0, pad_of(11));
  EXPECT_TRUE(env->logged("delay slot=1 d=5 path_us=140000 reason=path"));
  m = last_input();
  ASSERT_EQ(m.pads.size(), 16u);
  EXPECT_EQ(m.pads[13], pad_of(10));  // tick 14
  EXPECT_EQ(m.pads[14], pad_of(10));  // tick 15
  EXPECT_EQ(m.pads[15], pad_of(11));  // tick 16
  // 100 ms later on: four ticks, taken at the next barrier.
  slow.up_ms = {0, 60, 255, 255};
  ticks(slow);
  now += 1'000'000'000;
  guest->service(now);
  host_says(s::encode_barrier, s::Barrier{12, 1, 0}, kTag);
  EXPECT_TRUE(env->logged("delay slot=1 d=4 path_us=0 reason=boundary"));
  command(s::CommandKind::input, 12, 0, pad_of(12));  // 12 + 4 = 16 is queued already
  m = last_input();
  // Tick 16 keeps the pad of game tick 11, and the one of game tick 12 is left out. A pad that is
  // queued for a tick is not replaced when the delay falls.
  ASSERT_EQ(m.pads.size(), 16u);
  EXPECT_EQ(m.pads[15], pad_of(11));
}

TEST_F(GuestTest, ConfirmedTicksPassOnInOrderAndAckWaitsForTheGap) {
  join_and_start();
  ticks(tick_run(1, 3));
  EXPECT_EQ(guest->ack(), 3u);
  // Ticks 5 to 7 go to the game as events at once, although 4 is missing. Only the ack stays at 3,
  // and it jumps to 7 when tick 4 fills the gap.
  ticks(tick_run(5, 3));
  EXPECT_EQ(env->events_of(s::EventKind::tick_inputs).size(), 6u);
  EXPECT_EQ(guest->ack(), 3u);
  ticks(tick_run(5, 3));  // repeats are not queued twice
  EXPECT_EQ(env->events_of(s::EventKind::tick_inputs).size(), 6u);
  ticks(tick_run(4, 1));
  EXPECT_EQ(guest->ack(), 7u);
  const auto events = env->events_of(s::EventKind::tick_inputs);
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[6].a, 4u);
  EXPECT_EQ(events[6].c, 3);
  EXPECT_EQ(events[6].pads[0], pad_of(4));
  now += 33'000'000;
  guest->service(now);
  EXPECT_EQ(last_input().ack, 7u);  // the next INPUT reports it
  // Too far ahead, or for another mask: not taken.
  ticks(tick_run(7 + 4097, 1));
  // Tick 8 is the next one after the ack, so its number is in order. What keeps it out is the mask
  // 0x0F, which differs from the match's 3.
  s::TicksMsg wide = tick_run(8, 1);
  wide.slotMask = 0x0F;
  ticks(wide);
  EXPECT_EQ(env->events_of(s::EventKind::tick_inputs).size(), 7u);
}

TEST_F(GuestTest, ADesyncAnswersWithItsLineWhileItIsAmongTheNewest64) {
  struct Case {
    std::uint32_t tick;
    std::uint8_t seat;
    bool line;
    const char* message;
  } cases[] = {
      {30, 1, false, "Desync at tick 30. The match was stopped on every machine."},
      {2100, 0, true, "Desync at tick 2100. The match was stopped on every machine."},
      {2100, 255, true, "Your game went out of sync at tick 2100. The players go on without you."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tick);
    make(base_config());
    join_and_start();
    // Seventy lines are stored, for ticks 30 to 2100. With room for 64, the six oldest, ticks 30
    // to 180, are gone, so the desync at tick 30 finds no line to send and the one at 2100 does.
    for (std::uint32_t k = 1; k <= 70; ++k) {
      const std::string line = "C " + std::to_string(30 * k);
      command(s::CommandKind::checksum, 30 * k, 0xC0 + k, {}, line.c_str());
    }
    host_says(s::encode_desync, s::Desync{c.tick, c.seat, 1, 2}, kTag);
    const auto lines = env->of(s::MsgType::DESYNC_LINE);
    ASSERT_EQ(lines.size(), c.line ? 1u : 0u);
    if (c.line) {
      s::DesyncLine l;
      ASSERT_EQ(s::decode_desync_line(lines[0].bytes.data(), lines[0].bytes.size(), l), s::DecodeResult::ok);
      EXPECT_EQ(l, (s::DesyncLine{2100, "C 2100"}));
      EXPECT_EQ(lines[0].tag(), kTag);
    }
    // The host's line comes after the desync notice and still reaches the record, because the
    // guest waits 500 ms before it ends. The two service() calls below test that limit to the
    // nanosecond.
    host_says(s::encode_desync_line, s::DesyncLine{c.tick, "C host"}, kTag);
    now += 499'999'999;
    guest->service(now);
    EXPECT_FALSE(guest->ended());
    now += 1;
    guest->service(now);
    const s::EndRecord e = end();
    EXPECT_EQ(e.code, 4);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.tick, c.tick);
    EXPECT_EQ(e.seat, c.seat);
    EXPECT_EQ(e.host_line, "C host");
  }
}

TEST_F(GuestTest, TheEndOfTheMatchAndByeOnlyRecordTheEndDuringTheMatch) {
  join_and_start();
  // Notice code 8 during the match stores the end and marks the host as gone, but leaves the guest
  // running. Code 3 is different: in the table of endings it ends the guest at once.
  host_says(s::encode_end, s::EndNotice{8, "The match is over."}, kTag);
  EXPECT_FALSE(guest->ended());
  EXPECT_TRUE(guest->host_gone());
  EXPECT_EQ(end().code, 2);
  EXPECT_EQ(end().key, "host_left");
  host_says(s::encode_bye, s::Bye{1}, kTag);
  EXPECT_FALSE(guest->ended());

  make(base_config());
  connect();
  welcome();
  host_says(s::encode_bye, s::Bye{1});
  EXPECT_TRUE(guest->ended());
  EXPECT_EQ(end().message, "The host closed the lobby.");
}

TEST_F(GuestTest, LeaveReasonsTwoAndThreeOnlySayBye) {
  for (const std::uint8_t reason : {2, 3}) {
    make(base_config());
    connect();
    welcome();
    command(s::CommandKind::leave, 0, reason);
    const auto requests = env->of(s::MsgType::REQUEST);
    ASSERT_EQ(requests.size(), 1u);
    s::Request r;
    ASSERT_EQ(s::decode_request(requests[0].bytes.data(), requests[0].bytes.size(), r), s::DecodeResult::ok);
    EXPECT_EQ(r, (s::Request{3, 0}));
    const auto byes = env->of(s::MsgType::BYE);
    ASSERT_EQ(byes.size(), 1u);
    EXPECT_EQ(byes[0].bytes.back(), reason);
    EXPECT_FALSE(guest->ended());
  }
  make(base_config());
  join_and_start();
  // Once the match has started, leaving sends no lobby request. The BYE carries the match's tag,
  // and reason 1 ends the guest, which reasons 2 and 3 did not.
  command(s::CommandKind::leave, 0, 1);
  EXPECT_TRUE(env->of(s::MsgType::REQUEST).empty());
  ASSERT_EQ(env->of(s::MsgType::BYE).size(), 1u);
  EXPECT_EQ(env->of(s::MsgType::BYE)[0].tag(), kTag);
  EXPECT_TRUE(guest->ended());
}

// The sent counter holds the hello, the lobby requests and the inputs; the
// desync line and the leave messages (the lobby request to leave and the
// bye) go out uncounted.
TEST_F(GuestTest, TheSentCounterHoldsTheHelloTheRequestsAndTheInputs) {
  // Adds up the recorded messages of the three counted types, without the request to leave. It
  // captures by reference and so reads whatever environment is current, also after the second
  // make().
  auto counted = [&] {
    std::uint64_t total = 0;
    for (const s::MsgType type : {s::MsgType::HELLO, s::MsgType::REQUEST, s::MsgType::INPUT}) {
      for (const FakeEnv::Sent& m : env->of(type)) {
        s::Request r;
        const bool leaving = type == s::MsgType::REQUEST &&
                             s::decode_request(m.bytes.data(), m.bytes.size(), r) == s::DecodeResult::ok &&
                             r == s::Request{3, 0};
        if (!leaving) total += m.bytes.size();
      }
    }
    return total;
  };
  // In the lobby: a seat request, a ready request, inputs, then leaving.
  s::GuestConfig c = base_config();
  // The guest wants seat 0 and the roster gives it seat 1, so it sends a seat request. With
  // set_ready() and the leave command that makes three requests, of which counted() takes the
  // first two.
  c.wanted_seat = 0;
  make(c);
  connect();
  welcome();
  roster(1, 2, 1);
  now += 40'000'000;
  guest->service(now);
  guest->set_ready(1);
  command(s::CommandKind::leave, 0, 2);
  ASSERT_EQ(env->of(s::MsgType::REQUEST).size(), 3u);
  ASSERT_EQ(env->of(s::MsgType::BYE).size(), 1u);
  ASSERT_FALSE(env->of(s::MsgType::INPUT).empty());
  EXPECT_EQ(guest->bytes_sent(), counted());
  // In the match: a desync line, then the bye.
  make(base_config());
  join_and_start();
  command(s::CommandKind::checksum, 30, 0xC1, {}, "C 30");
  host_says(s::encode_desync, s::Desync{30, 1, 1, 2}, kTag);
  command(s::CommandKind::leave, 0, 2);
  ASSERT_EQ(env->of(s::MsgType::DESYNC_LINE).size(), 1u);
  ASSERT_EQ(env->of(s::MsgType::BYE).size(), 1u);
  EXPECT_EQ(guest->bytes_sent(), counted());
}

TEST_F(GuestTest, TenSecondsOfHostSilence) {
  for (const bool match : {false, true}) {
    SCOPED_TRACE(match);
    make(base_config());
    if (match) {
      join_and_start();
    } else {
      connect();
      welcome();
    }
    // Exactly ten seconds of silence is still accepted; one nanosecond more is not. In the lobby
    // the guest then ends, while in the match it records the end, reports the host as gone and
    // goes on.
    now += 10'000'000'000;
    guest->service(now);
    EXPECT_EQ(env->count_lines("no packet from the host for 10 s"), 0u);
    now += 1;
    guest->service(now);
    EXPECT_TRUE(env->logged("no packet from the host for 10 s"));
    EXPECT_EQ(end().code, 5);
    EXPECT_EQ(end().key, "error");
    EXPECT_EQ(end().message, match ? "You were disconnected from the game." : "Lost the connection to the host.");
    EXPECT_EQ(guest->ended(), !match);
    EXPECT_EQ(guest->host_gone(), match);
  }
}

TEST_F(GuestTest, LobbyNewsOfTheHostLeavingWaitsForSilenceDuringTheMatch) {
  connect();
  welcome();
  guest->on_lobby_host_left(now);
  EXPECT_TRUE(guest->ended());
  EXPECT_EQ(end().message, "The host closed the lobby.");

  make(base_config());
  join_and_start();
  now += 500'000'000;
  guest->on_lobby_host_left(now);  // heard 0.5 s ago: pending
  EXPECT_TRUE(env->logged("lobby says the host left; the match ends once its connection is silent"));
  EXPECT_EQ(end().code, 0);
  // The second is counted from the host's last packet and not from the lobby's news, which came
  // half a second after that packet.
  now += 499'999'999;
  guest->service(now);  // silent for 0.999999999 s
  EXPECT_EQ(end().code, 0);
  now += 1;
  guest->service(now);
  EXPECT_TRUE(env->logged("the host's connection is silent too"));
  EXPECT_EQ(end().code, 2);
  EXPECT_EQ(end().message, "The match can't go on without the host.");
  EXPECT_FALSE(guest->ended());
  EXPECT_TRUE(guest->host_gone());
}

TEST(GuestFields, DownP99AtItsEdges) {
  struct Case {
    // The input is in microseconds and the field in steps of 100, rounded up: 101 gives 2 and
    // 20'000 gives 200. The result stays within 1 to 65535, so zero and negative input give 1 and
    // 6'553'501 gives 0xFFFF.
    std::int32_t v;
    std::uint16_t out;
  } cases[] = {{-5, 1},   {0, 1},       {1, 1},           {100, 1}, {101, 2},
               {20'000, 200}, {6'553'500, 0xFFFF}, {6'553'501, 0xFFFF}, {6'553'401, 0xFFFF}, {6'553'400, 65534}};
  for (const Case& c : cases) EXPECT_EQ(s::Guest::down_p99_field(c.v), c.out) << c.v;
}

TEST_F(GuestTest, TheSyncLineComesOnceASecond) {
  auto c = base_config();
  c.phase_sync = 1;
  make(c);
  join_and_start();
  const auto e = static_cast<std::uint32_t>(now / 1000);
  s::TicksMsg t;
  t.slotMask = 3;
  t.echo_us = e;
  t.sent_us = e + 20'000;
  ticks(t, now + 40'000'000);
  command(s::CommandKind::tick_info, 44);
  for (int i = 0; i < 5; ++i) {
    // The calls come at 0, 0.5, 1, 1.5 and 2 seconds, and those at 0, 1 and 2 write a line. The
    // offset is 0 because the host's time, e + 20 ms, is halfway between sending at e and
    // receiving at e + 40 ms.
    guest->service(now);
    now += 500'000'000;
  }
  EXPECT_EQ(env->count_lines("sync tick=44 offset_us=0 rtt_us=40000 "), 3u);
}

}  // namespace
