// The BombSarai: its height control and sway, the wander point, the
// search, what clinging tuffs force, producing and letting go of the
// bomb, the balloon bursts, its shadow, its manager and its parameters.
#include "Game/BombSarai.h"

#include "Game/Bomb.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "TSM/EnemyBase.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::BombSarai {

namespace {

// Helpers here read the body's position, life and clinging count, and the state classes call them
// each frame to learn how high it flies, where it goes and which change is forced. They return
// answers and leave the transition to the caller; onInit and onStoneEnd are the places here that
// move the state machine themselves. The manager must run setupJoints on an object before its
// onInit, because onInit hands the mouth matrix to the supply effect. createBomb and releaseBomb
// are the two ends of mBomb, and a null mBomb means nothing is carried.
constexpr const char* kFile = "plugProjectEskelinU/BombSarai";
constexpr std::uint32_t kBmdFlags = 0x20240030u;
constexpr float kTwoPi = 6.2831855f;
constexpr int kBlack = 3;

// A null model and an unknown joint name both give null, so the caller decides how serious a miss
// is.
Matrix34* jointMatrix(SysShape::Model* model, const char* name) {
  SysShape::Joint* joint = model != nullptr ? model->getJoint(name) : nullptr;
  return joint != nullptr ? joint->getWorldMatrix() : nullptr;
}

}  // namespace

