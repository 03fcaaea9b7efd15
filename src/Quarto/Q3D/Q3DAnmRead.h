// File: Q3D/Q3DAnmRead.h (private)
//
// Unaligned reads of animation tables, in host order (converted blocks)
// and in big-endian order (blocks the conversion leaves as stored), and
// the float-to-integer truncation the animation values use, defined for
// every input so that a damaged file gives a value, never undefined
// behaviour.
#pragma once

#include <cstdint>
#include <cstring>

#include "Quarto/math/QMathTrunc.h"
#include "support/QSUBytes.h"

namespace q3d_anm {

using qsu::host16;
using qsu::host32;
using qsu::hostF32;
using qsu::be16;
using qsu::be32;
using qsu::be64;
using qsu::beF32;

inline std::int16_t hostS16(const std::uint8_t* p) { return static_cast<std::int16_t>(host16(p)); }
inline void putHost16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

// Truncation towards zero; values outside the 32-bit range and NaN give
// INT32_MIN.
inline std::int32_t trunc32(float v) { return QMath::truncInt32(v, QMath::kTruncOutsideToMin); }

}  // namespace q3d_anm
