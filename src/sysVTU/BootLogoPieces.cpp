// The boot logo's plant-creature pieces.
#include "sysVTU/BootLogoPieces.h"

#include <cmath>

#include "musl_math.h"
#include "qstl/os/rng.h"

namespace {

// Simulates a group of pieces that pop up or drop onto a base line, hop about there, and then
// leave or get knocked away. The constructor rolls the style flags and the piece count, layout()
// turns them into positions, delays and kinds, and reset() puts the pieces at their start. From
// then on step() moves them through their states and raises the caller's shake value on a hard
// landing, while placement() only converts one piece into a draw position. Heights are relative to
// the base line and grow downwards, so a negative height is in the air.
constexpr float kSlotsWidth = 274.0f;
constexpr float kSlotsLeft = 175.0f;
constexpr float kDelaySpread = 1.5f;
constexpr float kKnockRadius = 300.0f;
constexpr float kGoneBelow = 448.0f;
constexpr float kHopOffHeight = 70.0f;

}  // namespace

float BootLogoPieces::random() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

BootLogoPieces::BootLogoPieces() {
  mAllFromAbove = random() <= 0.5f ? 1 : 0;
  mHopOff = random() > 0.5f ? 1 : 0;
  mVioletLast = random() > 0.5f ? 1 : 0;
  // The flags above must be rolled before layout() runs, since it picks kinds and start heights
  // from them.
  mCount = random() < 0.8f ? 10 : 100;
  mPieces = new Piece[mCount];
  layout();
}

BootLogoPieces::~BootLogoPieces() { delete[] mPieces; }

float BootLogoPieces::startHeight(const Piece& piece) const {
  // Starts 200 above the base line and falls in; other pieces start 70 below it and jump up into
  // view.
  if (mAllFromAbove != 0 || (mVioletLast != 0 && piece.mKind == kViolet)) return -200.0f;
  return 70.0f;
}

void BootLogoPieces::layout() {
  if (mPieces == nullptr) return;
  const float slot = kSlotsWidth / static_cast<float>(mCount);
  for (int i = 0; i < mCount; ++i) {
    // Spreads a piece by at most 0.375 of a slot to either side, so neighbours keep their order:
    // with 10 pieces a slot is 27.4 wide and the shift stays within about 10.3.
    mPieces[i].mBaseX = (random() - 0.5f) * slot * 0.75f + static_cast<float>(i) * slot;
  }
  // Random swaps mix the positions, because delays are handed out by index below and the pieces
  // would otherwise appear from left to right.
  for (int n = 0; n < mCount; ++n) {
    // The modulo keeps the index in range even if the draw reaches 1.
    const int a = static_cast<int>(random() * static_cast<float>(mCount)) % mCount;
    const int b = static_cast<int>(random() * static_cast<float>(mCount)) % mCount;
    const float x = mPieces[a].mBaseX;
    mPieces[a].mBaseX = mPieces[b].mBaseX;
    mPieces[b].mBaseX = x;
  }
  const float step = kDelaySpread / static_cast<float>(mCount);
  for (int i = 0; i < mCount; ++i) {
    Piece& p = mPieces[i];
    p.mBaseX += slot * 0.5f + kSlotsLeft;
    p.mBaseY = kBaseY;
    // Delays rise with the index: with 10 pieces the step is 0.15, so piece 9 starts between 1.35
    // and 1.5 and is the last to appear.
    p.mDelay = i == 0 ? 0.0f : random() * step + static_cast<float>(i) * step;
  }
  if (random() > 0.75f) {
    const std::int32_t kind = static_cast<std::int32_t>(random() * static_cast<float>(kKindCount)) % kKindCount;
    for (int i = 0; i < mCount; ++i) mPieces[i].mKind = kind;
    if (mVioletLast != 0) mPieces[mCount - 1].mKind = kViolet;
  } else {
    for (int i = 0; i < mCount; ++i) {
      // With the flag set, only kinds numbered below violet are drawn, which leaves violet to the
      // last piece.
      const int kinds = mVioletLast != 0 ? kViolet : kKindCount;
      mPieces[i].mKind = static_cast<std::int32_t>(random() * static_cast<float>(kinds)) % kinds;
    }
    if (mVioletLast != 0) mPieces[mCount - 1].mKind = kViolet;
  }
  for (int i = 0; i < mCount; ++i) {
    Piece& p = mPieces[i];
    p.mPhase = random();
    p.mPhaseSpeed = p.mKind == kViolet ? 1.0f : p.mKind == kWhite ? 2.0f : 1.5f;
  }
  reset();
}

// Restores motion only; position, delay, kind and phase survive, so the same layout can be played
// again. Kinds must be set already, as startHeight() reads them.
void BootLogoPieces::reset() {
  for (int i = 0; i < mCount; ++i) {
    Piece& p = mPieces[i];
    p.mState = kWaiting;
    p.mOffsetX = 0.0f;
    p.mHeight = startHeight(p);
    p.mTimer = 0.0f;
    p.mVelocityX = 0.0f;
    p.mVelocityY = 0.0f;
    p.mAngle = 0.0f;
  }
}

