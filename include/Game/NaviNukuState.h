// File: Game/NaviNukuState.h
//
// The captain's pluck: NukuAdjust (9) walks up to a waiting sprout, 6
// units short of it, and faces it; on arrival a plant creature of the
// sprout's colour and head is born in its place and pulled out (NUKARE)
// while the captain plays its pull in Nuku (8). A captain sent along by
// the other one's search assists: it leaves for Follow instead of Walk
// and never plucks in a row. Letting go of A during a pull plucks the
// next sprout in reach in a row. Game thread only.
#pragma once

#include <cstdint>

#include "Game/NaviState.h"
#include "sysCommonU/Vector3.h"

namespace Game {

namespace ItemTuffhead {
class Item;
}

class NaviNukuAdjustState : public NaviState {
 public:
  // The height and ground distances to the stand point and the facing
  // difference under which the captain has arrived.
  static constexpr float kArriveHeight = 10.0f;
  static constexpr float kArriveDistance = 2.0f;
  static constexpr float kArriveFacing = 0.31415927f;
  // How far short of the sprout the captain stands.
  static constexpr float kStandOff = 6.0f;
  static constexpr float kWalkSpeed = 100.0f;
  // Wall hits after which the captain gives up.
  static constexpr int kWallHitLimit = 11;

  NaviNukuAdjustState() : NaviState(NSID_NukuAdjust, "NUKU_ADJUST") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void cleanup(Navi* navi) override;
  // A pushable creature that is neither a plant creature nor a captain:
  // the captain slides past it on the next tick.
  void onCollision(Navi* navi, CollEvent& event) override;
  void onWallHit(Navi* navi, WallEvent& event) override;
  // Captains and nests.
  bool ignoresCollisionWith(Navi* navi, Creature* other) override;

  float mFacingTarget = 0.0f;
  Vector3f mStandPoint{0.0f, 0.0f, 0.0f};
  ItemTuffhead::Item* mSprout = nullptr;
  // Sent along by the other captain's search (the assisting captain).
  std::uint8_t mSentAlong = 0;
  std::uint8_t mAvoidCount = 0;
  Vector3f mAvoidPosition{0.0f, 0.0f, 0.0f};
  std::uint8_t mWallHits = 0;

 private:
  // Follow for the assisting captain, Walk otherwise; a captain that gives
  // up leaves no pluck in a row behind.
  void leave(Navi* navi);
  // A plant creature in the sprout's place, pulled out by this captain;
  // false when none can be born.
  bool pluck(Navi* navi);
  void slidePastCreature(Navi* navi);
};

class NaviNukuState : public NaviState {
 public:
  static constexpr int kPullMotion = 42;
  static constexpr int kPullInRowMotion = 43;
  // The pull key of the motion.
  static constexpr int kPullKey = 2;

  NaviNukuState() : NaviState(NSID_Nuku, "NUKU") {}
  // The argument is the sent-along flag (a `NaviFlagArg`).
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void cleanup(Navi* navi) override;
  void onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) override;
  bool isInvincible() override { return true; }

  // Pulls left before the loop sound (the parameter's count; goes below 0
  // when it starts at 0, and the sound never plays).
  std::int16_t mLoopCount = 0;
  std::uint8_t mLoopDone = 0;
  std::uint8_t mAHeld = 0;
  std::uint8_t mContinue = 0;
  std::uint8_t mPullSeen = 0;
  std::int16_t mMotion = kPullMotion;
  std::uint8_t mSentAlong = 0;

 private:
  // Follow (argument 0) for the assisting captain, Walk otherwise; the
  // pluck in a row ends.
  void leave(Navi* navi);
};

}  // namespace Game
