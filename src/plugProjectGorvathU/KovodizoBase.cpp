// The Kovodizo family's object, manager, parameters and its ten states.
#include "Game/KovodizoBase.h"

#include "Game/BaseGameSection.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMaterial.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyTargeting.h"
#include "Game/GameSystem.h"
#include "Game/PlayData.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "TSM/EnemyBase.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::KovodizoBase {

namespace {

using namespace EnemyTargeting;

// Runs one creature as a state machine: Obj::doUpdate executes the current state once per update,
// and that state reads the motion's key event, looks for prey and decides where to go. Turn, Walk
// and GoHome don't leave at once; they store the choice in mNextState, ask the motion to finish
// and switch when its end key arrives. Prey leads from Wait through Turn or Walk to Attack, lost
// prey leads through TurnToHome and GoHome back to Wait, and Flick interrupts to throw off riders.
// Dead and Press both finish in Demo, which has no way out. The manager lets the kinds share one
// loaded model and animation set.
constexpr const char* kFile = "kovodizoBase";
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr int kIdleSound = 22890;
constexpr int kTimerId = 3;
constexpr float kTimerSeconds = 5.0f;
// Any angle below -10 makes each flicked creature use its own facing.
constexpr float kOwnFacing = -1000.0f;

// Unchecked downcast. It holds because these states are run by the FSM that an Obj creates for
// itself in its constructor.
Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }
// The parameter is in degrees while the states compare radians, so the default of 90 comes back as
// about 1.57.
float turnEnd(EnemyBase* enemy) { return obj(enemy)->kovodizoParms()->mProperParms.mTurnEndAngle() * kDegree; }

// Every state but Dead, Press and Demo ends its step with this.
void deadCheck(State* state, EnemyBase* enemy) {
  // The state test matters because exec may already have switched in this step. Without it a dying
  // creature that had just moved to another state would be switched a second time by the old one;
  // as it stands, the new state finds the empty life on its own step.
  if (enemy->mLife <= 0.0f && enemy->mCurrentState == state) state->transit(enemy, StateID::kDead, nullptr);
}

// Resets the caution timer near prey or at low life; whether alarmed.
bool caution(EnemyBase* enemy) {
  // The timer counts the seconds since the last alarm, so the creature stays alarmed for
  // mAlertTime after prey has left the private distance. It stops counting once that time is
  // reached. Turn and Walk are the callers, so time spent in other states does not use the alarm
  // up.
  Obj* kovodizo = obj(enemy);
  const EnemyParmsBase::Parms& g = general(enemy);
  const float r = g.mPrivateDistance();
  // Life below mAlertLife resets the timer on each call, which keeps a weakened creature alarmed
  // even with nobody near.
  if (EnemyFunc::isThereNavi(enemy, r) || EnemyFunc::isThereTuff(enemy, r) || g.mAlertLife() > enemy->mLife) {
    kovodizo->mCautionTimer = 0.0f;
  }
  if (kovodizo->mCautionTimer < g.mAlertTime()) {
    kovodizo->mCautionTimer += frameTime();
    return true;
  }
  return false;
}

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mIdleTime(this, makeFourCharId("fp01"), "ぼんやり時間", 2.0f, 0.0f, 100.0f),
      mWhitePoison(this, makeFourCharId("fp02"), "白タフレット毒", 300.0f, 0.0f, 1000.0f),
      mTurnEndAngle(this, makeFourCharId("fp03"), "回転終了角度", 90.0f, 0.0f, 180.0f) {}

// mAnimator and mProperAnimator point to the same object, one for the base class and one for code
// that needs the exact type. No state is running yet; birth or onInit starts the first.
Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// init registers the states, but none is entered here. With mCurrentState null, doUpdate skips
// exec until the machine is started.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

// Needs mModel to be set already, since a missing model ends in the same panic as a missing joint.
void Obj::findJaw() {
  mJaw = mModel != nullptr ? mModel->getJoint("ago") : nullptr;
  if (mJaw == nullptr) Sys::panic(kFile, __LINE__, "no joint \"%s\"\n", "ago");
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  findJaw();
  mCautionTimer = 0.0f;
  // The address of this local is passed on, so the value has to be read before the function
  // returns. StateWait::init compares it with kRandomStart.
  std::uint32_t start = kRandomStart;
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, &start);
}

