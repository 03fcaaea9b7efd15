// File: tests/plugProjectGorvathU/determinism/SceneEnemies.h
//
// What the enemy scenes ask of the enemies they stand: whether an object
// is in use, the object of a type at an index, every object in use in the
// managers' order, and how many of a type are in use.
#pragma once

#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyMgr.h"

namespace floor_world {

inline bool inUse(Game::EnemyBase* e) { return e != nullptr && e->isEvent(Game::EnemyFlagA::kInUse); }

// The type's object at `index`, in use or not; none past its manager's
// objects or without a manager.
inline Game::EnemyBase* enemyAt(Game::GeneralEnemyMgr* enemies, int type, int index = 0) {
  Game::EnemyMgrBase* mgr = enemies->getEnemyMgr(type);
  return mgr != nullptr && index < mgr->getMaxObjects() ? mgr->getEnemy(index) : nullptr;
}

template <class F>
void forEachEnemy(Game::GeneralEnemyMgr* enemies, F f) {
  for (CNode* n = enemies->mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    Game::EnemyMgrBase* mgr = static_cast<Game::EnemyMgrNode*>(n)->mMgr;
    for (int i = 0; i < mgr->getMaxObjects(); ++i) {
      if (inUse(mgr->getEnemy(i))) f(mgr->getEnemy(i));
    }
  }
}

inline int countInUse(Game::GeneralEnemyMgr* enemies, int type) {
  Game::EnemyMgrBase* mgr = enemies->getEnemyMgr(type);
  int n = 0;
  for (int i = 0; mgr != nullptr && i < mgr->getMaxObjects(); ++i) n += inUse(mgr->getEnemy(i)) ? 1 : 0;
  return n;
}

}  // namespace floor_world
