// The impairment text, the generator, the per-datagram decision and the
// delay queue of the datagram layer.
#include "qstl/net/impair.h"

#include <gtest/gtest.h>

#include <vector>

#include "qstl/net/datagram_layer.h"

namespace {

using qstl::net::Impair;

// The fields of want are delay and jitter in microseconds, loss and duplicates in parts per
// million, then the seed. In the first case 40ms gives 40000 and 1.5% gives 15000.
struct ParseCase {
  const char* text;
  Impair want;
};

// An empty text, blanks or "off" give no impairment and seed 1, and seed 0 also becomes 1. Blanks
// around keys and values are dropped. A digit may be missing on either side of the point: .5ms is
// 500 us and 1.% is 10000 ppm. Halves round up, so 0.5ppm becomes 1.
TEST(ParseImpair, AcceptsItemsUnitsAndDefaults) {
  const ParseCase cases[] = {
      {"delay=40ms,jitter=10ms,loss=1.5%,dup=200ppm,seed=7", {40000, 10000, 15000, 200, 7}},
      {"", {0, 0, 0, 0, 1}},
      {"   ", {0, 0, 0, 0, 1}},
      {"off", {0, 0, 0, 0, 1}},
      {"  off \t", {0, 0, 0, 0, 1}},
      {"seed=9", {0, 0, 0, 0, 9}},
      {"seed=0", {0, 0, 0, 0, 1}},
      {"seed=4294967295", {0, 0, 0, 0, 4294967295u}},
      {"delay=10s", {10'000'000, 0, 0, 0, 1}},
      {" jitter = 250us , delay=.5ms", {500, 250, 0, 0, 1}},
      {"delay=2.5us", {3, 0, 0, 0, 1}},  // halves round away from zero
      {"loss=100%", {0, 0, 1'000'000, 0, 1}},
      {"dup=0.5ppm,loss=1.%", {0, 0, 10'000, 1, 1}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts with non-zero values to show that the parser resets what the text doesn't name:
    // "seed=9" must give a delay of 0, not 1.
    Impair got{1, 2, 3, 4, 5};
    std::string error;
    ASSERT_TRUE(qstl::net::parse_impair(c.text, got, error)) << error;
    const Impair& want = c.want;
    EXPECT_EQ(got.delay_us, want.delay_us);
    EXPECT_EQ(got.jitter_us, want.jitter_us);
    EXPECT_EQ(got.loss_ppm, want.loss_ppm);
    EXPECT_EQ(got.dup_ppm, want.dup_ppm);
    EXPECT_EQ(got.seed, want.seed);
    // The seed is left out of the sum, since a seed alone impairs nothing.
    EXPECT_EQ(qstl::net::impair_active(got), want.delay_us + want.jitter_us + want.loss_ppm + want.dup_ppm != 0);
  }
}

// The limits are 10 s for times and 100% for rates; units are required, and keys are
// case-sensitive. A trailing comma makes an empty item, which is refused although a wholly empty
// text is accepted. In the last case the bad value is reported rather than the repeated key, so a
// value is parsed before the repeat is noticed.
TEST(ParseImpair, RefusesWithTheMessageAndLeavesTheRecord) {
  const char* bad = "' (times in us, ms or s; rates in % or ppm)";
  const std::pair<const char*, std::string> cases[] = {
      {"delay=10.5s", std::string("bad impairment value 'delay=10.5s") + bad},
      {"loss=100.1%", std::string("bad impairment value 'loss=100.1%") + bad},
      {"jitter=10.5s", std::string("bad impairment value 'jitter=10.5s") + bad},
      {"dup=100.1%", std::string("bad impairment value 'dup=100.1%") + bad},
      {"delay=1 ms", std::string("bad impairment value 'delay=1 ms") + bad},
      {"delay=10", std::string("bad impairment value 'delay=10") + bad},
      {"delay=1.2.3ms", std::string("bad impairment value 'delay=1.2.3ms") + bad},
      {"loss=5", std::string("bad impairment value 'loss=5") + bad},
      {"loss=1.%x", std::string("bad impairment value 'loss=1.%x") + bad},
      {"jitter=ms", std::string("bad impairment value 'jitter=ms") + bad},
      {"seed=4294967296", std::string("bad impairment value 'seed=4294967296") + bad},
      {"seed=-1", std::string("bad impairment value 'seed=-1") + bad},
      {"seed=1.0", std::string("bad impairment value 'seed=1.0") + bad},
      {"seed=", std::string("bad impairment value 'seed=") + bad},
      {"Delay=1ms", "unknown impairment key 'Delay' (delay, jitter, loss, dup, seed)"},
      {"=1ms", "unknown impairment key '' (delay, jitter, loss, dup, seed)"},
      {"x", "impairment item 'x' is not key=value"},
      {"delay=1ms,", "impairment item '' is not key=value"},
      {"loss=1%,loss=2%", "impairment key 'loss' given twice"},
      {"loss=1%,loss=bad", std::string("bad impairment value 'loss=bad") + bad},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    Impair got{1, 2, 3, 4, 5};
    std::string error;
    EXPECT_FALSE(qstl::net::parse_impair(text, got, error));
    EXPECT_EQ(error, message);
    // "delay=1ms," shows why this matters: its first item is good, yet delay_us must still be 1
    // and not 1000 when a later item fails.
    EXPECT_EQ(got.delay_us, 1u);
    EXPECT_EQ(got.seed, 5u);
  }
}

TEST(ImpairGenerator, XorshiftVectorsAndUniformDraws) {
  std::uint32_t state = 1;
  EXPECT_EQ(qstl::net::next_random(state), 270369u);
  EXPECT_EQ(qstl::net::next_random(state), 67634689u);
  EXPECT_EQ(qstl::net::next_random(state), 2647435461u);
  // The draws are scaled to the range, not taken modulo: 270369 * 1000000 / 2^32 is 62.9, which
  // gives 62. The decision and queue tests below rely on these three values.
  state = 1;
  EXPECT_EQ(qstl::net::random_below(state, 1'000'000), 62u);
  EXPECT_EQ(qstl::net::random_below(state, 1'000'000), 15747u);
  EXPECT_EQ(qstl::net::random_below(state, 1'000'000), 616404u);
}

// Rates above 1000000 ppm are cut to that limit. Seed 0 becomes 1 because a xorshift state of zero
// would stay zero for ever.
TEST(ImpairGenerator, MakeImpairClampsRatesAndSeed) {
  const Impair made = qstl::net::make_impair(5, 6, 2'000'000, 1'000'001, 0);
  EXPECT_EQ(made.delay_us, 5u);
  EXPECT_EQ(made.jitter_us, 6u);
  EXPECT_EQ(made.loss_ppm, 1'000'000u);
  EXPECT_EQ(made.dup_ppm, 1'000'000u);
  EXPECT_EQ(made.seed, 1u);
}

// A draw below the rate is a hit: 62 is under 100000, so the datagram is lost, while 616404 is
// not. count is the number of copies to send: 0 for a drop, 2 for a duplicate.
TEST(ImpairDecide, DrawsInOrderAndOnlyWhatIsNeeded) {
  using qstl::net::ImpairState;
  // loss=10% on seed 1: draws 62 and 15747 drop, 616404 goes out.
  ImpairState lossy;
  const Impair loss{0, 0, 100'000, 0, 1};
  qstl::net::set_impair_state(lossy, &loss);
  EXPECT_EQ(qstl::net::impair_decide(lossy).count, 0);
  EXPECT_EQ(qstl::net::impair_decide(lossy).count, 0);
  const auto third = qstl::net::impair_decide(lossy);
  EXPECT_EQ(third.count, 1);
  EXPECT_EQ(third.delay_us[0], 0u);

  // No loss and no jitter: only the duplicate draw advances the generator.
  ImpairState dup;
  const Impair dup_only{3000, 0, 0, 20'000, 1};  // 2 % duplicates: 62 and 15747 duplicate
  qstl::net::set_impair_state(dup, &dup_only);
  auto first = qstl::net::impair_decide(dup);
  EXPECT_EQ(first.count, 2);
  EXPECT_EQ(first.delay_us[0], 3000u);
  EXPECT_EQ(first.delay_us[1], 3000u);
  // This is the generator's first output, so the call made a single draw. After three calls the
  // state is the third output.
  EXPECT_EQ(dup.random, 270369u);
  EXPECT_EQ(qstl::net::impair_decide(dup).count, 2);
  EXPECT_EQ(qstl::net::impair_decide(dup).count, 1);
  EXPECT_EQ(dup.random, 2647435461u);

  // Jitter draws below jitter + 1 after the loss draw, per copy.
  ImpairState jitter;
  // A jitter of 999999 makes the bound 1000000, the one used in the generator test, so the known
  // second draw 15747 applies here too. The zero duplicate rate takes no draw.
  const Impair jittery{100, 999'999, 1, 0, 1};
  qstl::net::set_impair_state(jitter, &jittery);
  const auto j = qstl::net::impair_decide(jitter);  // loss draw 62 ≥ 1, then jitter draw 15747
  EXPECT_EQ(j.count, 1);
  EXPECT_EQ(j.delay_us[0], 100u + 15747u);

  // A seed alone or a null record leaves the impairment off.
  const Impair seed_only{0, 0, 0, 0, 7};
  // Reuses the state that was active above: setting it must switch it off and put random back to
  // 1, even though the record has seed 7.
  qstl::net::set_impair_state(jitter, &seed_only);
  EXPECT_FALSE(jitter.active);
  EXPECT_EQ(jitter.random, 1u);
}

// A scripted socket: what the layer's own send would put on the wire.
struct Sent {
  std::uint16_t port;
  std::vector<std::uint8_t> bytes;
};
// The socket calls are plain functions that can't capture anything, so they reach the test's
// vector through this pointer. It must be set before the layer sends.
std::vector<Sent>* g_sent = nullptr;

int record_send(ENetSocket, const ENetAddress* to, const ENetBuffer* buffers, std::size_t count) {
  Sent sent{to->port, {}};
  // A datagram may come in several buffers; they are joined in order, so that one Sent holds one
  // whole datagram.
  for (std::size_t i = 0; i < count; ++i) {
    const auto* data = static_cast<const std::uint8_t*>(buffers[i].data);
    sent.bytes.insert(sent.bytes.end(), data, data + buffers[i].dataLength);
  }
  g_sent->push_back(std::move(sent));
  return static_cast<int>(sent.bytes.size());
}
int no_receive(ENetSocket, ENetAddress*, ENetBuffer*, std::size_t) { return 0; }

// Nanoseconds, while the impairment's delays are microseconds: a delay of 2000 at 1'000'000 is due
// at 3'000'000. It moves only when the test sets it.
std::uint64_t g_now = 0;
std::uint64_t test_clock(void*) { return g_now; }

TEST(ImpairQueue, DelayedCopiesLeaveByDueTimeThenQueueOrder) {
  std::vector<Sent> sent;
  g_sent = &sent;
  g_now = 1'000'000;
  auto* layer = qstl::net::DatagramLayer::create(9001, nullptr, nullptr);
  ASSERT_NE(layer, nullptr);
  // The calls and the clock are replaced before the first send, so the datagrams end up in the
  // vector and the due times come from g_now.
  layer->set_socket_calls({record_send, no_receive});
  layer->set_clock(test_clock, nullptr);
  // The largest value means that nothing is queued.
  EXPECT_EQ(layer->next_due(), ~std::uint64_t{0});

  Impair delay{2000, 0, 0, 0, 1};
  layer->set_impairment(&delay);
  const qstl::net::Endpoint to{0x0100007f, 5000};
  for (std::uint8_t i = 1; i <= 3; ++i) layer->send_to(to, &i, 1);  // all due at 3 ms
  g_now = 1'500'000;
  delay.delay_us = 500;
  // A new impairment applies to later sends only; the three copies already queued keep their due
  // time of 3'000'000.
  layer->set_impairment(&delay);
  const std::uint8_t early = 9;
  layer->send_to(to, &early, 1);  // due at 2 ms, before the others
  EXPECT_EQ(layer->next_due(), 2'000'000u);

  // flush_due goes by the time it is given, not by the clock. One nanosecond early releases
  // nothing, and a copy due exactly at the given time does leave, as the next call shows.
  layer->flush_due(1'999'999);
  EXPECT_TRUE(sent.empty());
  layer->flush_due(3'000'000);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].bytes[0], 9);
  EXPECT_EQ(sent[1].bytes[0], 1);
  EXPECT_EQ(sent[2].bytes[0], 2);
  EXPECT_EQ(sent[3].bytes[0], 3);
  EXPECT_EQ(layer->next_due(), ~std::uint64_t{0});
  qstl::net::AddressStats stats;
  ASSERT_TRUE(layer->address_stats(to, stats));
  EXPECT_EQ(stats.sent, 4u);

  // Drops are counted as dropped, never as sent; copies still queued at the
  // end are freed unsent (the sanitizer build checks nothing leaks).
  const Impair lossy{0, 0, 100'000, 0, 1};
  // Setting the record starts the generator again from seed 1, so the draws are 62, 15747 and
  // 616404: two drops and one send. With no delay that one goes out at once, which takes sent from
  // 4 to 5.
  layer->set_impairment(&lossy);
  for (std::uint8_t i = 0; i < 3; ++i) layer->send_to(to, &i, 1);
  ASSERT_TRUE(layer->address_stats(to, stats));
  EXPECT_EQ(stats.dropped, 2u);
  EXPECT_EQ(stats.sent, 5u);
  const Impair later{50'000, 0, 0, 0, 1};
  // The clock stands still from here, so all 100 copies, due 50 ms later, stay in the queue until
  // the layer is destroyed.
  layer->set_impairment(&later);
  std::vector<std::uint8_t> big(1200, 7);
  for (int i = 0; i < 100; ++i) layer->send_to(to, big.data(), big.size());  // grows past 64
  EXPECT_EQ(layer->delayed_count(), 100u);
  qstl::net::DatagramLayer::destroy(layer);
  EXPECT_EQ(sent.size(), 5u);
  // The vector is local to this test, so the pointer must not outlive it.
  g_sent = nullptr;
}

}  // namespace
