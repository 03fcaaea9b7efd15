// The Tobi: its mouth, its shadow, the flight (its take-off share, its
// wander point, its healing, the kill by a thrown tuff), its states, its
// manager and its parameter block.
#include "Game/Tobi.h"

#include "Game/EnemyTargeting.h"
#include "Game/MapMgr.h"
#include "Game/ShadowMgr.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"

namespace Game::Tobi {

namespace {

// Assembles a burrowing worm from the shared BurrowWorm states and adds a flight in which it
// heals. kKind tells the shared code which state IDs and motions to use, and FSM::init() registers
// those states along with StateFly. While StateFly is current, updateFlyTarget() steers it and
// recoverLife() heals faster, until the life share passes mLandLife and the motion runs out. A
// tuff's hit, or the end of petrification or of a fit, takes it out of the flight from outside the
// state.
constexpr const char* kFile = "plugProjectEskelinU/Tobi";

// The fly, attack and eat IDs named here are states that FSM::init() registers; changing one means
// changing both places.
const BurrowWorm::Kind kKind = {
    .file = kFile,
    .effectJoint = "tobinnko",
    .waterDamage = 2.5f,
    .fly = StateID::kFly,
    .attack1 = StateID::kAttack1,
    .attack2 = StateID::kAttack2,
    .eat = StateID::kEat,
    .attack1Motion = Motion::kAttack1,
    .attack2Motion = Motion::kAttack2,
    .eatMotion = Motion::kEat,
    .hunts = true,
    .wakesForBridge = false,
};

float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

Obj* tobi(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }

}  // namespace

// The take-off share lies below the landing share, so a worm that has just landed doesn't rise
// again at once. With the defaults and a full life of 1000, it may take off below 500 and lands
// above 700.
Parms::ProperParms::ProperParms()
    : Parameters("TobiParms"),
      mTakeOffLife(this, makeFourCharId("fp01"), "離陸ライフ", 0.5f, 0.0f, 1.0f),
      mLandLife(this, makeFourCharId("fp02"), "着陸ライフ", 0.7f, 0.0f, 1.0f),
      mFlightHeight(this, makeFourCharId("fp03"), "飛行オフセット", 60.0f, 0.0f, 300.0f),
      mWhiteTuff(this, makeFourCharId("fp11"), "白タフレット", 300.0f, 0.0f, 10000.0f),
      mBridgePower(this, makeFourCharId("fp12"), "橋食いパワー", 75.0f, 0.0f, 100.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() : BurrowWorm::Obj(kKind) {
  mProperAnimator = new ProperAnimator();
  // Both pointers name the same animator; mProperAnimator keeps its own type.
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

void Obj::doUpdate() {
  BurrowWorm::Obj::doUpdate();
  mMouthSlots.update();
}

void Obj::initMouthSlots() {
  mMouthSlots.alloc(1);
  // A model without the mouth joint is a data error: it is reported and the slot stays unbound.
  if (mModel != nullptr && mModel->getJoint("kamujnt") == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mMouthSlots.setup(0, mModel, "kamujnt");
  if (MouthCollPart* slot = mMouthSlots.getSlot(0)) {
    slot->mBaseRadius = kMouthRadius;
    slot->mRadius = kMouthRadius;
  }
}

void Obj::getShadowParam(ShadowParam& param) {
  if (getCurrStateID() != StateID::kFly) {
    setGroundShadow(param, 30.0f, 9.0f);
    return;
  }
  const Vector3f at = jointPosition("kosijnt");
  // In flight the shadow starts 9 under the joint and its height follows the flight offset: 60 +
  // 50 = 110 with the default.
  param.mPosition = Vector3f(at.x, at.y - 9.0f, at.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = proper().mFlightHeight() + 50.0f;
  param.mRadius = 9.0f;
}

bool Obj::flyCollisionCallback(Creature* source, float, CollPart*) {
  if (source == nullptr || !source->isTuff() || isEvent(EnemyFlagA::kPetrified)) return false;
  if (getCurrStateID() != StateID::kFly || mFsm == nullptr) return false;
  // The damage figure is ignored: one touch by a tuff in flight kills, however much life is left
  // and in spite of the invincible flag. A petrified worm is excluded above.
  mFsm->transit(this, StateID::kDead, nullptr);
  return true;
}

void Obj::onStoneStart() {
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  // Petrified, it can be hurt even in mid-flight. kFlying stays set until StateFly::cleanup()
  // runs.
  mFlagsA &= ~EnemyFlagA::kInvincible;
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  // The flight isn't resumed after the stone breaks. Leaving StateFly lets its cleanup() drop the
  // flying flag.
  if (getCurrStateID() == StateID::kFly && mFsm != nullptr) mFsm->transit(this, StateID::kMove, nullptr);
}

void Obj::onFitStart() {
  EnemyBase::onFitStart();
  mFlagsA &= ~EnemyFlagA::kInvincible;
}

void Obj::onFitEnd() {
  EnemyBase::onFitEnd();
  if (getCurrStateID() == StateID::kFly && mFsm != nullptr) mFsm->transit(this, StateID::kMove, nullptr);
}

void Obj::recoverLife() {
  if (!isFlying()) {
    EnemyBase::recoverLife();
    return;
  }
  // Each call in flight adds a fixed share of the full life, capped at full: at 990 of 1000, a
  // step of 20 would end at 1000, not 1010.
  const float full = parms()->mGeneral.mLife();
  const float life = mLife + full * kFlightRecovery;
  mLife = life < full ? life : full;
}

bool Obj::isTakeOffLife() { return mLife / parms()->mGeneral.mLife() < proper().mTakeOffLife(); }

void Obj::updateFlyTarget() {
  const float speed2 = mVelocity.x * mVelocity.x + mVelocity.z * mVelocity.z;
  const float dx = mFlyTarget.x - mPosition.x;
  const float dz = mFlyTarget.z - mPosition.z;
  // A new point is drawn once the old one is nearer than about 0.71 of the horizontal speed; at
  // speed 60 that is 42. Squares are compared, which saves the root.
  if (0.5f * speed2 > dx * dx + dz * dz) {
    const float theta = rnd() * (2.0f * kPi);
    // Angle and radius are drawn separately, so points crowd toward the home. Draws of 0.25 and
    // 0.5 with a territory of 200 give a point 100 away along x.
    const float radius = rnd() * parms()->mGeneral.mTerritory();
    mFlyTarget.x = mHomePosition.x + sinByTable(theta) * radius;
    mFlyTarget.z = mHomePosition.z + cosByTable(theta) * radius;
  }
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(mPosition) : 0.0f;
  const float height = proper().mFlightHeight();
  mFlyTarget.y = floor + height;
  // The climb speed is twice the height still missing, so it eases in: 10 too low gives 20 upward,
  // 5 too high gives 10 downward.
  mTargetVelocity.y = (floor + height - mPosition.y) * 2.0f;
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("トビンコマネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

void FSM::init(EnemyBase*) {
  // The table must have room for kCount states before the first is registered.
  create(StateID::kCount);
  registerState(new BurrowWorm::StateDead(StateID::kDead, "dead", Motion::kDead, true));
  registerState(new BurrowWorm::StateDead(StateID::kPress, "press", Motion::kPress, true));
  registerState(new BurrowWorm::StateStay());
  registerState(new BurrowWorm::StateAppear());
  registerState(new BurrowWorm::StateDive());
  registerState(new BurrowWorm::StateMove());
  // One class serves three approach stages, told apart by the ID it is given.
  registerState(new BurrowWorm::StateApproach(StateID::kMoveSide, "moveside"));
  registerState(new BurrowWorm::StateApproach(StateID::kMoveCentre, "movecentre"));
  registerState(new BurrowWorm::StateApproach(StateID::kMoveTop, "movetop"));
  registerState(new BurrowWorm::StateGoHome());
  registerState(new StateFly());
  registerState(new BurrowWorm::StateAttack1(StateID::kAttack1));
  registerState(new BurrowWorm::StateAttack2(StateID::kAttack2));
  registerState(new BurrowWorm::StateEat(StateID::kEat));
}

// Fly: invincible and without gravity while it heals.
void StateFly::init(EnemyBase* enemy, void*) {
  Obj* t = tobi(enemy);
  // Starting on its own position makes the distance 0, so the first tick with horizontal speed
  // draws a wander point.
  t->mFlyTarget = t->mPosition;
  t->updateFlyTarget();
  t->mFlagsA |= EnemyFlagA::kInvincible | EnemyFlagA::kFlying;
  // This also wipes the climb speed that updateFlyTarget() has just set; the first exec() sets it
  // again.
  t->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  t->startMotion(Motion::kFly, nullptr);
}

void StateFly::exec(EnemyBase* enemy) {
  Obj* t = tobi(enemy);
  const EnemyParmsBase::Parms& g = t->parms()->mGeneral;
  t->updateFlyTarget();
  t->walkToTarget(t->mFlyTarget, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  if (t->mLife / g.mLife() > t->proper().mLandLife()) {
    t->mFlagsA &= ~EnemyFlagA::kFlying;
    t->finishMotion();
    // The test holds on later ticks too, so vertical speed is halved again and again while the
    // motion runs out: 40, 20, 10. Invincibility lasts until cleanup().
    t->mVelocity.y *= 0.5f;
  }
  if (EnemyTargeting::keyEvent(t) == SysShape::KeyEvent::kAnimationEnd) transit(t, StateID::kMove, nullptr);
}

void StateFly::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~(EnemyFlagA::kInvincible | EnemyFlagA::kFlying); }

}  // namespace Game::Tobi
