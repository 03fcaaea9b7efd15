// The presented frame rate over the last second.
#include "vesper/gfx/present_rate.h"

namespace vesper::gfx {
namespace {

constexpr int64_t kWindowNs = 1'000'000'000;

}  // namespace

// Callers hold mutex_. A stamp exactly one second old stays, so a steady 10 Hz keeps 11 stamps.
void PresentRate::drop_older_than(int64_t now_ns) {
  while (!times_.empty() && now_ns - times_.front() > kWindowNs) times_.pop_front();
}

void PresentRate::record(int64_t now_ns) {
  std::lock_guard lock(mutex_);
  times_.push_back(now_ns);
  drop_older_than(now_ns);
}

float PresentRate::rate(int64_t now_ns) {
  std::lock_guard lock(mutex_);
  drop_older_than(now_ns);
  if (times_.size() < 2) return 0.0f;
  const int64_t span = times_.back() - times_.front();
  // Two equal stamps would otherwise divide by zero.
  if (span <= 0) return 0.0f;
  // n stamps bound n - 1 intervals: 11 stamps spanning 1'000'000'000 ns give 10 * 1e9 / 1e9 = 10.
  return static_cast<float>(static_cast<double>(times_.size() - 1) * 1e9 /
                            static_cast<double>(span));
}

void PresentRate::reset() {
  std::lock_guard lock(mutex_);
  times_.clear();
}

}  // namespace vesper::gfx
