// File: qstl/session/delay_controller.h
//
// The input delay in ticks that a machine applies to its own input, so that
// the input reaches the other machines before they need it. Raised by round
// trip measurements at once and by sustained stalls at most every 4 s;
// lowered only at boundaries where a change cannot disturb a running
// sequence of ticks. A plain value without a clock: callers pass the time.
// Network worker only.
#pragma once

#include <cstdint>

namespace qstl::session {

// 33,366,666 ns: one tick of a game section (two retraces).
inline constexpr std::int64_t kTickNs = 33'366'666;

// The delay in ticks (1 to 8) for a round trip of `path_us` (negative counts
// as 0): one tick up to about 30 ms, one more per further tick, with a 3 ms
// margin. `raw`, when given, gets the delay before the cap of 8 (at most
// 1,000).
std::int32_t delay_for_path(std::int64_t path_us, std::int32_t* raw = nullptr);

struct DelayController {
  // Reasons returned by the operations.
  static constexpr int kNoChange = 0;
  static constexpr int kPath = 2;      // "path"
  static constexpr int kStall = 3;     // "stall"
  static constexpr int kBoundary = 4;  // "boundary"

  std::int32_t current = 2;  // the delay in force
  std::int32_t path = 2;     // what the latest path measurement asks for, at most max
  std::int32_t raw = 2;      // bump + the latest measurement's delay before the cap
  std::int32_t bump = 0;     // extra ticks after sustained stalls
  std::int32_t max = 8;
  std::int64_t last_change = 0;  // ns of the last raise
  bool calm = true;              // the latest stall score was below 6

  // Starts a match at `initial` (1 to max). The first stall raise can come
  // 16 s later at the earliest (4 s after a raise by the path).
  void reset(std::int32_t initial, std::int64_t now);
  std::int32_t target() const;
  // Takes a new path (negative: none) and stall score; never lowers.
  int update(std::int64_t now, std::int64_t path_us, std::int32_t stall_score);
  int step_down();
};

}  // namespace qstl::session
