// The Egg family: the egg, its wait state, what it drops and its manager.
#include "Game/Egg.h"

#include <cstring>

#include "Game/EnemyMgr.h"
#include "Game/EnemyTargeting.h"
#include "Game/ItemHoney.h"
#include "Game/MapMgr.h"
#include "Game/Pellet.h"
#include "Game/PelletMgr.h"
#include "Game/PlayData.h"
#include "Game/ShadowMgr.h"
#include "Game/TamagoMushi.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "TSM/EnemyBase.h"
#include "efx/efxEnemyFamily.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"

namespace Game::Egg {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr std::uint32_t kBreakSe = 0x58DC;
// The first-time events that let an egg hold a red or a black spray.
constexpr int kRedSprayFlag = 29;
constexpr int kBlackSprayFlag = 30;
constexpr int kTamagoGroup = 10;

// Scales the raw draw by 1/32768, so a draw of 16384 gives 0.5. The drop choice, the pellet colour
// and the launch angles below are derived from it.
float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }
Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
// Without play data an event counts as not seen, which makes dropContents swap a flag-bound spray
// for nectar.
bool demoFlag(int flag) { return playData != nullptr && playData->isDemoFlag(flag); }

// The translation is the fourth column of the 3x4 matrix, one component per row.
Vector3f translationOf(const Matrix34& m) { return Vector3f(m.mMatrix[0][3], m.mMatrix[1][3], m.mMatrix[2][3]); }

}  // namespace

// The five rates are shares of a single draw, tried in this order by dropContents. Left at its
// default of 1.0, mNectarRate beats any draw below 1, so the later rates matter once it is
// lowered.
Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mNectarRate(this, makeFourCharId("fp01"), "蜜レート", 1.0f, 0.0f, 1.0f),
      mTwoNectarRate(this, makeFourCharId("fp02"), "蜜x2レート", 1.0f, 0.0f, 1.0f),
      mTamagoMushiRate(this, makeFourCharId("fp03"), "タマゴムシx10レート", 1.0f, 0.0f, 1.0f),
      mRedSprayRate(this, makeFourCharId("fp04"), "赤ドーピングレート", 1.0f, 0.0f, 1.0f),
      mBlackSprayRate(this, makeFourCharId("fp05"), "黒ドーピングレート", 1.0f, 0.0f, 1.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

Obj::~Obj() = default;

// Clearing the current state keeps doUpdate from running the machine until onInit starts it in the
// wait state. A null machine is accepted, as its users test for it.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kDamageAnim | EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect);
  setBattleSoundOff();
  mFlagsA |= EnemyFlagA::kNoStone;
  // Set by onEndCapture and cleared here, so a reused egg does not break on its first bounce
  // because of an earlier carry.
  mWasHeld = false;
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
  // A falling egg keeps the position it was born at.
  if (isBirthTypeDrop()) return;
  mFlagsA |= EnemyFlagA::kRestingStone;
  // The ground is probed from 20 units above the birth point: an egg born at y 100 asks for the
  // height from y 120, then takes the result as its own y.
  if (mapMgr != nullptr) mPosition.y = mapMgr->getHeight(Vector3f(mPosition.x, mPosition.y + 20.0f, mPosition.z));
  if (mKeyEvent != nullptr) mKeyEvent->mPending = 0;
  updateAnimator();
  // The pose is calculated once here because doAnimationCalc returns early for an egg whose matrix
  // already matches its position and whose motion is stopped. Without this step a resting egg
  // would stay without a calculated model.
  mBaseTrMatrix.makeSRT(mScale, mRotation, mPosition);
  if (mModel != nullptr && mModel->mModel != nullptr) {
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    mModel->mModel->calc();
  }
}

void Obj::doSimulation(float frameTime) {
  if (!isHeld()) {
    EnemyBase::doSimulation(frameTime);
    return;
  }
  // While held, the base simulation is skipped and the holder's matrix dictates the position. The
  // bounding sphere has to be refreshed by hand, since this path does not reach the base class.
  mPosition = translationOf(*mCaptureMatrix);
  updateBoundingSphere();
}

void Obj::onStartCapture() {
  onSetPosition(translationOf(*mCaptureMatrix));
  mVelocity = mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  // Held, it is updated even while unseen; from now on it takes no damage.
  mFlagsA |= EnemyFlagA::kInvincible | EnemyFlagA::kRestingStone;
  mFlagsA &= ~EnemyFlagA::kCulling;
}

