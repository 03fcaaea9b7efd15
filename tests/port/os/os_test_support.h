// Shared fixtures of the OS emulation tests: a fake host clock, a fresh
// emulation per test with the test's thread as the boot thread, and
// emulated threads whose bodies are lambdas.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "os/host_clock.h"
#include "os/testing.h"
#include "qstl/os/thread.h"
#include "vesper/os/time.h"

namespace qstl::os::test {

// Time moves only when a test advances it or the emulation waits or sleeps
// on it: a wait to a future deadline jumps straight there, so a retrace
// pass never sleeps for real.
class FakeHostClock final : public HostClock {
 public:
  // 1000 s: far from zero, so times before the start stay positive.
  static constexpr std::int64_t kStart = 1'000'000'000'000;

  std::int64_t now_ns() override { return now_.load(); }
  std::int64_t console_ticks() override { return vesper::os::ns_to_ticks(now_.load()); }
  void wait_until(std::unique_lock<std::mutex>&, std::condition_variable&,
                  std::int64_t deadline_ns) override {
    if (deadline_ns > now_.load()) {
      now_.store(deadline_ns);
      sleeps_.fetch_add(1);
    }
  }
  void sleep_ns(std::int64_t ns) override {
    now_.fetch_add(ns);
    std::this_thread::yield();  // lets the host thread being waited for go on
  }

  void set(std::int64_t ns) { now_.store(ns); }
  void advance(std::int64_t ns) { now_.fetch_add(ns); }
  // Waits that had to move time forward.
  int sleeps() const { return sleeps_.load(); }

 private:
  std::atomic<std::int64_t> now_{kStart};
  std::atomic<int> sleeps_{0};
};

// A fresh emulation on the fake clock; the test body runs as the boot
// thread (priority 16, current).
class OsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::reset(&clock_); }
  void TearDown() override { testing::reset(nullptr); }

  // Emulated threads append here; only the current thread runs, so no lock.
  void note(std::string entry) { log_.push_back(std::move(entry)); }

  FakeHostClock clock_;
  std::vector<std::string> log_;
};

// An emulated thread whose body is a lambda. Its address is its identity, so
// it is neither copied nor moved.
class EmuThread {
 public:
  EmuThread() = default;
  EmuThread(const EmuThread&) = delete;
  EmuThread& operator=(const EmuThread&) = delete;

  // Creates it suspended (count 1) at `priority`; the body's result is the
  // thread's exit value.
  void create_returning(std::int32_t priority, std::function<void*()> body) {
    body_ = std::move(body);
    create_thread(&thread, &EmuThread::entry, this, stack_ + sizeof stack_, sizeof stack_,
                  priority, 0);
  }
  void create(std::int32_t priority, std::function<void()> body) {
    create_returning(priority, [body = std::move(body)]() -> void* {
      body();
      return nullptr;
    });
  }

  Thread thread{};

 private:
  static void* entry(void* self) { return static_cast<EmuThread*>(self)->body_(); }

  std::function<void*()> body_;
  char stack_[16];  // stands for the console stack the record points at
};

// Runs `fn` on a fresh host thread that is not an emulated thread, and
// waits for it.
template <typename Fn>
void on_host_thread(Fn&& fn) {
  std::thread thread(std::forward<Fn>(fn));
  thread.join();
}

// One retrace-clock pass on a host thread of its own, as the real retrace
// thread would run it.
inline bool retrace_pass_on_host_thread() {
  bool result = false;
  on_host_thread([&] { result = testing::retrace_pass(); });
  return result;
}

}  // namespace qstl::os::test
