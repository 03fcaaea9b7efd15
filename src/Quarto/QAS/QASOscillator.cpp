// Envelope oscillators: table walks, curved and linear segments, holds,
// jumps and the two release forms.
#include <cmath>
#include <cstring>

#include "Quarto/QAS/QASChannel.h"

namespace {

// Sub-frames per 1/600 s time unit at the nominal output rate.
constexpr float kUnit = 32028.5f / 80.0f / 600.0f;
// A table walk that takes this many points in one step is a loop of
// zero-time points; the oscillator stops instead of spinning.
constexpr int kMaxWalk = 256;

// Seventeen points bound sixteen equal steps from 1.0 down to 0.0. The rows serve curve numbers 1
// to 3; the first follows the square root of the remaining fraction and the second its square.
constexpr float kCurves[3][17] = {
    {1.0f, 0.968246f, 0.935414f, 0.901388f, 0.866025f, 0.829156f, 0.790569f, 0.75f, 0.707107f,
     0.661438f, 0.612372f, 0.559017f, 0.5f, 0.433013f, 0.353553f, 0.25f, 0.0f},
    {1.0f, 0.878906f, 0.765625f, 0.660156f, 0.5625f, 0.472656f, 0.390625f, 0.316406f, 0.25f,
     0.191406f, 0.140625f, 0.097656f, 0.0625f, 0.035156f, 0.015625f, 0.003906f, 0.0f},
    {1.0f, 0.970489f, 0.781274f, 0.546281f, 0.399792f, 0.289315f, 0.212104f, 0.157476f,
     0.112613f, 0.08179f, 0.057985f, 0.043642f, 0.030824f, 0.023713f, 0.015259f, 0.009156f,
     0.0f},
};

std::int16_t swap16(std::int16_t v) {
  // Works on the unsigned value so that the right shift brings in zeros: 0x0F00 becomes 0x000F.
  const std::uint16_t u = static_cast<std::uint16_t>(v);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
}

}  // namespace

namespace QASOsc {
// Expects table 1 to 3 and k 0 to 16, without checking.
float curveValue(int table, int k) { return kCurves[table - 1][k]; }
}  // namespace QASOsc

QASOscPoint QASOscillator::point(const QASOscPoint* table, int i) const {
  // The pointer decides which count and byte order apply, so a table shared by attack and release
  // uses the attack settings.
  const bool attack = table == mData->mAttack;
  const std::uint16_t count = attack ? mData->mAttackCount : mData->mReleaseCount;
  if (i >= count) return QASOscPoint{15, 0, 0};  // past the readable points: stop
  QASOscPoint p;
  // Copied bytewise because the 6-byte points need not be aligned in memory.
  std::memcpy(&p, reinterpret_cast<const unsigned char*>(table) + 6 * i, sizeof p);
  if (attack ? mData->mAttackBigEndian : mData->mReleaseBigEndian) {
    p.mCurve = swap16(p.mCurve);
    p.mTime = swap16(p.mTime);
    p.mValue = swap16(p.mValue);
  }
  return p;
}

void QASOscillator::start(const QASOscData* data) {
  clear();
  if (data == nullptr) return;
  mData = data;
  mState = kAttack;
  if (data->mAttack != nullptr) {
    mPoint = 0;
    mTarget = 0.0f;
    // Puts the remaining time at or below zero for a non-negative rate, so the update below loads
    // the first point at once, starting from level 0. The data is kept by pointer and must outlive
    // its use here.
    mRemaining = -data->mRate;
    update();
  } else {
    mValue = 0.0f;
  }
}

float QASOscillator::getValue() const {
  // A stopped oscillator reads 1.0, not its last level, so a caller that needs silence after a
  // release has to look at the state.
  if (mState == kOff || mData == nullptr) return 1.0f;
  return mValue * mData->mScale + mData->mOffset;
}

float QASOscillator::output() const { return getValue(); }

float QASOscillator::update() {
  if (mData == nullptr) return 1.0f;
  switch (mState) {
    case kOff:
    case kHold:
      return getValue();
    case kRelease:
      mRemaining -= mData->mRate;
      return advance(mData->mRelease);
    case kAttack:
    case kDirectRelease:
      // A direct release needs no table, so it must pass here even when the attack table is null.
      if (mData->mAttack != nullptr || mState == kDirectRelease) {
        mRemaining -= mData->mRate;
        return advance(mData->mAttack);
      }
      mValue = 1.0f;
      return getValue();
    default:
      return getValue();
  }
}

