// The treasure runners' object and shared manager: the pellet search and
// carrying, the flight from threats, the discharge window's hits, the
// damage rules and the texture each kind swaps into the shared model.
#include "Game/Otakara.h"

#include "Game/Bomb.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Pellet.h"
#include "Game/PelletMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/Vodizo.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "TSM/EnemyBase.h"
#include "efx/efxEnemyFamily.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::OtakaraBase {

namespace {

constexpr float kPi = 3.1415927f;
constexpr const char* kFile = "plugProjectEskelinU/Otakara";
// Where the game's own report of a missing texture points.
constexpr int kNoSkinLine = 83;

// Column 3 of the world matrix is the joint's translation. A missing joint or matrix gives the
// caller's fallback point.
Vector3f jointPosition(SysShape::Joint* joint, const Vector3f& otherwise) {
  const Matrix34* m = joint != nullptr ? joint->getWorldMatrix() : nullptr;
  return m != nullptr ? m->getColumn(3) : otherwise;
}

void setPart(CollPart* part, float radius, float height) {
  if (part == nullptr) return;
  part->mRadius = radius;
  part->mOffset = Vector3f(0.0f, height, 0.0f);
}

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("OtakaraBaseParms"),
      mTreasureLife(this, makeFourCharId("fp01"), "オタカラライフ", 100.0f, 0.0f, 10000.0f),
      mFlickTime(this, makeFourCharId("fp10"), "ノーマルアタック", 1.0f, 0.0f, 10.0f),
      mItemFlickTime(this, makeFourCharId("fp11"), "オタカラアタック", 1.25f, 0.0f, 10.0f),
      mCatchTime(this, makeFourCharId("fp21"), "オタカラキャッチ", 2.5f, 0.0f, 10.0f) {}

// Filters the threats findTarget() looks for: a live, targetable Tuff that is stuck neither to the
// runner nor to its load.
bool ConditionNotStickClientAndItem::satisfy(Creature* creature) {
  if (creature == nullptr || !creature->isAlive() || !creature->isTuff()) return false;
  if (!static_cast<Tuff*>(creature)->isTargetable()) return false;
  Creature* stuck = creature->mStickTarget;
  if (stuck == mRunner) return false;
  // The null test is needed: a free Tuff has a null stick target, which would equal a null mItem
  // and be turned down whenever the runner carries nothing.
  return mItem == nullptr || stuck != mItem;
}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// mCurrentState is left null, so doUpdate() runs nothing until onInit() starts the machine.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

float Obj::frameTime() const { return sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f; }

void Obj::startSe(std::uint32_t id) {
  if (TSM::EnemyBase* sound = getJAIObject()) sound->startSound(id);
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mNextState = -1;
  mStateTimer = 0.0f;
  // Has to come before createBomb(), which puts its own carry height and radii over the ones reset
  // here.
  resetCarry();
  mIsCharging = false;
  mAttackTimer = kNeverTimer;
  mWalkSoundTimer = 0.0f;
  setupChargeEffect();
  if (isBombRunner()) {
    mFlagsA &= ~(EnemyFlagA::kCarcass | EnemyFlagA::kLifeGauge);
    // Other birth types start without a bomb and get it in doEffectsResume(). It must be there
    // before doUpdateCommon() runs, since that takes the life of a bomb runner with no bomb.
    if (mBirthType == 0) createBomb();
    if (mFsm != nullptr) mFsm->start(this, StateID::kBombWait, nullptr);
    // Bomb runners leave before the catch timer is set; for them mCatchTimer is the fuse clock of
    // updateBombFuse().
    return;
  }
  mCatchTimer = kNeverTimer;
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
}

// Looks up the joints and the body part once per object. No model or no collision tree is accepted
// and leaves null pointers, which the users of these fields check; a model or tree that lacks the
// named piece panics.
void Obj::resolveParts() {
  mOtakaraJoint = mModel != nullptr ? mModel->getJoint("otakara") : nullptr;
  if (mModel != nullptr && mOtakaraJoint == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mCenterJoint = mModel != nullptr ? mModel->getJoint("center") : nullptr;
  if (mModel != nullptr && mCenterJoint == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  // Without collision data the runner has no body at all; with it, the
  // body sphere is the one a carried load widens.
  mBodyPart = mCollTree != nullptr ? mCollTree->getCollPart(makeFourCharId("body")) : nullptr;
  if (mCollTree != nullptr && mBodyPart == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
}

void Obj::doEffectsResume() {
  chargeEffectDrawOn();
  // Does nothing if a bomb is already held, so a repeated resume can't create a second one.
  if (isBombRunner()) createBomb();
}

void Obj::onKill(CreatureKillArg* arg) {
  releaseItem(true);
  fadeChargeEffect();
  EnemyBase::onKill(arg);
}

void Obj::getShadowParam(ShadowParam& param) {
  const Vector3f at = jointPosition(mOtakaraJoint, mPosition);
  param.mPosition = Vector3f(at.x, at.y - 5.0f, at.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  // A load lowers the shadow height from 50 to 30, and an earthquake adds 25 to either, giving 75
  // or 55.
  float height = mCarriedPellet != nullptr ? 30.0f : 50.0f;
  if ((mFlagsB & EnemyFlagB::kEarthquake) != 0) height += 25.0f;
  param.mHeight = height;
  param.mRadius = getEnemyTypeID() == kBombType ? 12.5f : 5.0f;
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

void Obj::doUpdateCommon() {
  EnemyBase::doUpdateCommon();
  // Setting mAttackTimer to 0 opens a hit window of one second. The time is added before the hit
  // test, so the frame that crosses the limit still hits: 0.99 becomes about 1.007 at 60 frames a
  // second, attackArea() runs, and the next frame skips it.
  if (mAttackTimer < 1.0f) {
    mAttackTimer += frameTime();
    playAttackSound();
    attackArea();
  }
  if (!isBombRunner()) return;
  Creature* bomb = mHeldItem;
  // A bomb runner lives as long as its bomb is alive and isn't stuck to anything. Otherwise a
  // living bomb is let go, the pointer is cleared and the runner's own life drops to zero.
  if (bomb != nullptr && bomb->isAlive() && !bomb->isStickTo()) return;
  if (bomb != nullptr && bomb->isAlive()) bomb->endCapture();
  mHeldItem = nullptr;
  mLife = 0.0f;
}

void Obj::doAnimationCalc() {
  EnemyBase::doAnimationCalc();
  if (mCarriedPellet == nullptr) return;
  if (!mCarriedPellet->isAlive()) {
    // A dead pellet is dropped without the upward toss, but the drop effect and the carry reset
    // still happen.
    releaseItem(false);
    return;
  }
  // An identity matrix raised by mCarryHeight, which is half the pellet's height: a pellet 40 high
  // is held 20 above the joint, so its base sits at the joint if its origin is at its middle.
  Matrix34 local;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) local.mMatrix[r][c] = r == c ? 1.0f : 0.0f;
  }
  local.mMatrix[1][3] = mCarryHeight;
  mCarriedPellet->updateCapture(local);
}

bool Obj::damageCallback(Creature*, float damage, CollPart* part) {
  if (part == nullptr) return false;
  takeDamage(damage);
  return true;
}

bool Obj::hipdropCallback(Creature* source, float damage, CollPart* part) {
  if (part == nullptr) return false;
  // While carrying, the hit costs the full treasure life whatever its own damage. The base class
  // then gets 0, so the same hit isn't counted twice.
  takeDamage(mCarriedPellet != nullptr ? proper().mTreasureLife() : damage);
  return EnemyBase::hipdropCallback(source, 0.0f, part);
}

bool Obj::earthquakeCallback(Creature* source, float strength) {
  if (mCarriedPellet != nullptr) takeDamage(proper().mTreasureLife());
  return EnemyBase::earthquakeCallback(source, strength);
}

bool Obj::bombCallback(Creature*, const Vector3f&, float damage) {
  takeDamage(damage);
  return true;
}

// The stone, earthquake and fit pairs work alike: the start tosses the load and fades the charge
// effect but leaves mIsCharging alone, and the end reads that flag to bring the effect back.
void Obj::onStoneStart() {
  EnemyBase::onStoneStart();
  releaseItem(true);
  fadeChargeEffect();
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  if (mIsCharging) startChargeEffect();
}

void Obj::onEarthquakeStart(float strength) {
  EnemyBase::onEarthquakeStart(strength);
  releaseItem(true);
  fadeChargeEffect();
}

void Obj::onEarthquakeEnd() {
  EnemyBase::onEarthquakeEnd();
  if (mIsCharging) startChargeEffect();
}

void Obj::onFitStart() {
  EnemyBase::onFitStart();
  releaseItem(true);
  fadeChargeEffect();
}

void Obj::onFitEnd() {
  EnemyBase::onFitEnd();
  if (mIsCharging) startChargeEffect();
}

// Runs the clock just while there is no target creature, so the sound comes about every 3 seconds
// of untargeted walking and the count pauses in between.
void Obj::updateWalkSound() {
  if (mTargetCreature != nullptr) return;
  if (mWalkSoundTimer > 3.0f) {
    startSe(kWalkSe);
    mWalkSoundTimer = 0.0f;
  } else {
    mWalkSoundTimer += frameTime();
  }
}

// Two results share the return value true: with mTargetCreature set there is a pellet to fetch,
// with it null mTargetPosition is a point to flee to. Pellets come first, so a threat is looked
// for only when no pellet was taken as target.
bool Obj::findTarget(bool carrying) {
  if (!carrying && mCatchTimer > proper().mCatchTime()) {
    if (Pellet* pellet = findPellet()) {
      mTargetPosition = pellet->getPosition();
      mTargetCreature = pellet;
      return true;
    }
  } else {
    // Also counts while carrying. With the default of 2.5 seconds, a timer started from 0 allows
    // the pellet search once it has passed that mark; finding a pellet doesn't reset it here.
    mCatchTimer += frameTime();
  }
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  ConditionNotStickClientAndItem condition(this, mCarriedPellet);
  Creature* threat =
      EnemyFunc::getNearestTuffOrNavi(this, g.mSightAngle(), g.mSightDistance(), nullptr, nullptr, &condition);
  if (threat != nullptr) mTargetPosition = getFleePosition(threat);
  mTargetCreature = nullptr;
  return threat != nullptr;
}

// Picks the pellet nearest to the runner within sight distance, among those inside the territory
// around its home. Distances are flat and compared squared, and the sight angle plays no part. On
// a tie the first one found stays.
Pellet* Obj::findPellet() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float territory = g.mTerritory() * g.mTerritory();
  float best = g.mSightDistance() * g.mSightDistance();
  Pellet* found = nullptr;
  PelletIterator it;
  for (it.first(); !it.isDone(); it.next()) {
    Pellet* pellet = *it;
    // A capture matrix means something already holds the pellet, so it is passed over.
    if (pellet == nullptr || !pellet->isAlive() || pellet->mCaptureMatrix != nullptr) continue;
    if (pellet->getStateID() != PELSTATE_Normal) continue;
    const Vector3f p = pellet->getPosition();
    const float hx = p.x - mHomePosition.x;
    const float hz = p.z - mHomePosition.z;
    if (!(hx * hx + hz * hz < territory)) continue;
    const float dx = p.x - mPosition.x;
    const float dz = p.z - mPosition.z;
    const float d = dx * dx + dz * dz;
    if (d < best) {
      best = d;
      found = pellet;
    }
  }
  return found;
}

// Gives a point mSpeed away from the threat, pulled back to the territory's edge if it lies
// outside. With runner and home at the origin, a threat at (30, 40) and a speed of 100, the point
// is (-60, -80); a territory of 50 brings it to (-30, -40).
Vector3f Obj::getFleePosition(Creature* threat) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const Vector3f t = threat->getPosition();
  float dx = mPosition.x - t.x;
  float dz = mPosition.z - t.z;
  const float len = musl_sqrtf(dx * dx + dz * dz);
  // A threat at the very same spot gives no direction; the step is then zero and the runner's own
  // position comes back, before the territory limit.
  if (len > 0.0f) {
    dx /= len;
    dz /= len;
  }
  Vector3f p(mPosition.x + dx * g.mSpeed(), mPosition.y, mPosition.z + dz * g.mSpeed());
  float ex = p.x - mHomePosition.x;
  float ez = p.z - mHomePosition.z;
  const float territory = g.mTerritory();
  const float d2 = ex * ex + ez * ez;
  if (d2 > territory * territory) {
    const float elen = musl_sqrtf(d2);
    if (elen > 0.0f) {
      ex /= elen;
      ez /= elen;
    }
    p = Vector3f(mHomePosition.x + ex * territory, mHomePosition.y, mHomePosition.z + ez * territory);
  }
  return p;
}

// Measures in three dimensions, with a reach of at least 50. A pellet of radius 40 widens it to
// 60; one of radius 25 would give 45, so 50 stands.
bool Obj::isNearTarget() {
  if (mTargetCreature == nullptr) return false;
  float reach = 50.0f;
  if (mTargetCreature->isPellet()) {
    const float r = static_cast<Pellet*>(mTargetCreature)->getConfigPRadius() + 20.0f;
    if (r > reach) reach = r;
  }
  const Vector3f d = mTargetCreature->getPosition() - mPosition;
  return musl_sqrtf(d.x * d.x + d.y * d.y + d.z * d.z) < reach;
}

bool Obj::takeItem() {
  Creature* target = mTargetCreature;
  // The checks of findPellet() are made again because the pellet may have died or been captured
  // since it was chosen. Nothing is changed until all of them pass.
  if (target == nullptr || !target->isAlive() || target->mCaptureMatrix != nullptr || !target->isPellet()) return false;
  auto* pellet = static_cast<Pellet*>(target);
  if (pellet->getStateID() != PELSTATE_Normal || !isNearTarget()) return false;
  const float radius = pellet->getConfigPRadius();
  mCarriedPellet = pellet;
  mTreasureLife = proper().mTreasureLife();
  mCarryHeight = 0.5f * pellet->getConfigHeight();
  // The runner grows with its load: a pellet of radius 25 gives a map radius of 35, a body part of
  // 25 and a root part of 35. resetCarry() undoes this.
  mMapCollisionRadius = radius + 10.0f;
  if (mCollTree != nullptr) {
    setPart(mBodyPart, radius, mCarryHeight);
    setPart(mCollTree->mPart, radius + 10.0f, mCarryHeight);
  }
  Matrix34* at = mOtakaraJoint != nullptr ? mOtakaraJoint->getWorldMatrix() : &mBaseTrMatrix;
  pellet->startCapture(at);
  return true;
}

// Returns false and does nothing when no pellet is carried, so the callers needn't check first.
bool Obj::releaseItem(bool toss) {
  if (mCarriedPellet == nullptr) return false;
  mCarriedPellet->endCapture();
  if (toss) mCarriedPellet->setVelocity(Vector3f(0.0f, 100.0f, 0.0f));
  // Must come before resetCarry(): the effect's scale is worked out from mMapCollisionRadius,
  // which still holds the load's size here.
  createDropEffect();
  resetCarry();
  return true;
}

// Puts the carry fields and collision sizes back to those of an empty-handed runner, and also
// calls for stuck Tuff to be flicked off, on initialization as well as after a drop.
void Obj::resetCarry() {
  mCarriedPellet = nullptr;
  mTreasureLife = 0.0f;
  mCarryHeight = 0.0f;
  mMapCollisionRadius = parms() != nullptr ? parms()->mGeneral.mCellRadius() : 0.0f;
  if (mCollTree != nullptr) {
    setPart(mBodyPart, 10.0f, 0.0f);
    setPart(mCollTree->mPart, 20.0f, 0.0f);
  }
  EnemyFunc::flickStickTuff(this, 1.0f, 0.0f, 0.0f, -1000.0f);
}

float Obj::dropEffectScale() const {
  // Taking off the 10 that takeItem() added leaves the pellet's radius. Radius 40 gives 1.14;
  // radius 10 gives 0.285, which the next line moves halfway towards 1, to about 0.64, so small
  // loads still make a visible burst.
  const float s = (mMapCollisionRadius - 10.0f) * 0.0285f;
  return s < 1.0f ? (s + 1.0f) * 0.5f : s;
}

void Obj::createDropEffect() {
  efx::ArgScale at(jointPosition(mCenterJoint, mPosition), dropEffectScale());
  efx::TOtaPartsoff().create(&at);
  ++mDropEffects;
  startSe(kDropSe);
}

// While a pellet is carried it takes the whole damage: what exceeds the treasure life is lost and
// the runner's own life isn't touched. Reaching zero doesn't drop the pellet here.
void Obj::takeDamage(float damage) {
  if (mCarriedPellet != nullptr) {
    mTreasureLife -= damage;
    if (mTreasureLife < 0.0f) mTreasureLife = 0.0f;
    return;
  }
  addDamage(damage, 1.0f);
}

void Obj::attackArea() {
  if (cellMgr == nullptr) return;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float range = g.mAttackHitRange();
  CellIteratorArg arg(Sys::Sphere(mPosition, range));
  arg.mIgnoreDistance = 1;
  CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    auto* creature = static_cast<Creature*>(*it);
    if (!creature->isAlive() || !(creature->isNavi() || creature->isTuff())) continue;
    const Vector3f p = creature->getPosition();
    // The height band uses mAttackAngle as the depth below and mAttackRange as the height above.
    // At y 100 with values of 15 and 50, creatures strictly between 85 and 150 can be hit.
    if (!(mPosition.y - g.mAttackAngle() < p.y && p.y < mPosition.y + g.mAttackRange())) continue;
    const float dx = p.x - mPosition.x;
    const float dz = p.z - mPosition.z;
    // The flat distance is tested here against the hit range, so what counts is a cylinder, not
    // the sphere given to the iterator.
    if (!(dx * dx + dz * dz < range * range)) continue;
    attackTarget(creature);
  }
}

void Obj::createBomb() {
  if (mHeldItem != nullptr) return;
  EnemyMgrBase* bombs = generalEnemyMgr != nullptr ? generalEnemyMgr->getEnemyMgr(Bomb::kType) : nullptr;
  // Without a manager or a free bomb mHeldItem stays null, and the next doUpdateCommon() ends the
  // bomb runner's life.
  if (bombs == nullptr) return;
  EnemyBirthArg arg;
  arg.mFaceDir = mFaceDir;
  EnemyBase* born = bombs->birth(arg);
  if (born == nullptr) return;
  mHeldItem = born;
  born->init(nullptr);
  Matrix34* at = mOtakaraJoint != nullptr ? mOtakaraJoint->getWorldMatrix() : &mBaseTrMatrix;
  born->startCapture(at);
  static_cast<Bomb::Obj*>(born)->mCarrier = this;
  mCarryHeight = 10.0f;
  mMapCollisionRadius = 25.0f;
  if (mCollTree != nullptr) {
    setPart(mBodyPart, 15.0f, 10.0f);
    setPart(mCollTree->mPart, 25.0f, 10.0f);
  }
}

// Only captains alert by being seen; Tuff do so by sticking, touching or doing damage.
// searchBombTarget() accepts either kind.
bool Obj::isBombAlerted() {
  if (isEvent(EnemyFlagA::kCollEvent | EnemyFlagA::kDamaged) || mStuckCount > 0) return true;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  return EnemyFunc::getNearestNavi(this, g.mSightAngle(), g.mSightDistance()) != nullptr;
}

// Adds to whatever mCatchTimer holds, so the clock has to be set before the first call. The result
// is true while the culling flag is still set, that is, while the fuse hasn't lit the bomb; the
// flag is cleared just before ignite().
bool Obj::updateBombFuse() {
  mCatchTimer += frameTime();
  if (mCatchTimer > 1.5f && mHeldItem != nullptr && mHeldItem->isAlive() &&
      mHeldItem->getEnemyTypeID() == Bomb::kType) {
    mFlagsA &= ~EnemyFlagA::kCulling;
    static_cast<Bomb::Obj*>(mHeldItem)->ignite();
  }
  return (mFlagsA & EnemyFlagA::kCulling) != 0;
}

Creature* Obj::searchBombTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  return EnemyFunc::getNearestTuffOrNavi(this, g.mSightAngle(), g.mSightDistance());
}

