// File: Game/TuffAINest.h
//
// The plant creatures' way into and out of a nest: `TuffAI::ActEnter`
// (action 2) walks to the foot of a random leg of an onyon or the pod and
// climbs it, shrinking to nothing at the top, or walks to the ship and
// jumps into its intake; `TuffAI::ActExit` (action 3) brings one out of an
// onyon down a random leg, growing from nothing within the first quarter.
// Both take a creature argument holding the nest; the nest takes the
// climber in at the end (`Game::Onyon::takeIn`). Game thread only.
#pragma once

#include "Game/TuffAI.h"
#include "sysCommonU/Vector3.h"
#include "sysVTU/ShapeAnimation.h"

namespace Game {
class Onyon;
struct CollPart;
}  // namespace Game

namespace TuffAI {

// The walk to a point and the climb along a leg tube that the two nest
// actions share: the walk steers the body at the walking speed until it
// is within the arrival distance; the climb moves the stuck body along the
// leg by the speed (units a second), from the tube's start (up) or to it.
struct NestPath {
  static constexpr float kWalkSpeed = 80.0f;
  void walkTo(const Vector3f& target, float arrival);
  // 1 while walking, 0 on arrival.
  int walk(Game::Tuff* tuff);
  void climbOn(Game::CollPart* leg, float speed, bool up);
  // The leg's start and end, and the point at t along it.
  bool legEnds(Vector3f& start, Vector3f& end) const;
  // 1 while climbing, 0 at the end.
  int climb(Game::Tuff* tuff, float dt);

  Vector3f mTarget{0.0f, 0.0f, 0.0f};
  float mArrival = 10.0f;
  Game::CollPart* mLeg = nullptr;
  float mSpeed = 50.0f;
  bool mUp = true;
  // The place along the leg: 0 at the tube's start (the top), 1 at its end.
  float mT = 0.0f;
};

class ActEnter : public Action, public SysShape::MotionListener {
 public:
  enum Phase : std::int16_t { kToFoot = 0, kClimb = 1, kToShip = 2, kWait = 3, kJump = 4 };
  explicit ActEnter(Game::Tuff* tuff) : Action(tuff, "Enter") {}
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;
  void onKeyEvent(const SysShape::KeyEvent&) override {}

  NestPath mPath;
  std::int16_t mPhase = kToFoot;
  Game::Onyon* mNest = nullptr;
  Game::CollPart* mLegPart = nullptr;
  Game::CollPart* mFootPart = nullptr;
  // The jump into the ship.
  Vector3f mJumpTarget{0.0f, 0.0f, 0.0f};
  float mDirX = 0.0f;
  float mDirZ = 0.0f;
  float mStartY = 0.0f;
  float mHeight = 0.0f;
  float mLength = 0.0f;
  float mProgress = 0.0f;
  float mWaitTime = 0.0f;
  bool mLanded = false;
  Vector3f mLandPos{0.0f, 0.0f, 0.0f};
  float mJumpScale = 1.0f;

 private:
  int takeIn();
};

class ActExit : public Action {
 public:
  explicit ActExit(Game::Tuff* tuff) : Action(tuff, "Exit") {}
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;

  NestPath mPath;
  Game::CollPart* mLegPart = nullptr;
  Game::Onyon* mNest = nullptr;
  float mScale = 0.0f;
};

}  // namespace TuffAI
