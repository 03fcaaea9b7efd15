// File: Game/BlackMan.h
//
// The BlackMan (type 99) as the cave floors place it: the object keeps
// the floor's timer, the seconds after which it comes out. The family's
// states, walking and its manager come with the BlackMan family. Game
// thread only.
#pragma once

#include "Game/EnemyMgr.h"

namespace Game {
namespace BlackMan {

class Obj : public EnemyBase {
 public:
  int getEnemyTypeID() override { return kEnemyType; }
  void doUpdate() override {}
  void setTimer(float seconds) { mTimer = seconds; }

  float mTimer = 0.0f;
};

}  // namespace BlackMan
}  // namespace Game
