// File: Game/PelletView.h
//
// The view of a creature as a pellet: a creature whose body becomes a
// carried pellet (an enemy's carcass) keeps the pellet here while it is
// carried, and follows the pellet's matrix. The first version holds the
// pellet and its matrix; the pellet side of carrying fills them. Game
// thread only.
#pragma once

#include "sysCommonU/Matrix34.h"

namespace Game {

class Creature;

class PelletView {
 public:
  virtual ~PelletView() = default;
  // Whether the body is carried as a pellet now.
  bool isCarried() const { return mPellet != nullptr; }
  Matrix34& getViewMatrix() { return mViewMatrix; }

  Creature* mPellet = nullptr;
  Matrix34 mViewMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
};

}  // namespace Game
