// File: qstl/session/clock_estimator.h
//
// The small estimators a host and a guest keep per link, fed from the
// timing fields of INPUT and TICKS: the offset between the peer's
// microsecond clock and ours with the smallest and mean round trip, a
// window of one-way delays with a cached 99th percentile, and the guest's
// sampler of tick phase errors. Microsecond values are the low 32 bits of a
// microsecond clock and combine with wrapping 32-bit arithmetic; "now" is
// signed 64-bit ns. Network worker only.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace qstl::session {

class ClockEstimator {
 public:
  // One exchange: t1 our sending of a message, t2 the peer's receiving of
  // it, t3 the peer's sending of its answer, t4 our receiving of the answer
  // (µs). A sample with a negative round trip or leg changes nothing.
  void add_sample(std::int64_t now, std::uint32_t t1, std::uint32_t t2, std::uint32_t t3, std::uint32_t t4);

  bool ready() const { return ready_; }
  std::int32_t offset() const { return offset_; }  // peer clock - local clock, µs
  std::int32_t min_rtt() const { return min_rtt_; }
  std::uint32_t mean_rtt() const { return mean_rtt_; }
  std::size_t size() const { return samples_.size(); }

 private:
  struct Sample {
    std::int64_t time;
    std::uint32_t rtt;
    std::int32_t offset;
  };
  std::deque<Sample> samples_;  // the last 2 s
  bool ready_ = false;
  std::int32_t offset_ = 0;
  std::uint32_t base_ = 0;
  double fraction_ = 0;
  std::int32_t min_rtt_ = 0;
  std::uint32_t mean_rtt_ = 0;
};

class DelayWindow {
 public:
  explicit DelayWindow(std::int64_t length_ns = 5'000'000'000) : length_(length_ns) {}

  void add(std::int64_t now, std::int32_t value);
  // The 99th percentile of the window, 0 when it is empty; recomputed at
  // most every 100 ms unless a sample was added.
  std::int32_t p99(std::int64_t now);
  std::size_t size() const { return samples_.size(); }

 private:
  struct Sample {
    std::int64_t time;
    std::int32_t value;
  };
  void prune(std::int64_t now);

  std::deque<Sample> samples_;
  std::int64_t length_;
  std::int64_t cache_time_ = -1;
  std::int32_t cached_ = 0;
};

// 533,866,656 ns: the largest retrace-clock offset the phase control sets
// (16 ticks).
inline constexpr std::int64_t kMaxPhaseOffsetNs = 533'866'656;

class PhaseSampler {
 public:
  static constexpr std::size_t kMaxSamples = 256;

  void add(std::int64_t now, std::int64_t phase, std::int64_t offset);
  // At most every 250 ms and with 3 samples or more: the median phase error
  // (of the samples taken at offset 0 when there are 3 of them, else of
  // phase + offset), and when the clock must move, the new offset (current
  // minus the median, within 16 ticks) in `out` and true. Empties the
  // samples whenever it evaluates.
  bool evaluate(std::int64_t now, std::int64_t current_offset, std::int64_t& out);
  void clear() { samples_.clear(); }
  std::size_t size() const { return samples_.size(); }

 private:
  struct Sample {
    std::int64_t phase;
    std::int64_t offset;
  };
  std::vector<Sample> samples_;
  std::int64_t last_evaluation_ = 0;
  bool started_ = false;
};

}  // namespace qstl::session
