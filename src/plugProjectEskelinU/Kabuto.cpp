// The Kabuto family's object and shared manager: sight, the lane ahead,
// the wandering point, the stone it spits, the turn step and the skins on
// the model its kinds share.
#include "Game/Kabuto.h"

#include "Game/CellPyramid.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Rock.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/Vodizo.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Kabuto {

namespace {

// Degrees to radians: 90 * kDegree is about 1.5708.
constexpr float kDegree = 0.0055555557f * 3.1415927f;
constexpr float kPi = 3.1415927f;
// Where the game's own report of a missing skin points.
constexpr int kNoSkinLine = 82;
// The stone leaves the mouth this high above the Kabuto's feet.
constexpr float kMouthHeight = 25.0f;
constexpr std::uint32_t kBmdFlags = 0x01240030u;

// Falls back to the given point when the joint or its matrix is absent.
Vector3f jointPosition(SysShape::Joint* joint, const Vector3f& otherwise) {
  const Matrix34* m = joint != nullptr ? joint->getWorldMatrix() : nullptr;
  return m != nullptr ? m->getColumn(3) : otherwise;
}

}  // namespace

// A call from this constructor reaches this class's own createEffects, not an override in a
// derived kind. onInit calls bindEffects later, on the finished object.
Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
  createEffects();
}

// Clearing mCurrentState makes doUpdate skip the machine until a state has been started.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  if (gameSystem != nullptr && gameSystem->isMode(kModePictureBook)) mFlagsA |= EnemyFlagA::kInvincible;
  mStateTimer = 0.0f;
  // -1 stands for no choice yet; the states put a StateID here when they finish their motion.
  mNextState = -1;
  mAlertTimer = 0.0f;
  mMoving = false;
  mUnderground = false;
  mMouthJoint = mModel != nullptr ? mModel->getJoint("mouth") : nullptr;
  mHeadJoint = mModel != nullptr ? mModel->getJoint("head") : nullptr;
  mCenterJoint = mModel != nullptr ? mModel->getJoint("center") : nullptr;
  bindEffects();
  if (mFsm == nullptr) return;
  // The machine starts last, so the first state finds the timers, joints and effects ready. A
  // fixed Kabuto gets zero mass and begins in its stay state, the others begin by waiting.
  if (isFixed()) {
    setZeroMass();
    mFsm->start(this, StateID::kFixStay, nullptr);
    doAnimationCalc();
  } else {
    mFsm->start(this, StateID::kWait, nullptr);
  }
}

