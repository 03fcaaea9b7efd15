// The pad's derived records: buttons with auto-repeat, sticks with
// direction bits, and the rumble pattern player.
#include <cmath>

#include "Quarto/QUtility/QUTGamePad.h"
#include "musl_math.h"

// Turns raw port statuses into the records the pads expose, and plays rumble patterns on the
// motors. A stick update scales the axes and returns four direction bits, which the caller merges
// into the button word before the button update works out edges and repeats. Both updates rely on
// the previous frame's result, so they should run once per frame for a port. The rumble keeps its
// frame position per pad, while the running flags and the enabled mask are shared.
void QUTGamePad::Button::clear() { *this = Button{}; }

void QUTGamePad::Button::setRepeat(std::uint32_t mask, std::uint32_t delay, std::uint32_t rate) {
  // Forgetting the held set makes a button that is already down count as new, so it pulses at the
  // next update.
  mRepeatCount = 0;
  mRepeatSet = 0;
  mRepeatMask = mask;
  mRepeatDelay = delay;
  mRepeatRate = rate;
}

void QUTGamePad::Button::update(const PadStatus* status, std::uint32_t stickBits) {
  const std::uint32_t now = stickBits | (status != nullptr ? status->button : 0u);
  std::uint32_t pulses = 0;
  if (mRepeatDelay != 0 && mRepeatMask != 0) {
    const std::uint32_t h = now & mRepeatMask;
    if (h == 0) {
      mRepeatCount = 0;
      mRepeatSet = 0;
    } else if (h == mRepeatSet) {
      // The count is 0 in the frame of the press. With a delay of 10 and a rate of 3, pulses come
      // at the press and then 10, 13 and 16 frames later.
      ++mRepeatCount;
      if (mRepeatCount == mRepeatDelay) {
        pulses = h;
      } else if (mRepeatCount > mRepeatDelay && mRepeatRate != 0 &&
                 (mRepeatCount - mRepeatDelay) % mRepeatRate == 0) {
        pulses = h;
      }
    } else {
      // When the held set changes, just the added buttons pulse, and the delay starts again for
      // the whole set.
      pulses = h & ~mRepeatSet;
      mRepeatSet = h;
      mRepeatCount = 0;
    }
  }
  // Both edges compare with the last frame's buttons, so they must be taken before mButton is
  // overwritten.
  mTrigger = now & ~mButton;
  mRelease = mButton & ~now;
  mButton = now;
  // Buttons outside the repeat mask still give one pulse, at their press.
  mRepeat = pulses | (mTrigger & ~mRepeatMask);
  if (status != nullptr) {
    mAnalogA = status->analogA;
    mAnalogB = status->analogB;
    mAnalogL = status->triggerL;
    mAnalogR = status->triggerR;
    mAnalogLf = static_cast<float>(mAnalogL) / 150.0f;
    mAnalogRf = static_cast<float>(mAnalogR) / 150.0f;
  } else {
    mAnalogA = mAnalogB = mAnalogL = mAnalogR = 0;
    mAnalogLf = mAnalogRf = 0.0f;
  }
}

void QUTGamePad::Stick::clear() { *this = Stick{}; }

namespace {

// The direction bits of one axis: inside the release band they clear,
// beyond the press band the side is set, between the bands they stay.
std::uint32_t axisBits(float value, std::uint32_t previous, std::uint32_t negative,
                       std::uint32_t positive) {
  if (value > -0.25f && value < 0.25f) return 0;
  if (value <= -0.5f) return negative;
  if (value >= 0.5f) return positive;
  // A value of 0.3 keeps the positive bit if it was set on the way down from 0.6, but gives no bit
  // when the stick comes from rest.
  return previous & (negative | positive);
}

}  // namespace