// Leaves the creature in the same condition as onInit: in Wait with a random start frame, the jaw
// found and the caution timer at zero. Wait can start before findJaw because its init does not use
// the jaw.
void Obj::birth(const Vector3f& position, float faceDir) {
  EnemyBase::birth(position, faceDir);
  std::uint32_t start = kRandomStart;
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, &start);
  findJaw();
  mCautionTimer = 0.0f;
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  // Comes after exec so that it overrides whatever velocity the state has just set. Until demo
  // flag 35 is set, or when there is no play data, the states still run and turn the creature, but
  // both velocities end each update at zero.
  if (playData == nullptr || !playData->isDemoFlag(35)) {
    mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  }
}

void Obj::bounceCallback(Sys::Triangle*) {
  // Limited to Wait, because StateWait::cleanup is what takes this flag away again. Set in another
  // state, it would stay on until the next Wait had ended.
  if (getCurrStateID() == StateID::kWait) mFlagsA |= EnemyFlagA::kRestingStone;
}

bool Obj::pressCallback(Creature* source, float, CollPart*) {
  // Only a Tufflet can press, and only a living creature that is not petrified. The life test also
  // keeps a second press from restarting Press, whose init sets life to zero. The result tells the
  // caller whether the press was accepted.
  if (source == nullptr || !source->isTuff() || !isAlive() || isEvent(EnemyFlagA::kPetrified)) return false;
  if (mFsm != nullptr) mFsm->transit(this, StateID::kPress, nullptr);
  return true;
}

Vector3f Obj::jawPosition() {
  const Matrix34* m = mJaw != nullptr ? mJaw->getWorldMatrix() : nullptr;
  // Column 3 of the matrix is the joint's translation. Without a joint or matrix the creature's
  // own position stands in, so callers needn't test for it.
  return m != nullptr ? m->getColumn(3) : mPosition;
}

void Obj::getShadowParam(ShadowParam& param) {
  const Vector3f jaw = jawPosition();
  // The shadow follows the jaw sideways but takes its height from the creature's position, so
  // opening or lifting the mouth does not raise it.
  param.mPosition = Vector3f(jaw.x, mPosition.y + 2.0f, jaw.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 100.0f;
  param.mRadius = 10.0f;
}

Vector3f Obj::getOffsetForMapCollision() {
  const Vector3f jaw = jawPosition();
  // Moves map collision from the creature's origin to under the jaw. With the creature at x 100
  // and the jaw at x 112 the offset is 12; y stays 0, so the height of the jaw has no effect.
  return Vector3f(jaw.x - mPosition.x, 0.0f, jaw.z - mPosition.z);
}

void Obj::initMouthSlots() {
  mMouthSlots.alloc(1);
  // The joint is checked before setup so that a model without it stops with a clear message. With
  // no model at all the check is skipped.
  if (mModel != nullptr && mModel->getJoint("kamu") == nullptr) Sys::panic(kFile, __LINE__, "no joint \"%s\"\n", "kamu");
  mMouthSlots.setup(0, mModel, "kamu");
  if (MouthCollPart* slot = mMouthSlots.getSlot(0)) {
    slot->mBaseRadius = 15.0f;
    slot->mRadius = 15.0f;
  }
}

void Obj::initWalkSmokeEffect() {
  // Both feet are required. If either joint is missing, mHasFeet is false and no smoke slots are
  // allocated, so code that uses mWalkSmoke has to look at mHasFeet first.
  mHasFeet = mModel != nullptr && mModel->getJoint("asiL") != nullptr && mModel->getJoint("asiR") != nullptr;
  if (!mHasFeet) return;
  mWalkSmoke.alloc(2);
  mWalkSmoke.setup(0, mModel, "asiL", 4.0f);
  mWalkSmoke.setup(1, mModel, "asiR", 4.0f);
}

// Turns by a share of the remaining angle, in radians, with a cap per call. With a turn rate of
// 0.1 and a cap of 5 degrees, a difference of 90 degrees gives 9, cut to 5, while 30 gives 3, so
// the turn slows as it nears its goal.
void Obj::turnStep(float difference) {
  const EnemyParmsBase::Parms& g = general(this);
  const float limit = g.mMaxTurnAngle() * kDegree;
  float step = g.mTurnRate() * difference;
  if (step > limit) step = limit;
  if (step < -limit) step = -limit;
  // The sum can pass a full half turn, so it is wrapped before it is stored. mRotation.y must be
  // kept equal to mFaceDir or the model would face another way than the logic.
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) {
  setName("コチャッピーベースマネージャ");
}

namespace {

// The family's kinds, which share their model and animations.
constexpr int kKinds[3] = {1, 44, 45};

}  // namespace

// Loads from file only when no kind in kKinds can lend its data. A change made to the borrowed
// model data therefore shows on the other kinds too.
void Mgr::loadModelData() {
  if (!borrowModelData(kKinds)) EnemyMgrBase::loadModelData();
}

void Mgr::loadAnimData() {
  if (!borrowAnimData(kKinds)) EnemyMgrBase::loadAnimData();
}

// The material that takes the kind's body texture records it per object.
SysShape::Model* Mgr::createModel() { return createDiffModel({"lambert4"}, 0x4020000); }

void FSM::init(EnemyBase*) {
  // The table is created for kCount states before any is registered. A new state needs both an id
  // and a line here, or a transit to it has nothing to enter.
  create(StateID::kCount);
  registerState(new StateWait());
  registerState(new StateDead());
  registerState(new StateTurn());
  registerState(new StateWalk());
  registerState(new StateAttack());
  registerState(new StateFlick());
  registerState(new StateTurnToHome());
  registerState(new StateGoHome());
  registerState(new StatePress());
  registerState(new StateDemo());
}

// Wait.
void StateWait::init(EnemyBase* enemy, void* arg) {
  enemy->startMotion(Motion::kIdle, nullptr);
  // exec searches only while there is no target, so one left over from an earlier chase would stop
  // it from looking for a new one.
  enemy->mTargetCreature = nullptr;
  // Only birth and onInit pass kRandomStart; other ways into Wait pass null and begin at the
  // motion's start. r lies from 0 up to just below 1: a rand of 16384 gives 0.5, half the motion
  // info value. Creatures born together thus don't idle in step.
  if (arg != nullptr && *static_cast<std::uint32_t*>(arg) == kRandomStart) {
    const float r = static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f);
    enemy->setMotionFrame(r * enemy->getMotionInfoValue());
  }
  obj(enemy)->setAnimationSpeed(30.0f);
  enemy->mFlagsA |= EnemyFlagA::kRestingStone;
}

