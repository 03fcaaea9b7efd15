// File: sysCommonU/IntConversion.h
//
// Float to int conversion as the console makes it. A number read from a
// file may be anything: past the int's range the conversion saturates to
// the largest or smallest int, and not a number gives the smallest, where a
// plain cast would leave the range.
#pragma once

#include <climits>

// f truncated towards zero, saturating.
inline int toIntSaturated(float f) {
  if (f != f) return INT_MIN;
  if (f >= 2147483648.0f) return INT_MAX;
  if (f < -2147483648.0f) return INT_MIN;
  return static_cast<int>(f);
}
