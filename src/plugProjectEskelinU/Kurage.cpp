// The Kurage: its height control and floating wave, the height curves of
// its motions, the wander point, the tuff search, the attack check, the
// suction, what clinging tuffs force, its effects, shadow, manager and
// parameter block.
#include "Game/Kurage.h"

#include "Game/CollPart.h"
#include "Game/EnemyFunc.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "TSM/EnemyBase.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Kurage {

namespace {

constexpr const char* kFile = "plugProjectEskelinU/Kurage";
constexpr float kDegree = 0.0055555557f * 3.1415927f;
constexpr int kBlack = 3;
constexpr std::uint32_t kBmdFlags = 0x20240030u;

float frameTime() { return sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f; }

struct CurvePoint {
  float frame;
  float value;
};

// Piecewise linear between the points; 0 outside them.
template <int N>
float curve(const CurvePoint (&points)[N], float f) {
  for (int i = 0; i + 1 < N; ++i) {
    const float a = points[i].frame;
    const float b = points[i + 1].frame;
    if (f >= a && f < b) {
      const float t = (f - a) / (b - a);
      return (1.0f - t) * points[i].value + t * points[i + 1].value;
    }
  }
  return 0.0f;
}

constexpr CurvePoint kAttackCurve[] = {{0, 0}, {30, -20}, {65, 15}, {80, -30}, {95, 0}, {108, -25}, {120, 0}};
constexpr CurvePoint kFlyFlickCurve[] = {{0, 0}, {10, -50}, {15, 50}, {20, -50}, {30, 20}, {40, -20}, {60, 0}};
constexpr CurvePoint kTakeOffCurve[] = {{32, 0}, {40, -45}, {52, -60}, {70, -10}, {80, -10}};
constexpr CurvePoint kFallCurve[] = {{7, -20}, {17, -15}, {27, -35}, {37, -25}, {47, -40}};

// Strictly between the floor-side bound and the bag, horizontally within
// the range.
bool below(const Vector3f& bag, float height, const Vector3f& at, float range) {
  if (!(at.y > bag.y - height - 50.0f && at.y < bag.y)) return false;
  const float dx = at.x - bag.x;
  const float dz = at.z - bag.z;
  return dx * dx + dz * dz < range * range;
}

// Alive, targetable and not stuck to this bag.
bool eligible(Tuff* tuff, EnemyBase* bag) {
  return tuff != nullptr && tuff->isAlive() && EnemyFunc::isTargetable(tuff) && tuff->mStickTarget != bag;
}

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mFlyHeight(this, makeFourCharId("fp01"), "飛行高さ", 90.0f, 0.0f, 150.0f),
      mRiseFactor(this, makeFourCharId("fp02"), "上昇係数", 1.0f, 0.0f, 10.0f),
      mGroundTime(this, makeFourCharId("fp10"), "地上ウェイト時間", 3.0f, 0.0f, 10.0f),
      mSuckTime(this, makeFourCharId("fp11"), "吸い込み時間", 5.0f, 0.0f, 10.0f),
      mSuckChance(this, makeFourCharId("fp12"), "吸い込み確率", 0.025f, 0.0f, 1.0f),
      mShakeTime(this, makeFourCharId("fp04"), "振払落下時間", 3.0f, 0.0f, 10.0f),
      mFallStickNum(this, makeFourCharId("ip01"), "落下最低タフ数", 10, 1, 50),
      mSuckNum(this, makeFourCharId("ip11"), "吸い込みタフ数", 10, 1, 100) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
  mKira.mPosition = &mPosition;
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::resolveParts() {
  SysShape::Model* model = mModel;
  auto joint = [model](const char* name) { return model != nullptr ? model->getJoint(name) : nullptr; };
  mLeftEyeJoint = joint("Ltuno2");
  if (mLeftEyeJoint == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mRightEyeJoint = joint("Rtuno2");
  if (mRightEyeJoint == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mHireJoint = joint("nyoro");
  if (mHireJoint == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mCenterJoint = joint("center");
  if (mCenterJoint == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mWaistJoint = joint("koshi1");
  if (mWaistJoint == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mSuckPart = mCollTree != nullptr ? mCollTree->getCollPart(makeFourCharId("suck")) : nullptr;
  if (mSuckPart == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect);
  mFlagsA |= EnemyFlagA::kFlying;
  mNextState = -1;
  mStateTimer = 0.0f;
  mFloatingPhase = 3.5f;
  mStickTimer = 0.0f;
  mIsSucking = false;
  mSuckCount = 0;
  setupEffects();
  startEffects();
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
}

void Obj::onKill(CreatureKillArg* arg) {
  startDeadEffect();
  finishDeadEffect();
  fadeSuckEffect();
  EnemyBase::onKill(arg);
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  updateStickTimer();
  if (isAlive() && (mFlagsA & EnemyFlagA::kCulling) != 0) {
    if (isFlying()) requestSound(Se::kFlying);
    if ((mFlagsA & EnemyFlagA::kDamaged) != 0 && mDamageAnimTimer == 0.0f) requestSound(Se::kDamaged);
  }
}

void Obj::requestSound(std::uint32_t id) {
  if (mSoundObj != nullptr) mSoundObj->startSound(id);
}

bool Obj::damageCallback(Creature*, float damage, CollPart* part) {
  if (part == nullptr) return false;
  addDamage(damage, 1.0f);
  return true;
}

void Obj::onStoneStart() {
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  startDeadEffect();
  finishDeadEffect();
  fadeSuckEffect();
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  startEffects();
  const int id = getCurrStateID();
  const bool airborne = id == StateID::kWait || id == StateID::kMove || id == StateID::kChase ||
                        id == StateID::kAttack || id == StateID::kFall || id == StateID::kTakeOff ||
                        id == StateID::kFlyFlick;
  if (airborne && mFsm != nullptr) mFsm->transit(this, StateID::kTakeOff, nullptr);
}

void Obj::getShadowParam(ShadowParam& param) {
  const Matrix34* m = mWaistJoint != nullptr ? mWaistJoint->getWorldMatrix() : nullptr;
  Vector3f at = m != nullptr ? m->getColumn(3) : mPosition;
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(at) : 0.0f;
  at.y = floor + (isFlying() ? 25.0f : 5.0f);
  param.mPosition = at;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = isFlying() ? proper().mFlyHeight() + 50.0f : 50.0f;
  param.mRadius = 15.0f;
}

// ---- Effects ----

void Obj::setupEffects() {
  auto world = [](SysShape::Joint* j) { return j != nullptr ? j->getWorldMatrix() : nullptr; };
  mEyeLeft.mMtx = world(mLeftEyeJoint);
  mEyeRight.mMtx = world(mRightEyeJoint);
  mHire.setMatrix(world(mHireJoint));
  mDeadrun.mMtx = world(mCenterJoint);
}

void Obj::startEffects() {
  mEyeLeft.create(nullptr);
  mEyeRight.create(nullptr);
  mHire.create(nullptr);
  mKira.create(nullptr);
}

void Obj::startDeadEffect() {
  mEyeLeft.fade();
  mEyeRight.fade();
  mKira.fade();
  mDeadrun.create(nullptr);
}

void Obj::finishDeadEffect() {
  mHire.fade();
  mDeadrun.fade();
}

void Obj::fadeSuckEffect() { mSui.fade(); }

void Obj::effectDrawOff() {
  mEyeLeft.setDrawOff();
  mEyeRight.setDrawOff();
  mHire.setDrawOff();
  mKira.setDrawOff();
  mSui.setDrawOff();
  mDeadrun.setDrawOff();
}

void Obj::effectDrawOn() {
  mEyeLeft.setDrawOn();
  mEyeRight.setDrawOn();
  mHire.setDrawOn();
  mKira.setDrawOn();
  mSui.setDrawOn();
  mDeadrun.setDrawOn();
}

void Obj::createSuckEffect(const Vector3f& point) {
  efx::Arg arg(point);
  mSui.create(&arg);
}

void Obj::setSuckEffectPosition(const Vector3f& point) { mSui.setGlobalTranslation(point); }

void Obj::setHireLifeTime(int frames) { mHire.setParticleLife(static_cast<std::int16_t>(frames)); }

void Obj::createBombEffect() {
  const Matrix34* m = mCenterJoint != nullptr ? mCenterJoint->getWorldMatrix() : nullptr;
  efx::Arg arg(m != nullptr ? m->getColumn(3) : mPosition);
  efx::TNewkurageBomb().create(&arg);
  ++mBombs;
}

void Obj::createLandEffect() { createDownEffect(mPosition, getDownSmokeScale()); }

void Obj::createFlickEffect() {
  efx::Arg arg(mPosition);
  efx::TNewkurageFlick().create(&arg);
  ++mFlicks;
}

// ---- Flight ----

float Obj::setHeightVelocity(float offset, float extraRise) {
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(mPosition) : 0.0f;
  const Parms::ProperParms& p = proper();
  mVelocity.y = (((offset + p.mFlyHeight()) + floor) - mPosition.y) * (extraRise + p.mRiseFactor());
  return mPosition.y - floor;
}

float Obj::getFloatingOffset() {
  mFloatingPhase += kPi * frameTime();
  if (mFloatingPhase > 6.2831855f) mFloatingPhase -= 6.2831855f;
  return 50.0f * sinByTable(mFloatingPhase);
}

float Obj::getAttackHeightOffset() { return curve(kAttackCurve, getMotionFrameInt()); }
float Obj::getFlyFlickHeightOffset() { return curve(kFlyFlickCurve, getMotionFrameInt()); }
float Obj::getTakeOffHeightOffset() { return curve(kTakeOffCurve, getMotionFrameInt()); }
float Obj::getFallHeightOffset(float seconds) { return curve(kFallCurve, 30.0f * seconds); }

void Obj::setRandTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const int r1 = qstl::rng::rand();
  const float base = atan2ByTable(mPosition.x - mHomePosition.x, mPosition.z - mHomePosition.z);
  const int r2 = qstl::rng::rand();
  const float angle = ((static_cast<float>(r2) * kPi) * (1.0f / 32768.0f) + base) + kPi / 2.0f;
  const float radius =
      g.mHomeRange() + static_cast<float>(r1) * (g.mTerritory() - g.mHomeRange()) * (1.0f / 32768.0f);
  mMoveTarget = Vector3f(mHomePosition.x + radius * sinByTable(angle), mHomePosition.y,
                         mHomePosition.z + radius * cosByTable(angle));
}

// ---- Tuffs ----

Tuff* Obj::searchTarget(float height) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float hx = mPosition.x - mHomePosition.x;
  const float hz = mPosition.z - mHomePosition.z;
  const float territory = g.mTerritory();
  if (!(hx * hx + hz * hz < territory * territory) || tuffMgr == nullptr) return nullptr;
  const float attack = g.mAttackRange();
  float bound = g.mSightDistance() * g.mSightDistance();
  const float sight = g.mSightAngle() * (1.0f / 180.0f) * kPi;
  Tuff* kept = nullptr;
  for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) {
    Tuff* tuff = tuffMgr->get(at);
    if (!eligible(tuff, this)) continue;
    const Vector3f p = tuff->getPosition();
    if (!(p.y > mPosition.y - height - 50.0f && p.y < mPosition.y)) continue;
    const float dx = p.x - mPosition.x;
    const float dz = p.z - mPosition.z;
    const float d2 = dx * dx + dz * dz;
    if (d2 < attack * attack) return tuff;
    if (d2 < bound && musl_fabsf(angleDifference(atan2ByTable(dx, dz), mFaceDir)) <= sight) {
      bound = d2;
      kept = tuff;
    }
  }
  return kept;
}

bool Obj::isAttackable(float height, Tuff* tuff) {
  const float range = parms()->mGeneral.mAttackRange();
  if (tuff != nullptr) return below(mPosition, height, tuff->getPosition(), range);
  if (tuffMgr == nullptr) return false;
  for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) {
    Tuff* t = tuffMgr->get(at);
    if (eligible(t, this) && below(mPosition, height, t->getPosition(), range)) return true;
  }
  return false;
}

bool Obj::suckTuff(float height) {
  const Parms::ProperParms& p = proper();
  if (mSuckPart == nullptr || tuffMgr == nullptr) return mSuckCount >= p.mSuckNum();
  const float range = parms()->mGeneral.mAttackHitRange();
  for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) {
    Tuff* tuff = tuffMgr->get(at);
    if (!eligible(tuff, this) || mSuckCount >= p.mSuckNum()) continue;
    const float r = static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f);
    if (!(p.mSuckChance() > r)) continue;
    if (!below(mPosition, height, tuff->getPosition(), range)) continue;
    InteractSuikomi_Test suck(this, mSuckPart, mSuckPart);
    if (tuff->stimulate(suck)) {
      ++mSuckCount;
      requestSound(Se::kSucked);
    }
  }
  return mSuckCount >= p.mSuckNum();
}

