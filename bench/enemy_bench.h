// The enemy benchmarks' common steps: a manager made by the factory's
// signature, a birth at a place and heading, the count of a manager's
// live objects and the game's own random draw in [0, 1).
#pragma once

#include <cstdint>

#include "Game/EnemyBase.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyMgrBase.h"
#include "qstl/os/rng.h"

namespace bench {

template <class M>
Game::EnemyMgrBase* make(int objects, std::uint8_t modelType) {
  return new M(objects, modelType);
}

inline float unit() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// An enemy born at `at` facing `faceDir` and set up, or null.
inline Game::EnemyBase* bear(Game::GeneralEnemyMgr* general, int type, const Vector3f& at, float faceDir) {
  Game::EnemyBirthArg arg;
  arg.mPosition = at;
  arg.mFaceDir = faceDir;
  Game::EnemyBase* e = general->birth(type, arg);
  if (e == nullptr) return nullptr;
  e->init(nullptr);
  return e;
}

// The manager's objects in use (none without a manager).
inline int live(Game::EnemyMgrBase* mgr) {
  int n = 0;
  for (int i = 0; mgr != nullptr && i < mgr->getMaxObjects(); ++i) {
    n += mgr->getEnemy(i)->isEvent(Game::EnemyFlagA::kInUse) ? 1 : 0;
  }
  return n;
}

}  // namespace bench
