// File: Game/EnemyBaseFSM.h
//
// The lifecycle machine every enemy runs beside its family's machine: the
// five drop waits (by birth type 1 to 5), Appear, Living (where the
// family's machine runs), Stone, Earthquake and Fit. It keeps its current
// state in itself, so the enemy's family-state member is left alone. Each
// enemy owns one machine with its own ten states, made with the enemy and
// reused across births. Game thread only.
#pragma once

#include "Game/EnemyStateMachine.h"
#include "sysCommonU/Vector3.h"

namespace Sys {
struct Triangle;
}

namespace Game {
namespace EnemyBaseFSM {

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
  virtual void update(EnemyBase* /*enemy*/) {}
  virtual void entry(EnemyBase* /*enemy*/) {}
  virtual void simulation(EnemyBase* /*enemy*/, float /*frameTime*/) {}
  virtual void bounceProcedure(EnemyBase* /*enemy*/, Sys::Triangle* /*triangle*/) {}
  // The shared animation step of every state but the drop waits.
  virtual void animation(EnemyBase* enemy);
};

class StateMachine : public EnemyStateMachine {
 public:
  // Registers the ten states.
  void init(EnemyBase* enemy) override;
  EnemyFSMState* getCurrState(EnemyBase*) override { return mCurrent; }
  void setCurrState(EnemyBase*, EnemyFSMState* state) override { mCurrent = state; }

  void update(EnemyBase* enemy);
  void entry(EnemyBase* enemy);
  void simulation(EnemyBase* enemy, float frameTime);
  void animation(EnemyBase* enemy);
  void bounceProcedure(EnemyBase* enemy, Sys::Triangle* triangle);
  int getCurrID() const;

  EnemyFSMState* mCurrent = nullptr;
};

// The plain drop wait's test: an alive captain, or an alive tuff enemies
// may aim at, within the enemy's private distance.
bool isPlainDropTriggered(EnemyBase* enemy);

}  // namespace EnemyBaseFSM
}  // namespace Game
