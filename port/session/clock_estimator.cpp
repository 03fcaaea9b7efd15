// The clock offset estimator, the one-way delay window and the phase
// sampler.
#include "qstl/session/clock_estimator.h"

#include <algorithm>
#include <cmath>

namespace qstl::session {

// Estimates how far the far clock runs ahead of the local one from one exchange: t1 and t4 are
// local times, t2 and t3 far ones, and the trip back is taken as half of rtt. With t1=1000,
// t2=5200, t3=5300 and t4=1500, held is 100, rtt is 400 and the offset is 5300 + 200 - 1500 =
// 4000. The unsigned differences stay right when a 32-bit clock wraps between two stamps.
void ClockEstimator::add_sample(std::int64_t now, std::uint32_t t1, std::uint32_t t2, std::uint32_t t3,
                                std::uint32_t t4) {
  const std::uint32_t there_and_back = t4 - t1;
  const std::uint32_t held = t3 - t2;
  const std::uint32_t rtt = there_and_back - held;
  // A difference with its top bit set means the stamps are out of order, or the far side claims to
  // have held the message longer than the whole trip. Such a sample leaves the estimate untouched.
  if (static_cast<std::int32_t>(there_and_back) < 0 || static_cast<std::int32_t>(held) < 0 ||
      static_cast<std::int32_t>(rtt) < 0) {
    return;
  }
  while (!samples_.empty() && now - samples_.front().time > 2'000'000'000) samples_.pop_front();
  samples_.push_back(Sample{now, rtt, static_cast<std::int32_t>(t3 + rtt / 2 - t4)});

  // The error from unequal path times is at most half of rtt, so the shortest trip gives the
  // tightest offset. On equal trips the older sample stays.
  const Sample* best = &samples_.front();
  std::uint64_t sum = 0;
  for (const Sample& s : samples_) {
    if (s.rtt < best->rtt) best = &s;
    sum += s.rtt;
  }
  mean_rtt_ = static_cast<std::uint32_t>(sum / samples_.size());

  double spread = 0;
  std::size_t near = 0;
  for (const Sample& s : samples_) {
    // The best sample passes its own test, so near is at least 1 and the division below has a
    // non-zero divisor.
    if (s.rtt > std::uint64_t{best->rtt} + 1500) continue;
    // Averaging distances from the best offset, not the offsets themselves, keeps the mean right
    // when they straddle the 32-bit wrap.
    spread += static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(s.offset) -
                                                            static_cast<std::uint32_t>(best->offset)));
    ++near;
  }
  const double average = spread / static_cast<double>(near);

  double fraction;
  if (!ready_) {
    base_ = static_cast<std::uint32_t>(best->offset);
    fraction = average;
  } else {
    // The raw estimate less the base, split so that wrapped values keep
    // their precision: (raw - round(raw)) + (round(raw) - base).
    const double raw = static_cast<double>(best->offset) + average;
    const double rounded = std::round(raw);
    const auto whole = static_cast<std::uint32_t>(static_cast<std::int64_t>(rounded));
    const double d = (raw - rounded) + static_cast<double>(static_cast<std::int32_t>(whole - base_));
    // Each sample closes 3% of the gap: from 0.5 towards 10.5 gives 0.8.
    fraction = fraction_ + 0.03 * (d - fraction_);
  }
  // Carries whole units into base_ so that fraction_ stays in [0, 1): -0.25 lowers base_ by 1 and
  // leaves 0.75.
  const double k = std::floor(fraction);
  base_ += static_cast<std::uint32_t>(static_cast<std::int64_t>(k));
  fraction_ = fraction - k;
  offset_ = static_cast<std::int32_t>(fraction_ >= 0.5 ? base_ + 1 : base_);
  min_rtt_ = static_cast<std::int32_t>(best->rtt);
  ready_ = true;
}

void DelayWindow::prune(std::int64_t now) {
  while (!samples_.empty() && now - samples_.front().time > length_) samples_.pop_front();
}

void DelayWindow::add(std::int64_t now, std::int32_t value) {
  prune(now);
  samples_.push_back(Sample{now, value});
  // A negative time marks the cached percentile as stale.
  cache_time_ = -1;
}

std::int32_t DelayWindow::p99(std::int64_t now) {
  prune(now);
  if (samples_.empty()) return 0;
  if (cache_time_ >= 0 && now - cache_time_ < 100'000'000) return cached_;
  std::vector<std::int32_t> values;
  values.reserve(samples_.size());
  for (const Sample& s : samples_) values.push_back(s.value);
  // Nearest rank: 201 values give 198.5, so index 198; 50 values give index 49, the largest.
  const auto rank = static_cast<std::size_t>(0.99 * static_cast<double>(values.size() - 1) + 0.5);
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end());
  cached_ = values[rank];
  cache_time_ = now;
  return cached_;
}

void PhaseSampler::add(std::int64_t now, std::int64_t phase, std::int64_t offset) {
  if (!started_) {
    started_ = true;
    last_evaluation_ = now - 250'000'000;  // the first evaluation may run at once
  }
  // When full, the newest sample is dropped; evaluate() makes room again.
  if (samples_.size() >= kMaxSamples) return;
  samples_.push_back(Sample{phase, offset});
}

bool PhaseSampler::evaluate(std::int64_t now, std::int64_t current_offset, std::int64_t& out) {
  if (!started_ || now - last_evaluation_ < 250'000'000 || samples_.size() < 3) return false;
  std::vector<std::int64_t> all;
  std::vector<std::int64_t> at_zero;
  for (const Sample& s : samples_) {
    all.push_back(s.phase + s.offset);
    if (s.offset == 0) at_zero.push_back(s.phase);
  }
  // Three phases taken at zero offset outrank the corrected sums. An even count takes the upper of
  // the two middle values.
  std::vector<std::int64_t>& list = at_zero.size() >= 3 ? at_zero : all;
  const auto middle = list.begin() + static_cast<std::ptrdiff_t>(list.size() / 2);
  std::nth_element(list.begin(), middle, list.end());
  const std::int64_t median = *middle;
  // The samples are used up even when no change is reported.
  samples_.clear();
  last_evaluation_ = now;
  // The dead zone holds only while no offset is in force. A median of 150'000 changes nothing at
  // offset 0, but at offset 50'000 it yields -100'000.
  if (current_offset != 0 || median >= 200'000 || median <= -200'000) {
    out = std::clamp(current_offset - median, -kMaxPhaseOffsetNs, kMaxPhaseOffsetNs);
    return true;
  }
  return false;
}

}  // namespace qstl::session
