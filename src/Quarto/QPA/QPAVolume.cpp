// The seven emission volumes: each writes the volume position and the
// omnidirectional and axial velocity directions of the next particle.
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QPA/QPAMath.h"
#include "Quarto/QPA/QPASteps.h"
#include "Quarto/math/QMath.h"

using QPAMath::half;
using QPAMath::signedUnit;
using QPAMath::unit;

namespace {

// Table pair of an angle in 1/65536 of a turn held as a float.
float sinOf(float a) { return QMath::sinCosTable[(QPAMath::truncInt(a) >> 5) & 2047][0]; }
// 65536 angle units over 2048 table entries leave 32 units an entry, hence the shift by 5. The
// mask wraps angles outside one turn, negative ones included: 16384 gives entry 512, a quarter
// turn, and -32 gives entry 2047.
float cosOf(float a) { return QMath::sinCosTable[(QPAMath::truncInt(a) >> 5) & 2047][1]; }

bool radial(const QPAEmitterWork* w) { return (w->mResource->mEmitter->mData->flags & 1) != 0; }
bool fixedInterval(const QPAEmitterWork* w) { return (w->mResource->mEmitter->mData->flags & 2) != 0; }

// Maps f from 0..1 onto the shell between the inner and outer radius. With a minimum ratio of 0.5,
// a size of 100 and f at 0.5, the result is 75.
float radius(const QPAEmitterWork* w, float f) {
  return ((1.0f - w->mVolumeMinRad) * f + w->mVolumeMinRad) * w->mVolumeSize;
}

// The top 16 bits are taken as a signed angle, so a partial sweep is centred on angle 0: a sweep
// of 0.5 gives about -16384 to 16383.
float azimuth(const QPAEmitterWork* w, std::uint32_t x) {
  return static_cast<float>(static_cast<std::int32_t>(x) >> 16) * w->mVolumeSweep;
}

void set(float out[3], float x, float y, float z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

// Reads mVolumePos, so the position must be written first.
void omniScaled(QPAEmitterWork* w) {
  for (int i = 0; i < 3; ++i) w->mVelOmni[i] = w->mVolumePos[i] * w->mTotalScale[i];
}

// The direction away from the Y axis, taken from the position, which must be written first.
void axisFromPosition(QPAEmitterWork* w) { set(w->mVelAxis, w->mVolumePos[0], 0.0f, w->mVolumePos[2]); }

}  // namespace

void QPAVolumeCube(QPAEmitterWork* w) {
  QPAEmitter* e = w->mEmitter;
  // Drawn into named variables because the order in which call arguments are evaluated is
  // unspecified. The first number goes to Z and the third to X; changing that changes the
  // particles a seed produces.
  const std::uint32_t r1 = e->nextRandom(), r2 = e->nextRandom(), r3 = e->nextRandom();
  const float s = w->mVolumeSize;
  set(w->mVolumePos, half(r3) * s, half(r2) * s, half(r1) * s);
  omniScaled(w);
  axisFromPosition(w);
}

void QPAVolumeSphere(QPAEmitterWork* w) {
  QPAEmitter* e = w->mEmitter;
  float a;
  std::int32_t elevation;
  if (fixedInterval(w)) {
    // Widened to 64 bits so that the multiplications by 65536 and 32768 below cannot overflow.
    const std::int64_t i = w->mSpherePoint, n = static_cast<std::int32_t>(w->mSphereRingPoints);
    const std::int64_t j = w->mSphereRing, c = static_cast<std::int32_t>(w->mSphereRings);
    // A ring of one point would divide by zero, so the shift is used instead and gives 0 for index
    // 0. With four points the angles are 0, 21845, 43690 and 65536, the last masked to 0 below.
    const std::int32_t ap = static_cast<std::int32_t>(n == 1 ? (i * 65536) >> 31 : (i * 65536) / (n - 1));
    const std::int32_t ep = static_cast<std::int32_t>(c == 1 ? (j * 32768) >> 31 : (j * 32768) / (c - 1));
    // The elevation added below runs from a quarter to three quarters of a turn, where the cosine
    // is negative. The half turn added here cancels that sign, so angle 0 still points towards
    // positive Z.
    a = static_cast<float>(ap & 0xFFFF) * w->mVolumeSweep + 32768.0f;
    elevation = ep + 16384;
    // After the last point of a ring, moves to the next one and sizes it. Rings grow by four
    // points up to the middle and then shrink; from one point with five rings the sizes are 1, 4,
    // 8, 4, 1.
    if (++w->mSpherePoint == w->mSphereRingPoints) {
      w->mSpherePoint = 0;
      const std::uint32_t old = w->mSphereRing++;
      const std::uint32_t points = w->mSphereRingPoints;
      if (2 * old + 2 < w->mSphereRings) {
        w->mSphereRingPoints = points == 1 ? 4 : points + 4;
      } else {
        w->mSphereRingPoints = points - 4 == 0 ? 1 : points - 4;
      }
    }
  } else {
    // The shift by 17 leaves -16384 to 16383, a quarter turn either way from the equator.
    elevation = static_cast<std::int32_t>(e->nextRandom()) >> 17;
    a = azimuth(w, e->nextRandom());
  }
  float f = unit(e->nextRandom());
  // Pushes points towards the outer surface: 0.5 becomes 0.875. The flat volumes use the square,
  // which gives 0.75.
  if (radial(w)) f = 1.0f - f * f * f;
  const float r = radius(w, f);
  const float se = QPAMath::sin16(static_cast<std::uint32_t>(elevation));
  const float ce = QPAMath::cos16(static_cast<std::uint32_t>(elevation));
  set(w->mVolumePos, sinOf(a) * ce * r, -se * r, cosOf(a) * ce * r);
  omniScaled(w);
  axisFromPosition(w);
}

void QPAVolumeCylinder(QPAEmitterWork* w) {
  QPAEmitter* e = w->mEmitter;
  const float a = azimuth(w, e->nextRandom());
  float f = unit(e->nextRandom());
  if (radial(w)) f = 1.0f - f * f;
  const float r = radius(w, f);
  const float h = signedUnit(e->nextRandom()) * w->mVolumeSize;
  set(w->mVolumePos, sinOf(a) * r, h, cosOf(a) * r);
  omniScaled(w);
  axisFromPosition(w);
}

void QPAVolumeTorus(QPAEmitterWork* w) {
  QPAEmitter* e = w->mEmitter;
  const float a = azimuth(w, e->nextRandom());
  // The top 11 bits are directly an index into the 2048 table entries.
  const std::uint32_t b = e->nextRandom() >> 21;
  const float sb = QMath::sinCosTable[b][0], cb = QMath::sinCosTable[b][1];
  // The size is the ring's radius and the minimum ratio sets the tube's. The axial velocity is the
  // offset from the tube's centre line, written first because the position adds it to the ring
  // point. With a size of 100 and a ratio of 0.2, the outermost point lies at 120.
  const float s = w->mVolumeSize, ms = w->mVolumeMinRad * s;
  const float sa = sinOf(a), ca = cosOf(a);
  set(w->mVelAxis, sa * ms * cb, ms * sb, ca * ms * cb);
  set(w->mVolumePos, s * sa + w->mVelAxis[0], w->mVelAxis[1], s * ca + w->mVelAxis[2]);
  omniScaled(w);
}

// The position is zero and gives no direction, so both velocities come straight from random
// numbers, sharing those for X and Z.
void QPAVolumePoint(QPAEmitterWork* w) {
  QPAEmitter* e = w->mEmitter;
  const std::uint32_t r1 = e->nextRandom(), r2 = e->nextRandom(), r3 = e->nextRandom();
  set(w->mVolumePos, 0.0f, 0.0f, 0.0f);
  set(w->mVelOmni, half(r3), half(r2), half(r1));
  set(w->mVelAxis, half(r3), 0.0f, half(r1));
}

void QPAVolumeCircle(QPAEmitterWork* w) {
  QPAEmitter* e = w->mEmitter;
  float a;
  if (fixedInterval(w)) {
    // An emission count of 0 becomes 1 to avoid a division by zero.
    const std::int64_t count = w->mEmitCount == 0 ? 1 : w->mEmitCount;
    // The cast wraps into the signed range azimuth uses. For four particles the steps are 0,
    // 16384, -32768 and -16384.
    const auto step = static_cast<std::int16_t>(static_cast<std::int64_t>(w->mFixedIndex) * 65536 / count);
    a = static_cast<float>(step) * w->mVolumeSweep;
    ++w->mFixedIndex;
  } else {
    a = azimuth(w, e->nextRandom());
  }
  float f = unit(e->nextRandom());
  if (radial(w)) f = 1.0f - f * f;
  const float r = radius(w, f);
  set(w->mVolumePos, sinOf(a) * r, 0.0f, cosOf(a) * r);
  set(w->mVelOmni, w->mVolumePos[0] * w->mTotalScale[0], 0.0f, w->mVolumePos[2] * w->mTotalScale[2]);
  axisFromPosition(w);
}

void QPAVolumeLine(QPAEmitterWork* w) {
  float f;
  if (fixedInterval(w)) {
    // The reader refuses a fixed-interval line of one division, whose
    // single point would divide by zero; particles added by the game
    // beyond the emission start at the line's middle.
    f = w->mEmitCount > 1 ? static_cast<float>(w->mFixedIndex) / static_cast<float>(w->mEmitCount - 1) : 0.5f;
    ++w->mFixedIndex;
  } else {
    f = unit(w->mEmitter->nextRandom());
  }
  // Centres the line on the origin: a size of 100 with five evenly spaced particles gives -50,
  // -25, 0, 25 and 50.
  const float z = w->mVolumeSize * (f - 0.5f);
  set(w->mVolumePos, 0.0f, 0.0f, z);
  set(w->mVelOmni, 0.0f, 0.0f, z * w->mTotalScale[2]);
  set(w->mVelAxis, 0.0f, 0.0f, z);
}
