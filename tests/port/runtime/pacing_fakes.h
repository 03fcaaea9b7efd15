// Fakes for the pacing tests: a host clock whose sleeps only move time, and
// a graphics runtime that records the frames it is asked for.
#pragma once

#include <algorithm>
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
    if (on_end_frame) on_end_frame(present);
  }
  // An unseen frame counts as one ended without a present.
  void end_unseen_frame() override {
    ++unseen;
    end_frame(false);
  }
  bool hold_frame() override {
    ++held;
    return true;
  }
  bool can_present() override { return true; }
  int presents_in_flight() override { return in_flight; }
  // One event list: a quit request when `quit` is set, else the one event
  // `next_event` holds (then cleared), else nothing.
  const VesperEvent* update() override {
    events[0] = next_event;
    next_event.kind = kVesperEventNone;
    if (quit) events[0].kind = kVesperEventExit;
    events[1].kind = kVesperEventNone;
    return events;
  }
  void pump_events() override {}
  // Records the wait and lets the clock run to its end, or to the time of
  // the next scripted event (`event_at`, then cleared), whichever is first.
  void wait_events(std::int64_t timeout_ns) override {
    waits.push_back(timeout_ns);
    std::int64_t until = clock != nullptr ? clock->now + timeout_ns : 0;
    if (clock != nullptr && event_at != 0 && event_at < until) {
      until = std::max(event_at, clock->now);
      event_at = 0;
    }
    if (clock != nullptr) clock->now = until;
  }

  FakeClock* clock = nullptr;
  std::int64_t event_at = 0;
  std::vector<std::int64_t> waits;
  int begun = 0;
  int held = 0;
  int in_flight = 0;
  int presents = 0;
  int unseen = 0;  // of the frames ended without a present
  bool quit = false;
  std::vector<bool> ended;
  VesperEvent events[2]{};
  VesperEvent next_event{};
  std::function<void(bool present)> on_end_frame;
};

}  // namespace qstl::testing_support
