// File: Game/StateMachine.h
//
// The state machine every creature kind builds its behaviour on: a table
// of state objects registered under ids, the owner's current state, and a
// transit that cleans the old state up, remembers its id and initialises
// the new one. `StateMachine<T>` holds the table and the maps between ids
// and table indices; `FSMState<T>` is the base of a state of owner type T,
// which must offer `T::getCurrState()` and `T::setCurrState(FSMState<T>*)`
// (the owner keeps its current state). Ids that were never registered map
// to -1: a transit to one stops the game with "T2Assert" and changes
// nothing. Game thread only.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

template <typename T>
class StateMachine;

struct StateArg {};

template <typename T>
class FSMState : public QKRHeapObject {
 public:
  FSMState(int id, const char* name) : mId(id), mName(name) {}
  virtual ~FSMState() = default;

  virtual void init(T* /*owner*/, StateArg* /*arg*/) {}
  virtual void exec(T* /*owner*/) {}
  virtual void cleanup(T* /*owner*/) {}
  virtual void resume(T* /*owner*/) {}
  virtual void restart(T* /*owner*/) {}
  // Forwards to the owning machine's transit.
  virtual void transit(T* owner, int id, StateArg* arg) {
    if (mMachine != nullptr) mMachine->transit(owner, id, arg);
  }

  int mId;
  StateMachine<T>* mMachine = nullptr;
  const char* mName;
};

template <typename T>
class StateMachine : public QKRHeapObject {
 public:
  StateMachine() = default;
  virtual ~StateMachine() {
    for (int i = 0; i < mCount; ++i) delete mStates[i];
    QKRHeap::freeFromAnyHeap(mStates);
    QKRHeap::freeFromAnyHeap(mIndexToId);
    QKRHeap::freeFromAnyHeap(mIdToIndex);
  }
  StateMachine(const StateMachine&) = delete;
  StateMachine& operator=(const StateMachine&) = delete;

  virtual void init(T* /*owner*/) {}
  // Clears the owner's current state (no cleanup runs) and transits.
  virtual void start(T* owner, int id, StateArg* arg) {
    owner->setCurrState(nullptr);
    transit(owner, id, arg);
  }
  virtual void exec(T* owner) {
    if (FSMState<T>* state = owner->getCurrState()) state->exec(owner);
  }
  // Cleans the current state up (remembering its id), then makes the
  // state of the id current and initialises it.
  virtual void transit(T* owner, int id, StateArg* arg) {
    const int index = getStateIndex(id);
    if (index < 0) {
      Sys::panic("stateMachine", __LINE__, "T2Assert");
      return;
    }
    if (FSMState<T>* current = owner->getCurrState()) {
      current->cleanup(owner);
      mPreviousID = current->mId;
    }
    FSMState<T>* next = mStates[index];
    owner->setCurrState(next);
    next->init(owner, arg);
  }

  // A table of `capacity` entries with every id unregistered.
  void create(int capacity) {
    mLimit = capacity > 0 ? capacity : 0;
    mCount = 0;
    const unsigned bytes = static_cast<unsigned>(mLimit > 0 ? mLimit : 1);
    mStates = static_cast<FSMState<T>**>(QKRHeap::alloc(bytes * sizeof(FSMState<T>*), 4, nullptr));
    mIndexToId = static_cast<int*>(QKRHeap::alloc(bytes * sizeof(int), 4, nullptr));
    mIdToIndex = static_cast<int*>(QKRHeap::alloc(bytes * sizeof(int), 4, nullptr));
    if (mStates == nullptr || mIndexToId == nullptr || mIdToIndex == nullptr) {
      Sys::panic("stateMachine", __LINE__, "T2Assert");
      mLimit = 0;
      return;
    }
    for (int i = 0; i < mLimit; ++i) {
      mStates[i] = nullptr;
      mIndexToId[i] = -1;
      mIdToIndex[i] = -1;
    }
  }
  // Ignored when the table is full or the id is outside it (the machine
  // then deletes the state); the machine owns registered states.
  void registerState(FSMState<T>* state) {
    if (mCount >= mLimit || state->mId < 0 || state->mId >= mLimit) {
      delete state;
      return;
    }
    mStates[mCount] = state;
    state->mMachine = this;
    mIndexToId[mCount] = state->mId;
    mIdToIndex[state->mId] = mCount;
    ++mCount;
  }
  // The table index of an id, -1 when no state has it.
  int getStateIndex(int id) const { return id >= 0 && id < mLimit ? mIdToIndex[id] : -1; }
  // The state of an id, null when none.
  FSMState<T>* getState(int id) const {
    const int index = getStateIndex(id);
    return index < 0 ? nullptr : mStates[index];
  }

  FSMState<T>** mStates = nullptr;
  int mLimit = 0;
  int mCount = 0;
  int* mIndexToId = nullptr;
  int* mIdToIndex = nullptr;
  int mPreviousID = -1;
};

}  // namespace Game
