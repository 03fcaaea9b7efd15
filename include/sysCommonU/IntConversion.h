// File: sysCommonU/IntConversion.h
//
// Float to int conversion as the console makes it. A number read from a
// file may be anything: past the int's range the conversion saturates to
// the largest or smallest int, and not a number gives the smallest, where a
// plain cast would leave the range.
#pragma once

#include "Quarto/math/QMathTrunc.h"

// f truncated towards zero, saturating.
inline int toIntSaturated(float f) { return QMath::truncInt32(f, QMath::kTruncSaturate); }
