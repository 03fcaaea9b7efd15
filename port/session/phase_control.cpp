// The guest's frame-phase control.
#include "qstl/session/phase_control.h"

#include <cstdio>
#include <cstdlib>

#include "qstl/session/delay_controller.h"

namespace qstl::session {

// Turns the host's tick reports into corrections of the guest's frame clock. Due times recorded
// per tick are looked up when on_ticks receives a host tick; the difference from the host's own
// time becomes a phase sample, and the sampler's result is applied as whole-tick steps plus a
// remaining clock offset. A due time of 0 means unknown throughout, so such entries are not
// stored. on_barrier_release drops the samples gathered before it.
void PhaseControl::add_tick_info(std::uint32_t tick, std::int64_t due, std::int64_t offset) {
  if (due == 0) return;
  times_.push_back(TickTime{tick, due, offset});
  while (times_.size() > kMaxTickTimes) times_.pop_front();
}

std::int64_t PhaseControl::due_of_tick(std::uint32_t tick, std::int64_t& offset) const {
  for (auto it = times_.rbegin(); it != times_.rend(); ++it) {
    if (it->tick == tick) {
      offset = it->offset;
      return it->due;
    }
  }
  // A tick not recorded yet is projected from the newest entry, at most 16 ticks on: newest 100
  // and asked 103 gives its due time plus 3 * kTickNs.
  if (!times_.empty()) {
    const TickTime& newest = times_.back();
    if (newest.tick < tick && tick - newest.tick <= 16) {
      offset = newest.offset;
      return newest.due + static_cast<std::int64_t>(tick - newest.tick) * kTickNs;
    }
  }
  offset = 0;
  return 0;
}

void PhaseControl::on_barrier_release(std::uint32_t tick, std::int64_t now) {
  released_ = true;
  release_tick_ = tick;
  release_time_ = now;
  sampler_.clear();
}

void PhaseControl::on_ticks(std::int64_t now, const TicksMsg& ticks, const ClockEstimator& clock, CoreEnv& env) {
  if (!clock.ready()) return;
  const std::uint32_t g = ticks.host_tick;
  if (g == 0 || (released_ && g <= release_tick_ + 1)) return;
  std::int64_t offset_then = 0;
  const std::int64_t due = due_of_tick(g, offset_then);
  if (due == 0) return;
  const auto phase = static_cast<std::int32_t>(static_cast<std::uint32_t>(clock.offset()) +
                                               static_cast<std::uint32_t>(due / 1000) - ticks.host_tick_us);
  if (std::abs(static_cast<std::int64_t>(phase)) > 533'866 || now < hold_off_until_) return;
  const std::int64_t phase_ns = std::int64_t{phase} * 1000;
  latest_phase_ = phase_ns;
  sampler_.add(now, phase_ns, offset_then);

  if (released_ && offset_then >= -2'000'000 && offset_then <= 2'000'000 && now - release_time_ >= 1'000'000'000 &&
      stats_.size() < kMaxPhaseStats) {
    stats_.push_back(static_cast<std::int32_t>(std::min<std::int64_t>(std::abs(phase_ns), 2'147'483'647) / 1000));
  }

  std::int64_t o = 0;
  if (!sampler_.evaluate(now, env.clock_offset(), o)) return;
  if (o >= kTickNs || o <= -kTickNs) {
    const std::int64_t half = kTickNs / 2;  // 16,683,333: halves round away from zero
    // With o at 60,000,000 q is 2: the phase steps by -2 ticks and about -6.7 ms stays as the
    // clock offset. If phase_step refuses, o goes on whole.
    const std::int64_t q = (o + (o >= 0 ? half : -half)) / kTickNs;
    if (q != 0 && env.phase_step(static_cast<std::int32_t>(-q))) {
      o -= q * kTickNs;
      sampler_.clear();
      hold_off_until_ = now + 400'000'000;
      char line[128];
      std::snprintf(line, sizeof line, "phase shift ticks=%d rest_us=%lld", static_cast<int>(-q),
                    static_cast<long long>(o / 1000));
      env.log(line);
    }
  }
  env.set_clock_offset(o);
}

}  // namespace qstl::session
