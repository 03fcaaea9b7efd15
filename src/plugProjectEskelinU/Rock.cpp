// The Rock family: the falling rock and the rolling stone, their birth,
// growth, steering, collisions and water splash, and the manager that
// holds both kinds.
#include "Game/Rock.h"

#include <cstdio>

#include "Game/CollPart.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "efx/efxEnemyFamily.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace Game::Rock {

namespace {

// One degree in radians, 1/180 times pi or about 0.01745; turnToward() uses it to convert its
// limit.
constexpr float kDegree = 0.0055555557f * 3.1415927f;
// A placed rock and a new stone start this small and grow to full size.
constexpr float kSeedScale = 0.0001f;
// A flat damage for enemies that get in the way; captains and the like take the attack damage from
// the parameters instead.
constexpr float kEnemyHitDamage = 250.0f;

// Gives 0 up to, but not including, 1 as long as rand() stays within 0 to 32767.
float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mHomingSpeed(this, makeFourCharId("fp01"), "サーチゴロゴロ速度", 150.0f, 0.0f, 1000.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// The FSM registers its states here but none is entered, so doUpdate() does nothing until onInit()
// starts one.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::birth(const Vector3f& position, float faceDir) {
  EnemyBase::birth(position, faceDir);
  // The default record of a placement; a generator's own comes after.
  InitialSetting setting;
  setInitialSetting(&setting);
}

// The argument is not read. Three general search parameters serve other ends here: the search
// distance is the fall speed, the search height the height of appearance, and the search angle the
// growth rate in scale per second.
void Obj::setInitialSetting(void*) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  mFallSpeed = g.mSearchDistance();
  mAppearHeight = g.mSearchHeight();
  mGrowRate = g.mSearchAngle();
}

// The drawn scale, the stored factor and the collision part must change together, or the rock
// would hit at a size other than the one it shows.
void Obj::setScaleModifier(float scale) {
  mScaleFactor = scale;
  mScale = Vector3f(scale, scale, scale);
  if (mCollTree != nullptr && mCollTree->mPart != nullptr) mCollTree->mPart->setScale(scale);
}

// A stone starts rolling and returns early, so its shadow stays as the base set it up. A falling
// rock starts in kWait when placed (birth type 0) and in kDropWait otherwise, and keeps its shadow
// off until a state turns it on.
void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  if (mBirthType == 0) setScaleModifier(kSeedScale);
  mFlagsA &= ~(EnemyFlagA::kInvincible | EnemyFlagA::kDamageAnim | EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect |
               EnemyFlagA::kLifeGauge | EnemyFlagA::kNoStone);
  mFlagsA |= EnemyFlagA::kInvincible | EnemyFlagA::kNoStone;
  setBattleSoundOff();
  // The effects keep a pointer to the rock's own position and so follow it without being updated.
  mRunEffect.mPosition = &mPosition;
  mGroundRunEffect.mPosition = &mPosition;
  mTimer = 0.0f;
  mHoming = false;
  mShooter = nullptr;
  if (isStone()) {
    const float speed = parms()->mGeneral.mSpeed();
    // Facing 0 points along +z, hence sine on x and cosine on z. Both velocities are set, so the
    // stone is at full speed from the start.
    mVelocity = mTargetVelocity = Vector3f(sinByTable(mFaceDir) * speed, 0.0f, cosByTable(mFaceDir) * speed);
    if (mFsm != nullptr) mFsm->start(this, StateID::kMove, nullptr);
    doAnimationCalc();
    return;
  }
  if (mLifetime != 0.0f) {
    mFlagsA &= ~EnemyFlagA::kCulling;
    // A random head start of up to 1.5 s against the wait state's 1.5 s delay, so rocks with a
    // lifetime born together do not all appear at once. It must follow the reset of mTimer above.
    mTimer = rnd() * 1.5f;
  }
  if (mBirthType == 0) {
    if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
    doAnimationCalc();
  } else if (mFsm != nullptr) {
    mFsm->start(this, StateID::kDropWait, nullptr);
  }
  // This comes after the start of the first state; neither wait state shows the shadow on entry,
  // so nothing is undone.
  if (shadowMgr != nullptr) shadowMgr->disableShadow(this);
}

void Obj::fadeRunEffects() {
  mRunEffect.fade();
  mGroundRunEffect.fade();
  mWaterRunEffect.fade();
}

