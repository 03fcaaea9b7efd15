// File: Quarto/math/QMathTrunc.h
//
// Float to 32-bit integer truncation (towards zero) defined for every
// input. A number read from a file or grown over a long run may be
// anything; where the plain cast would be undefined (not a number, or
// outside the int32 range) the caller's limits say what it gives, and
// every other value converts exactly. No state; any thread.
#pragma once

#include <cstdint>

namespace QMath {

// What a truncation gives where the cast is undefined. Values at or below
// -2^31 always give INT32_MIN.
struct TruncLimits {
  std::int32_t nan;   // for not a number
  std::int32_t high;  // for values at or above `top`
  double top;         // 2^31, or less where large values saturate early
};

// The console's conversion: saturating at both ends, not a number gives
// INT32_MIN.
inline constexpr TruncLimits kTruncSaturate{INT32_MIN, INT32_MAX, 2147483648.0};
// Saturating at both ends, not a number gives 0.
inline constexpr TruncLimits kTruncSaturateNanZero{0, INT32_MAX, 2147483648.0};
// Everything outside the range, not a number included, gives INT32_MIN.
inline constexpr TruncLimits kTruncOutsideToMin{INT32_MIN, INT32_MIN, 2147483648.0};

template <class Float>
constexpr std::int32_t truncInt32(Float v, const TruncLimits& limits) {
  if (!(v == v)) return limits.nan;
  if (v >= static_cast<Float>(limits.top)) return limits.high;
  if (v <= static_cast<Float>(-2147483648.0)) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace QMath