void StateWait::exec(EnemyBase* enemy) {
  if (enemy->isShakeOffTime(true)) {
    // Flick would otherwise return to the state it came from, which is Wait. Passing Turn makes a
    // disturbed creature look for its attackers instead. Flick copies the number in its init, so a
    // local is enough.
    int back = StateID::kTurn;
    transit(enemy, StateID::kFlick, &back);
    return;
  }
  // Looks all the way round, and stops searching once it has a target. The creature still waits
  // for the idle motion's end key before it moves.
  if (enemy->mTargetCreature == nullptr && search(enemy, 180.0f, general(enemy).mSightDistance()) != nullptr) {
    enemy->finishMotion();
  }
  const int key = keyEvent(enemy);
  if (key == kEnd && enemy->mTargetCreature != nullptr) {
    const float a = targetAngle(enemy, enemy->mTargetCreature);
    obj(enemy)->turnStep(a);
    // Uses the angle measured before the step just taken. With the default limit of 90 degrees,
    // prey at 60 degrees is walked to and prey at 120 degrees is turned to first.
    transit(enemy, musl_fabsf(a) <= turnEnd(enemy) ? StateID::kWalk : StateID::kTurn, nullptr);
    return;
  }
  if (key == 2 && enemy->getJAIObject() != nullptr) enemy->getJAIObject()->startSound(kIdleSound);
  deadCheck(this, enemy);
}

void StateWait::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~EnemyFlagA::kRestingStone; }

// Turn.
void StateTurn::init(EnemyBase* enemy, void*) {
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kTurn, nullptr);
  // -1 means that nothing is decided. A later choice replaces an earlier one until the end key
  // arrives, and a step that makes no choice leaves the last one standing.
  mNextState = -1;
}

