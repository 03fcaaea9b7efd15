// File: hd/WorldMapFlight.h
//
// How the ship flies over the world map and how the onions trail it: the
// ship steers toward a pane with a smoothed heading and a speed that falls
// off near it, hovers on a waypoint, loops once at take-off and circles a
// course before it dives in; each onion chases the one before it (the
// first the ship) while orbiting its trail point. Also the pane scale the
// ship takes from a pane's user number and the course reached from the
// selected one by a held direction. Headings and turns are unit vectors
// (sin a, -cos a): angle 0 points up the screen and a growing angle turns
// clockwise. Deterministic: table trigonometry only. Game thread.
#pragma once

#include <cstdint>

class Q2DPane;

namespace hd::Screen {

struct WorldMapPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// The tuning the flight reads.
struct WorldMapFlightTuning {
  static constexpr float kSpeedCap = 4500.0f;  // squared distance
  static constexpr float kSpeedFactor = 0.001f;
  static constexpr float kHeadingWeight = 0.92f;
  static constexpr float kArrival = 800.0f;  // squared distance
  static constexpr float kHoverWeight = 0.97f;
  static constexpr float kTurnMomentum = 0.88f;
  static constexpr float kFollowerPull = 0.05f;
  static constexpr float kFollowerDamping = 0.7f;
  static constexpr float kFollowerRelax = 0.95f;
};

// The pane's user number (the low three bytes of its user value read as
// the hundreds, tens and units digits; a byte that is no digit counts as
// 0) divided by 100, or 0.2 when that is 0.
float userNumberScale(std::uint64_t userInfo);
float paneScale(const Q2DPane* pane);

// The angle of a heading vector: atan2(x, -y).
float headingAngle(const WorldMapPoint& v);
WorldMapPoint headingOf(float angle);

// The course reached from `selected` by the held directions among the
// `open` first courses (0 to 3), or -1.
int courseInDirection(int selected, int open, bool left, bool right, bool up, bool down);

class WorldMapShip {
 public:
  // Manoeuvre flags.
  static constexpr std::uint32_t kMark0 = 1;
  static constexpr std::uint32_t kMark1 = 2;
  static constexpr std::uint32_t kAligned = 8;

  // The heading weight at the current step: 0.92, falling by 1 % every
  // five steps from step 91 on.
  float headingWeight() const;
  // One step toward the target; the squared distance before moving.
  float steerTo(const WorldMapPoint& target);
  // Settles on the target, turning back toward straight up.
  void hover(const WorldMapPoint& target);
  // One step of the take-off loop; true once one full turn is done.
  bool loopStep();
  // One step of the circle round the point; true when it leaves to dive.
  bool circleStep(const WorldMapPoint& point);
  void updateTurnSense(const WorldMapPoint& from, const WorldMapPoint& to, float tolerance);

  WorldMapPoint mPosition;
  WorldMapPoint mPrevious;
  WorldMapPoint mHeading{0.0f, -1.0f};
  WorldMapPoint mTurn{0.0f, -1.0f};
  float mSmoothedScale = 1.0f;
  // 1 clockwise, 2 counter-clockwise.
  int mSense = 1;
  std::int32_t mStep = 0;
  std::uint32_t mFlags = 0;
};

// One onion trailing the ship.
class WorldMapFollower {
 public:
  // Follower i of n starts at phase i · 65535 / n.
  static std::uint16_t startPhase(int index, int count);

  // One step after `leader` (the ship or the follower before).
  void chase(const WorldMapPoint& leader, const WorldMapPoint& ship);
  // The pane at the follower's place, turned and scaled like the ship.
  void applyPose(float shipScale);

  Q2DPane* mPane = nullptr;
  WorldMapPoint mPosition{1000.0f, 0.0f};
  WorldMapPoint mVelocity;
  WorldMapPoint mHeading{0.0f, -1.0f};
  std::uint16_t mPhase = 0;
  WorldMapPoint mGlint{1000.0f, 0.0f};
  WorldMapPoint mGlintDirection{0.0f, -1.0f};
  float mGlintScale = 1.0f;
};

}  // namespace hd::Screen
