// File: vesper/gfx/present_rate.h
//
// The graphics runtime's own measure of the presented frame rate, over the
// presents of the last second. The runtime records every present on its
// render worker; any thread may ask.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

namespace vesper::gfx {

class PresentRate {
 public:
  // A present at `now_ns` (host nanoseconds, never decreasing).
  void record(int64_t now_ns);
  // The presents of the second before `now_ns`, minus one, divided by the
  // time between the first and the last of them; 0 with fewer than two.
  float rate(int64_t now_ns);
  // Forgets every present (renderer start and stop).
  void reset();

 private:
  void drop_older_than(int64_t now_ns);

  std::mutex mutex_;
  std::deque<int64_t> times_;  // guarded by mutex_
};

// The runtime's measured frame rate (its own PresentRate, now).
float now_seconds();

}  // namespace vesper::gfx