void StateTurn::exec(EnemyBase* enemy) {
  if (enemy->isShakeOffTime(true)) {
    transit(enemy, StateID::kFlick, nullptr);
    return;
  }
  const EnemyParmsBase::Parms& g = general(enemy);
  // While alarmed both the search and the view cover the full circle, so the creature can turn to
  // prey behind it that it would otherwise give up.
  const bool alarmed = caution(enemy);
  const float searchAngle = alarmed ? 180.0f : g.mSearchAngle();
  const float viewAngle = alarmed ? 180.0f : g.mSightAngle();
  Creature* target = search(enemy, searchAngle, g.mSearchDistance());
  if (target == nullptr) {
    mNextState = StateID::kTurnToHome;
    enemy->finishMotion();
  } else if (inBiteReach(enemy, target)) {
    mNextState = StateID::kAttack;
    enemy->finishMotion();
    // Speeds up what is left of the turn, so that the end key, and with it the bite, comes sooner.
    obj(enemy)->setAnimationSpeed(60.0f);
  } else {
    const float a = targetAngle(enemy, target);
    if (isLost(enemy, target) || musl_fabsf(a) > viewAngle * kDegree) {
      mNextState = StateID::kTurnToHome;
      enemy->finishMotion();
    } else {
      obj(enemy)->turnStep(a);
      if (musl_fabsf(a) <= turnEnd(enemy)) {
        mNextState = StateID::kWalk;
        enemy->finishMotion();
        obj(enemy)->setAnimationSpeed(60.0f);
      }
    }
  }
  if (keyEvent(enemy) == kEnd) {
    // Read before the call, so that nothing the transition does to mNextState can change the
    // answer. If the state has been left, the death check belongs to the new one.
    const bool leaves = mNextState >= 0;
    transitAtMotionEnd(enemy, mNextState);
    if (leaves) return;
  }
  deadCheck(this, enemy);
}

void StateTurn::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Walk.
void StateWalk::init(EnemyBase* enemy, void*) {
  enemy->setBattleSoundLinked();
  // Ties the step rate to the walking speed so that the feet match the ground: a speed of 50 plays
  // at 40, and a speed of 75 at 60.
  obj(enemy)->setAnimationSpeed(general(enemy).mSpeed() / 50.0f * 40.0f);
  enemy->startMotion(Motion::kWalk, nullptr);
  mNextState = -1;
}

void StateWalk::exec(EnemyBase* enemy) {
  if (enemy->isShakeOffTime(true)) {
    transit(enemy, StateID::kFlick, nullptr);
    return;
  }
  const EnemyParmsBase::Parms& g = general(enemy);
  // Unlike in Turn, the alarm widens only the search here. The view test further down keeps
  // mSightAngle, so prey found behind the creature sends it home by way of a turn.
  const bool alarmed = caution(enemy);
  Creature* target = search(enemy, alarmed ? 180.0f : g.mSearchAngle(), g.mSearchDistance());
  if (target == nullptr) {
    // Having no target but damage still stored in mInstantDamage means something is hurting it
    // unseen, so it shakes before it thinks of going home.
    mNextState = enemy->mInstantDamage != 0.0f ? StateID::kFlick : StateID::kTurnToHome;
    enemy->finishMotion();
  } else if (inBiteReach(enemy, target)) {
    mNextState = StateID::kAttack;
    enemy->finishMotion();
    zeroTargetVelocity(enemy);
    obj(enemy)->setAnimationSpeed(60.0f);
  } else if (isLost(enemy, target) || musl_fabsf(targetAngle(enemy, target)) > g.mSightAngle() * kDegree) {
    mNextState = StateID::kTurnToHome;
    enemy->finishMotion();
    zeroTargetVelocity(enemy);
  } else {
    enemy->walkToTarget(target, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  }
  // Stands after the target choice so that it overrides it: outside its territory the creature
  // turns home even with prey in biting reach. Both sides are squared, which saves a root.
  if (homeDistance2(enemy) > g.mTerritory() * g.mTerritory()) {
    mNextState = StateID::kTurnToHome;
    enemy->finishMotion();
    zeroTargetVelocity(enemy);
  }
  if (keyEvent(enemy) == kEnd) {
    const bool leaves = mNextState >= 0;
    transitAtMotionEnd(enemy, mNextState);
    if (leaves) return;
  }
  deadCheck(this, enemy);
}

void StateWalk::cleanup(EnemyBase* enemy) {
  enemy->setBattleSoundPaused();
  // Undoes the speed chosen in init or before a bite, which would otherwise carry over into the
  // next motion. Only x and z are stopped; the vertical part is left alone.
  enemy->resetMotionFrameRate();
  enemy->mTargetVelocity.x = 0.0f;
  enemy->mTargetVelocity.z = 0.0f;
}

// Attack.
void StateAttack::init(EnemyBase* enemy, void*) {
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kBite, nullptr);
  // Turn raises the speed to 60 before a bite and its cleanup does not restore it, so the bite
  // resets it here.
  enemy->resetMotionFrameRate();
}

