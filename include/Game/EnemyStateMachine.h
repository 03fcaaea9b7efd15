// File: Game/EnemyStateMachine.h
//
// The framework of the enemy families' state machines: named states with
// integer ids (`EnemyFSMState`) registered in id order in a machine of a
// fixed capacity (`EnemyStateMachine`). The machine keeps the table; the
// enemy holds its current family state, so every operation takes the
// enemy. Registration past the capacity, or of an id outside it, counts
// nothing (an out-of-range state still takes the next place, which the
// next registration overwrites). A transit to an id that was never
// registered stops with the fatal report before anything changes; a
// motion that ends before its state chose where to go replays instead.
// Game thread only.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"

namespace Game {

class EnemyBase;
class EnemyStateMachine;

class EnemyFSMState : public QKRHeapObject {
 public:
  EnemyFSMState(int id, const char* name) : mId(id), mName(name) {}
  virtual ~EnemyFSMState() = default;

  virtual void init(EnemyBase* /*enemy*/, void* /*arg*/) {}
  virtual void exec(EnemyBase* /*enemy*/) {}
  virtual void cleanup(EnemyBase* /*enemy*/) {}
  virtual void resume(EnemyBase* /*enemy*/) {}
  virtual void restart(EnemyBase* /*enemy*/) {}
  // Forwards to the machine's transit.
  virtual void transit(EnemyBase* enemy, int id, void* arg);
  // Forwards to the machine's transitAtMotionEnd.
  void transitAtMotionEnd(EnemyBase* enemy, int id, void* arg = nullptr);
  virtual void lastHook(EnemyBase* /*enemy*/) {}

  int mId;
  EnemyStateMachine* mMachine = nullptr;
  const char* mName;
};

class EnemyStateMachine : public QKRHeapObject {
 public:
  EnemyStateMachine() = default;
  virtual ~EnemyStateMachine() = default;
  EnemyStateMachine(const EnemyStateMachine&) = delete;
  EnemyStateMachine& operator=(const EnemyStateMachine&) = delete;

  // Registers the family's states.
  virtual void init(EnemyBase* /*enemy*/) {}
  // Clears the current state (no cleanup runs), then transits.
  virtual void start(EnemyBase* enemy, int id, void* arg);
  virtual void exec(EnemyBase* enemy);
  // The old state's cleanup, then the new state's init.
  virtual void transit(EnemyBase* enemy, int id, void* arg);
  // The change a state makes when its motion ends: a transit to the next
  // state it chose, or, when it chose none (-1), the state stays and its
  // motion plays again from the first frame, with one report line.
  void transitAtMotionEnd(EnemyBase* enemy, int id, void* arg = nullptr);
  virtual void lastHook(EnemyBase* enemy);
  virtual EnemyFSMState* getCurrState(EnemyBase* enemy);
  virtual void setCurrState(EnemyBase* enemy, EnemyFSMState* state);

  // Room for n states (on the current heap).
  void create(int n);
  void registerState(EnemyFSMState* state);
  int getCurrID(EnemyBase* enemy);
  const char* getCurrName(EnemyBase* enemy);
  // The registered state of an id, null for any other id.
  EnemyFSMState* stateOfId(int id) const;

  EnemyFSMState** mStates = nullptr;
  int mCount = 0;
  int mLimit = 0;
  int* mIndexToId = nullptr;
  int* mIdToIndex = nullptr;
  int mPrevStateId = -1;
};

}  // namespace Game