void Obj::onKill(CreatureKillArg* arg) {
  fadeRunEffects();
  EnemyBase::onKill(arg);
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

// Adds rate times the frame time, stops at 1 and returns true from then on. At rate 5 and 1/30 s a
// tick adds about 0.167, so a stone at 0.0001 is full size after six ticks.
bool Obj::grow(float rate) {
  float scale = mScaleFactor + rate * frameTime();
  if (scale > 1.0f) scale = 1.0f;
  if (scale != mScaleFactor) setScaleModifier(scale);
  return mScaleFactor >= 1.0f;
}

void Obj::turnToward(const Vector3f& point) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float direction = atan2ByTable(point.x - mPosition.x, point.z - mPosition.z);
  float step = angleDifference(direction, mFaceDir) * g.mTurnRate();
  const float limit = g.mMaxTurnAngle() * kDegree;
  if (step > limit) step = limit;
  if (step < -limit) step = -limit;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
}

void Obj::steer() {
  if (!mHoming) {
    // Without homing the stone keeps its course, but 1% of the actual velocity is blended in per
    // tick, so a deflection bends the course slowly and the facing follows.
    mTargetVelocity = mTargetVelocity * 0.99f + mVelocity * 0.01f;
    turnToward(mPosition + mTargetVelocity);
    return;
  }
  // In versus and two-player challenge play the search decides, never
  // the captain rule.
  const bool shared = gameSystem != nullptr && (gameSystem->mMode == kModeVersus || gameSystem->mMode == kModeChallenge2P);
  Creature* prey = shared ? nullptr : t2_nearest_navi(this);
  if (prey == nullptr) prey = EnemyFunc::getNearestTuffOrNavi(this, 180.0f, parms()->mGeneral.mSightDistance());
  // With no prey in sight the stone turns toward the point it is already heading for.
  turnToward(prey != nullptr ? prey->getPosition() : mPosition + mTargetVelocity);
  const double speed = rockParms()->mProperParms.mHomingSpeed();
  // The speed is laid along the facing just updated, so the stone curves at its turn limit instead
  // of jumping to the prey's direction. The y part is left alone.
  mTargetVelocity.x = static_cast<float>(musl_sin(mFaceDir) * speed);
  mTargetVelocity.z = static_cast<float>(musl_cos(mFaceDir) * speed);
}

void Obj::startWaterRun() {
  efx::TRockWRun& run = mWaterRunEffect;
  float* surface = mWaterBox != nullptr ? mWaterBox->getSeaHeightPtr() : nullptr;
  run.mWaterHeight = surface != nullptr ? *surface : 0.0f;
  run.mActive = true;
  updateWaterRun();
}

// The height is read again on each call so that the splash follows a moving surface. With the
// surface at 100, a stone at y 80 is 20 deep and splashes at height 100; at y 50 it is 50 deep and
// the splash fades. mActive stays set, so the splash can return.
void Obj::updateWaterRun() {
  efx::TRockWRun& run = mWaterRunEffect;
  if (!run.mActive) return;
  if (mWaterBox != nullptr) {
    float* surface = mWaterBox->getSeaHeightPtr();
    run.mWaterHeight = surface != nullptr ? *surface : 0.0f;
  }
  // The splash shows only while the surface is 8 to under 45 above it.
  const float depth = run.mWaterHeight - mPosition.y;
  if (depth >= 8.0f && depth < 45.0f) {
    run.mPoint = Vector3f(mPosition.x, run.mWaterHeight, mPosition.z);
    efx::Arg at(run.mPoint);
    run.create(&at);
  } else {
    run.fade();
  }
}

// Swaps dust for splash when a rolling stone enters water. A stone that starts rolling in water is
// handled by StateMove::init() instead.
void Obj::inWaterCallback(WaterBox*) {
  if (!isStone() || getCurrStateID() != StateID::kMove) return;
  mGroundRunEffect.fade();
  startWaterRun();
  startSplashSe(mScaleFactor);
}

void Obj::outWaterCallback() {
  if (!isStone() || getCurrStateID() != StateID::kMove) return;
  mWaterRunEffect.fade();
  // Cleared so that updateWaterRun() cannot create the splash again on dry ground.
  mWaterRunEffect.mActive = false;
  efx::Arg at(mPosition);
  mGroundRunEffect.create(&at);
}