std::uint32_t QUTGamePad::Stick::update(std::int8_t rawX, std::int8_t rawY,
                                        std::uint32_t stickMode, StickKind kind,
                                        std::uint32_t previousHeld) {
  mRawX = rawX;
  mRawY = rawY;
  float divisor;
  // The divisor follows the clamp mode, which limits how far the raw values reach. In mode 1 a
  // main stick value of 54 becomes 1.0.
  if (mClampMode == 1) {
    divisor = kind == kMainStick ? 54.0f : 42.0f;
  } else if (mClampMode == 2) {
    divisor = kind == kMainStick ? 38.0f : 29.0f;
  } else {
    divisor = kind == kMainStick ? 69.0f : 57.0f;
  }
  mX = static_cast<float>(rawX) / divisor;
  mY = static_cast<float>(rawY) / divisor;
  const float t = mX * mX + mY * mY;
  if (t > 0.0f) {
    const double td = t;
    // The square root is refined by three Newton steps on its reciprocal, then multiplied by the
    // square to give the length. The test above keeps 0 out of the division.
    const double u0 = 1.0 / musl_sqrt(td);
    const double u1 = u0 * (3.0 - u0 * u0 * td) / 2.0;
    const double u2 = u1 * (3.0 - u1 * u1 * td) / 2.0;
    mLength = static_cast<float>(u2 * (3.0 - u2 * u2 * td) / 2.0 * td);
  } else {
    mLength = t;
  }
  if (mLength > 1.0f) {
    // In stick mode 1 the axes are pulled back to the unit circle, so (1, 1) becomes about (0.707,
    // 0.707). Other modes keep the axes and limit just the length.
    if (stickMode == 1) {
      mX /= mLength;
      mY /= mLength;
    }
    mLength = 1.0f;
  }
  // A centred stick keeps its last angle.
  if (mLength > 0.0f) {
    if (mY == 0.0f) {
      mAngle = static_cast<std::int16_t>(mX > 0.0f ? 0x4000 : 0xC000);
    } else {
      // The factor is 32768 divided by pi, so a full turn spans 16 bits. Down is 0, right is
      // 0x4000 and up is the half turn, which needs the 32-bit step before it wraps to a negative
      // value.
      const float turn = static_cast<float>(musl_atan2(mX, -mY)) * 10430.379f;
      mAngle = static_cast<std::int16_t>(static_cast<std::int32_t>(turn));
    }
  }
  const std::uint32_t previous = (kind == kMainStick ? previousHeld >> 24 : previousHeld >> 16) & 0xF;
  return axisBits(mX, previous, 1, 2) | axisBits(mY, previous, 4, 8);
}

void QUTGamePad::Rumble::startMotor(int port) {
  if (port < 0 || port >= kPortCount || (mEnabledMask & kPortBits[port]) == 0) return;
  sMotorSink(port, 1);
  mMotorRunning[port] = 1;
}

void QUTGamePad::Rumble::stopMotor(int port, bool hard) {
  // A disabled port ignores the stop, so a motor must be stopped before its bit leaves the mask.
  if (port < 0 || port >= kPortCount || (mEnabledMask & kPortBits[port]) == 0) return;
  sMotorSink(port, hard ? 2 : 0);
  mMotorRunning[port] = 0;
}

void QUTGamePad::Rumble::stopPatterned(int port) {
  // A length of 0 makes update return early, so the pattern cannot start the motor again.
  if (QUTGamePad* pad = findByPort(port)) pad->mRumble.mLength = 0;
  stopMotor(port, true);
}

void QUTGamePad::Rumble::clear(QUTGamePad* pad) {
  const int port = pad != nullptr ? pad->mPortNum : -1;
  if (port >= 0 && port < kPortCount) {
    mMotorRunning[port] = 0;
    stopMotor(port, true);
  }
  mFrame = 0;
  mLength = 0;
  mPattern = nullptr;
  mPatternLength = 0;
  mHardStopPattern = nullptr;
  // The mask is shared, so this enables all four port bits and not just this pad's.
  mEnabledMask = 0xF0000000u;
}

void QUTGamePad::Rumble::update(int port) {
  if (port < 0 || port >= kPortCount) return;
  if ((mEnabledMask & kPortBits[port]) == 0) {
    mFrame = 0;
    mLength = 0;
    mPattern = nullptr;
    mPatternLength = 0;
    mHardStopPattern = nullptr;
    return;
  }
  if (mLength == 0) return;
  if (mFrame < mLength) {
    // Without a pattern length the motor runs steadily, and the frame count stands still until
    // someone ends it.
    if (mPatternLength == 0) {
      if (mMotorRunning[port] == 0) startMotor(port);
      return;
    }
    const std::uint32_t bit = mFrame % mPatternLength;
    const auto bitOf = [bit](const std::uint8_t* pattern) {
      // Patterns are read from the highest bit down. Frame 26 of a 16-bit pattern is bit 10, which
      // is mask 0x20 of byte 1.
      return (pattern[bit >> 3] & (0x80u >> (bit & 7))) != 0;
    };
    if (mPattern != nullptr && bitOf(mPattern)) {
      if (mMotorRunning[port] == 0) startMotor(port);
    } else if (mHardStopPattern != nullptr) {
      // In a pause of the main pattern, this second pattern decides between a hard and a plain
      // stop.
      const bool hard = bitOf(mHardStopPattern);
      if (mMotorRunning[port] != 0) {
        stopMotor(port, hard);
      } else if (hard) {
        stopMotor(port, true);
      }
    } else if (mMotorRunning[port] != 0) {
      stopMotor(port, false);
    }
  } else {
    stopMotor(port, true);
    mLength = 0;
  }
  ++mFrame;
}

void QUTGamePad::Rumble::setEnabled(std::uint32_t mask) {
  for (int port = 0; port < kPortCount; ++port) {
    // Ports leaving the enabled set stop their motor and their pattern.
    if ((mEnabledMask & kPortBits[port]) == 0 || (mask & kPortBits[port]) != 0) continue;
    if (mMotorRunning[port] != 0) stopMotor(port, false);
    if (findByPort(port) != nullptr) stopPatterned(port);
  }
  // The new mask is stored last, because the stops above need the old one.
  mEnabledMask = mask & 0xF0000000u;
}
