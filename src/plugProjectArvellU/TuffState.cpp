// The tuff's state machine: registration, the transit rules, and the
// states WALK, DEMOWAIT, LOOKAT and the contact answers of the held and
// flying states.
#include "Game/TuffState.h"

#include <cstring>

#include "Game/Navi.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "TSM/Tuff.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

constexpr const char* kFile = "tuffState";

float random01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// A null creature gives false, so the contact answers built on this never ignore it.
bool isWalker(Creature* other) { return other != nullptr && (other->isNavi() || other->isTuff()); }

}  // namespace

void TuffState::getName(char* buffer) { std::strcpy(buffer, mName); }

void TuffFSM::init(Tuff*) {
  // The table is sized before any state is registered into it. The state objects hold data of a
  // single tuff, such as phases and timers, so one machine cannot serve two tuffs at once.
  create(TUFF_StateCount);
  registerState(new TuffWalkState());
  registerState(new TuffDemoWaitState());
  registerState(new TuffLookAtState());
  registerState(new TuffGoHangState());
  registerState(new TuffHangedState());
  registerState(new TuffWaterHangedState());
  registerState(new TuffFlyingState());
  registerState(new TuffKokeDamageState());
  registerState(new TuffBlowState());
  registerState(new TuffFlickState());
  registerState(new TuffDrownState());
  registerState(new TuffSwallowedState());
  registerState(new TuffNukareState());
  registerState(new TuffAbsorbState());
  registerState(new TuffGrowupState());
  registerState(new TuffTaneState());
  registerState(new TuffDopeState());
  registerState(new TuffAutoNukiState());
  registerState(new TuffHipDropState());
  registerState(new TuffEmotionState());
  registerState(new TuffPressedState());
  registerState(new TuffPanicState());
  registerState(new TuffDenkiDyingState());
  registerState(new TuffFallMeckState());
  registerState(new TuffDyingState());
  registerState(new TuffDeadState());
  registerState(new TuffSuikomiState());
  registerState(new TuffHoleinState());
  registerState(new TuffFountainonState());
  registerState(new TuffKokeState());
  registerState(new TuffEscapeState());
  registerState(new TuffCarrotState());
}

// Ordinary changes of state pass two checks here. acceptsTransit refuses quietly, allowsTransit
// refuses with a panic message, and either way the old state stays. For example,
// TuffPanicState::allowsTransit does not list TUFF_Walk, so a burning tuff sent to WALK without a
// whistle ends in the message.
void TuffFSM::transit(Tuff* tuff, int id, StateArg* arg) {
  if (TuffState* current = tuff->mCurrentState) {
    // A tuff in this state gets its cleanup run but enters no new state, whatever id was asked
    // for.
    if (current->mId == TUFF_Carrot) {
      current->cleanup(tuff);
      return;
    }
    if (!current->acceptsTransit(id)) return;
    if (!current->allowsTransit(id)) {
      const int index = getStateIndex(id);
      FSMState<Tuff>* target = getState(id);
      Sys::panic(kFile, 701, "*Transit(%d)(%d)\n(%s)=>(%s)\n---------- だめだよ～\n", current->mId, index,
                 current->mName, target != nullptr ? target->mName : "?");
      return;
    }
  }
  // Stored before the base class makes the change, because TuffPanicState::cleanup reads it to
  // learn which state comes next.
  mEnteringID = id;
  StateMachine<Tuff>::transit(tuff, id, arg);
}

// Neither acceptsTransit nor allowsTransit is asked, so a state that would refuse is left all the
// same. Only TUFF_Carrot still holds its tuff.
void TuffFSM::forceTransit(Tuff* tuff, int id, StateArg* arg) {
  if (tuff->mCurrentState != nullptr && tuff->mCurrentState->mId == TUFF_Carrot) {
    tuff->mCurrentState->cleanup(tuff);
    return;
  }
  StateMachine<Tuff>::transit(tuff, id, arg);
}

// ---- WALK and DEMOWAIT ----

void TuffWalkState::init(Tuff* tuff, StateArg*) {
  tuff->startMotion(FakeTuff::kMotionStand, FakeTuff::kMotionStand, nullptr, nullptr);
}

// WALK adds nothing of its own: whatever action the brain is running decides what the tuff does.
// Code that wants a tuff to follow or work therefore starts an action and puts the tuff in this
// state.
void TuffWalkState::exec(Tuff* tuff) { tuff->mBrain->exec(); }

void TuffDemoWaitState::init(Tuff* tuff, StateArg*) {
  tuff->startMotion(FakeTuff::kMotionStand, FakeTuff::kMotionStand, nullptr, nullptr);
}

void TuffDemoWaitState::exec(Tuff* tuff) { tuff->mBrain->exec(); }

// ---- LOOKAT ----

void TuffLookAtState::init(Tuff* tuff, StateArg*) {
  // The random wait, up to 0.3, spreads out the reactions of tuffs that enter this state together.
  mWaitTimer = random01() * 0.3f;
  mPhase = 0;
  tuff->playSound(10241, false);
}

void TuffLookAtState::exec(Tuff* tuff) {
  tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  switch (mPhase) {
    case 0:
      mWaitTimer -= frameTime();
      if (mWaitTimer < 0.0f) {
        mWaitTimer = 0.0f;
        tuff->startMotion(32, 32, this, nullptr);
        mPhase = 1;
      }
      break;
    case 1:
      // Leaves the phase even when another motion has replaced 32 and its end event does not reach
      // this state.
      if (!tuff->isMotion(32)) mPhase = 2;
      break;
    case 2:
      if (tuff->mNavi == nullptr) {
        transit(tuff, TUFF_Walk, nullptr);
        break;
      }
      {
        TuffAI::ActFormationInitArg arg(tuff->mNavi, 0, 1);
        // The formation action is started before the change, so the brain already has it when WALK
        // first runs. A tuff without a captain goes to WALK with no new action.
        tuff->mBrain->start(0, &arg);
      }
      transit(tuff, TUFF_Walk, nullptr);
      break;
    default:
      break;
  }
}

// Only the phase moves here; the change of state itself is left to the next exec.
void TuffLookAtState::onKeyEvent(const SysShape::KeyEvent& event) {
  if (event.mType == SysShape::KeyEvent::kAnimationEnd) mPhase = 2;
}

// ---- Contact answers ----

bool TuffHangedState::ignoresContactWith(Tuff*, Creature* other) { return isWalker(other); }

bool TuffWaterHangedState::ignoresContactWith(Tuff*, Creature* other) { return isWalker(other); }

bool TuffFlyingState::ignoresContactWith(Tuff*, Creature* other) { return isWalker(other); }

}  // namespace Game
