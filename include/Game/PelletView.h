// File: Game/PelletView.h
//
// The view of a creature as a pellet: a creature whose body becomes a
// carried pellet (an enemy's carcass) keeps the pellet here while it is
// carried, and follows the pellet's matrix. `becomePellet` asks the
// pellet manager for the carcass pellet of the argument's configuration;
// the pellet side tells the view when that pellet ends. Game thread only.
#pragma once

#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Vector3.h"

namespace SysShape {
class Model;
}

namespace Game {

class Creature;
class Pellet;
class PelletView;

// What a body hands the pellet it becomes.
struct PelletViewArg {
  const char* mConfigName = nullptr;
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  Matrix34* mMatrix = nullptr;
  PelletView* mView = nullptr;
};

class PelletView {
 public:
  virtual ~PelletView() = default;
  // Whether the body is carried as a pellet now.
  bool isCarried() const { return mPellet != nullptr; }
  // The body's model matrix while carried: the carrying pellet's base
  // matrix times its scale and half its height down (the pellet's centre
  // is raised by that much over the body's feet); the last one when not
  // carried.
  Matrix34& getViewMatrix();
  // The carcass pellet of the argument's configuration from the pellet
  // manager (the corpse list), kept while carried; null when none can be
  // born.
  Pellet* becomePellet(PelletViewArg& arg);
  // The scale the pellet's suction shrinks the view from.
  virtual float viewGetBaseScale() { return 1.0f; }
  // The body's shape, and the joint and offset of the one collision sphere
  // ("p_radius") the pellet keeps on it (none without a shape).
  virtual SysShape::Model* viewGetShape() { return nullptr; }
  virtual int viewGetCollTreeJointIndex() { return 0; }
  virtual Vector3f viewGetCollTreeOffset() { return Vector3f(0.0f, 0.0f, 0.0f); }
  // The pellet's calls to the view: lifted (a pellet without an animation
  // of its own), put down, and the body just became a pellet.
  virtual void viewStartCarryMotion() {}
  virtual void viewFinishMotion() {}
  virtual void viewStartCarcassMotion() {}
  virtual void viewResumeMotion() {}
  // The carcass pellet ended; the view forgets it first.
  virtual void viewOnPelletKilled() {}
  void onPelletKilled() {
    mPellet = nullptr;
    viewOnPelletKilled();
  }

  Creature* mPellet = nullptr;
  Matrix34 mViewMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
};

}  // namespace Game