// Captains and the like are pressed and leave mLife alone, so a stone rolls on over them. Anything
// else sets mLife to 0, which StateMove::exec() takes as the end of the roll; StateFall::exec()
// looks at the collision event, not at mLife.
void Obj::collisionCallback(CollEvent& event) {
  Creature* other = event.mCollidingCreature;
  if (other == nullptr) return;
  if (other->isNavi() || other->isTuff()) {
    // Only what stands on the ground is crushed.
    if (other->mBounceTriangle != nullptr) {
      // The press is credited to the shooter when there is one, otherwise to the rock.
      InteractPress press(mShooter != nullptr ? mShooter : this, parms()->mGeneral.mAttackDamage(), nullptr);
      other->stimulate(press);
    }
    setCollEvent(event);
    return;
  }
  mLife = 0.0f;
  if (other->isTeki()) {
    InteractAttack strike(this, kEnemyHitDamage, event.mHitPart);
    other->stimulate(strike);
    // Two falling rocks meeting record nothing.
    if (!isStone() && other->getEnemyTypeID() == kType) return;
  }
  setCollEvent(event);
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mRadius = 25.0f * mScaleFactor;
  if (!isStone()) {
    param.mPosition = mPosition;
    // The shadow reaches from the rock to 50 below its home height: a rock 200 above home gets
    // 250. The radius follows the scale, so the shadow grows with the rock.
    param.mHeight = mPosition.y - mHomePosition.y + 50.0f;
    return;
  }
  param.mPosition = mPosition + Vector3f(0.0f, 5.0f, 0.0f);
  param.mHeight = getLifecycleStateID() == EnemyLifecycle::kEarthquake ? 50.0f : 20.0f;
}

// Appearing and falling it is often off the view pass's list, yet its
// shadow marks where it will land.
bool Obj::needShadow() {
  if (EnemyBase::needShadow()) return true;
  const int state = getCurrStateID();
  return state == StateID::kAppear || state == StateID::kFall;
}

// Only a living, unpetrified, rolling stone breaks under a hip drop; in other cases false is
// returned and nothing changes.
bool Obj::hipdropCallback(Creature*, float, CollPart*) {
  if (!isAlive() || isEvent(EnemyFlagA::kPetrified) || getCurrStateID() != StateID::kMove) return false;
  if (mFsm != nullptr) mFsm->transit(this, StateID::kDead, nullptr);
  return true;
}

void Obj::wallCallback(MoveInfo&) {
  if (getCurrStateID() == StateID::kMove && mFsm != nullptr) mFsm->transit(this, StateID::kDead, nullptr);
}

// Only drawing is switched off; the effects live on, and doEffectsResume() must switch the same
// three back on.
void Obj::doEffectsSuspend() {
  mRunEffect.setDrawOff();
  mGroundRunEffect.setDrawOff();
  mWaterRunEffect.setDrawOff();
}

void Obj::doEffectsResume() {
  mRunEffect.setDrawOn();
  mGroundRunEffect.setDrawOn();
  mWaterRunEffect.setDrawOn();
}

// The manager.
Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("落石マネージャ"); }

Mgr::~Mgr() = default;

// Splits one array by the planned numbers: rocks first, then stones in what room is left. With 10
// objects, 7 rocks and 5 stones, indices 0 to 6 are rocks, 7 to 9 stones, and 2 stones go without.
// With no general manager all are rocks.
void Mgr::doAlloc(int count) {
  mObjects = new Obj[count];
  const int rocks = generalEnemyMgr != nullptr ? generalEnemyMgr->getEnemyNum(kType, false) : count;
  const int stones = generalEnemyMgr != nullptr ? generalEnemyMgr->getEnemyNum(kStoneType, false) : 0;
  const int a = rocks < count ? rocks : count;
  const int b = stones < count - a ? stones : count - a;
  if (rocks + stones > count) {
    std::printf("rock manager: %d rocks and %d stones planned for %d objects, %d left without one\n", rocks, stones,
                count, rocks + stones - count);
  }
  // Objects beyond the plan stay falling rocks, the manager's own kind.
  for (int i = 0; i < count; ++i) mObjects[i].mTypeId = i >= a && i < a + b ? kStoneType : kType;
}

void Mgr::createParms() { init(new Parms()); }

}  // namespace Game::Rock