void BootLogoPieces::land(Piece& piece, float& shake) {
  const float speed = piece.mVelocityY;
  if (speed > 10.0f && mVioletLast != 0 && piece.mKind == kViolet) {
    for (int i = 0; i < mCount; ++i) {
      Piece& other = mPieces[i];
      if (&other == &piece) continue;
      const float distance = std::fabs(other.mBaseX - piece.mBaseX);
      if (distance >= kKnockRadius) continue;
      // The push fades linearly with distance: at 150 it is 20 * (1 - 0.5) = 10, and pieces to the
      // left get it negated.
      float force = 20.0f * (1.0f - distance / kKnockRadius);
      if (other.mBaseX < piece.mBaseX) force = -force;
      // Pieces that have not appeared yet or are already gone stay as they are; one already
      // knocked gathers more speed.
      if (other.mState == kGone || other.mState == kWaiting) continue;
      other.mState = kKnocked;
      other.mVelocityX += force;
      other.mVelocityY -= random() * 20.0f + 10.0f;
    }
    shake = 15.0f;
  }
  piece.mHeight = 0.0f;
  piece.mVelocityY = 0.0f;
}

// Velocity and gravity are applied once per call, unscaled, while delays, ground time and phase
// count frameTime. Calling this at another rate therefore changes the shape of the bounce.
void BootLogoPieces::step(float frameTime, float& shake) {
  for (int i = 0; i < mCount; ++i) {
    Piece& p = mPieces[i];
    switch (p.mState) {
      case kWaiting:
        p.mTimer += frameTime;
        if (p.mTimer > p.mDelay) {
          p.mTimer = 0.0f;
          p.mState = kBouncing;
          p.mVelocityY = -(random() * 7.0f + 8.5f);
        }
        break;
      case kBouncing:
        p.mVelocityY += kGravity;
        p.mHeight += p.mVelocityY;
        // The downward test matters: a piece rising from its start at 70 also has a positive
        // height and would otherwise be snapped to the ground at once.
        if (p.mVelocityY > 0.0f && p.mHeight > 0.0f) {
          land(p, shake);
          // Counts time on the ground only, because flight steps do not get here.
          p.mTimer += frameTime;
          if (mHopOff != 0 && p.mTimer > 1.0f) {
            p.mState = kHoppingOff;
            p.mVelocityY = -(random() * 4.0f) - 4.0f;
          }
          if (random() < 0.1f) {
            const float kindFactor = p.mKind == kWhite ? 2.0f : p.mKind == kViolet ? 0.5f : 1.0f;
            p.mVelocityY = -(random() * 4.0f + 1.0f) * kindFactor;
          }
        }
        break;
      case kHoppingOff:
        p.mVelocityY += kGravity;
        p.mHeight += p.mVelocityY;
        // This state has no landing check, so the piece drops past the base line until it is out
        // of sight.
        if (p.mHeight > kHopOffHeight) {
          p.mVelocityY = 0.0f;
          p.mState = kGone;
        }
        break;
      case kKnocked: {
        p.mVelocityY += kGravity;
        p.mVelocityX *= 0.98f;
        p.mOffsetX += p.mVelocityX;
        p.mHeight += p.mVelocityY;
        // Spin follows sideways speed and is wrapped into 0 to 360: from angle 0 a speed of 9.8
        // gives -7.35, stored as 352.65.
        float angle = p.mAngle - 0.75f * p.mVelocityX;
        while (angle < 0.0f) angle += 360.0f;
        while (angle >= 360.0f) angle -= 360.0f;
        p.mAngle = angle;
        if (p.mHeight > kGoneBelow) p.mState = kGone;
        break;
      }
      default:
        break;
    }
    p.mPhase += p.mPhaseSpeed * frameTime;
    if (p.mPhase > 1.0f) p.mPhase = 0.0f;
  }
}

BootLogoPieces::Placement BootLogoPieces::placement(const Piece& piece) {
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  if (piece.mHeight < 0.0f) {
    // The stretch grows over the first 10 units of height: at -5 the scales are 0.9 by 1.1, and
    // from -10 upwards 0.8 by 1.2.
    const float s = std::fmin(std::fabs(piece.mHeight) / 10.0f, 1.0f);
    scaleX = 0.8f + 0.2f * (1.0f - s);
    scaleY = 1.0f + 0.2f * s;
  }
  const float wobble = musl_sinf(2.0f * 3.14159265f * piece.mPhase);
  scaleX *= 1.0f + 0.1f * wobble;
  scaleY *= 1.0f - 0.08f * wobble;
  return {piece.mBaseX + piece.mOffsetX, kBaseY + piece.mHeight, scaleX, scaleY, piece.mAngle};
}
