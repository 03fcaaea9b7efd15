// Host interrupts, the interrupt flag of emulated threads and the dispatch
// on the retrace-clock thread.
#include "qstl/os/interrupt.h"

#include <gtest/gtest.h>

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