void Obj::onEndCapture() {
  mFlagsA &= ~EnemyFlagA::kRestingStone;
  // From here on bounceCallback treats the next bounce as a break, even for an egg that was not
  // born falling.
  mWasHeld = true;
  mFlagsA |= EnemyFlagA::kCulling;
}

// Only empties the life. The breaking itself waits for the next StateWait::exec, so the egg is not
// killed in the middle of a collision callback.
void Obj::markBroken() {
  mLife = 0.0f;
  mFlagsA |= EnemyFlagA::kLifeGauge;
}

void Obj::bounceCallback(Sys::Triangle*) {
  // An egg that was neither carried nor born falling ignores bounces, so resting on the ground
  // does not break it.
  if (mWasHeld || isBirthTypeDrop()) markBroken();
}

void Obj::collisionCallback(CollEvent& event) {
  EnemyBase::collisionCallback(event);
  Creature* other = event.mCollidingCreature;
  // A falling egg also breaks on touching a creature, unless that creature is a teki. The state
  // test limits this to an egg still waiting.
  if (isBirthTypeDrop() && other != nullptr && !other->isTeki() && getCurrStateID() == StateID::kWait) markBroken();
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = mPosition + Vector3f(0.0f, 2.0f, 0.0f);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 20.0f;
  param.mRadius = 10.0f;
}

// An egg in a hand casts no shadow of its own.
bool Obj::needShadow() { return EnemyBase::needShadow() && !isHeld(); }

