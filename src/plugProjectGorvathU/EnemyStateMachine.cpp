// The enemy families' state-machine framework.
#include "Game/EnemyStateMachine.h"

#include "Game/EnemyBase.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {
// Runs an enemy's behaviour as a table of numbered states. The machine holds the states and the id
// lookup, while the current state is stored in the enemy, so one table can drive several enemies.
// create comes first, then registerState, then start; from there exec runs the current state, and
// transit calls cleanup on the old state before init on the new one.
constexpr const char* kFile = "EnemyStateMachine";
}

void EnemyFSMState::transit(EnemyBase* enemy, int id, void* arg) {
  if (mMachine != nullptr) mMachine->transit(enemy, id, arg);
}

void EnemyFSMState::transitAtMotionEnd(EnemyBase* enemy, int id, void* arg) {
  if (mMachine != nullptr) mMachine->transitAtMotionEnd(enemy, id, arg);
}

void EnemyStateMachine::create(int n) {
  if (n < 0) n = 0;
  // Ids must lie in 0 to n - 1, because n also sizes the id lookup: with n = 8, id 8 is refused.
  mLimit = n;
  mCount = 0;
  mStates = new (4) EnemyFSMState*[n > 0 ? n : 1];
  mIndexToId = new (4) int[n > 0 ? n : 1];
  mIdToIndex = new (4) int[n > 0 ? n : 1];
  for (int i = 0; i < n; ++i) {
    if (mStates != nullptr) mStates[i] = nullptr;
    if (mIndexToId != nullptr) mIndexToId[i] = -1;
    if (mIdToIndex != nullptr) mIdToIndex[i] = -1;
  }
  // With a limit of 0, registerState and stateOfId refuse everything, so a table that failed to
  // allocate is not indexed.
  if (mStates == nullptr || mIndexToId == nullptr || mIdToIndex == nullptr) mLimit = 0;
}

void EnemyStateMachine::registerState(EnemyFSMState* state) {
  if (state == nullptr || mCount >= mLimit) return;
  mStates[mCount] = state;
  if (state->mId < 0 || state->mId >= mLimit) return;
  state->mMachine = this;
  mIndexToId[mCount] = state->mId;
  mIdToIndex[state->mId] = mCount;
  ++mCount;
}

EnemyFSMState* EnemyStateMachine::stateOfId(int id) const {
  if (id < 0 || id >= mLimit) return nullptr;
  const int index = mIdToIndex[id];
  if (index < 0 || index >= mCount) return nullptr;
  return mStates[index];
}

void EnemyStateMachine::start(EnemyBase* enemy, int id, void* arg) {
  // Clearing the state first means transit finds nothing to clean up and leaves mPrevStateId as it
  // was.
  setCurrState(enemy, nullptr);
  transit(enemy, id, arg);
}

void EnemyStateMachine::exec(EnemyBase* enemy) {
  EnemyFSMState* state = getCurrState(enemy);
  if (state == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  state->exec(enemy);
}

void EnemyStateMachine::transit(EnemyBase* enemy, int id, void* arg) {
  // The target is checked first: an unknown id leaves the old state running.
  EnemyFSMState* next = stateOfId(id);
  if (next == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  if (EnemyFSMState* current = getCurrState(enemy)) {
    current->cleanup(enemy);
    mPrevStateId = current->mId;
  }
  setCurrState(enemy, next);
  // init comes last, when the enemy already holds the new state, so init may itself call transit.
  next->init(enemy, arg);
}

void EnemyStateMachine::transitAtMotionEnd(EnemyBase* enemy, int id, void* arg) {
  // A negative id stands for no next state: the current one is kept, without cleanup or init, and
  // only its motion restarts.
  if (id >= 0) {
    transit(enemy, id, arg);
    return;
  }
  QUTReport("%s: state %s ended its motion with no next state; the motion plays again\n", enemy->getEnemyName(),
            getCurrName(enemy));
  const int motion = enemy->getCurrAnimIndex();
  if (motion >= 0) enemy->startMotion(motion, nullptr);
}

void EnemyStateMachine::lastHook(EnemyBase* enemy) {
  if (EnemyFSMState* state = getCurrState(enemy)) state->lastHook(enemy);
}

EnemyFSMState* EnemyStateMachine::getCurrState(EnemyBase* enemy) { return enemy->mCurrentState; }

void EnemyStateMachine::setCurrState(EnemyBase* enemy, EnemyFSMState* state) { enemy->mCurrentState = state; }

int EnemyStateMachine::getCurrID(EnemyBase* enemy) {
  EnemyFSMState* state = getCurrState(enemy);
  return state != nullptr ? state->mId : -1;
}

const char* EnemyStateMachine::getCurrName(EnemyBase* enemy) {
  EnemyFSMState* state = getCurrState(enemy);
  return state != nullptr ? state->mName : "no name";
}

}  // namespace Game
