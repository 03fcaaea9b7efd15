// Fuzz target: the appraisal's name message id of a treasure number. The
// input is the number as decimal text (an optional '-' and digits;
// longer texts saturate) or, when it is not, the first four bytes as a
// little-endian integer. Every number from -1 to 998 must give the four
// digits of number + 101 followed by "_01"; any other must end in the
// panic and the base id "0100_01".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Quarto/Q2D/Q2DPane.h"
#include "cw/KanteiDemo.h"
#include "sysCommonU/SysPanic.h"

namespace {

int gPanics = 0;

void countPanic(const char*, int, const char*) { ++gPanics; }

bool isDecimal(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return false;
  for (std::size_t i = 0; i < size; ++i) {
    if (!((data[i] >= '0' && data[i] <= '9') || (i == 0 && data[i] == '-' && size > 1))) return false;
  }
  return true;
}

std::int32_t numberOf(const std::uint8_t* data, std::size_t size) {
  if (isDecimal(data, size)) {
    const bool negative = data[0] == '-';
    std::int64_t value = 0;
    for (std::size_t i = negative ? 1 : 0; i < size; ++i) {
      value = value * 10 + (data[i] - '0');
      if (value > INT32_MAX) value = INT32_MAX;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
  }
  std::uint8_t bytes[4] = {};
  std::memcpy(bytes, data, size < 4 ? size : 4);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                   static_cast<std::uint32_t>(bytes[2]) << 16 |
                                   static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::int32_t number = numberOf(data, size);
  gPanics = 0;
  const Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  const std::uint64_t id = cw::newScreen::ObjKantei::nameMessageId(number);
  Sys::setPanicHook(previous);
  const bool valid = number >= -1 && number <= 998;
  if (gPanics != (valid ? 0 : 1)) std::abort();
  if (!valid) return id == Q2DTag("0100_01") ? 0 : (std::abort(), 0);
  // "dddd_01" with the digits of number + 101.
  int value = number + 101;
  std::uint64_t expected = Q2DTag("0000_01");
  for (int place = 0; place < 4; ++place) {
    expected += static_cast<std::uint64_t>(value % 10) << (8 * (3 + place));
    value /= 10;
  }
  if (id != expected) std::abort();
  return 0;
}