// The names ending in (0), (1) and (5) are end points by number of clinging tuffs:
// setHeightVelocity and getStickStateID blend linearly between each pair.
Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mFlightHeight(this, makeFourCharId("fp01"), "飛行高さ", 90.0f, 0.0f, 150.0f),
      mDecideHeight(this, makeFourCharId("fp03"), "状態遷移高さ", 50.0f, 0.0f, 300.0f),
      mSwaySpeed(this, makeFourCharId("fp10"), "上下の揺れ速度", 2.5f, 0.0f, 10.0f),
      mSwayWidth(this, makeFourCharId("fp11"), "上下の揺れ幅", 20.0f, 0.0f, 50.0f),
      mClimbGain0(this, makeFourCharId("fp21"), "上昇係数(0)", 1.5f, 0.0f, 5.0f),
      mClimbGain5(this, makeFourCharId("fp22"), "上昇係数(5)", 1.0f, 0.0f, 5.0f),
      mFlickChance1(this, makeFourCharId("fp31"), "振払確率(1)", 0.1f, 0.0f, 1.0f),
      mFlickChance5(this, makeFourCharId("fp32"), "振払確率(5)", 0.7f, 0.0f, 1.0f),
      mStruggleTime(this, makeFourCharId("fp40"), "もがき時間", 3.0f, 0.0f, 10.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// Clearing mCurrentState makes doUpdate skip exec until a state has been entered, which onInit
// brings about.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

// These are pointers to the joints' own matrices, looked up once by name; a model without one of
// the three joints ends in a panic.
void Obj::setupJoints() {
  mMouthMatrix = jointMatrix(mModel, "kuti_joint1");
  if (mMouthMatrix == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mBiteMatrix = jointMatrix(mModel, "kamu_jnt1");
  if (mBiteMatrix == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mBodyMatrix = jointMatrix(mModel, "body_joint1");
  if (mBodyMatrix == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  if (gameSystem != nullptr && gameSystem->isMode(kModePictureBook)) mFlagsA |= EnemyFlagA::kInvincible;
  mNextState = -1;
  mBombHoldTimer = 0.0f;
  mFloatingPhase = 0.0f;
  mStateTimer = 0.0f;
  // A pointer left from an earlier life would make createBomb return early, so it is cleared
  // before the first state starts.
  mBomb = nullptr;
  mSupplyEffect.mMtx = mMouthMatrix;
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
}

// The bomb is let go first, with no speed, so that it does not stay captured on the joint of a
// dead carrier.
void Obj::onKill(CreatureKillArg* arg) {
  releaseBomb(Vector3f(0.0f, 0.0f, 0.0f));
  EnemyBase::onKill(arg);
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  if (isAlive() && isFlying() && mSoundObj != nullptr) mSoundObj->startSound(Se::kFlying);
}

// Damage counts only while mBounceTriangle is set; otherwise the call is refused and life stays as
// it was.
bool Obj::bombCallback(Creature*, const Vector3f&, float damage) {
  if (mBounceTriangle == nullptr) return false;
  addDamage(damage, 1.0f);
  return true;
}

// Uses the same split as the end of StateDamage: more than half life gives kTakeOff1, exactly half
// or less gives kTakeOff2.
void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  if (mFsm == nullptr) return;
  const float half = 0.5f * parms()->mGeneral.mLife();
  mFsm->transit(this, mLife > half ? StateID::kTakeOff1 : StateID::kTakeOff2, nullptr);
}

void Obj::doEffectsSuspend() { mSupplyEffect.setDrawOff(); }

void Obj::doEffectsResume() { mSupplyEffect.setDrawOn(); }

void Obj::onMovieBegin(bool) { mSupplyEffect.setDrawOff(); }

void Obj::onMovieEnd(bool) { mSupplyEffect.setDrawOn(); }

float Obj::floorHeight() { return mapMgr != nullptr ? mapMgr->getHeight(mPosition) : 0.0f; }

// One subtraction is enough to wrap the phase as long as a single frame adds less than a full
// turn.
void Obj::updateFloatingPhase() {
  const float x = proper().mSwaySpeed() * frameTime() + mFloatingPhase;
  mFloatingPhase = x > kTwoPi ? x - kTwoPi : x;
}

// Steers by setting a vertical speed proportional to the distance from the wanted height, so it
// must be called every frame. The returned height above the floor is what callers compare with
// mDecideHeight.
float Obj::setHeightVelocity(bool fastRise) {
  const Parms::ProperParms& p = proper();
  const float floor = floorHeight();
  float k = 6.0f;
  if (!fastRise) {
    int n = mStuckCount;
    if (n < 0) n = 0;
    if (n > 5) n = 5;
    // With gains 1.5 and 1.0 and two tuffs clinging, k is 1.5 * 3/5 + 1.0 * 2/5 = 1.3; more than
    // five count as five.
    k = p.mClimbGain0() * static_cast<float>(5 - n) / 5.0f + p.mClimbGain5() * static_cast<float>(n) / 5.0f;
  }
  float t = p.mFlightHeight();
  const float height = mPosition.y - floor;
  // Sway joins in only near the flight height. With 90 and 20 that is above 70, and the goal then
  // swings between 70 and 110; lower down the phase stands still.
  if (height > p.mFlightHeight() - p.mSwayWidth()) {
    updateFloatingPhase();
    t += p.mSwayWidth() * sinByTable(mFloatingPhase);
  }
  mVelocity.y = k * ((floor + t) - mPosition.y);
  return height;
}

void Obj::setRandTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float r1 = static_cast<float>(qstl::rng::rand());
  float radius = 0.0f;
  if (gameSystem != nullptr && (gameSystem->isVersusMode() || gameSystem->isChallengeMode())) {
    // Gives a radius from 50 up to 100 whatever the territory is; a rand() of 16384 gives 75.
    radius = r1 * 50.0f * (1.0f / 32768.0f) + 50.0f;
  } else {
    radius = r1 * (g.mTerritory() - g.mHomeRange()) * (1.0f / 32768.0f) + g.mHomeRange();
  }
  const float base = atan2ByTable(mPosition.x - mHomePosition.x, mPosition.z - mHomePosition.z);
  // The base angle points from home to the enemy, and a quarter turn plus up to a half turn is
  // added. The point therefore lies on the far side of home: a rand() of 16384 gives base + pi,
  // straight across.
  const float angle = static_cast<float>(qstl::rng::rand()) * kPi * (1.0f / 32768.0f) + base + kPi / 2.0f;
  mMoveTarget = Vector3f(mHomePosition.x + radius * sinByTable(angle), mHomePosition.y,
                         mHomePosition.z + radius * cosByTable(angle));
}

Creature* Obj::searchTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float dx = mPosition.x - mHomePosition.x;
  const float dz = mPosition.z - mHomePosition.z;
  const float territory = g.mTerritory();
  // The enemy's own distance from home is tested, not the prey's. At or beyond the territory's
  // edge it finds nothing, so a chase cannot draw it ever further out.
  if (!(dx * dx + dz * dz < territory * territory)) return nullptr;
  const float sight = g.mSightDistance();
  return EnemyFunc::getNearestTuffOrNavi(this, g.mSightAngle(), sight);
}

// Returns -1 when nothing is forced. Once a tuff clings the answer is always a state, and since it
// may roll a random number, call it once per decision and keep the result.
int Obj::getStickStateID() {
  if (mLife <= 0.0f) return StateID::kFall;
  const int n = mStuckCount;
  if (n <= 0) return -1;
  if (EnemyFunc::getStickTuffColorNum(this, kBlack) > 0) return StateID::kFall;
  int m = n - 1;
  if (m < 0) m = 0;
  if (m > 4) m = 4;
  const Parms::ProperParms& p = proper();
  // Three clinging tuffs give m = 2, and with 0.1 and 0.7 the chance is 0.05 + 0.35 = 0.4. Five or
  // more give the full 0.7.
  const float chance = p.mFlickChance1() * static_cast<float>(4 - m) * 0.25f +
                       p.mFlickChance5() * static_cast<float>(m) * 0.25f;
  if (chance > static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f)) {
    return mBomb == nullptr ? StateID::kFlick : StateID::kBombFlick;
  }
  return StateID::kFall;
}

