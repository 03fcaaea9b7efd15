// The test bots' play: barrier answers after the loading time, input up to
// the local game's tick, and a full command ring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "qstl/session/bots.h"

namespace {

namespace s = qstl::session;
namespace net = qstl::net;

// Runs a host and its bots in one thread over an in-memory hub, with time taken from a clock that
// only the tests move. start builds the host, seats the bots and steps until all have started.
// Each step advances the clock, services the host and then ticks the bots. barrier and input_tick
// publish what the local game does, and the tests read the bots' answers back from the host's
// member records or from the bots.
constexpr std::int64_t kMs = 1'000'000;

class BotsTest : public ::testing::Test {
 public:
  void SetUp() override { ::unsetenv("QSTL_NET_TEST_BOT_LOAD_MS"); }
  void TearDown() override {
    // The bots and the endpoint were given the hub, the transport and the host by reference or raw
    // pointer, so the users go before what they use.
    bots.reset();
    host_endpoint.reset();
    host_transport.reset();
    hub.reset();
    ::unsetenv("QSTL_NET_TEST_BOT_LOAD_MS");
  }
  // A host on "mem:host" with `count` bots seated and started.
  void start(int count, const char* load_ms = nullptr) {
    if (load_ms != nullptr) ::setenv("QSTL_NET_TEST_BOT_LOAD_MS", load_ms, 1);
    hub = std::make_unique<s::MemHub>([this] { return clock; });
    host_transport = hub->make_transport("host", net::Impair{});
    s::Endpoint::Hooks hooks;
    hooks.now = [this] { return clock; };
    host_endpoint = std::make_unique<s::Endpoint>(host_transport.get(), std::move(hooks), nullptr);
    s::HostConfig c;
    c.mode = count == 3 ? 1 : 0;
    c.ready_at_creation = 1;
    c.auto_start = 1;
    c.admit_test_bots = 1;
    auto host_side = std::make_unique<s::Host>(*host_endpoint, c);
    // The endpoint takes ownership on the next line; this pointer is valid only as long as
    // host_endpoint lives.
    host = host_side.get();
    host_endpoint->set_host(std::move(host_side));
    bots = std::make_unique<s::Bots>(*hub, count, net::Impair{}, nullptr, c.build, c.content, "", shared,
                                     [this](const std::string& l) { lines.push_back(l); }, [this] { return clock; });
    bots->join(*host, clock);
    for (int i = 0; i < 5'000 && !host->started(); ++i) step();
    ASSERT_TRUE(host->started());
    // The host starts first; 50 ms more let the start reach the bots before they are checked.
    for (int i = 0; i < 50; ++i) step();
    for (std::size_t b = 0; b < bots->size(); ++b) ASSERT_TRUE(bots->bot_started(b));
  }
  void step(std::int64_t ms = 1) {
    clock += ms * kMs;
    host_endpoint->service(0);
    bots->tick();
  }
  // The barrier the host's game announces.
  void barrier(std::uint32_t tick, std::uint16_t seq) {
    s::SessionCommand c;
    c.kind = s::CommandKind::barrier;
    c.a = tick;
    c.b = seq;
    // The host learns of the barrier through its command ring, the bots through the shared block.
    // The sequence number is stored last, so a reader that sees it finds the matching tick.
    host_endpoint->shared().commands.push(c);
    shared.barrier_tick.store(tick);
    shared.barrier_seq.store(seq);
  }
  std::uint16_t reached(std::uint32_t id) const { return host->find_member(id)->reached_barrier; }

  std::int64_t clock = 1'000 * kMs;
  std::unique_ptr<s::MemHub> hub;
  std::unique_ptr<s::MemTransport> host_transport;
  std::unique_ptr<s::Endpoint> host_endpoint;
  s::Host* host = nullptr;
  s::Bots::Shared shared;
  std::unique_ptr<s::Bots> bots;
  std::vector<std::string> lines;
};

TEST_F(BotsTest, EachBarrierIsAnsweredAfterTheLoadingTime) {
  start(1, "2000");
  EXPECT_EQ(bots->load_delay(), 2'000 * kMs);
  barrier(0, 1);
  const std::int64_t seen = clock + kMs;  // the bots see it at their next step
  std::int64_t answered = 0;
  for (int i = 0; i < 3'000 && answered == 0; ++i) {
    step();
    if (reached(1) == 1) answered = clock;
  }
  ASSERT_NE(answered, 0);
  EXPECT_GE(answered - seen, 2'000 * kMs);
  EXPECT_LT(answered - seen, 2'010 * kMs);
}

TEST_F(BotsTest, ABarrierChangingTwiceWithinTheDelayIsAnsweredOnceWithTheNewerNumber) {
  start(1, "2000");
  barrier(0, 1);
  for (int i = 0; i < 1'000; ++i) step();
  barrier(30, 2);
  std::uint16_t highest = 0;
  bool saw_first = false;
  // The first barrier's answer would fall due about 1,000 steps into this loop. 2,100 steps also
  // cover a full 2,000 ms counted from the second barrier.
  for (int i = 0; i < 2'100; ++i) {
    step();
    saw_first = saw_first || reached(1) == 1;
    highest = std::max(highest, reached(1));
  }
  EXPECT_FALSE(saw_first);
  EXPECT_EQ(highest, 2);
}

TEST_F(BotsTest, InputFollowsTheLocalGameAndAFullRingTakesItsIncrementBack) {
  start(1);
  barrier(0, 1);
  for (int i = 0; i < 20; ++i) step();
  shared.input_tick.store(40);
  step();
  EXPECT_EQ(bots->last_input_tick(0), 40u);
  shared.input_tick.store(100);
  bots->tick();
  EXPECT_EQ(bots->last_input_tick(0), 100u);
  // One step posts at most a ring's worth; the rest follows at the next.
  shared.input_tick.store(100 + 5'000);
  // 5,000 ticks are outstanding, more than the ring holds. A tick counted but not posted would be
  // lost, so the count must stop at exactly 100 plus the ring size and reach 5,100 in the next
  // step.
  bots->tick();
  EXPECT_EQ(bots->last_input_tick(0), 100u + s::kCommandRingSize);
  bots->tick();
  EXPECT_EQ(bots->last_input_tick(0), 5'100u);
}

TEST_F(BotsTest, EveryLineOfABotCarriesItsName) {
  start(3);
  ASSERT_FALSE(lines.empty());
  bool second = false;
  for (const std::string& l : lines) {
    EXPECT_TRUE(l.rfind("bot1: ", 0) == 0 || l.rfind("bot2: ", 0) == 0 || l.rfind("bot3: ", 0) == 0) << l;
    second = second || l.rfind("bot2: delay slot=2 d=", 0) == 0;
  }
  EXPECT_TRUE(second);
}

}  // namespace
