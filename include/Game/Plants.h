// File: Game/Plants.h
//
// The ground flora (`Game::Plants::Obj`): dandelions, clover, diodes and
// the other plant kinds, placed by generators and pooled like enemies.
// A plant never moves, takes no damage and has no state machine: it keeps
// the first frame of its animation 0 until a creature walks through it or
// an earthquake shakes it, then plays that animation once (a sway). The
// first sway of a plant placed with pellet colour 0 and size 1 releases a
// butterfly flock; the fluff kind blows fluff at every sway; a captain
// walking through hears a rustle once a sway. The kinds and their
// managers are in Game/PlantsMgr.h. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"

namespace Game::Plants {

// The family's failures name this file.
constexpr const char* kFile = "plugProjectDelvaneU/plants";
constexpr int kNoModelLine = 83;
// How far below its base a creature may stand and still sway it.
constexpr float kTouchDepth = 5.0f;
// The horizontal speed (either component) a touching creature must pass.
constexpr float kTouchSpeed = 1.0f;
// Butterflies of a plant's flock and their enemy type.
constexpr int kFlockCount = 5;
constexpr int kButterflyType = 77;
// The rustle a captain hears, by default.
constexpr int kTouchSound = 0x80A;

class ProperAnimator : public EnemyAnimator {};

class Obj : public EnemyBase {
 public:
  Obj();

  void onInit(CreatureInitArg* arg) override;
  void doAnimation() override;
  void doSimulation(float) override {}
  bool isLiving() override { return false; }
  void collisionCallback(CollEvent& event) override;
  bool ignoresCollisionWith(Creature* other) override { return other != nullptr && other->isTeki(); }
  void setInitialSetting(void*) override {}
  // No lifecycle update: a plant is never damaged, killed or timed out.
  void update() override;
  void doUpdate() override {}
  void doUpdateCommon() override {}
  void doAnimationCalc() override;
  void initFromParms() override;
  // Sways a still plant; never reports the quake as taken.
  bool earthquakeCallback(Creature* source, float strength) override;

  // The first sway's butterfly flock.
  virtual void onSwayStart();
  // The rustle on the captain's own sound object.
  virtual void playTouchSound(Creature* creature);

  // Starts the sway unless one plays.
  void startSway();
  // The rustle of the given id on the captain's sound object.
  void playTouchSound(Creature* creature, int id);
  // The kinds' steps: the entry drawn into buffer 7, the cylinder of
  // radius fp10 from fp11 above the plant (set back behind its facing)
  // down to it, and the fluff particles at the plant.
  void entryInBuffer7();
  void lodCylinder(Sys::Cylinder& cylinder, float setBack);
  void blowFluff();

  bool mIsSwaying = false;
  bool mTouchSoundPlayed = false;
  bool mButterflyPending = false;
  ProperAnimator* mProperAnimator = nullptr;
};

}  // namespace Game::Plants
