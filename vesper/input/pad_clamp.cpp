// The console's stick and trigger clamps, applied by the kit after PADRead:
// an octagonal gate and a circular one, with a dead zone at the centre.
#include <cmath>
#include <cstdlib>

#include "vesper/input/pad.h"

namespace vesper::input {
namespace {

// Both public clamps rewrite kPortCount records in place and skip those whose err is not 0. They
// differ only in the gate used for the sticks and share the trigger clamp. The dead zone is
// subtracted from the values, so clamping the same record twice shrinks its input again.
void clamp_stick_octagon(int8_t& x, int8_t& y, int max, int xy, int min) {
  const bool neg_x = x < 0, neg_y = y < 0;
  int ax = std::abs(static_cast<int>(x));  // -128 gives 128
  int ay = std::abs(static_cast<int>(y));
  if (ax <= min && ay <= min) {
    x = y = 0;
    return;
  }
  // Rescales what lies beyond the dead zone: with max 72 and min 15, 127 gives 112 * 72 / 112 =
  // 72.
  ax = (ax > min ? ax - min : 0) * max / (127 - min);
  ay = (ay > min ? ay - min : 0) * max / (127 - min);
  // The octagon has its corners at max on the axes and xy on the diagonals. For 72, 72 with xy 40,
  // d is 5184 against a limit of 2880, so both become 40.
  const int d = ay * xy > ax * xy ? ay * xy + ax * (max - xy) : ax * xy + ay * (max - xy);
  if (xy * max < d) {
    ax = ax * xy * max / d;
    ay = ay * xy * max / d;
  }
  x = static_cast<int8_t>(neg_x ? -ax : ax);
  y = static_cast<int8_t>(neg_y ? -ay : ay);
}

int outside_min(int v, int min) {
  if (-min < v && v < min) return 0;
  return v > 0 ? v - min : v + min;
}

void clamp_stick_circle(int8_t& x, int8_t& y, int radius, int min) {
  const int cx = outside_min(x, min);
  const int cy = outside_min(y, min);
  const int len2 = cx * cx + cy * cy;
  if (radius * radius < len2) {
    // The length cannot be 0 here, since len2 exceeds the squared radius. 112, 112 with radius 56
    // has length 158 and gives 39, 39.
    const int len = static_cast<int>(std::sqrt(static_cast<double>(len2)));
    x = static_cast<int8_t>(cx * radius / len);
    y = static_cast<int8_t>(cy * radius / len);
  } else {
    x = static_cast<int8_t>(cx);
    y = static_cast<int8_t>(cy);
  }
}

void clamp_trigger(uint8_t& t, int min, int max) {
  // With 30 and 180 the result runs from 0 to 150: 30 gives 0, 31 gives 1, 200 gives 150.
  t = t <= min ? 0 : static_cast<uint8_t>((t < max ? t : max) - min);
}

}  // namespace

void clamp(PadStatus* status) {
  for (int p = 0; p < kPortCount; ++p) {
    PadStatus& s = status[p];
    if (s.err != 0) continue;
    clamp_stick_octagon(s.stickX, s.stickY, 72, 40, 15);
    clamp_stick_octagon(s.substickX, s.substickY, 59, 31, 15);
    clamp_trigger(s.triggerL, 30, 180);
    clamp_trigger(s.triggerR, 30, 180);
  }
}

void clamp_circle(PadStatus* status) {
  for (int p = 0; p < kPortCount; ++p) {
    PadStatus& s = status[p];
    if (s.err != 0) continue;
    clamp_stick_circle(s.stickX, s.stickY, 56, 15);
    clamp_stick_circle(s.substickX, s.substickY, 44, 15);
    clamp_trigger(s.triggerL, 30, 180);
    clamp_trigger(s.triggerR, 30, 180);
  }
}

}  // namespace vesper::input
