// The console processor's reciprocal-square-root estimate, reproduced bit
// for bit from its 32-entry lookup table, and the one refinement step that
// the library's estimate operations apply to it.
#include "vesper/mtx/vec.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vesper::vec {
namespace {

struct RsqrtEntry {
  uint64_t base;
  uint64_t step;
};

// Indexed by the lowest exponent bit and the top four mantissa bits of the
// input as a double: entries 0-15 serve odd exponents, 16-31 even ones.
constexpr RsqrtEntry kRsqrtTable[32] = {
    {0x69FA000, 0x15A0}, {0x5F2E000, 0x13CC}, {0x554A000, 0x1234}, {0x4C30000, 0x10D4},
    {0x43C8000, 0x0F9C}, {0x3BFC000, 0x0E88}, {0x34B8000, 0x0D94}, {0x2DF0000, 0x0CB8},
    {0x2794000, 0x0BF0}, {0x219C000, 0x0B40}, {0x1BFC000, 0x0AA0}, {0x16AE000, 0x0A0C},
    {0x11A8000, 0x0984}, {0x0CE6000, 0x090C}, {0x0862000, 0x0898}, {0x0416000, 0x082C},
    {0xFFE8000, 0x1E90}, {0xF0A4000, 0x1C00}, {0xE2A8000, 0x19C0}, {0xD5C8000, 0x17C8},
    {0xC9E4000, 0x1610}, {0xBEDC000, 0x1490}, {0xB498000, 0x1330}, {0xAB00000, 0x11F8},
    {0xA204000, 0x10E8}, {0x9994000, 0x0FE8}, {0x91A0000, 0x0F08}, {0x8A1C000, 0x0E38},
    {0x8304000, 0x0D78}, {0x7C48000, 0x0CC8}, {0x75E4000, 0x0C28}, {0x6FD0000, 0x0B98},
};

constexpr uint64_t kExponentMask = 0x7FFull << 52;
constexpr uint64_t kMantissaMask = (1ull << 52) - 1;

}  // namespace

double rsqrt_estimate(double q) {
  if (std::isnan(q)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (q == 0.0) {
    return std::copysign(std::numeric_limits<double>::infinity(), q);
  }
  if (q < 0.0) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (std::isinf(q)) {
    return 0.0;
  }
  // Every input that comes from a float is a normal double, so the
  // exponent field below is never 0.
  const uint64_t bits = std::bit_cast<uint64_t>(q);
  const uint64_t exponent = (bits & kExponentMask) >> 52;
  const uint64_t mantissa = bits & kMantissaMask;
  const RsqrtEntry& entry = kRsqrtTable[(bits >> 48) & 0x1F];
  const uint64_t fraction = (mantissa >> 37) & 0x7FF;
  const uint64_t out_exponent = (((0xBFCull << 52) - (exponent << 52)) >> 1) & kExponentMask;
  const uint64_t out_mantissa = (entry.base << 24) - fraction * (entry.step << 24);
  return std::bit_cast<double>(out_exponent | (out_mantissa & kMantissaMask));
}

float rsqrt_refined(float q) {
  const double e = rsqrt_estimate(q);
  const float h = static_cast<float>(e * e);
  const float g = static_cast<float>(e * 0.5);
  return std::fmaf(-h, q, 3.0f) * g;
}

}  // namespace vesper::vec
