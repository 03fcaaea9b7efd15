// File: bos/bosForwardingState.h
//
// The card managers' states answer the machine's init and exec through
// doInit and doExec, which each state overrides as it needs; a state that
// overrides neither does nothing.
#pragma once

#include "Game/StateMachine.h"

namespace bos {

template <typename Owner>
class ForwardingState : public Game::FSMState<Owner> {
 public:
  ForwardingState(int id, const char* name) : Game::FSMState<Owner>(id, name) {}
  void init(Owner* owner, Game::StateArg* arg) override { doInit(owner, arg); }
  void exec(Owner* owner) override { doExec(owner); }
  virtual void doInit(Owner*, Game::StateArg*) {}
  virtual void doExec(Owner*) {}
};

}  // namespace bos
