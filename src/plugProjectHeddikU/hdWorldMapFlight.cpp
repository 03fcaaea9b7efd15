// The world map's ship flight and onion followers.
#include "hd/WorldMapFlight.h"

#include <algorithm>

#include "Quarto/Q2D/Q2DPane.h"
#include "sysCommonU/SysMath.h"

namespace hd::Screen {

namespace {

using Tune = WorldMapFlightTuning;
// A full turn is 65536 phase steps, so 16384 is a quarter turn and a 16-bit phase wraps round by
// itself.
constexpr float kRadiansPerPhase = kTwoPi / 65536.0f;

WorldMapPoint normalised(const WorldMapPoint& v) {
  const float length = sqrtfSafe(v.x * v.x + v.y * v.y);
  // A zero vector comes back unchanged instead of being divided by zero.
  if (length <= 0.0f) return v;
  return {v.x / length, v.y / length};
}

float into0To2Pi(float a) { return a < 0.0f ? a + kTwoPi : a; }

// Both angles into [0, 2π); the smaller one up by 2π when they are more
// than half a turn apart.
void unwrapPair(float& a, float& b) {
  // With a = 0.1 and b = 6.2 the gap is 6.1, so a becomes about 6.38. The two can then be averaged
  // along the short way round.
  a = into0To2Pi(a);
  b = into0To2Pi(b);
  if (a - b > kPi) {
    b += kTwoPi;
  } else if (b - a > kPi) {
    a += kTwoPi;
  }
}

float clampAround(float value, float centre, float reach) {
  return std::clamp(value, centre - reach, centre + reach);
}

float phaseCos(std::uint16_t phase) { return cosByTable(static_cast<float>(phase) * kRadiansPerPhase); }

}  // namespace

float userNumberScale(std::uint64_t userInfo) {
  int number = 0;
  // The low three bytes are read as ASCII digits in hundredths: "125" gives 1.25. Other characters
  // count as 0, and a total of 0 gives 0.2, so a pane without a number still has a visible scale.
  for (int shift = 16; shift >= 0; shift -= 8) {
    const auto byte = static_cast<unsigned char>((userInfo >> shift) & 0xFF);
    number = number * 10 + (byte >= '0' && byte <= '9' ? byte - '0' : 0);
  }
  const float scale = static_cast<float>(number) / 100.0f;
  return scale == 0.0f ? 0.2f : scale;
}

float paneScale(const Q2DPane* pane) { return userNumberScale(pane != nullptr ? pane->getUserInfo() : 0); }

// Zero is up and angles grow clockwise with y pointing down: (1, 0) gives a quarter turn.
// headingOf() is the inverse.
float headingAngle(const WorldMapPoint& v) { return atan2ByTable(v.x, -v.y); }

WorldMapPoint headingOf(float angle) { return {sinByTable(angle), -cosByTable(angle)}; }

int courseInDirection(int selected, int open, bool left, bool right, bool up, bool down) {
  int next = -1;
  switch (selected) {
    case 0: next = right ? 1 : up ? 2 : -1; break;
    // Course 3 lies above 1 and to the right of 2. While it is closed, with three open, courses 1
    // and 2 lead to each other instead.
    case 1: next = left ? 0 : up ? (open == 3 ? 2 : 3) : -1; break;
    case 2: next = right ? (open == 3 ? 1 : 3) : down ? 0 : -1; break;
    case 3: next = left ? 2 : down ? 1 : -1; break;
    default: break;
  }
  // Drops closed courses: up from course 0 gives 2, which is refused with two open.
  return next >= 0 && next < open && next != selected ? next : -1;
}

// --- The ship ---

float WorldMapShip::headingWeight() const {
  float weight = Tune::kHeadingWeight;
  if (mStep >= 91) {
    // Products, not a power: the same value on every machine.
    for (std::int32_t n = (mStep - 91) / 5 + 1; n > 0; --n) weight *= 0.99f;
  }
  return weight;
}

float WorldMapShip::steerTo(const WorldMapPoint& target) {
  ++mStep;
  const WorldMapPoint d{target.x - mPosition.x, target.y - mPosition.y};
  const float d2 = d.x * d.x + d.y * d.y;
  const float e = headingWeight();
  float t = headingAngle(d2 > 1.0f / 262144.0f ? normalised(d) : d);
  float h = headingAngle(mHeading);
  const float m = headingAngle(mTurn);
  unwrapPair(t, h);
  // A weighted mean of the wanted and the present angle, plus a share of the last turn.
  // unwrapPair() must come first, or the mean could point the wrong way.
  float a = (1.0f - e) * t + e * h + Tune::kTurnMomentum * m;
  mTurn = headingOf(a - h);
  // At most 0.1 radians per step. mTurn has already kept the turn before this limit.
  a = clampAround(a, h, 0.1f);
  const WorldMapPoint old = mHeading;
  mHeading = headingOf(a);
  updateTurnSense(old, mHeading, 0.02f);
  // Speed follows the squared distance up to a cap, so the ship slows down as it arrives.
  const float speed = Tune::kSpeedFactor * std::min(d2, Tune::kSpeedCap);
  mPosition.x += speed * mHeading.x;
  mPosition.y += speed * mHeading.y;
  // The squared distance from before this move, so callers notice an arrival one step later.
  return d2;
}

void WorldMapShip::hover(const WorldMapPoint& target) {
  float up = 0.0f;
  float h = headingAngle(mHeading);
  const float m = headingAngle(mTurn);
  unwrapPair(up, h);
  // Rights the ship towards angle 0, which is up, by at most 0.05 radians per step, while the
  // position eases to the target.
  const float a = clampAround((1.0f - Tune::kHeadingWeight) * up + Tune::kHeadingWeight * h + 0.99f * m, h, 0.05f);
  mHeading = headingOf(a);
  mTurn = headingOf(a - h);
  const float keep = Tune::kHoverWeight;
  mPosition.x = (1.0f - keep) * target.x + keep * mPosition.x;
  mPosition.y = (1.0f - keep) * target.y + keep * mPosition.y;
}

bool WorldMapShip::loopStep() {
  float h = headingAngle(mHeading);
  if (mSense == 1 && h > 0.0f) h -= kTwoPi;
  if (mSense == 2 && h < 0.0f) h += kTwoPi;
  // Sense 1 turns clockwise. At 0.1 radians per step a full loop takes about 63 steps.
  h += mSense == 1 ? 0.1f : -0.1f;
  mHeading = normalised(headingOf(h));
  mPosition.x += 4.5f * mHeading.x;
  mPosition.y += 4.5f * mHeading.y;
  const float up = -mHeading.y;
  if (up <= 0.95f) {
    mFlags &= ~kMark1;
    return false;
  }
  // If kMark0 is clear, the first time the ship points up just sets both marks. Turning away
  // clears kMark1, and pointing up again ends the loop.
  if ((mFlags & kMark0) == 0) {
    mFlags |= kMark0 | kMark1;
    return false;
  }
  return (mFlags & kMark1) == 0;
}

bool WorldMapShip::circleStep(const WorldMapPoint& point) {
  ++mStep;
  const WorldMapPoint old = mHeading;
  mHeading = normalised(headingOf(headingAngle(mHeading) + (mSense == 1 ? 0.1f : -0.1f)));
  updateTurnSense(old, mHeading, 0.0f);
  mPosition.x += 4.5f * mHeading.x;
  mPosition.y += 4.5f * mHeading.y;
  const WorldMapPoint d{point.x - mPosition.x, point.y - mPosition.y};
  const float d2 = d.x * d.x + d.y * d.y;
  if ((mFlags & kAligned) != 0) return d2 > Tune::kArrival;
  const WorldMapPoint n = normalised(d);
  // Facing the point within about 45 degrees. Alignment needs kMark0 set and kMark1 clear, meaning
  // the ship has turned away since the marks were set.
  if (mHeading.x * n.x + mHeading.y * n.y > 0.7f) {
    if ((mFlags & kMark0) == 0) {
      mFlags |= kMark0 | kMark1;
    } else if ((mFlags & kMark1) == 0) {
      mFlags = (mFlags & ~(kMark0 | kMark1)) | kAligned;
    }
  } else {
    mFlags &= ~(kMark1 | kAligned);
  }
  // After 60 steps the circle ends even without alignment, unless the ship is right at the point.
  return mStep > 60 && d2 > Tune::kArrival;
}

void WorldMapShip::updateTurnSense(const WorldMapPoint& o, const WorldMapPoint& n, float x) {
  if (o.x >= 0.0f && n.x >= 0.0f) {
    // On the right half, moving down is clockwise: from (1, 0) to (0.995, 0.1) r is -0.1, which
    // gives sense 1. The left half is mirrored, and changes within x keep the old sense.
    const float r = o.y - n.y;
    if (r < -x) mSense = 1;
    if (r > x) mSense = 2;
  } else if (o.x < 0.0f && n.x < 0.0f) {
    const float r = o.y - n.y;
    if (r < -x) mSense = 2;
    if (r > x) mSense = 1;
  } else {
    const float r = o.x - n.x;
    if (o.x < 0.0f) {
      // Left to right.
      if (o.y > 0.0f && r < -x) mSense = 2;
      if (o.y < 0.0f && r < -x) mSense = 1;
    } else {
      if (o.y > 0.0f && r > x) mSense = 1;
      if (o.y < 0.0f && r > x) mSense = 2;
    }
  }
}

// --- The onions ---

std::uint16_t WorldMapFollower::startPhase(int index, int count) {
  if (index <= 0 || count <= 0) return 0;
  // Spreads the onions round one turn: three of them start at 0, 21845 and 43690.
  return static_cast<std::uint16_t>(static_cast<std::int64_t>(index) * 65535 / count);
}

void WorldMapFollower::chase(const WorldMapPoint& leader, const WorldMapPoint& ship) {
  const auto before = static_cast<std::int16_t>(mPhase);
  // One sway takes about 131 updates. The signed copies let the crossings of a quarter turn either
  // way be tested below.
  mPhase = static_cast<std::uint16_t>(mPhase + 500);
  const auto after = static_cast<std::int16_t>(mPhase);
  const float dx = leader.x - mPosition.x, dy = leader.y - mPosition.y;
  const float e = sqrtfSafe(dx * dx + dy * dy);
  // An onion that has caught up with its leader is drawn to the ship instead.
  if (e < 1.0f) {
    mVelocity.x = Tune::kFollowerDamping * (mVelocity.x + Tune::kFollowerPull * (ship.x - mPosition.x));
    mVelocity.y = Tune::kFollowerDamping * (mVelocity.y + Tune::kFollowerPull * (ship.y - mPosition.y));
  } else {
    // The damping swings by 0.05 with the phase, so onions at different phases do not move in
    // step.
    const float k = Tune::kFollowerDamping + 0.05f * phaseCos(mPhase);
    mVelocity.x = k * (mVelocity.x + Tune::kFollowerPull * dx);
    mVelocity.y = k * (mVelocity.y + Tune::kFollowerPull * dy);
  }
  mPosition.x += mVelocity.x;
  mPosition.y += mVelocity.y;
  const float h = headingAngle(mHeading);
  if (e < 20.0f) {
    mHeading = headingOf(clampAround(h * Tune::kFollowerRelax, h, 0.1f));
    // Round the orbit's near side it is drawn in front, the far side
    // behind.
    Q2DPane* parent = mPane != nullptr ? mPane->getParentPane() : nullptr;
    // Last child is drawn last, so the onion passes in front here and behind half a turn later.
    if (parent != nullptr && before < -16384 && after >= -16384) {
      parent->appendChild(mPane);
    } else if (parent != nullptr && before < 16384 && after >= 16384) {
      parent->prependChild(mPane);
    }
  } else {
    float t = headingAngle({dx, dy});
    float from = h;
    unwrapPair(t, from);
    // Turns by a twentieth of the difference, at most 0.1: 1 radian off gives 0.05, 3 radians give
    // 0.1.
    mHeading = headingOf(clampAround(from + 0.05f * (t - from), from, 0.1f));
  }
}

void WorldMapFollower::applyPose(float shipScale) {
  if (mPane == nullptr) return;
  // The sway of up to 50 units, scaled with the ship, goes into the pane but not into mPosition,
  // so it does not disturb the chase.
  mPane->moveTo(mPosition.x + phaseCos(mPhase) * 50.0f * shipScale, mPosition.y);
  mPane->rotate(headingAngle({-mHeading.x, -mHeading.y}) * 57.295776f);
  mPane->setScale(shipScale, shipScale);
  const float (*global)[4] = mPane->getGlobalMtx();
  // The fourth column of the matrix holds the translation, which puts the glint at the pane's
  // origin with the sway included.
  mGlint = {global[0][3], global[1][3]};
  mGlintDirection = {0.0f, 1.0f};
  mGlintScale = shipScale;
}

}  // namespace hd::Screen