// Does nothing while a bomb is already held. If no manager or no free bomb is found, mBomb stays
// null and the states carry on without one.
void Obj::createBomb() {
  if (mBomb != nullptr || generalEnemyMgr == nullptr) return;
  EnemyMgrBase* mgr = generalEnemyMgr->getEnemyMgr(Bomb::kType);
  if (mgr == nullptr) return;
  EnemyBirthArg arg;
  arg.mFaceDir = getFaceDir();
  EnemyBase* born = mgr->birth(arg);
  if (born == nullptr) return;
  mBomb = static_cast<Bomb::Obj*>(born);
  mBomb->init(nullptr);
  if (mBiteMatrix != nullptr) mBomb->startCapture(mBiteMatrix);
  mBomb->mCarrier = this;
}

// May be called with no bomb held. Clearing mBomb is what allows createBomb to make the next one.
void Obj::releaseBomb(const Vector3f& velocity) {
  if (mBomb != nullptr) {
    mBomb->endCapture();
    mBomb->setVelocity(velocity);
    mBomb->mFaceDir = mFaceDir;
    mBomb->mRotation.y = mFaceDir;
  }
  mBomb = nullptr;
}

void Obj::createDeadEffect(int index) {
  static constexpr const char* kBalloons[] = {"balloon1", "balloon2", "balloon3", "balloon4", "balloon5"};
  // Indices 0 to 3 pick their own balloon; 4 and anything out of range pick the fifth.
  const char* name = kBalloons[index >= 0 && index < 4 ? index : 4];
  const Matrix34* m = getJointMatrix(name);
  if (m == nullptr) return;
  efx::Arg arg(m->getColumn(3));
  efx::TBsaraiDead().create(&arg);
  ++mBalloonBursts;
}

void Obj::createDownEffect(float scale) { EnemyBase::createDownEffect(mPosition, scale); }

void Obj::getShadowParam(ShadowParam& param) {
  const Vector3f body = mBodyMatrix != nullptr ? mBodyMatrix->getColumn(3) : mPosition;
  // The shadow follows the animated body joint sideways, starting 15 below it in flight and 5
  // above the enemy's own position otherwise.
  param.mPosition = Vector3f(body.x, isFlying() ? body.y - 15.0f : mPosition.y + 5.0f, body.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = proper().mFlightHeight() + 50.0f;
  param.mRadius = 17.5f;
}

// ---- Manager ----

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("バクダンサライマネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  for (std::uint16_t i = 0; i < mModelData->getShapeTable().getShapeNum(); ++i) {
    if (Q3DShape* shape = mModelData->getShapeTable().getShapeNodePointer(i)) {
      // The whole 0xF000 field is cleared before 0x2000 is set, so no older bit of it survives;
      // the reverse order would wipe the new value too.
      shape->offFlag(0xF000);
      shape->onFlag(0x2000);
    }
  }
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

void Mgr::initObjects() {
  EnemyMgrBase::initObjects();
  // Runs after the base call because the joint lookup needs each object's model.
  for (int i = 0; i < mMaxObjects; ++i) mObjects[i].setupJoints();
}

}  // namespace Game::BombSarai