void Obj::getShadowParam(ShadowParam& param) {
  const Vector3f centre = jointPosition(mCenterJoint, mPosition);
  // The shadow follows the centre joint sideways but takes its height from the feet, so a bobbing
  // body does not lift it.
  param.mPosition = Vector3f(centre.x, mPosition.y + 5.0f, centre.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = (mFlagsB & EnemyFlagB::kEarthquake) != 0 ? 50.0f : 10.0f;
  param.mRadius = 25.0f;
}

void Obj::doUpdate() {
  // Runs before the state, so a findTarget in the same frame already sees the wider angle after a
  // hit.
  updateAlertTimer();
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

void Obj::initWalkSmokeEffect() {
  mWalkSmokeMgr.alloc(4);
  mWalkSmokeMgr.setup(0, mModel, "rhand2", 11.0f);
  mWalkSmokeMgr.setup(1, mModel, "rleg", 16.0f);
  mWalkSmokeMgr.setup(2, mModel, "lhand2", 11.0f);
  mWalkSmokeMgr.setup(3, mModel, "lleg", 16.0f);
}

// Stops the body and fades both effects; onStoneEnd brings back those that the current state
// needs.
void Obj::onStoneStart() {
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  fadeRotEffect();
  fadeWaitEffect();
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  EnemyFunc::flickStickTuff(this, 1.0f, 10.0f, 0.0f, -1000.0f);
  if (!isFixed()) return;
  const int state = getCurrStateID();
  // Relies on the order of the state ids: kFixWait and everything above it gets the wait effect
  // back, so a new id placed up there would too.
  if (state >= StateID::kFixWait) {
    startWaitEffect();
    if (state == StateID::kFixTurn) startRotEffect();
  }
}

// Counts the time since the last disturbance and stops once it reaches the alert time. Damage, a
// collision or something stuck on the body restarts it from 0.
void Obj::updateAlertTimer() {
  const float alertTime = parms()->mGeneral.mAlertTime();
  const bool disturbed = isEvent(EnemyFlagA::kDamaged | EnemyFlagA::kCollEvent) || mStuckCount > 0;
  const float c = disturbed ? 0.0f : mAlertTimer;
  if (c < alertTime) mAlertTimer = c + frameTime();
}

// While the alert lasts the angle is 180; after that it drops to the kind's own sight angle.
float Obj::getSightAngle() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  return mAlertTimer < g.mAlertTime() ? 180.0f : g.mSightAngle();
}

// Asking has a side effect: a target found restarts the alert, so the wide angle holds for as long
// as something stays in sight.
Creature* Obj::findTarget() {
  Creature* target = EnemyFunc::getNearestTuffOrNavi(this, getSightAngle(), parms()->mGeneral.mSightDistance());
  if (target != nullptr) mAlertTimer = 0.0f;
  return target;
}

bool Obj::isTargetInLane() {
  if (cellMgr == nullptr) return false;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float s = sinByTable(mFaceDir);
  const float c = cosByTable(mFaceDir);
  const float sight = g.mSightDistance();
  // A coarse sphere around the lane: with a sight of 200 its centre is 100 ahead and its radius
  // 150, so it spans from 50 behind to 250 ahead. The tests in the loop do the exact cut.
  CellIteratorArg arg(Sys::Sphere(mPosition + Vector3f(s, 0.0f, c) * (sight * 0.5f), sight * 0.75f));
  arg.mIgnoreDistance = 1;
  CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    auto* creature = static_cast<Creature*>(*it);
    if (!creature->isAlive()) continue;
    const bool aimed = creature->isNavi() || (creature->isTuff() && static_cast<Tuff*>(creature)->isTargetable());
    if (!aimed) continue;
    const Vector3f d = creature->getPosition() - mPosition;
    // Written as a negated less-than, so a difference equal to the limit, or one that is not a
    // number, is rejected.
    if (!(musl_fabsf(d.y) < g.mSightHeight())) continue;
    // Distance sideways from the line of facing. Facing 0 gives s 0 and c 1, so an offset of x 10,
    // z 80 is 10 to the side and 80 ahead.
    if (!(musl_fabsf(s * d.z - c * d.x) < kLaneSide)) continue;
    const float ahead = s * d.x + c * d.z;
    if (kLaneNear < ahead && ahead < sight) return true;
  }
  return false;
}

void Obj::pickWanderTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float r1 = static_cast<float>(qstl::rng::rand());
  const float away = atan2Radian(mPosition.x - mHomePosition.x, mPosition.z - mHomePosition.z);
  const float r2 = static_cast<float>(qstl::rng::rand());
  // For draws of 0 to 32767 the angle spans the half circle on the far side of home: a draw of
  // 16384 adds a quarter turn to the other quarter, which points straight across from where the
  // Kabuto stands.
  const float angle = r2 * kPi / 32768.0f + away + kPi / 2.0f;
  // Lies between the home range and the territory: with 100 and 200, a draw of 16384 gives 150.
  const float radius = r1 * (g.mTerritory() - g.mHomeRange()) / 32768.0f + g.mHomeRange();
  mWanderTarget = mHomePosition + Vector3f(sinByTable(angle) * radius, 0.0f, cosByTable(angle) * radius);
}

void Obj::shootStone() {
  EnemyMgrBase* rocks = generalEnemyMgr != nullptr ? generalEnemyMgr->getEnemyMgr(Rock::kType) : nullptr;
  if (rocks == nullptr) return;
  EnemyBirthArg arg;
  arg.mTypeID = Rock::kStoneType;
  // Without a mouth the stone starts where a birth argument starts.
  if (mMouthJoint != nullptr && mMouthJoint->getWorldMatrix() != nullptr) {
    const Vector3f mouth = mMouthJoint->getWorldMatrix()->getColumn(3);
    // Only x and z follow the mouth; the height is counted from the feet, so the head's motion
    // does not change it.
    arg.mPosition = Vector3f(mouth.x, mPosition.y + kMouthHeight, mouth.z);
  }
  arg.mFaceDir = mFaceDir;
  EnemyBase* born = rocks->birth(arg);
  // A birth can fail; the shot is then dropped and mStones does not count it.
  if (born == nullptr) return;
  born->init(nullptr);
  auto* stone = static_cast<Rock::Obj*>(born);
  // Set after init, so that init cannot overwrite the shooter or the homing mark.
  stone->mShooter = this;
  if (getEnemyTypeID() == 95) stone->mHoming = true;
  ++mStones;
}