void StateAttack::exec(EnemyBase* enemy) {
  // There is no shake-off test here, so riders can't interrupt a bite; the bite throws them off
  // itself at key 2. Prey in the mouth is dealt with at key 3, and the next state is picked at the
  // end key.
  const EnemyParmsBase::Parms& g = general(enemy);
  const int key = keyEvent(enemy);
  if (key == 2) {
    EnemyFunc::attackNavi(enemy, g.mAttackHitRange(), g.mAttackHitAngle(), g.mAttackDamage(), nullptr);
    EnemyFunc::EatTuffletDefaultCondition condition(enemy);
    // A captain hit does not count: nothing swallowed is an empty bite.
    if (EnemyFunc::eatTuff(enemy, &condition) == 0) enemy->startMotion(Motion::kEmptyBite, nullptr);
    EnemyFunc::flickStickTuff(enemy, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), enemy->mFaceDir);
  } else if (key == 3) {
    EnemyFunc::killStickTuff(enemy, obj(enemy)->kovodizoParms()->mProperParms.mWhitePoison());
  } else if (key == kEnd) {
    Creature* target = search(enemy, g.mSearchAngle(), g.mSearchDistance());
    if (target == nullptr) {
      transit(enemy, StateID::kTurnToHome, nullptr);
    } else if (inBiteReach(enemy, target)) {
      // A switch to itself runs init again, which restarts the bite motion for prey still in
      // reach.
      transit(enemy, StateID::kAttack, nullptr);
    } else {
      transit(enemy, StateID::kTurn, nullptr);
    }
    return;
  }
  deadCheck(this, enemy);
}

void StateAttack::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Flick.
void StateFlick::init(EnemyBase* enemy, void* arg) {
  enemy->setBattleSoundLinked();
  // Copied at once because the caller's argument may be a local. -1 means return to whichever
  // state was interrupted.
  mReturnState = arg != nullptr ? *static_cast<int*>(arg) : -1;
  enemy->startMotion(Motion::kShake, nullptr);
  // Off for the length of the shake and put back by cleanup, which also covers a shake cut short
  // by a press or by death.
  enemy->mFlagsA &= ~EnemyFlagA::kInstantDamage;
  obj(enemy)->onFlickSettle();
}