float Obj::angleTo(const Vector3f& point) {
  // The x difference goes first, so angle 0 points along +z, as mFaceDir does. The result is
  // signed and relative to the current facing.
  return angleDifference(wrapAngle(atan2ByTable(point.x - mPosition.x, point.z - mPosition.z)), mFaceDir);
}

// Turns by a share of the remaining angle, capped in degrees per call, and returns the angle as it
// was before the turn. For 1 radian at a rate of 0.5 the step would be 0.5, but a limit of 10
// degrees cuts it to about 0.175.
float Obj::turnToward(const Vector3f& point) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float a = angleTo(point);
  float step = g.mTurnRate() * a;
  const float limit = g.mMaxTurnAngle() * (1.0f / 180.0f) * kPi;
  if (step > limit) step = limit;
  if (step < -limit) step = -limit;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
  return a;
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) {
  setName("オタカラムシマネージャ");
}

void Mgr::initObjects() {
  EnemyMgrBase::initObjects();
  // Has to follow the base call, as it goes through getEnemy() for each object and reads its model
  // and collision tree.
  for (int i = 0; i < mMaxObjects; ++i) static_cast<Obj*>(getEnemy(i))->resolveParts();
}

SysShape::Model* Mgr::createModel() { return createDiffModel({"mat_body"}, 0x4020000); }

