// Fakes for the pacing tests: a host clock whose sleeps only move time, and
// a graphics runtime that records the frames it is asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "qstl/runtime/pacing.h"
#include "vesper/vesper.h"

namespace qstl::testing_support {

class FakeClock final : public qstl::frame::HostClock {
 public:
  std::int64_t now_ns() override { return now; }
  // Records the requested sleep and jumps to its end; then lets a test act.
  void sleep_until_ns(std::int64_t t) override {
    sleeps.push_back(t - now);
    if (t > now) now = t;
    if (on_sleep) on_sleep();
  }

  std::int64_t now = 1'000'000'000;
  std::vector<std::int64_t> sleeps;
  std::function<void()> on_sleep;
};

class FakeRuntime final : public qstl::frame::FrameRuntime {
 public:
  bool begin_frame() override {
    ++begun;
    return true;
  }
  void end_frame(bool present) override {
    ended.push_back(present);
    presents += present ? 1 : 0;
  }
  bool can_present() override { return true; }
  int presents_in_flight() override { return in_flight; }
  // One event list: a quit request when `quit` is set, else nothing.
  const VesperEvent* update() override {
    events[0].kind = quit ? kVesperEventExit : kVesperEventNone;
    return events;
  }
  void pump_events() override {}

  int begun = 0;
  int in_flight = 0;
  int presents = 0;
  bool quit = false;
  std::vector<bool> ended;
  VesperEvent events[2]{};
};

}  // namespace qstl::testing_support
