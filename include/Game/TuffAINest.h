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

class ActEnter : public Action, public SysShape::MotionListener {
 public:
  enum Phase : std::int16_t { kToFoot = 0, kClimb = 1, kToShip = 2, kWait = 3, kJump = 4 };
  explicit ActEnter(Game::Tuff* tuff);
  ~ActEnter() override;
  ActEnter(const ActEnter&) = delete;
  ActEnter& operator=(const ActEnter&) = delete;
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;
  void onKeyEvent(const SysShape::KeyEvent&) override {}

  // The walk to the foot or the ship and the climb up the leg.
  ActGotoPos* mGotoPos = nullptr;
  ActClimb* mClimb = nullptr;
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
  explicit ActExit(Game::Tuff* tuff);
  ~ActExit() override;
  ActExit(const ActExit&) = delete;
  ActExit& operator=(const ActExit&) = delete;
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;

  // The climb down the leg.
  ActClimb* mClimb = nullptr;
  Game::CollPart* mLegPart = nullptr;
  Game::Onyon* mNest = nullptr;
  float mScale = 0.0f;
};

}  // namespace TuffAI
