// The Sokkuri's object and manager: looking out, its runs, its landing
// effects and its shadow while hidden.
#include "Game/Sokkuri.h"

#include "Game/EnemyFunc.h"
#include "Game/GameSystem.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "efx/efxEnemyFamily.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game::Sokkuri {

namespace {

constexpr const char* kFile = "plugProjectEskelinU/Sokkuri";
// Degrees to radians: 90 becomes about 1.5708.
constexpr float kDegree = 0.0055555557f * 3.1415927f;
constexpr std::uint32_t kBmdFlags = 0x20240030u;

// Below 1 for a rand of up to 32767, so ranges scaled by it do not reach their upper end.
float random01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

float flatDistance(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return musl_sqrtf(dx * dx + dz * dz);
}

float approach(float value, float target, float step) {
  // Moves by at most one step and never past the target: from 10 towards 25 in steps of 10 it
  // gives 20, then 25. The step has to be positive.
  if (value < target) return value + step < target ? value + step : target;
  return value - step > target ? value - step : target;
}

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mRunTimeMax(this, makeFourCharId("fp01"), "移動時間最大", 1.0f, 0.0f, 10.0f),
      mRunTimeMin(this, makeFourCharId("fp02"), "移動時間最小", 0.0f, 0.0f, 10.0f),
      mRunTurnMax(this, makeFourCharId("fp03"), "移動角度最大", 90.0f, 0.0f, 180.0f),
      mRunTurnMin(this, makeFourCharId("fp04"), "移動角度最小", 45.0f, 0.0f, 180.0f),
      mPauseChance(this, makeFourCharId("fp11"), "待機確率", 0.25f, 0.0f, 1.0f),
      mPauseTimeMax(this, makeFourCharId("fp12"), "待機時間最大", 2.0f, 0.0f, 10.0f),
      mPauseTimeMin(this, makeFourCharId("fp13"), "待機時間最小", 1.0f, 0.0f, 10.0f),
      mWaterSpeed(this, makeFourCharId("fp21"), "水中移動速度", 25.0f, 0.0f, 1000.0f),
      mWaterTurnRate(this, makeFourCharId("fp22"), "水中回転速度率", 0.05f, 0.0f, 1.0f),
      mWaterMaxTurn(this, makeFourCharId("fp23"), "水中回転最大速度", 1.0f, 0.0f, 360.0f) {}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  // The states are registered here but none is entered; onInit does that with start.
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  // A hidden Sokkuri shows no life gauge; onStoneStart switches it on when stoning reveals it.
  mFlagsA &= ~EnemyFlagA::kLifeGauge;
  mIsHidden = true;
  mStateTimer = 0.0f;
  mNextState = -1;
  // Sets the speed outright for land or water, so the first run does not have to ease up from an
  // old value.
  updateMoveSpeed();
  mLeaf = mModel != nullptr ? mModel->getJoint("leaf_joint1") : nullptr;
  if (mLeaf == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  if (mFsm != nullptr) mFsm->start(this, StateID::kStay, nullptr);
  doAnimationCalc();
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  // A shadow of size 0.1 practically vanishes, so it does not give away the hidden creature. The
  // dead and the just appearing get the same.
  if (!isAlive() || isUnderground() || getCurrStateID() == StateID::kAppear) {
    param.mPosition = mPosition;
    param.mHeight = 0.1f;
    param.mRadius = 0.1f;
    return;
  }
  param.mPosition = mPosition + Vector3f(0.0f, 2.5f, 0.0f);
  param.mHeight = getLifecycleStateID() == EnemyLifecycle::kEarthquake ? 50.0f : 7.5f;
  param.mRadius = 10.0f;
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

// Alive, the collision point is the position itself. Dead, it follows the leaf joint on the ground
// plane: a leaf at 13, 4, 7 with the body at 10, 0, 5 gives the offset 3, 0, 2.
Vector3f Obj::getOffsetForMapCollision() {
  if (isAlive()) return Vector3f(0.0f, 0.0f, 0.0f);
  if (mLeaf == nullptr) return Vector3f(0.0f, 0.0f, 0.0f);
  const Matrix34* m = mLeaf->getWorldMatrix();
  const Vector3f at = m != nullptr ? m->getColumn(3) : mPosition;
  return Vector3f(at.x - mPosition.x, 0.0f, at.z - mPosition.z);
}

void Obj::createWaterEffect() {
  if (!isUnderground()) EnemyBase::createWaterEffect();
}

bool Obj::pressCallback(Creature* source, float, CollPart*) {
  if (source == nullptr || !source->isTuff() || isEvent(EnemyFlagA::kPetrified)) return false;
  // Relies on the order of StateID: in kPress and the states before it a press is refused, so one
  // cannot restart another.
  if (getCurrStateID() <= StateID::kPress) return false;
  if (mFsm != nullptr) mFsm->transit(this, StateID::kPress, nullptr);
  return true;
}

void Obj::onStoneStart() {
  EnemyBase::onStoneStart();
  mFlagsA |= EnemyFlagA::kLifeGauge;
  mIsHidden = false;
}

void Obj::wallCallback(MoveInfo& info) {
  // Turns the run straight away from the wall, 1000 units along its flattened normal, keeping the
  // target's height. A normal of 0.6, 0.8, 0 becomes 1, 0 on the plane. If the normal has no
  // horizontal part, the target becomes the creature's own spot.
  float nx = info.mWallNormal.x;
  float nz = info.mWallNormal.z;
  const float length = musl_sqrtf(nx * nx + nz * nz);
  if (length > 0.0f) {
    nx /= length;
    nz /= length;
  }
  mMoveTarget = Vector3f(mPosition.x + 1000.0f * nx, mMoveTarget.y, mPosition.z + 1000.0f * nz);
}

bool Obj::isSomeoneNear() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // In the picture book it reacts to tuffs; in the other modes only to navis.
  if (gameSystem != nullptr && gameSystem->mMode == kModePictureBook) {
    return EnemyFunc::getNearestTuff(this, g.mSightAngle(), g.mSightDistance()) != nullptr;
  }
  return EnemyFunc::getNearestNavi(this, g.mSightAngle(), g.mSightDistance()) != nullptr;
}

bool Obj::shouldHide() {
  // The cheap distance test comes first, so the search runs only close to home.
  return flatDistance(mPosition, mHomePosition) < parms()->mGeneral.mHomeRange() && !isSomeoneNear();
}

void Obj::updateMoveSpeed() {
  mMoveSpeed = mWaterBox != nullptr ? proper().mWaterSpeed() : parms()->mGeneral.mSpeed();
}

void Obj::pickRun() {
  Parms::ProperParms& p = proper();
  mStateTimer = random01() * (p.mRunTimeMax() - p.mRunTimeMin());
  float heading = random01() < 0.5f ? mFaceDir : -mFaceDir;
  heading += (p.mRunTurnMin() + random01() * (p.mRunTurnMax() - p.mRunTurnMin())) * kDegree;
  // The target lies far out, at 1000 units, so it works as a direction rather than a goal. Facing
  // 0 with turn limits 45 and 90 and a draw of 0.5, the heading is 67.5 degrees and the target
  // about 924 in x and 383 in z away.
  mMoveTarget = mPosition + Vector3f(1000.0f * sinByTable(heading), 0.0f, 1000.0f * cosByTable(heading));
}

void Obj::moveStep() {
  // Outside the territory home replaces the target on each call, overriding a drawn run or a turn
  // from a wall.
  if (flatDistance(mPosition, mHomePosition) > parms()->mGeneral.mTerritory()) mMoveTarget = mHomePosition;
  if (mWaterBox == nullptr) {
    mMoveSpeed = approach(mMoveSpeed, parms()->mGeneral.mSpeed(), 25.0f);
    return;
  }
  Vector3f v = getVelocity();
  v.y += 5.0f;
  setVelocity(v);
  // The speed eases instead of jumping: entering water at 100 with a water speed of 25, it falls
  // by 10 per call and reaches 25 on the eighth. On land the step is 25.
  mMoveSpeed = approach(mMoveSpeed, proper().mWaterSpeed(), 10.0f);
}

void Obj::landingEffect(float smokeScale, float splashScale) {
  // Smoke on land or a splash in water, never both; a scale of zero or less switches that effect
  // off.
  if (mWaterBox == nullptr) {
    if (smokeScale > 0.0f) {
      createDownSmokeEffect(mPosition, smokeScale);
      ++mSmokes;
    }
    return;
  }
  // Splashes need the surface less than 22 above the creature: at a depth of 21 there is one, at
  // 22 none.
  if (splashScale > 0.0f && mWaterBox->getSeaLevel() - mPosition.y < 22.0f) {
    createDownWatEffect(mPosition, splashScale);
    ++mSplashes;
  }
}

void Obj::hidingBubbles() {
  // Bubbles rise only if the creature lies more than 10 below the surface.
  if (mWaterBox == nullptr || !(mWaterBox->getSeaLevel() - mPosition.y > 10.0f)) return;
  efx::TJgmBubble bubble;
  efx::Arg at(mPosition);
  bubble.create(&at);
  ++mBubbles;
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("ソックリマネージャ"); }

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  Q3DShapeTable& shapes = mModelData->getShapeTable();
  for (std::uint16_t i = 0; i < shapes.getShapeNum(); ++i) {
    Q3DShape* shape = shapes.getShapeNodePointer(i);
    if (shape == nullptr) continue;
    // Clears the whole four-bit field before setting one bit of it, so the field ends up as 2
    // whatever the model file held: 0x1234 becomes 0x2234.
    shape->offFlag(0xF000u);
    shape->onFlag(0x2000u);
  }
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // An empty resource gives null instead of reaching the loader; loadModelData accepts a null
  // model and leaves the shapes alone.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

}  // namespace Game::Sokkuri