void Obj::doUpdate() {
  // In the air the current velocity is kept as the target. Once there is a bounce triangle the
  // target is zero, so the egg is not driven along the ground.
  mTargetVelocity = mBounceTriangle == nullptr ? mVelocity : Vector3f(0.0f, 0.0f, 0.0f);
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

void Obj::doAnimationCalc() {
  // The old key event is cleared before the animator advances, so an event from an earlier frame
  // is not left to be handled again.
  if (mKeyEvent != nullptr) mKeyEvent->mPending = 0;
  updateAnimator();
  // An egg at rest with its wobble stopped costs no model calculation.
  if (isHeld()) {
    // A held egg copies the holder's whole matrix when the translation differs. With the
    // translation unchanged it still goes on to the calculation below while its wobble plays.
    if (translationOf(mBaseTrMatrix) != translationOf(*mCaptureMatrix)) {
      mBaseTrMatrix = *mCaptureMatrix;
    } else if (isMotionStopped()) {
      return;
    }
  } else if (translationOf(mBaseTrMatrix) != mPosition) {
    mBaseTrMatrix.makeSRT(mScale, mRotation, mPosition);
  } else if (isMotionStopped()) {
    return;
  }
  if (mModel != nullptr && mModel->mModel != nullptr) {
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    mModel->mModel->calc();
  }
  // Follows the model calculation so that the collision parts are updated from the new pose. The
  // early returns above skip both together.
  if (mCollTree != nullptr) mCollTree->update();
}

// Gives up quietly when there is no manager or no free item. The kinds passed by dropContents are
// 0 for nectar, 1 for the red spray and 2 for the black one.
void Obj::birthHoney(std::uint8_t kind, const Vector3f& at, const Vector3f& velocity) {
  if (ItemHoney::mgr == nullptr) return;
  ItemHoney::Item* honey = ItemHoney::mgr->birth();
  if (honey == nullptr) return;
  honey->init(nullptr);
  honey->mHoneyKind = kind;
  honey->setPosition(at, false);
  honey->setVelocity(velocity);
}

void Obj::birthNumber(int value, const Vector3f& at, const Vector3f& velocity) {
  // Truncation turns the draw into colour 0, 1 or 2: 0.5 * 3 = 1.5 gives 1.
  const int colour = static_cast<int>(rnd() * 3.0f);
  if (pelletMgr == nullptr) return;
  PelletNumberInitArg arg(value, colour);
  Pellet* pellet = pelletMgr->birth(arg);
  if (pellet == nullptr) return;
  pellet->setPosition(at, false);
  pellet->setVelocity(velocity);
}

// Returns the kind that was really dropped, so a replaced drop is reported as nectar.
int Obj::dropContents() {
  const Vector3f at = mPosition + Vector3f(0.0f, 2.0f, 0.0f);
  const Vector3f up(0.0f, 250.0f, 0.0f);
  const Parms* p = eggParms();
  const Parms::ProperParms& rates = p->mProperParms;
  // One draw picks the drop; the chances add up as they are tried.
  const float r = rnd();
  // The running sum is compared with one draw. With rates 0.5 and 0.35 and a draw of 0.6, 0.5
  // fails and 0.85 passes, giving two nectars. If the sum never exceeds the draw, the kind stays
  // nectar.
  float s = rates.mNectarRate();
  int kind = Drop::kNectar;
  if (s > r) {
    kind = Drop::kNectar;
  } else if ((s += rates.mTwoNectarRate()) > r) {
    kind = Drop::kTwoNectars;
  } else if ((s += rates.mTamagoMushiRate()) > r) {
    kind = Drop::kTamagoMushi;
  } else if ((s += rates.mRedSprayRate()) > r) {
    kind = Drop::kRedSpray;
  } else if ((s += rates.mBlackSprayRate()) > r) {
    kind = Drop::kBlackSpray;
  }
  // Zero leaves the draw alone; any other value is the kind plus one, so 1 forces kind 0.
  if (p->mForcedDrop != 0) kind = p->mForcedDrop - 1;
  switch (kind) {
    case Drop::kNumber1:
      birthNumber(1, at, up);
      break;
    case Drop::kNumber5:
      birthNumber(5, at, up);
      break;
    case Drop::kNectar:
      birthHoney(0, at, up);
      break;
    case Drop::kTwoNectars: {
      // The two drops fly apart in opposite directions, half a turn from each other, at horizontal
      // speed 50. With a = 0 one leaves along +z and the other along -z.
      const float a = rnd() * kTwoPi;
      birthHoney(0, at, Vector3f(50.0f * sinByTable(a), 250.0f, 50.0f * cosByTable(a)));
      birthHoney(0, at, Vector3f(50.0f * sinByTable(a + kPi), 250.0f, 50.0f * cosByTable(a + kPi)));
      break;
    }
    case Drop::kTamagoMushi: {
      auto* tamago = generalEnemyMgr != nullptr
                         ? static_cast<TamagoMushi::Mgr*>(generalEnemyMgr->getEnemyMgr(TamagoMushi::kType))
                         : nullptr;
      TamagoMushi::Obj* born = nullptr;
      if (tamago != nullptr) {
        EnemyBirthArg arg;
        arg.mPosition = mPosition;
        arg.mFaceDir = rnd() * kTwoPi;
        born = tamago->birthGroup(arg, kTamagoGroup, Vector3f(0.0f, 200.0f, 0.0f));
      }
      // A missing manager or a failed group birth still yields something: one nectar in place of
      // the group.
      if (born == nullptr) {
        kind = Drop::kNectar;
        birthHoney(0, at, up);
      }
      break;
    }
    case Drop::kRedSpray:
    case Drop::kBlackSpray: {
      const bool red = kind == Drop::kRedSpray;
      if (p->mSprayNeedsFlag && !demoFlag(red ? kRedSprayFlag : kBlackSprayFlag)) {
        kind = Drop::kNectar;
        birthHoney(0, at, up);
      } else {
        birthHoney(red ? 1 : 2, at, up);
      }
      break;
    }
    default:
      break;
  }
  return kind;
}

// The kill comes last because the contents, the effects and the sound all read this egg's position
// or sound object first.
void Obj::breakOpen() {
  dropContents();
  efx::ArgEnemyType arg(getCommonEffectPos(), kType, 1.0f);
  efx::TEggdown().create(&arg);
  efx::TEnemyBomb().create(&arg);
  if (mSoundObj != nullptr) mSoundObj->startSound(kBreakSe);
  kill(nullptr);
}

// The manager.
Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("タマゴマネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

// The table is sized for every state id before the state is registered into it.
void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateWait());
}

// Starting motion 0 and stopping it at once holds the egg still while leaving the motion ready for
// a hit to resume.
void StateWait::init(EnemyBase* enemy, void*) {
  enemy->startMotion(0, nullptr);
  enemy->stopMotion();
}

void StateWait::exec(EnemyBase* enemy) {
  if (enemy->mLife <= 0.0f) {
    obj(enemy)->breakOpen();
    // The egg has just been killed, so the rest of the state is not run on it.
    return;
  }
  // Hits wobble it.
  if (enemy->mInstantDamage >= 1.0f) {
    enemy->resumeMotion();
    // Clearing the damage makes one hit resume the wobble once. Amounts below 1 are left in place
    // and do not start it.
    enemy->mInstantDamage = 0.0f;
  }
  // When the wobble has played out, the motion is rewound and stopped, which lets doAnimationCalc
  // skip its work again.
  if (EnemyTargeting::keyEvent(enemy) == kEnd) {
    enemy->startMotion(0, nullptr);
    enemy->stopMotion();
  }
}

}  // namespace Game::Egg
