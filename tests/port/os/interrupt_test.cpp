// Host interrupts, the interrupt flag of emulated threads and the dispatch
// on the retrace-clock thread.
#include "qstl/os/interrupt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "os_test_support.h"

namespace qstl::os::test {
namespace {

using Strings = std::vector<std::string>;
using InterruptTest = OsTest;

// Handler argument: where to note the run and under which name.
struct Noted {
  std::vector<std::string>* log;
  std::string name;
  std::thread::id ran_on{};
};

void note_handler(void* argument) {
  auto* noted = static_cast<Noted*>(argument);
  noted->log->push_back(noted->name);
  noted->ran_on = std::this_thread::get_id();
}

TEST_F(InterruptTest, RaisedWhileDisabledRunsWhenTheThreadEnablesThem) {
  Noted irq{&log_, "irq"};
  EXPECT_EQ(disable_interrupts(), 1);
  on_host_thread([&] { raise_host_interrupt(note_handler, &irq); });
  run_pending_interrupts();
  yield_thread();
  EXPECT_TRUE(log_.empty()) << "the handler never runs on the raising thread";
  EXPECT_EQ(restore_interrupts(0), 0);  // level 0: still no dispatch
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(enable_interrupts(), 0);
  EXPECT_EQ(log_, (Strings{"irq"}));
  EXPECT_EQ(irq.ran_on, std::this_thread::get_id());
  EXPECT_EQ(restore_interrupts(1), 1);
}

TEST_F(InterruptTest, RaisedWhileDisabledRunsAtAnotherThreadsSafePoint) {
  Noted irq{&log_, "irq"};
  EmuThread other;
  other.create(10, [&] {
    note("other");
    run_pending_interrupts();
  });
  disable_interrupts();
  on_host_thread([&] { raise_host_interrupt(note_handler, &irq); });
  resume_thread(&other.thread);
  EXPECT_EQ(log_, (Strings{"other", "irq"}));
  enable_interrupts();
}

TEST_F(InterruptTest, HostInterruptsRunInRaiseOrderIncludingThoseRaisedByHandlers) {
  static Noted first{nullptr, "first"}, second{nullptr, "second"}, nested{nullptr, "nested"};
  first.log = second.log = nested.log = &log_;
  raise_host_interrupt(
      [](void*) {
        note_handler(&first);
        raise_host_interrupt(note_handler, &nested);  // runs in the same dispatch
      },
      nullptr);
  raise_host_interrupt(note_handler, &second);
  run_pending_interrupts();
  EXPECT_EQ(log_, (Strings{"first", "second", "nested"}));
}

TEST_F(InterruptTest, RaisedWhileNoThreadIsCurrentRunsOnTheRetraceThread) {
  Noted irq{&log_, "irq"};
  std::thread::id retrace_thread;
  leave_for_host_work();  // nobody is current now
  on_host_thread([&] {
    retrace_thread = std::this_thread::get_id();
    raise_host_interrupt(note_handler, &irq);
    testing::retrace_pass();
  });
  return_from_host_work();
  EXPECT_EQ(log_, (Strings{"irq"}));
  EXPECT_EQ(irq.ran_on, retrace_thread);
}

// A clock whose waits last until a notification ends them, and that counts
// the waits so ended.
class NotifiedOnlyClock final : public HostClock {
 public:
  std::int64_t now_ns() override { return FakeHostClock::kStart; }
  std::int64_t console_ticks() override { return vesper::os::ns_to_ticks(FakeHostClock::kStart); }
  void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::int64_t) override {
    waiting_.store(true);
    cv.wait(lock);
    waiting_.store(false);
    wakes_.fetch_add(1);
  }
  void sleep_ns(std::int64_t) override { std::this_thread::yield(); }

  bool waiting() const { return waiting_.load(); }
  int wakes() const { return wakes_.load(); }

 private:
  std::atomic<bool> waiting_{false};
  std::atomic<int> wakes_{0};
};

// The retrace thread is woken for the interrupts of a current thread only
// once that thread leaves the processor with none to follow: while it is
// current it runs them itself, and each wake-up before that would take the
// scheduler lock from it for nothing.
TEST_F(InterruptTest, RaisedWhileAThreadIsCurrentWakesTheRetraceThreadOnlyWhenItLeaves) {
  NotifiedOnlyClock clock;
  testing::reset(&clock);
  Noted irq{&log_, "irq"};
  std::thread::id retrace_thread;
  std::thread retrace([&] {
    retrace_thread = std::this_thread::get_id();
    testing::retrace_pass();
  });
  while (!clock.waiting()) std::this_thread::yield();
  disable_interrupts();
  for (int i = 0; i < 3; ++i) raise_host_interrupt(note_handler, &irq);
  // A wake-up comes within a few scheduling delays; none is to come here.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  while (clock.wakes() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  EXPECT_EQ(clock.wakes(), 0) << "woken while the raising thread was current";
  leave_for_host_work();  // nobody is current now: the retrace thread runs them
  retrace.join();
  return_from_host_work();
  enable_interrupts();
  EXPECT_EQ(clock.wakes(), 1);
  EXPECT_EQ(log_, (Strings{"irq", "irq", "irq"}));
  EXPECT_EQ(irq.ran_on, retrace_thread);
}

TEST_F(InterruptTest, RaiseTraceWritesOneLinePerFiftyRaises) {
  set_audio_debug(true);
  ::testing::internal::CaptureStderr();
  disable_interrupts();
  for (int i = 0; i < 120; ++i) raise_host_interrupt([](void*) {}, nullptr);
  const std::string out = ::testing::internal::GetCapturedStderr();
  enable_interrupts();
  set_audio_debug(false);
  EXPECT_NE(out.find("qstl irq: raised 50, queued 50, current "), std::string::npos) << out;
  EXPECT_NE(out.find("qstl irq: raised 100, queued 100, current "), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

}  // namespace
}  // namespace qstl::os::test
