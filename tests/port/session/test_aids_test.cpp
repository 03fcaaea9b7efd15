// The random-number self-test against the real generator and a broken one,
// the generator's reference values, and the perf sampler on a fake clock.
#include "qstl/session/test_aids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness_fixture.h"
#include "os/rng_testing.h"
#include "qstl/harness.h"
#include "qstl/os/rng.h"
#include "qstl/runtime/pacing.h"
#include "session/run_state.h"

namespace {

using harness_test::HarnessTest;

// A generator whose presentation stream never sees its perturbation.
qstl::harness::RngOps pres_ignores_perturbation() {
  // Copies the real operations and swaps out one of them, so a self-test run on the result differs
  // from the real generator in that single respect.
  qstl::harness::RngOps ops = qstl::harness::real_rng_ops();
  // The first argument is dropped and 0 passed in its place, while the second still reaches the
  // generator. A check of the second perturbation therefore keeps passing.
  ops.set_perturbation = [](std::uint32_t, std::uint32_t other) { qstl::rng::set_perturbation(0, other); };
  return ops;
}

class TestAids : public HarnessTest {
 protected:
  void TearDown() override {
    // The tests install a StepClock that lives on their own stack. It is gone by the time this
    // runs, so the pointer is cleared before the base class tears down anything that might read
    // the time.
    qstl::frame::set_host_clock(nullptr);
    HarnessTest::TearDown();
  }
};

TEST_F(TestAids, GeneratorReferenceValues) {
  qstl::rng::set_perturbation(0, 0);
  qstl::rng::srand(20261122u);
  EXPECT_EQ(qstl::rng::get_state(0), 20261122u);
  EXPECT_EQ(qstl::rng::get_state(1), 0xf81ea86du);
  EXPECT_EQ(qstl::rng::get_state(2), 0x2dc58b18u);
  // Restarts the simulation stream from a known state, so the draws below do not depend on the
  // seed used above.
  qstl::rng::set_sim_state(1);
  // A braced list is evaluated from left to right, so the three calls land in the vector in draw
  // order.
  const std::vector<int> draws = {qstl::rng::rand(), qstl::rng::rand(), qstl::rng::rand()};
  EXPECT_EQ(draws, (std::vector<int>{16838, 5758, 10113}));
}

TEST_F(TestAids, SelftestPassesOnTheRealGeneratorAndNamesTheBrokenCheck) {
  testing::internal::CaptureStderr();
  EXPECT_TRUE(qstl::harness::run_rng_selftest(qstl::harness::real_rng_ops()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "qstl: net: rng selftest PASS\n");

  // The first run has used the generator; the second must start from the same fresh state, or its
  // result could depend on what came before.
  qstl::rng::testing::reset();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(qstl::harness::run_rng_selftest(pres_ignores_perturbation()));
  // The whole text is compared, so exactly one check may fail. A second FAILED line would fail
  // this test too.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "qstl: net: rng selftest: FAILED: perturb changes PRES\nqstl: net: rng selftest FAIL\n");
}

TEST_F(TestAids, SelftestEndsTheProcessWithItsStatus) {
  // This style starts the child by running the test binary again instead of continuing from a bare
  // fork, which matters once the process has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(qstl::harness::rng_selftest(pres_ignores_perturbation()), testing::ExitedWithCode(1),
              "FAILED: perturb changes PRES\nqstl: net: rng selftest FAIL");
  EXPECT_EXIT(qstl::harness::rng_selftest(), testing::ExitedWithCode(0), "rng selftest PASS");
}

TEST_F(TestAids, PerfSummaryTakesItsPercentilesByTheRoundedIndex) {
  // Four samples: the median index rounds 1.5 up to 2, the 99th 2.97 to 3.
  EXPECT_EQ(qstl::harness::perf_summary_text({40.0f, 10.0f, 30.0f, 20.0f}, 50.0, 4),
            "perf ticks=4 sim avg=25.000 p50=30.000 p99=40.000 max=40.000 ms, pass avg=12.500 ms");
  // With no passes counted, the average must come out as 0 without dividing 7.0 by zero.
  EXPECT_EQ(qstl::harness::perf_summary_text({0.5f}, 7.0, 0),
            "perf ticks=1 sim avg=0.500 p50=0.500 p99=0.500 max=0.500 ms, pass avg=0.000 ms");
  EXPECT_EQ(qstl::harness::perf_summary_text({}, 0.0, 0),
            "perf ticks=0 sim avg=0.000 p50=0.000 p99=0.000 max=0.000 ms, pass avg=0.000 ms");
}

// Time moves when a test adds to "now" or when something sleeps, and a sleep jumps straight to its
// target. Measured spans are thus exact and no test waits.
class StepClock final : public qstl::frame::HostClock {
 public:
  std::int64_t now_ns() override { return now; }
  void sleep_until_ns(std::int64_t t) override { now = t; }
  std::int64_t now = 5'000'000'000;
};

TEST_F(TestAids, PerfSamplesSimulationAndPassesOfARunningSession) {
  env_.set("QSTL_PERF", "1");
  StepClock clock;
  qstl::frame::set_host_clock(&clock);
  qstl::harness::RunState& s = qstl::harness::run_state();

  // Outside a session nothing is sampled.
  qstl::harness::perf_tick_begin();
  clock.now += 1'000'000;
  qstl::harness::perf_sim_end();

  s.session_running = true;
  qstl::harness::perf_tick_begin();  // t = 6 ms: first pass start
  clock.now += 2'000'000;
  qstl::harness::perf_sim_end();      // 2 ms
  clock.now += 14'000'000;
  qstl::harness::perf_tick_begin();  // pass of 16 ms
  clock.now += 4'000'000;
  qstl::harness::perf_sim_end();      // 4 ms
  // Entering and leaving a non-simulated span between two ticks marks the running pass as
  // interrupted. Without that, its 4 + 100 = 104 ms would count and the average would be (16 +
  // 104) / 2 = 60 ms.
  t2_net_nonsim_enter();
  t2_net_nonsim_leave();
  clock.now += 100'000'000;
  qstl::harness::perf_tick_begin();  // an interrupted pass: not counted
  clock.now += 3'000'000;
  qstl::harness::perf_sim_end();      // 3 ms
  qstl::harness::perf_sim_end();      // no second sample without a tick start

  testing::internal::CaptureStderr();
  // The samples are 2, 4 and 3 ms. Sorted, the median index is 0.5 * 2 = 1, giving 3, and the 99th
  // is 1.98, rounded to 2, giving 4. The one counted pass is 2 + 14 = 16 ms.
  qstl::harness::perf_summary();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "qstl: net: perf ticks=3 sim avg=3.000 p50=3.000 p99=4.000 max=4.000 ms, pass avg=16.000 ms\n");
}

// The silence has to come from perf_summary itself, because perf_summary_text still returns a full
// line of zeros for an empty list.
TEST_F(TestAids, PerfIsSilentWhenOff) {
  testing::internal::CaptureStderr();
  qstl::harness::perf_summary();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
