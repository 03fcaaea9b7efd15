// The Ruzoze's five states: hidden until someone comes near, running and
// pausing while out, struck, and going back in.
#include "Game/Ruzoze.h"

#include "TSM/EnemyBase.h"
#include "efx/efxEnemyFamily.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::Ruzoze {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr std::uint32_t kOutSound = 0x5915;
constexpr std::uint32_t kInSound = 0x58A9;

Obj* ruzoze(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
// Falls back to a thirtieth of a second when there is no system object, so the state timers still
// advance.
float frameTime() { return sys != nullptr ? sys->mDeltaTime : 1.0f / 30.0f; }

// The key event that arrived in this frame's animation step, or -1.
int keyEvent(EnemyBase* enemy) {
  // The event type counts in the frame where mPending is set; -1 stands for no event and matches
  // none of the cases the states test.
  return enemy->mKeyEvent != nullptr && enemy->mKeyEvent->mPending ? enemy->mKeyEvent->mType : -1;
}

void startSound(EnemyBase* enemy, std::uint32_t id) {
  if (TSM::EnemyBase* sound = enemy->getJAIObject()) sound->startSound(id);
}

// Shared by coming out and going in, so both show the same effect, sized by the mScale parameter
// and not by the body's current scale.
void dive(Obj* r) {
  efx::ArgScale at(r->mPosition, r->proper().mScale());
  efx::TRuzozeDive().create(&at);
  ++r->mDiveEffects;
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateAppear());
  registerState(new StateDisappear());
  registerState(new StateMove());
  registerState(new StateWait());
  registerState(new StatePress());
}

// Appear: hidden and still until a captain or a tuff comes within sight.
void StateAppear::init(EnemyBase* enemy, void*) {
  enemy->setCollisionActive(false);
  enemy->mFlagsA |= EnemyFlagA::kNoStone;
  enemy->mFlagsA &= ~EnemyFlagA::kFullAnim;
  enemy->mFlagsA |= EnemyFlagA::kNotDrawn;
  enemy->setZeroMass();
  enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  enemy->startMotion(Motion::kRun, nullptr);
  enemy->stopMotion();
}

void StateAppear::exec(EnemyBase* enemy) {
  if (ruzoze(enemy)->isSomeoneNear()) transit(enemy, StateID::kMove, nullptr);
}

void StateAppear::cleanup(EnemyBase* enemy) {
  Obj* r = ruzoze(enemy);
  r->setCollisionActive(true);
  // kStoneDeferred is cleared here and set again just below, so the lasting change is kCulling and
  // kNoStone off and kStoneDeferred on.
  r->mFlagsA &= ~(EnemyFlagA::kCulling | EnemyFlagA::kStoneDeferred | EnemyFlagA::kNoStone);
  r->mFlagsA |= EnemyFlagA::kStoneDeferred;
  r->restoreMass();
  r->mFlagsA &= ~EnemyFlagA::kNotDrawn;
  r->mFlagsA |= EnemyFlagA::kFullAnim;
  r->setBattleSoundLinked();
  r->resumeMotion();
  dive(r);
  r->onAppearFinished();
  startSound(r, kOutSound);
}

// Disappear: shrinks away, then comes out elsewhere in the cave or is gone.
void StateDisappear::init(EnemyBase* enemy, void*) {
  Obj* r = ruzoze(enemy);
  r->mFlagsA |= EnemyFlagA::kNoStone;
  dive(r);
  r->onVanish();
  startSound(r, kInSound);
}

void StateDisappear::exec(EnemyBase* enemy) {
  Obj* r = ruzoze(enemy);
  // Asked again each frame; nothing below runs until the shrinking reports that it is done.
  if (!r->shrinkScale()) return;
  // A false result means it stays in play: init starts it afresh, and the return keeps it from
  // reaching kill.
  if (!r->vanishOrRelocate()) {
    r->init(nullptr);
    return;
  }
  // Cleared ahead of kill, so that the removal already finds it zero.
  r->mRecordStats = 0;
  r->kill(nullptr);
}

// Move: a run toward a point ahead, turned a little at random.
void StateMove::init(EnemyBase* enemy, void*) {
  Obj* r = ruzoze(enemy);
  // exec counts mStateTimer up to mMoveMax, so the value set here decides how long the run lasts:
  // with a maximum of 2 seconds, a start at 0.5 leaves 1.5.
  r->resetStateTimer(r->proper().mMoveMin(), r->proper().mMoveMax());
  r->setTargetPosition();
  r->startMotion(Motion::kRun, nullptr);
  r->onMoveStart();
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* r = ruzoze(enemy);
  const EnemyParmsBase::Parms& g = r->parms()->mGeneral;
  r->growScale();
  r->walkToTarget(r->mTargetPosition, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  const float appearMax = r->proper().mAppearMax();
  // This asks the motion to end; the state itself changes at the end key, so a run overshoots its
  // time by the rest of the animation.
  if (r->mAppearTimer > appearMax || r->mStateTimer > r->proper().mMoveMax()) r->finishMotion();
  r->mAppearTimer += frameTime();
  r->mStateTimer += frameTime();
  // Reads the timer after this frame's addition. With a limit of 10, a timer at 9.99 asks for no
  // finish above, yet is about 10.02 here and goes in if the end key arrives now.
  if (keyEvent(r) == kEnd) transit(r, r->mAppearTimer > appearMax ? StateID::kDisappear : StateID::kWait, nullptr);
}

// Wait: a pause in place.
void StateWait::init(EnemyBase* enemy, void*) {
  Obj* r = ruzoze(enemy);
  r->resetStateTimer(r->proper().mWaitMin(), r->proper().mWaitMax());
  r->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  r->startMotion(Motion::kPause, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* r = ruzoze(enemy);
  r->growScale();
  if (r->mStateTimer > r->proper().mWaitMax()) r->finishMotion();
  // The time outside goes on during a pause, but its limit is not tested here. An overdue one
  // first returns to Move, which ends its run and sends it in.
  r->mAppearTimer += frameTime();
  r->mStateTimer += frameTime();
  if (keyEvent(r) == kEnd) transit(r, StateID::kMove, nullptr);
}

// Press: the hit motion, whose key 3 drops the reward.
void StatePress::init(EnemyBase* enemy, void*) {
  Obj* r = ruzoze(enemy);
  r->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  efx::ArgScale at(r->mPosition, r->proper().mScale());
  efx::TRuzozeHit().create(&at);
  ++r->mHitEffects;
  r->startMotion(Motion::kHit, nullptr);
  r->onPressStart();
}

void StatePress::exec(EnemyBase* enemy) {
  Obj* r = ruzoze(enemy);
  r->growScale();
  r->mAppearTimer += frameTime();
  switch (keyEvent(r)) {
    case 2:
      // From this key to key 4 kStoneDeferred is on; cleanup clears it too, for a press that is
      // left between the two.
      r->mFlagsA |= EnemyFlagA::kStoneDeferred;
      r->onPressKey();
      break;
    case 3:
      r->createHitItems();
      r->addTekiStat(false);
      break;
    case 4:
      r->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
      break;
    case kEnd:
      // The third reward sets mAppearTimer to kGoIn at key 3, and the frames after it add to that,
      // so this strict test sends it in. Otherwise it returns to Move, which makes its own check
      // against mAppearMax.
      transit(r, r->mAppearTimer > kGoIn ? StateID::kDisappear : StateID::kMove, nullptr);
      break;
    default:
      break;
  }
}

void StatePress::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred; }

}  // namespace Game::Ruzoze