float QASOscillator::advance(const QASOscPoint* table) {
  if (mRemaining <= 0.0f) {
    // Lands exactly on the target, so rounding does not carry into the next segment.
    mValue = mTarget;
    if (mState == kDirectRelease) {
      mState = kOff;
    } else if (table == nullptr) {
      mState = kOff;
    } else {
      for (int walked = 0;; ++walked) {
        if (walked >= kMaxWalk) {
          mState = kOff;
          break;
        }
        const QASOscPoint p = point(table, mPoint);
        // Curve code 13 jumps to the point index in its value, 14 holds the current level, and 15
        // stops. Other codes describe a segment.
        if (p.mCurve == 13) {
          mPoint = static_cast<std::uint16_t>(p.mValue);
          continue;
        }
        if (p.mCurve == 15) {
          mState = kOff;
          break;
        }
        if (p.mCurve == 14) {
          mState = kHold;
          return getValue();
        }
        mCurve = static_cast<std::uint8_t>(p.mCurve);
        // Turns the 16-bit value into a fraction: 16384 becomes 0.5.
        mTarget = static_cast<float>(p.mValue) / 32768.0f;
        ++mPoint;
        if (p.mTime > 0) {
          mRemaining = mDuration = static_cast<float>(p.mTime) * kUnit;
          // For the three table curves mStep is the whole change of the segment; for a linear one
          // it is the change per unit of remaining time.
          mStep = (mCurve >= 1 && mCurve <= 3) ? mTarget - mValue : (mTarget - mValue) / mDuration;
          break;
        }
        // A point without time takes effect immediately, and the walk goes on from its level.
        mValue = mTarget;
      }
    }
  }
  if (mData->mScale == 0.0f) return mData->mOffset;
  if (mDuration == 0.0f) {
    mValue = mTarget;
  } else if (mCurve >= 1 && mCurve <= 3) {
    if (mStep != 0.0f) {
      const float x = mRemaining / mDuration;
      const bool falling = mStep < 0.0f;
      // Rising segments read the table backwards. Going from 0 to 1 on curve 1, the start has x =
      // 1 and entry 16, giving 0; halfway is entry 8, giving 0.707; the end is entry 0, giving 1.
      const float c = (falling ? 1.0f - x : x) * 16.0f;
      const float f = std::floor(c);
      int i = static_cast<int>(f);
      if (i < 0) i = 0;
      // At position 16 this blends fully to the last entry, so the lookup of at + 1 stays inside
      // the table.
      const int at = i > 15 ? 15 : i;
      const float frac = i > 15 ? 1.0f : c - f;
      const float s = kCurves[mCurve - 1][at] + (kCurves[mCurve - 1][at + 1] - kCurves[mCurve - 1][at]) * frac;
      const float a = std::fabs(s * mStep);
      mValue = falling ? a + mTarget : mTarget - (mStep - a);
    }
  } else {
    // Measured back from the target: from 0 to 0.5 over 10 units with 4 left, 0.5 - 0.05 * 4 gives
    // 0.3.
    mValue = mTarget - mStep * mRemaining;
  }
  return mValue * mData->mScale + mData->mOffset;
}

void QASOscillator::release() {
  if (mData == nullptr) return;
  // With a separate release table, the next update starts at its first point from the current
  // level, so there is no jump. A shared table keeps its position and remaining time.
  if (mData->mAttack != mData->mRelease) {
    mPoint = 0;
    mRemaining = 0.0f;
    mTarget = mValue;
  }
  // The release table is used when no explicit release time is set; a nonzero time overrides it.
  if (mData->mRelease != nullptr && mReleaseTime == 0) {
    mState = kRelease;
    return;
  }
  if (mData->mRelease == nullptr && mReleaseTime == 0) mReleaseTime = 16;
  mState = kDirectRelease;
  // The bits above the low 14 pick the curve and the low 14 give the time. 0x4000 + 600 means
  // curve 1 over about 400 units.
  mCurve = static_cast<std::uint8_t>(mReleaseTime >> 14);
  float d = static_cast<float>(mReleaseTime & 0x3FFF) * 0.66726f;
  // Keeps the duration above zero for the divisions by it.
  if (d < 1.0f) d = 1.0f;
  mDuration = mRemaining = d;
  mTarget = 0.0f;
  mStep = mCurve != 0 ? -mValue : -mValue / mDuration;
}
