// The input delay controller.
#include "qstl/session/delay_controller.h"

#include <algorithm>

namespace qstl::session {

// Turns a path time into a delay of 1 to 8 ticks, while raw keeps the need up to 1000 for the
// caller to see. A path of 40'000 us gives 76'366'665 / kTickNs, which is 2 ticks.
std::int32_t delay_for_path(std::int64_t path_us, std::int32_t* raw) {
  const std::int64_t p = std::max<std::int64_t>(path_us, 0) * 1000;
  // One tick less 1 ns plus a 3 ms margin: d = 1 + floor((p + 2,999,999) / T).
  std::int64_t d = (p + 36'366'665) / kTickNs;
  if (d < 2) d = 1;
  if (raw != nullptr) *raw = static_cast<std::int32_t>(std::min<std::int64_t>(d, 1000));
  return static_cast<std::int32_t>(std::min<std::int64_t>(d, 8));
}

void DelayController::reset(std::int32_t initial, std::int64_t now) {
  const std::int32_t v = std::min(std::max(initial, 1), max);
  current = path = raw = v;
  bump = 0;
  // Lies 12 s ahead, so the 4 s spacing in update() blocks a stall bump for 16 s. Growth of the
  // path is not held back.
  last_change = now + 12'000'000'000;
  calm = true;
}

std::int32_t DelayController::target() const { return std::min(std::max(path + bump, 1), max); }

// Raises current but never lowers it; that is left to step_down(). A negative path_us keeps the
// last path.
int DelayController::update(std::int64_t now, std::int64_t path_us, std::int32_t stall_score) {
  if (path_us >= 0) {
    std::int32_t r = 0;
    path = delay_for_path(path_us, &r);
    raw = bump + r;
    if (path > max) path = max;
  }
  // Scores from 6 to 20 neither add a bump nor let one go.
  calm = stall_score < 6;
  if (stall_score > 20 && now - last_change >= 4'000'000'000 && target() < max) {
    bump += 1;
    last_change = now;
    if (target() > current) {
      current = target();
      return kStall;
    }
  }
  if (target() > current) {
    current = target();
    last_change = now;
    return kPath;
  }
  return kNoChange;
}

int DelayController::step_down() {
  if (bump > 0 && calm) bump -= 1;
  if (target() < current) {
    current = target();
    return kBoundary;
  }
  return kNoChange;
}

}  // namespace qstl::session