int Obj::getStickStateID() {
  if (mLife <= 0.0f) return StateID::kDead;
  if (EnemyFunc::getStickTuffColorNum(this, kBlack) > 0) return StateID::kFall;
  const Parms::ProperParms& p = proper();
  const bool few = mStuckCount < p.mFallStickNum();
  if (mStickTimer > p.mShakeTime()) return few ? StateID::kFlyFlick : StateID::kFall;
  return few ? -1 : StateID::kFall;
}

void Obj::updateStickTimer() {
  if (mStuckCount != 0) {
    mStickTimer += frameTime();
  } else {
    mStickTimer = 0.0f;
  }
}

// ---- Manager ----

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) {
  setName("クラゲドックリマネージャ");
}

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  Q3DShapeTable& shapes = mModelData->getShapeTable();
  for (std::uint16_t i = 0; i < shapes.getShapeNum(); ++i) {
    Q3DShape* shape = shapes.getShapeNodePointer(i);
    if (shape == nullptr) continue;
    shape->offFlag(0xF000u);
    shape->onFlag(0x2000u);
  }
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

void Mgr::initObjects() {
  EnemyMgrBase::initObjects();
  for (int i = 0; i < mMaxObjects; ++i) mObjects[i].resolveParts();
}

}  // namespace Game::Kurage
