// The runtime clock: host nanoseconds minus every interval in which the
// window was paused or not presentable, so console time stands still while
// the player is away. It never goes backwards. Any thread may read it; the
// window layer sets the pause reasons on the main thread.
#pragma once

#include <cstdint>
#include <memory>

namespace vesper::clock {

// Pause reasons (bits, not counts).
inline constexpr uint32_t kReasonPaused = 1;          // the window is paused
inline constexpr uint32_t kReasonNotPresentable = 2;  // the window cannot be presented

// Host time in nanoseconds from a performance counter and its frequency,
// exact for the common 24 MHz and 10 MHz counters and without overflow for
// the others.
int64_t counter_to_ns(uint64_t count, uint64_t frequency);

// A clock over a host time source (nanoseconds). The process-wide clock uses
// SDL's performance counter; tests pass a fake source.
class Clock {
 public:
  using HostSource = int64_t (*)();
  explicit Clock(HostSource host);
  ~Clock();
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  int64_t now() const;
  // Sets or clears the reasons of the mask; rebases only when the set of
  // reasons changes.
  void set_paused(uint32_t reason, bool on);
  uint32_t reasons() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The process-wide clock, created on first use.
int64_t now();
void set_paused(uint32_t reason, bool on);

}  // namespace vesper::clock
