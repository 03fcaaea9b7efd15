// The input delay controller, the clock offset estimator, the delay window,
// the phase sampler and the guest's phase control.
#include <gtest/gtest.h>

#include <memory>

#include "qstl/session/clock_estimator.h"
#include "qstl/session/delay_controller.h"
#include "qstl/session/phase_control.h"

namespace {

namespace s = qstl::session;
constexpr std::int64_t kS = 1'000'000'000;

TEST(DelayController, DelayForPath) {
  struct Case {
    std::int64_t path_us;
    std::int32_t delay;
    std::int32_t raw;
  };
  const Case cases[] = {
      {0, 1, 1},       {30'366, 1, 1},  {30'367, 2, 2},  {63'733, 2, 2},     {63'734, 3, 3},
      {100'000, 4, 4}, {400'000, 8, 13}, {1'000'000, 8, 31}, {-5, 1, 1}, {40'000'000'000, 8, 1000},
  };
  for (const Case& c : cases) {
    std::int32_t raw = -1;
    EXPECT_EQ(s::delay_for_path(c.path_us, &raw), c.delay) << c.path_us;
    EXPECT_EQ(raw, c.raw) << c.path_us;
    EXPECT_EQ(s::delay_for_path(c.path_us), c.delay);
  }
}

TEST(DelayController, ResetAndPathRaise) {
  s::DelayController d;
  d.reset(0, 0);
  EXPECT_EQ(d.current, 1);
  d.reset(12, 5);
  EXPECT_EQ(d.current, 8);
  EXPECT_EQ(d.last_change, 5 + 12 * kS);

  d.reset(2, 0);
  EXPECT_EQ(d.update(1 * kS, 400'000, 0), s::DelayController::kPath);
  EXPECT_EQ(d.path, 8);
  EXPECT_EQ(d.raw, 13);
  EXPECT_EQ(d.current, 8);
  EXPECT_EQ(d.update(2 * kS, 10'000, 0), s::DelayController::kNoChange) << "never lowered by update";
  EXPECT_EQ(d.current, 8);
  EXPECT_EQ(d.path, 1);
}

TEST(DelayController, StallRaisesAreSpacedByFourSeconds) {
  s::DelayController d;
  d.reset(2, 0);
  // Before 16 s after the reset nothing; a score of 20 never raises.
  EXPECT_EQ(d.update(15 * kS, -1, 21), s::DelayController::kNoChange);
  EXPECT_EQ(d.update(16 * kS, -1, 20), s::DelayController::kNoChange);
  EXPECT_EQ(d.update(16 * kS, -1, 21), s::DelayController::kStall);
  EXPECT_EQ(d.current, 3);
  EXPECT_EQ(d.update(16 * kS + 3'999'999'999, -1, 21), s::DelayController::kNoChange);
  EXPECT_EQ(d.update(20 * kS, -1, 21), s::DelayController::kStall);
  EXPECT_EQ(d.bump, 2);

  // A path raise restarts the 4 s, so a stall raise can follow well before
  // 16 s after the reset (the algorithm, not the 16 s rule, holds).
  s::DelayController p;
  p.reset(1, 0);
  EXPECT_EQ(p.update(-8 * kS, 40'000, 0), s::DelayController::kPath);
  EXPECT_EQ(p.update(-4 * kS, -1, 21), s::DelayController::kStall);
}

TEST(DelayController, StepDownOnlyWhileCalm) {
  s::DelayController d;
  d.reset(2, 0);
  d.update(16 * kS, 20'000, 21);  // path 1, bump 1: target 2 = current
  EXPECT_EQ(d.bump, 1);
  EXPECT_EQ(d.step_down(), s::DelayController::kNoChange) << "not calm";
  EXPECT_EQ(d.bump, 1);
  // Calm is a score below 6; 1 s after the raise none of these raises again.
  for (std::int32_t score : {7, 6}) {
    d.update(17 * kS, -1, score);
    EXPECT_EQ(d.step_down(), s::DelayController::kNoChange) << score;
    EXPECT_EQ(d.bump, 1) << score;
  }
  d.update(17 * kS, -1, 5);
  EXPECT_EQ(d.step_down(), s::DelayController::kBoundary);
  EXPECT_EQ(d.bump, 0);
  EXPECT_EQ(d.current, 1);
  EXPECT_EQ(d.step_down(), s::DelayController::kNoChange) << "nothing left to lower";
}

TEST(ClockEstimator, OneSample) {
  s::ClockEstimator c;
  c.add_sample(0, 1000, 4999, 5000, 900);  // t4 < t1: ignored
  EXPECT_FALSE(c.ready());
  c.add_sample(0, 1000, 5'000'600, 5'000'500, 1300);  // the peer answered before it received
  EXPECT_FALSE(c.ready());
  c.add_sample(0, 1'000, 5'000'500, 5'000'600, 1'300);
  ASSERT_TRUE(c.ready());
  EXPECT_EQ(c.offset(), 4'999'400);
  EXPECT_EQ(c.min_rtt(), 200);
  EXPECT_EQ(c.mean_rtt(), 200u);
}

TEST(ClockEstimator, BestSampleSpreadAndSmoothing) {
  // Equal round trips keep the older as best; a smaller one takes over.
  s::ClockEstimator c;
  c.add_sample(0, 0, 1000, 1000, 300);    // rtt 300, offset 850
  c.add_sample(1, 0, 2000, 2000, 300);    // rtt 300, offset 1850
  EXPECT_EQ(c.min_rtt(), 300);
  c.add_sample(2, 0, 5000, 5000, 299);    // rtt 299, offset 4850
  EXPECT_EQ(c.min_rtt(), 299);
  EXPECT_EQ(c.mean_rtt(), 299u);  // (300 + 300 + 299) / 3

  // After the first update, a raw estimate 100 µs higher moves it by 3.
  s::ClockEstimator smooth;
  smooth.add_sample(0, 1'000, 5'000'500, 5'000'600, 1'300);
  smooth.add_sample(3 * kS, 1'000, 5'000'600, 5'000'700, 1'300);  // the first has aged out
  EXPECT_EQ(smooth.offset(), 4'999'403);
}

TEST(ClockEstimator, SpreadAveragesOffsetsNearTheBest) {
  // Offsets 1,000 and 2,000 µs above the best's, within 1,500 µs of its
  // round trip, move the raw estimate by their mean with the best's 0.
  s::ClockEstimator c;
  c.add_sample(0, 0, 1000, 1000, 200);  // rtt 200, offset 900: the best
  EXPECT_EQ(c.offset(), 900);
  c.add_sample(1, 0, 2000, 2000, 200);  // rtt 200, offset 1900: the older stays best
  // raw 900 + (0 + 1000) / 2 = 1400; 900 + 0.03 × 500 = 915
  EXPECT_EQ(c.offset(), 915);
  s::ClockEstimator near = c;
  near.add_sample(2, 0, 3750, 3750, 1700);  // rtt 1700 = best + 1,500, offset 2900
  // raw 900 + (0 + 1000 + 2000) / 3 = 1900; 915 + 0.03 × 985 = 944.55
  EXPECT_EQ(near.offset(), 945);
  s::ClockEstimator far = c;
  far.add_sample(2, 0, 3751, 3751, 1701);  // one µs further: left out of the spread
  // raw 1400 again; 915 + 0.03 × 485 = 929.55
  EXPECT_EQ(far.offset(), 930);
}

TEST(ClockEstimator, WrappingArithmeticNearTwoToThe32) {
  // The same exchanges with every clock shifted by a base: the estimate
  // moves by exactly the peer's shift, whatever wraps.
  const std::int64_t peer_shift = -123'456;
  for (std::uint32_t k = 0, base = 0xFFFFF000u; k < 20; ++k, base += 0x1F3) {  // up to past the wrap
    s::ClockEstimator shifted;
    s::ClockEstimator plain;
    for (std::uint32_t i = 0; i < 40; ++i) {
      const std::uint32_t t1 = 10'000 + i * 997;
      const std::uint32_t rtt = 150 + (i * 37) % 400;
      const std::uint32_t hold = 50 + (i * 13) % 90;
      const auto t2 = static_cast<std::uint32_t>(t1 + 70 + peer_shift + 1'000'000);
      const std::uint32_t t3 = t2 + hold;
      const std::uint32_t t4 = t1 + rtt + hold;
      const std::int64_t now = static_cast<std::int64_t>(i) * 50'000'000;
      plain.add_sample(now, t1, t2, t3, t4);
      shifted.add_sample(now, t1 + base, t2 + base + 777, t3 + base + 777, t4 + base);
    }
    ASSERT_EQ(shifted.offset(), plain.offset() + 777) << std::hex << base;
    ASSERT_EQ(shifted.min_rtt(), plain.min_rtt());
    ASSERT_EQ(shifted.mean_rtt(), plain.mean_rtt());
  }
}

TEST(DelayWindow, Percentile) {
  s::DelayWindow w;
  EXPECT_EQ(w.p99(0), 0);
  w.add(0, 42);
  EXPECT_EQ(w.p99(0), 42);
  s::DelayWindow h;
  for (int v = 100; v >= 1; --v) h.add(0, v);
  EXPECT_EQ(h.p99(1), 99);  // rank round(0.99 × 99) = 98
  for (int i = 0; i < 5; ++i) h.add(2, 1000);
  EXPECT_EQ(h.p99(3), 1000) << "an add empties the cache";  // rank round(0.99 × 104) = 103
  EXPECT_EQ(h.size(), 105u);
  // Cached for 100 ms without an add, then recomputed; old samples go.
  s::DelayWindow c;
  c.add(0, 5);
  EXPECT_EQ(c.p99(0), 5);
  EXPECT_EQ(c.p99(5'000'000'001), 0) << "aged out";
}

TEST(PhaseSampler, Evaluation) {
  struct Case {
    const char* why;
    std::vector<std::pair<std::int64_t, std::int64_t>> samples;  // phase, offset
    std::int64_t current;
    bool moves;
    std::int64_t out;
  };
  const Case cases[] = {
      {"two samples never evaluate", {{500'000, 0}, {500'000, 0}}, 0, false, 0},
      {"a median of 150 µs at offset 0 stays", {{100'000, 0}, {150'000, 0}, {900'000, 0}}, 0, false, 0},
      {"the same median with an offset of 1 ns", {{100'000, 0}, {150'000, 0}, {900'000, 0}}, 1, true, 1 - 150'000},
      {"samples at offset 0 win over the rest",
       {{300'000, 0}, {300'000, 0}, {300'000, 0}, {0, 1'000'000}, {0, 1'000'000}, {0, 1'000'000}}, 0, true,
       -300'000},
      {"too few at offset 0: phase + offset of all",
       {{300'000, 0}, {0, 1'000'000}, {0, 1'000'000}}, 0, true, -1'000'000},
      {"clamped to 16 ticks", {{-900'000'000, 0}, {-900'000'000, 0}, {-900'000'000, 0}}, 0, true, 533'866'656},
      {"clamped to -16 ticks", {{900'000'000, 0}, {900'000'000, 0}, {900'000'000, 0}}, 0, true, -533'866'656},
      {"a median of exactly 200 µs moves", {{100'000, 0}, {200'000, 0}, {900'000, 0}}, 0, true, -200'000},
      {"a median of exactly -200 µs moves", {{-900'000, 0}, {-200'000, 0}, {100'000, 0}}, 0, true, 200'000},
      {"two at offset 0 are too few", {{300'000, 0}, {400'000, 0}, {0, 250'000}}, 0, true, -300'000},
  };
  for (const Case& c : cases) {
    s::PhaseSampler p;
    for (const auto& [phase, offset] : c.samples) p.add(kS, phase, offset);
    std::int64_t out = 0;
    EXPECT_EQ(p.evaluate(kS, c.current, out), c.moves) << c.why;
    if (c.moves) {
      EXPECT_EQ(out, c.out) << c.why;
    }
  }
  // After an evaluation the next waits 250 ms.
  s::PhaseSampler p;
  for (int i = 0; i < 3; ++i) p.add(kS, 500'000, 0);
  std::int64_t out = 0;
  ASSERT_TRUE(p.evaluate(kS, 0, out));
  for (int i = 0; i < 3; ++i) p.add(kS, 500'000, 0);
  EXPECT_FALSE(p.evaluate(kS + 249'999'999, 0, out));
  EXPECT_TRUE(p.evaluate(kS + 250'000'000, 0, out));
}

// The environment of the phase control: the clock offset and the step hook.
class PhaseEnv final : public s::CoreEnv {
 public:
  bool send_message(std::uint32_t, bool, const std::vector<std::uint8_t>&, bool) override { return false; }
  void disconnect(std::uint32_t, std::uint32_t) override {}
  void queue_event(const s::GameEvent&) override {}
  void note(const s::CoreNote&) override {}
  std::int64_t clock_offset() override { return offset; }
  void set_clock_offset(std::int64_t ns) override {
    offset = ns;
    ++sets;
  }
  bool phase_step(std::int32_t ticks) override {
    if (!has_step) return false;
    steps.push_back(ticks);
    return true;
  }
  void log(const std::string& line) override { lines.push_back(line); }
  s::SharedState& shared() override { return *block; }

  std::unique_ptr<s::SharedState> block = std::make_unique<s::SharedState>();
  std::int64_t offset = 0;
  int sets = 0;
  bool has_step = true;
  std::vector<std::int32_t> steps;
  std::vector<std::string> lines;
};

TEST(PhaseControl, ShiftsWholeTicksAndAppliesTheRest) {
  struct Case {
    std::int64_t wanted;  // the offset the sampler arrives at
    bool has_step;
    std::vector<std::int32_t> steps;
    std::int64_t applied;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {50'000'000, true, {-1}, 16'633'334, {"phase shift ticks=-1 rest_us=16633"}},
      {50'100'000, true, {-2}, -16'633'332, {"phase shift ticks=-2 rest_us=-16633"}},
      {30'000'000, true, {}, 30'000'000, {}},
      // A tick of 33,366,666 ns: just above it shifts, just below does not.
      {33'367'000, true, {-1}, 334, {"phase shift ticks=-1 rest_us=0"}},
      {33'366'000, true, {}, 33'366'000, {}},
      {-33'367'000, true, {1}, -334, {"phase shift ticks=1 rest_us=0"}},
      {-50'000'000, true, {1}, -16'633'334, {"phase shift ticks=1 rest_us=-16633"}},
      {50'000'000, false, {}, 50'000'000, {}},
  };
  for (const Case& c : cases) {
    s::ClockEstimator clock;
    clock.add_sample(0, 1'000, 5'000'500, 5'000'600, 1'300);  // offset 4,999,400 µs
    s::PhaseControl control;
    const std::int64_t due = 7'000'000'000;
    control.add_tick_info(100, due, 0);
    s::TicksMsg ticks;
    ticks.host_tick = 100;
    // A phase of -wanted: the host's tick fell due `wanted` later.
    ticks.host_tick_us = static_cast<std::uint32_t>(4'999'400 + due / 1000 + c.wanted / 1000);
    PhaseEnv env;
    env.has_step = c.has_step;
    for (int i = 0; i < 3; ++i) control.on_ticks(kS + i, ticks, clock, env);
    EXPECT_EQ(env.steps, c.steps) << c.wanted;
    EXPECT_EQ(env.offset, c.applied) << c.wanted;
    EXPECT_EQ(env.sets, 1) << c.wanted;
    EXPECT_EQ(env.lines, c.lines) << c.wanted;
    EXPECT_EQ(control.latest_phase(), -c.wanted);
  }
}

TEST(PhaseControl, HoldOffAfterAShiftAndStatistics) {
  s::ClockEstimator clock;
  clock.add_sample(0, 1'000, 5'000'500, 5'000'600, 1'300);
  s::PhaseControl control;
  PhaseEnv env;
  const std::int64_t due = 7'000'000'000;
  for (std::uint32_t i = 0; i < 4; ++i) control.add_tick_info(100 + i, due + i * s::kTickNs, 0);
  control.on_barrier_release(100, kS);
  s::TicksMsg ticks;
  ticks.host_tick = 101;  // not above the barrier's tick + 1: ignored
  ticks.host_tick_us = 1;
  control.on_ticks(3 * kS, ticks, clock, env);
  EXPECT_EQ(control.latest_phase(), 0);
  ticks.host_tick = 102;
  ticks.host_tick_us = static_cast<std::uint32_t>(4'999'400 + (due + 2 * s::kTickNs) / 1000 + 50'000);
  for (int i = 0; i < 3; ++i) control.on_ticks(3 * kS + i, ticks, clock, env);
  ASSERT_EQ(env.steps, std::vector<std::int32_t>{-1});
  // Each sample taken at offset 0, a second after the release, is kept.
  EXPECT_EQ(control.phase_stats().size(), 3u);
  EXPECT_EQ(control.phase_stats()[0], 50'000);
  control.on_ticks(3 * kS + 399'999'999, ticks, clock, env);  // inside the 400 ms hold-off
  EXPECT_EQ(control.phase_stats().size(), 3u);
}

TEST(PhaseControl, DueOfTick) {
  s::PhaseControl control;
  std::int64_t offset = -1;
  EXPECT_EQ(control.due_of_tick(5, offset), 0);
  control.add_tick_info(9, 0, 1);  // no due time: not kept
  control.add_tick_info(10, 1'000'000'000, 5);
  control.add_tick_info(11, 1'000'000'000 + s::kTickNs, 6);
  struct Case {
    std::uint32_t tick;
    std::int64_t due;
    std::int64_t offset;
  };
  const Case cases[] = {
      {10, 1'000'000'000, 5},
      {11, 1'000'000'000 + s::kTickNs, 6},
      {27, 1'000'000'000 + 17 * s::kTickNs, 6},  // 16 past the newest: extrapolated
      {28, 0, 0},                                // 17 past: unknown
      {9, 0, 0},
  };
  for (const Case& c : cases) {
    offset = -1;
    EXPECT_EQ(control.due_of_tick(c.tick, offset), c.due) << c.tick;
    EXPECT_EQ(offset, c.offset) << c.tick;
  }
  // Only the newest 64 are kept.
  for (std::uint32_t t = 100; t < 200; ++t) control.add_tick_info(t, t * 1000, 0);
  EXPECT_EQ(control.due_of_tick(135, offset), 0);
  EXPECT_EQ(control.due_of_tick(136, offset), 136'000);
}

}  // namespace