void StateFlick::exec(EnemyBase* enemy) {
  const EnemyParmsBase::Parms& g = general(enemy);
  const int key = keyEvent(enemy);
  if (key == 2) {
    EnemyFunc::flickStickTuff(enemy, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
    EnemyFunc::flickNearbyTuff(enemy, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
    EnemyFunc::flickNearbyNavi(enemy, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
    // Starts the damage count afresh, so that Walk does not take the old total as a reason to
    // shake again.
    enemy->mInstantDamage = 0.0f;
    obj(enemy)->onFlickShake();
  } else if (key == 3) {
    obj(enemy)->onFlickSettle();
  } else if (key == kEnd) {
    transit(enemy, mReturnState >= 0 ? mReturnState : mMachine->mPrevStateId, nullptr);
    return;
  }
  deadCheck(this, enemy);
}

void StateFlick::cleanup(EnemyBase* enemy) {
  enemy->setBattleSoundPaused();
  enemy->mFlagsA |= EnemyFlagA::kInstantDamage;
  obj(enemy)->onFlickSettle();
}

// TurnToHome.
void StateTurnToHome::init(EnemyBase* enemy, void*) {
  zeroTargetVelocity(enemy);
  const float home = general(enemy).mHomeRange();
  if (homeDistance2(enemy) < home * home) {
    // Already home, so it goes straight to Wait. The return is needed because the turn motion
    // below would replace the idle motion that Wait has just started.
    transit(enemy, StateID::kWait, nullptr);
    return;
  }
  enemy->startMotion(Motion::kTurn, nullptr);
}

void StateTurnToHome::exec(EnemyBase* enemy) {
  if (enemy->isShakeOffTime(true)) {
    transit(enemy, StateID::kFlick, nullptr);
    return;
  }
  const EnemyParmsBase::Parms& g = general(enemy);
  const float a = angleTo(enemy, enemy->mHomePosition);
  obj(enemy)->turnStep(a);
  if (musl_fabsf(a) <= g.mAttackAngle() * kDegree) enemy->finishMotion();
  bool switched = false;
  if (keyEvent(enemy) == kEnd) {
    transit(enemy, StateID::kGoHome, nullptr);
    switched = true;
  }
  Creature* target = search(enemy, g.mSearchAngle(), g.mSearchDistance());
  if (target != nullptr && enemy->isTargetInSight(target, g.mAttackRange(), g.mAttackAngle())) {
    // After a switch to GoHome in this frame this one wins.
    transit(enemy, StateID::kAttack, nullptr);
    return;
  }
  if (!switched) deadCheck(this, enemy);
}

void StateTurnToHome::cleanup(EnemyBase*) {}

// GoHome.
void StateGoHome::init(EnemyBase* enemy, void*) {
  obj(enemy)->setAnimationSpeed(40.0f);
  enemy->startMotion(Motion::kWalk, nullptr);
  mNextState = -1;
}

void StateGoHome::exec(EnemyBase* enemy) {
  if (enemy->isShakeOffTime(true)) {
    transit(enemy, StateID::kFlick, nullptr);
    return;
  }
  const EnemyParmsBase::Parms& g = general(enemy);
  enemy->walkToTarget(enemy->mHomePosition, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  if (homeDistance2(enemy) < g.mHomeRange() * g.mHomeRange()) {
    enemy->finishMotion();
    zeroTargetVelocity(enemy);
    mNextState = StateID::kWait;
  }
  // Checked after the arrival test, so prey seen on the doorstep replaces the choice of Wait. In
  // attack range it bites, otherwise it walks.
  Creature* target = search(enemy, g.mSearchAngle(), g.mSearchDistance());
  if (target != nullptr) {
    enemy->finishMotion();
    if (enemy->isTargetInSight(target, g.mAttackRange(), g.mAttackAngle())) {
      obj(enemy)->setAnimationSpeed(60.0f);
      mNextState = StateID::kAttack;
    } else {
      mNextState = StateID::kWalk;
    }
  }
  if (keyEvent(enemy) == kEnd) {
    const bool leaves = mNextState >= 0;
    transitAtMotionEnd(enemy, mNextState);
    if (leaves) return;
  }
  deadCheck(this, enemy);
}

void StateGoHome::cleanup(EnemyBase* enemy) {
  enemy->resetMotionFrameRate();
  enemy->mTargetVelocity.x = 0.0f;
  enemy->mTargetVelocity.z = 0.0f;
}

// Press.
void StatePress::init(EnemyBase* enemy, void*) {
  // Kills outright whatever life was left. Press has no death check, so the zero does not pull the
  // creature into Dead and the pressed motion plays to its end.
  enemy->mLife = 0.0f;
  enemy->startMotion(Motion::kPressed, nullptr);
  enemy->deathProcedure();
  // A press can come at any point of another motion. An end event still pending from that motion
  // would be read as the end of this one and skip straight to Demo.
  if (enemy->mKeyEvent != nullptr) enemy->mKeyEvent->mPending = 0;
}

void StatePress::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) transit(enemy, StateID::kDemo, nullptr);
}

void StatePress::cleanup(EnemyBase*) {}

// Dead.
void StateDead::init(EnemyBase* enemy, void*) {
  enemy->startMotion(Motion::kDeath, nullptr);
  enemy->deathProcedure();
}

void StateDead::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) transit(enemy, StateID::kDemo, nullptr);
}

void StateDead::cleanup(EnemyBase*) {}

// Demo.
void StateDemo::init(EnemyBase* enemy, void*) {
  enemy->kill(nullptr);
  BaseGameSection* section = gameSystem != nullptr ? gameSystem->mSection : nullptr;
  // Leaves a timer with this id running, so several deaths close together don't keep pushing its
  // end back. Demo flag 37 suppresses it altogether.
  if (section == nullptr || section->getTimerId() == kTimerId) return;
  if (playData != nullptr && playData->isDemoFlag(37)) return;
  section->enableTimer(kTimerSeconds, kTimerId);
}

void StateDemo::exec(EnemyBase*) {}
void StateDemo::cleanup(EnemyBase*) {}

}  // namespace Game::KovodizoBase