// mSpits rises even when there is no head to carry the effect, and it is counted apart from the
// stones really born.
void Obj::createAttackEffect() {
  const Matrix34* head = mHeadJoint != nullptr ? mHeadJoint->getWorldMatrix() : nullptr;
  if (head != nullptr) efx::TKabutoAttack(head).create(nullptr);
  ++mSpits;
}

// Sets only the horizontal target velocity and leaves y as it was.
void Obj::setWalkVelocity() {
  const float speed = parms()->mGeneral.mSpeed();
  mTargetVelocity.x = sinByTable(mFaceDir) * speed;
  mTargetVelocity.z = cosByTable(mFaceDir) * speed;
}

// Gives back one point of life per call, capped at full: 99.5 of 100 becomes 100. The damage mark
// and this frame's damage are cleared with it.
void Obj::recover() {
  mDamageThisFrame = 0.0f;
  mFlagsA &= ~EnemyFlagA::kDamaged;
  const float full = parms()->mGeneral.mLife();
  mLife = mLife + 1.0f < full ? mLife + 1.0f : full;
}

// Signed, in radians. Taking x before z puts angle 0 along +Z, which matches the sine and cosine
// used for facing.
float Obj::angleTo(const Vector3f& point) {
  return angleDifference(wrapAngle(atan2Radian(point.x - mPosition.x, point.z - mPosition.z)), getFaceDir());
}

// Turns by a share of the angle, within a limit: at a rate of 0.1 and a limit of 5 degrees, 90 off
// turns 5 and 20 off turns 2. The result is the angle before this step, which the turning and
// walking states compare with their 30 degrees.
float Obj::turnToward(const Vector3f& point) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float a = angleTo(point);
  const float limit = g.mMaxTurnAngle() * kDegree;
  float step = g.mTurnRate() * a;
  if (step > limit) step = limit;
  if (step < -limit) step = -limit;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
  return a;
}

// What stands nearby is chosen by range, while what clings to the body is shaken off by rate.
void Obj::shakeOff(float angle) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  EnemyFunc::flickNearbyNavi(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), angle);
  EnemyFunc::flickNearbyTuff(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), angle);
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), angle);
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("カブトマネージャ"); }

SysShape::Model* Mgr::createModel() {
  return createDiffModel({kSkinMaterials[0], kSkinMaterials[1], kSkinMaterials[2]}, 0x4020000);
}

void Mgr::loadModelData() {
  // A kind that can borrow leaves here, so the materials are changed only by the manager that
  // loaded the data.
  if (borrowModelData(kKinds)) return;
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  // Every material draws in mode 2; the shapes keep their own fields.
  Q3DMaterialTable& table = mModelData->getMaterialTable();
  for (std::uint16_t i = 0; i < table.getMaterialNum(); ++i) {
    Q3DMaterial* material = table.getMaterialNodePointer(i);
    // Replaces bits 12 to 15 and keeps the rest: 0x1ABC becomes 0x2ABC.
    if (material != nullptr) material->mMode = (material->mMode & ~0xF000u) | 0x2000u;
  }
}

// An empty resource gives null without reaching the loader.
Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

void Mgr::loadAnimData() {
  if (!borrowAnimData(kKinds)) EnemyMgrBase::loadAnimData();
}

void Mgr::loadSkin(const char* path, const char* file) {
  // Cleared first, so a failed load leaves null, which applySkin takes as having no skin to apply.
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
  // Points into the loaded buffer without copying it, so the resource has to stay loaded while the
  // skin is in use.
  mChangeTexture = node->mBuffer;
}

// Does nothing until the model data, the skin and the texture table are all there.
void applySkin(Obj* obj) {
  auto* mgr = static_cast<Mgr*>(obj->mMgr);
  Q3DModelData* data = mgr != nullptr ? mgr->mModelData : nullptr;
  if (data == nullptr || mgr->getChangeTexture() == nullptr) return;
  const Q3DTexture* table = data->getMaterialTable().getTexture();
  if (table == nullptr) return;
  // The materials' own animations first: the diffs below record them.
  if (obj->mModel != nullptr && obj->mModel->mModel != nullptr) obj->mModel->mModel->calcMaterial();
  // The table lives in the model file the kinds share.
  VodizoBase::patchTextureEntry(const_cast<std::uint8_t*>(table->getImage(0)),
                                static_cast<const std::uint8_t*>(mgr->getChangeTexture()));
  // Must follow the patch directly: the next object of another kind writes its own skin over the
  // same shared entry, so this one has to record its textures before that.
  VodizoBase::recordKindTextures(obj);
}

}  // namespace Game::Kabuto
