// The game link's hooks: the order in which a barrier jump calls them and
// what it logs, recorded on a scripted set; and the real hooks over the
// retrace clock and the frame pacer, in child processes where a value is
// read once per process or the clock is moved.
#include "qstl/session/real_hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "os/testing.h"
#include "qstl/os/retrace.h"
#include "qstl/session/game_link.h"

namespace {

namespace s = qstl::session;

// Records every call; the clock and both retrace times are scripted.
class RecordingHooks final : public s::GameHooks {
 public:
  std::int64_t now() override {
    calls.push_back("now");
    return clock;
  }
  std::uint32_t rebase_clock(std::int64_t moment) override {
    calls.push_back("rebase_clock " + std::to_string(moment));
    return 40;
  }
  void hold_until(std::uint32_t retrace) override { calls.push_back("hold_until " + std::to_string(retrace)); }
  std::int64_t retrace_time(std::uint32_t n) override {
    calls.push_back("retrace_time " + std::to_string(n));
    return jumped;
  }
  std::int64_t next_retrace_time() override {
    calls.push_back("next_retrace_time");
    return before;
  }
  std::int64_t late_sample_delay() override {
    calls.push_back("late_sample_delay");
    return 0;
  }
  void log(const std::string& line) override {
    calls.push_back("log");
    lines.push_back(line);
  }

  std::int64_t clock = 5'000'000'000;
  std::int64_t before = 7'000'000'000;
  std::int64_t jumped = 7'000'000'000;
  std::vector<std::string> calls;
  std::vector<std::string> lines;
};

void push_inputs(s::SharedState& shared, std::uint32_t tick) {
  s::GameEvent e;
  e.kind = s::EventKind::tick_inputs;
  e.a = tick;
  e.c = 0x3;
  ASSERT_TRUE(shared.events.push(e));
}

TEST(GameLinkHooks, ABarrierJumpCallsTheHooksInOrderAndLogsOnceEvenForNoJump) {
  struct Case {
    std::int64_t waited_ns;  // from the request to the release
    std::int64_t jump_ns;    // j - g
    const char* line;
  };
  const Case cases[] = {
      {0, 0, "barrier tick=30 waited_ms=0.0 jump_us=0"},
      {12'345'678, 150'149'997, "barrier tick=30 waited_ms=12.3 jump_us=150149"},
      {250'000, -1'500, "barrier tick=30 waited_ms=0.2 jump_us=-1"},  // toward zero
      {1'000'000'000, -999, "barrier tick=30 waited_ms=1000.0 jump_us=0"},
      {49'999, 999, "barrier tick=30 waited_ms=0.0 jump_us=0"},
  };
  for (const Case& c : cases) {
    auto shared = std::make_unique<s::SharedState>();
    RecordingHooks hooks;
    s::GameLink link(*shared, hooks);
    link.post_barrier(30);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"now"}) << "the request time";
    push_inputs(*shared, 31);
    s::GameEvent release;
    release.kind = s::EventKind::barrier_release;
    release.a = 31;
    release.b = 1;
    release.d = 9'000'000'000;
    ASSERT_TRUE(shared->events.push(release));
    hooks.calls.clear();
    hooks.clock += c.waited_ns;
    hooks.jumped = hooks.before + c.jump_ns;
    link.ready(31);
    const std::vector<std::string> order = {"now",          "next_retrace_time", "rebase_clock 9000000000",
                                            "hold_until 40", "retrace_time 40",   "late_sample_delay",
                                            "log"};
    ASSERT_GE(hooks.calls.size(), order.size()) << c.line;
    EXPECT_EQ(std::vector<std::string>(hooks.calls.begin(), hooks.calls.begin() + order.size()), order) << c.line;
    EXPECT_EQ(hooks.lines, std::vector<std::string>{c.line});
    link.ready(31);
    link.ready(32);
    EXPECT_EQ(hooks.lines.size(), 1u) << "one line per re-synchronisation";
  }
}

// Runs `body` in a fresh process with QSTL_LATE_SAMPLE and
// QSTL_LATE_SAMPLE_US as given (null: unset); the child exits 0 when it
// holds.
void in_child(const char* late_sample, const char* late_sample_us, const std::function<bool()>& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (late_sample != nullptr) ::setenv("QSTL_LATE_SAMPLE", late_sample, 1);
        else ::unsetenv("QSTL_LATE_SAMPLE");
        if (late_sample_us != nullptr) ::setenv("QSTL_LATE_SAMPLE_US", late_sample_us, 1);
        else ::unsetenv("QSTL_LATE_SAMPLE_US");
        std::_Exit(body() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(RealHooks, TheLateSamplingMarginIsReadOnceFromTheEnvironment) {
  struct Case {
    const char* late_sample;
    const char* late_sample_us;
    std::int64_t ns;
  };
  const Case cases[] = {
      {"0", "5000", 0},
      {nullptr, nullptr, 1'000'000},
      {"1", nullptr, 1'000'000},
      {nullptr, "2500", 2'500'000},
      {nullptr, "50", 100'000},
      {nullptr, "40000", 30'000'000},
  };
  for (const Case& c : cases) {
    in_child(c.late_sample, c.late_sample_us, [&] {
      s::RealHooks hooks;
      const std::int64_t first = hooks.late_sample_delay();
      ::setenv("QSTL_LATE_SAMPLE_US", "20000", 1);
      return first == c.ns && hooks.late_sample_delay() == c.ns;
    });
  }
}

// The emulation runs on the real host clock, which the hooks' now() reads
// too, but without the retrace-clock thread: a real one would deliver the
// retrace the rebase makes due at once whenever this thread is held up
// before it reads the count.
TEST(RealHooks, RetraceTimesBeforeTheClockStartsAndARebaseIntoThePast) {
  in_child(nullptr, nullptr, [] {
    qstl::os::testing::reset(nullptr);
    s::RealHooks hooks;
    // Not started: the current retrace is now, the next one a period on.
    const std::uint32_t count = qstl::os::get_retrace_count();
    const std::int64_t t0 = hooks.now();
    const std::int64_t current = hooks.retrace_time(count);
    const std::int64_t next = hooks.next_retrace_time();
    const std::int64_t t1 = hooks.now();
    if (current < t0 || current > t1) return false;
    if (next - qstl::os::kRetracePeriodNs < t0 || next - qstl::os::kRetracePeriodNs > t1) return false;

    // A time one second ago restarts the clock at now; the index is that of
    // the next retrace.
    const std::int64_t t2 = hooks.now();
    const std::uint32_t n = hooks.rebase_clock(t2 - 1'000'000'000);
    const std::int64_t t3 = hooks.now();
    const std::int64_t at = hooks.retrace_time(n);
    return n == qstl::os::get_retrace_count() + 1 && at >= t2 && at <= t3 &&
           hooks.retrace_time(n - 2) == at - 2 * qstl::os::kRetracePeriodNs;
  });
}

TEST(RealHooks, LogWritesOneNetLine) {
  s::RealHooks hooks;
  testing::internal::CaptureStderr();
  hooks.log("barrier tick=7 waited_ms=1.0 jump_us=3");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "qstl: net: barrier tick=7 waited_ms=1.0 jump_us=3\n");
}

}  // namespace