void Mgr::loadModelData() {
  // Loads a model of its own only if none can be borrowed from the kinds listed in kKinds; the
  // animations below follow the same rule.
  if (!borrowModelData(kKinds)) EnemyMgrBase::loadModelData();
}

void Mgr::loadAnimData() {
  if (!borrowAnimData(kKinds)) EnemyMgrBase::loadAnimData();
}

void Mgr::loadSkin(const char* path, const char* file) {
  // Cleared first, so a failed load leaves null, which applySkin() takes as nothing to swap.
  mChangeTexture = nullptr;
  LoadResource::Node* node = nullptr;
  if (LoadResource::gLoadResourceMgr != nullptr) {
    LoadResource::Request request(path);
    node = LoadResource::gLoadResourceMgr->load(request);
  }
  if (node == nullptr || !VodizoBase::isSkinFile(node->mBuffer, node->mSize)) {
    Sys::panic(file, kNoSkinLine, "T2Assert");
    return;
  }
  // Keeps a pointer into the loaded buffer, not a copy, so the resource must stay loaded as long
  // as applySkin() may be called.
  mChangeTexture = node->mBuffer;
}

// Writes the kind's texture over the first entry of the model's texture table. It returns with
// nothing changed if the manager, model data, skin or table is missing.
void applySkin(Obj* obj) {
  auto* mgr = static_cast<Mgr*>(obj->mMgr);
  Q3DModelData* data = mgr != nullptr ? mgr->mModelData : nullptr;
  if (data == nullptr || mgr->getChangeTexture() == nullptr) return;
  const Q3DTexture* table = data->getMaterialTable().getTexture();
  if (table == nullptr) return;
  // The materials' own calculation first: the diffs below record it.
  if (obj->mModel != nullptr && obj->mModel->mModel != nullptr) obj->mModel->mModel->calcMaterial();
  // The table lives in the model file the kinds share.
  VodizoBase::patchTextureEntry(const_cast<std::uint8_t*>(table->getImage(0)),
                                static_cast<const std::uint8_t*>(mgr->getChangeTexture()));
  // Must follow the patch directly: the table is shared, so the next kind to patch it overwrites
  // the same entry.
  VodizoBase::recordKindTextures(obj);
}

}  // namespace Game::OtakaraBase
