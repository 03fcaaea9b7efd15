// Lockstep matches of two to four seats in one process: a host and its
// guests (or the test bots) on the in-process hub with delay, jitter, loss
// and duplication, each machine with a fake game that folds every tick's
// pads into a running CRC and reports it every 30 ticks. All on this
// thread, on the hub's injected clock, in bounded loops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "qstl/session/bots.h"
#include "qstl/session/endpoint.h"
#include "qstl/session/game_link.h"
#include "qstl/session/guest.h"
#include "qstl/session/host.h"
#include "qstl/session/mem_hub.h"
#include "qstl/session/replay_log.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"

namespace {

namespace s = qstl::session;
namespace net = qstl::net;

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kRetrace = 16'683'333;
constexpr std::uint64_t kSecretBase = 0x5000;

std::uint32_t crc_add(std::uint32_t crc, const void* data, std::size_t size) {
  crc = ~crc;
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Every seat's pad for a game tick, different for every (seat, tick).
s::PadRecord script(int seat, std::uint32_t tick) {
  s::PadRecord p;
  p.buttons = static_cast<std::uint16_t>(tick);
  p.stick_x = static_cast<std::int8_t>(seat + 1);
  p.stick_y = static_cast<std::int8_t>(tick >> 16);
  p.trigger_l = static_cast<std::uint8_t>(tick * 7);
  return p;
}

class FakeGameHooks final : public s::GameHooks {
 public:
  explicit FakeGameHooks(const std::int64_t& clock) : clock_(clock) {}
  std::int64_t now() override { return clock_; }
  std::uint32_t rebase_clock(std::int64_t moment) override {
    const std::int64_t at = std::max(moment, clock_);
    return static_cast<std::uint32_t>((at + kRetrace - 1) / kRetrace);
  }
  void hold_until(std::uint32_t) override {}
  std::int64_t retrace_time(std::uint32_t n) override { return static_cast<std::int64_t>(n) * kRetrace; }
  std::int64_t next_retrace_time() override { return (clock_ / kRetrace + 1) * kRetrace; }
  std::int64_t late_sample_delay() override { return 0; }
  void log(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;

 private:
  const std::int64_t& clock_;
};

struct Record {
  std::uint32_t tick = 0;
  std::uint8_t mask = 0;
  std::array<s::PadRecord, 4> pads{};
  friend bool operator==(const Record&, const Record&) = default;
};

struct Machine {
  explicit Machine(const std::int64_t& clock) : hooks(clock) {}
  std::string name;
  std::uint32_t member = 0;
  std::unique_ptr<s::MemTransport> transport;
  std::unique_ptr<s::Endpoint> endpoint;
  FakeGameHooks hooks;
  std::unique_ptr<s::GameLink> link;
  s::Host* host = nullptr;
  s::Guest* guest = nullptr;
  std::vector<std::string> lines;
  std::vector<s::CoreNote> notes;
  bool serviced = true;
  bool barrier_posted = false;
  bool posted = false;
  bool done = false;
  std::uint32_t next = 1;
  std::int64_t next_due = 0;
  std::uint32_t crc = 0;
  std::uint32_t flip_at = 0;   // a bit of the state flips after this tick
  std::uint32_t stop_at = 0;   // the machine stops being serviced at this tick
  std::vector<Record> stream;

  int seat() {
    std::lock_guard<std::mutex> hold(endpoint->shared().lock);
    return endpoint->shared().local_seat;
  }
  s::EndRecord end() {
    std::lock_guard<std::mutex> hold(endpoint->shared().lock);
    return endpoint->shared().end;
  }
  bool logged(const std::string& part) const {
    for (const std::string& l : lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

class Lockstep : public ::testing::Test {
 public:
  struct Options {
    std::uint8_t mode = 0;
    int guests = 1;
    int spectators = 0;
    std::uint32_t ticks = 3000;
  };

  void build(const Options& o) {
    options = o;
    hub = std::make_unique<s::MemHub>([this] { return clock; });
    auto host = add_machine("host", 0, 1);
    s::HostConfig c;
    c.mode = o.mode;
    c.host_name = "Hosty";
    c.build = build_id;
    c.content = content;
    c.ready_at_creation = 1;
    c.auto_start = 1;
    c.expected_members = 1 + o.guests + o.spectators;
    c.seed = 99;
    c.tag = 0x1234;
    c.admit_test_bots = bots_count > 0 ? 1 : 0;
    auto side = std::make_unique<s::Host>(*host->endpoint, c);
    host->host = side.get();
    host->endpoint->set_host(std::move(side));
    for (int k = 1; k <= o.guests + o.spectators; ++k) {
      const bool spectator = k > o.guests;
      auto g = add_machine("g" + std::to_string(k), static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k + 1));
      s::GuestConfig gc;
      gc.member = static_cast<std::uint32_t>(k);
      gc.secret = kSecretBase + static_cast<std::uint64_t>(k);
      gc.name = "G" + std::to_string(k);
      gc.spectate = spectator ? 1 : 0;
      gc.build = build_id;
      gc.content = content;
      gc.wanted_seat = spectator ? -1 : k;
      gc.auto_ready = 1;
      auto guest = std::make_unique<s::Guest>(*g->endpoint, gc);
      g->guest = guest.get();
      g->endpoint->set_guest(std::move(guest));
      host->host->member_joined(gc.member, gc.name, spectator, gc.secret, clock);
      g->endpoint->connect("mem:host", k);
    }
  }

  Machine* add_machine(const std::string& name, std::uint32_t member, std::uint32_t seed) {
    auto m = std::make_unique<Machine>(clock);
    m->name = name;
    m->member = member;
    net::Impair impair{10'000, 5'000, 100'000, 50'000, seed};
    m->transport = hub->make_transport(name, impair);
    s::Endpoint::Hooks hooks;
    Machine* raw = m.get();
    hooks.log = [raw](const std::string& line) { raw->lines.push_back(line); };
    hooks.note = [raw](const s::CoreNote& n) { raw->notes.push_back(n); };
    hooks.now = [this] { return clock; };
    m->endpoint = std::make_unique<s::Endpoint>(m->transport.get(), std::move(hooks), nullptr);
    m->link = std::make_unique<s::GameLink>(m->endpoint->shared(), m->hooks);
    machines.push_back(std::move(m));
    return raw;
  }

  void frame(Machine& x) {
    if (x.done) return;
    x.link->drain();
    if (!x.link->started()) return;
    if (!x.barrier_posted) {
      x.link->post_barrier(0);
      x.barrier_posted = true;
      if (&x == machines[0].get() && bots) {
        bot_counters.barrier_tick.store(0);
        bot_counters.barrier_seq.store(1);
      }
      return;
    }
    const std::uint32_t t = x.next;
    const int seat = x.seat();
    if (!x.posted) {
      if (clock < x.next_due) return;
      x.link->post_tick_info(t, std::max(clock, x.next_due), 0);
      if (seat >= 0) x.link->post_input(t, host_log != nullptr && seat == 0 ? host_log->pad(0, t) : script(seat, t));
      if (bots && &x == machines[0].get()) bot_counters.input_tick.store(t);
      x.posted = true;
    }
    if (x.link->halted(t)) {
      x.done = true;
      return;
    }
    if (!x.link->ready(t)) return;
    s::GameLink::Inputs in;
    ASSERT_TRUE(x.link->take_input(t, in));
    x.stream.push_back(Record{t, in.mask, in.pads});
    x.crc = crc_add(x.crc, &t, sizeof t);
    x.crc = crc_add(x.crc, in.pads.data(), sizeof in.pads);
    if (x.flip_at == t) x.crc ^= 0x10;
    if (t % 30 == 0) {
      char line[64];
      std::snprintf(line, sizeof line, "C %u crc=%08x", t, x.crc);
      x.link->post_checksum(t, x.crc, line);
    }
    x.posted = false;
    x.next_due = clock + s::kTickNs;
    ++x.next;
    if (x.stop_at != 0 && x.next >= x.stop_at) x.serviced = false;
    if (x.next > options.ticks) x.done = true;
  }

  // Runs until every serviced machine is done, at most `limit` steps of 2 ms.
  void run(std::int64_t limit = 150'000) {
    for (std::int64_t step = 0; step < limit; ++step) {
      clock += 2 * kMs;
      for (auto& m : machines) {
        if (m->serviced) m->endpoint->service(0);
        if (&m == &machines[0] && bots) bots->tick();
      }
      bool all = true;
      for (auto& m : machines) {
        if (!m->serviced) continue;
        frame(*m);
        all = all && m->done;
      }
      if (all) return;
    }
    ADD_FAILURE() << "the match did not finish within the step limit";
  }

  // The pads of every seat in the host's stream follow the script shifted
  // by that seat's delay: zeros for the first ticks, then game tick T on
  // tick T + d with 1 <= d <= 8, never going back.
  void expect_scripted(const std::vector<Record>& stream, int seats, const std::vector<int>& skip = {},
                       std::uint32_t zero_from = 0, int zero_seat = -1) {
    for (int seat = 0; seat < seats; ++seat) {
      if (std::find(skip.begin(), skip.end(), seat) != skip.end()) continue;
      std::uint32_t last = 0;
      bool begun = false;
      for (const Record& r : stream) {
        const s::PadRecord pad = r.pads[static_cast<std::size_t>(seat)];
        if (seat == zero_seat && r.tick >= zero_from) {
          EXPECT_EQ(pad, s::PadRecord{}) << "seat " << seat << " tick " << r.tick;
          continue;
        }
        std::uint32_t found = 0;
        for (std::uint32_t d = 1; d <= 8 && d < r.tick; ++d) {
          if (pad == expected_pad(seat, r.tick - d)) found = r.tick - d;
        }
        if (found == 0) {
          EXPECT_FALSE(begun) << "seat " << seat << " tick " << r.tick << " holds no scripted pad";
          EXPECT_EQ(pad, s::PadRecord{}) << "seat " << seat << " tick " << r.tick;
          if (begun) return;
          continue;
        }
        begun = true;
        EXPECT_GE(found, last) << "seat " << seat << " tick " << r.tick;
        last = found;
      }
      EXPECT_TRUE(begun) << "seat " << seat;
    }
  }
  s::PadRecord expected_pad(int seat, std::uint32_t tick) const {
    if (input_log != nullptr && seat > 0) return input_log->pad(seat, tick);
    if (host_log != nullptr && seat == 0) return host_log->pad(0, tick);
    return script(seat, tick);
  }

  std::int64_t clock = 1'000 * kMs;
  Options options;
  s::Digest build_id = [] {
    s::Digest d;
    d.fill(0xB1);
    return d;
  }();
  s::Digest content = [] {
    s::Digest d;
    d.fill(0xC1);
    return d;
  }();
  std::unique_ptr<s::MemHub> hub;
  std::vector<std::unique_ptr<Machine>> machines;
  int bots_count = 0;
  s::Bots::Shared bot_counters;
  std::unique_ptr<s::Bots> bots;
  const s::InputLog* input_log = nullptr;
  const s::InputLog* host_log = nullptr;

  void TearDown() override {
    bots.reset();
    machines.clear();  // endpoints and transports before the hub
    hub.reset();
  }
};

void expect_same_streams(const std::vector<std::unique_ptr<Machine>>& machines, std::uint8_t mask,
                         std::uint32_t ticks) {
  const auto& reference = machines[0]->stream;
  ASSERT_EQ(reference.size(), ticks);
  for (const Record& r : reference) ASSERT_EQ(r.mask, mask) << r.tick;
  for (std::size_t i = 1; i < machines.size(); ++i) {
    if (!machines[i]->serviced) continue;
    EXPECT_EQ(machines[i]->stream, reference) << machines[i]->name;
  }
}

TEST_F(Lockstep, TwoSeatsAgreeOnEveryTick) {
  build({0, 1, 0, 3000});
  run();
  expect_same_streams(machines, 0x03, 3000);
  expect_scripted(machines[0]->stream, 2);
  for (auto& m : machines) {
    EXPECT_EQ(m->end().code, 0) << m->name;
    EXPECT_TRUE(m->hooks.lines.size() >= 1 && m->hooks.lines[0].rfind("barrier tick=0 ", 0) == 0) << m->name;
  }
  EXPECT_TRUE(machines[0]->logged("start mode=battle stage=0 seats=0:0,1:1 seed=99 tag=00001234"));
  EXPECT_FALSE(machines[0]->logged("desync"));
}

TEST_F(Lockstep, FourSeatsAgreeOnEveryTick) {
  build({1, 3, 0, 3000});
  run();
  expect_same_streams(machines, 0x0F, 3000);
  expect_scripted(machines[0]->stream, 4);
  for (auto& m : machines) EXPECT_EQ(m->end().code, 0) << m->name;
  EXPECT_TRUE(machines[0]->logged("start mode=2v2 stage=0 seats=0:0,1:1,2:2,3:3 seed=99 tag=00001234"));
}

TEST_F(Lockstep, AGuestNoLongerServicedIsDroppedAndTheOthersGoOn) {
  build({1, 3, 0, 3000});
  machines[2]->stop_at = 100;  // seat 2 goes silent before tick 100
  run();
  Machine& host = *machines[0];
  EXPECT_TRUE(host.logged("peer 2 sent no input for 8 s"));
  std::uint32_t drop_tick = 0;
  for (const std::string& l : host.lines) {
    if (std::sscanf(l.c_str(), "drop slot=2 tick=%u reason=timeout", &drop_tick) == 1) break;
  }
  ASSERT_GT(drop_tick, 90u);
  ASSERT_LT(drop_tick, 110u);
  expect_same_streams(machines, 0x0F, 3000);
  expect_scripted(host.stream, 4, {}, drop_tick, 2);
  for (const std::size_t g : {1u, 3u}) {
    bool notice = false;
    for (const s::CoreNote& n : machines[g]->notes) notice = notice || n.title == "G2 left the game";
    EXPECT_TRUE(notice) << machines[g]->name;
    EXPECT_TRUE(machines[g]->logged("drop slot=2 tick=" + std::to_string(drop_tick) + " reason=timeout"));
  }
}

TEST_F(Lockstep, APlayersFlippedBitStopsEveryMachineAtTheNextChecksum) {
  build({1, 3, 0, 3000});
  machines[3]->flip_at = 200;
  run();
  for (auto& m : machines) {
    SCOPED_TRACE(m->name);
    const s::EndRecord e = m->end();
    EXPECT_EQ(e.code, 4);
    EXPECT_EQ(e.key, "desync");
    EXPECT_EQ(e.tick, 210u);
    EXPECT_EQ(e.seat, 3);
    EXPECT_EQ(e.message, "Desync at tick 210. The match was stopped on every machine.");
    EXPECT_TRUE(m->link->ended());
    EXPECT_TRUE(m->link->halted(m->next));
    EXPECT_LT(m->stream.size(), 300u);
  }
  const s::EndRecord e = machines[0]->end();
  char line[80];
  std::snprintf(line, sizeof line, "G3 (seat 3): C 210 crc=%08x", e.peer_total);
  // Every guest answers with its own line; the one out of step is there.
  EXPECT_EQ(e.peer_lines.size(), 3u);
  EXPECT_NE(std::find(e.peer_lines.begin(), e.peer_lines.end(), line), e.peer_lines.end());
  std::snprintf(line, sizeof line, "C 210 crc=%08x", e.host_total);
  EXPECT_EQ(e.host_line, line);
  EXPECT_EQ(machines[1]->end().host_line, line);
}

TEST_F(Lockstep, ASpectatorsFlippedBitStopsOnlyTheSpectator) {
  build({0, 1, 1, 1200});
  machines[2]->flip_at = 200;
  run();
  const s::EndRecord spectator = machines[2]->end();
  EXPECT_EQ(spectator.code, 4);
  EXPECT_EQ(spectator.seat, 255);
  EXPECT_EQ(spectator.message, "Your game went out of sync at tick 210. The players go on without you.");
  EXPECT_TRUE(machines[0]->logged("spectator 2 (G2) desynced at tick 210"));
  for (const std::size_t i : {0u, 1u}) {
    EXPECT_EQ(machines[i]->end().code, 0);
    EXPECT_EQ(machines[i]->stream.size(), 1200u);
  }
  EXPECT_EQ(machines[1]->stream, machines[0]->stream);
}

TEST_F(Lockstep, ThreeBotsPlayARecordedInputLog) {
  test_support::ReplayLogBuilder builder;
  for (std::uint32_t t = 0; t < 700; ++t) builder.add_record(test_support::sample_record(t + 1, 5));
  test_support::ScratchDir dir("lockstep");
  const std::string path = (dir / "bots.qsnl").string();
  {
    const std::vector<std::uint8_t> bytes = builder.build();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  s::InputLog log;
  std::string error;
  ASSERT_TRUE(log.load(path, &error)) << error;
  input_log = &log;
  host_log = &log;
  bots_count = 3;
  build({1, 0, 0, 600});
  std::vector<std::string> bot_lines;
  bots = std::make_unique<s::Bots>(*hub, 3, net::Impair{10'000, 5'000, 100'000, 50'000, 1}, &log, build_id, content,
                                   "", bot_counters, [&bot_lines](const std::string& l) { bot_lines.push_back(l); },
                                   [this] { return clock; });
  bots->join(*machines[0]->host, clock);
  run();
  ASSERT_EQ(machines[0]->stream.size(), 600u);
  for (const Record& r : machines[0]->stream) ASSERT_EQ(r.mask, 0x0F);
  expect_scripted(machines[0]->stream, 4);
  for (std::size_t b = 0; b < 3; ++b) {
    EXPECT_TRUE(bots->bot_started(b));
    EXPECT_EQ(bots->guest(b).local_seat(), static_cast<int>(b) + 1);
  }
  bool prefixed = false;
  for (const std::string& l : bot_lines) prefixed = prefixed || l.rfind("bot2: delay slot=2 d=", 0) == 0;
  EXPECT_TRUE(prefixed);
}

}  // namespace
