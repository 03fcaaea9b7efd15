// The fire vent: its set-up, damage, fire column and effect, and its
// manager.
#include "Game/Hiba.h"

#include "Game/HibaVent.h"
#include "Game/ShadowMgr.h"
#include "efx/efxEnemyFamily.h"

namespace Game::Hiba {

// The wait and fire times are limits for Obj::mStateTimer, which the states raise by frameTime();
// the two LOD values reach the creature through setLodFromParms.
Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mWaitTime(this, makeFourCharId("fp02"), "ウェイト時間", 2.5f, 0.0f, 100.0f),
      mFireTime(this, makeFourCharId("fp01"), "火吐き時間", 2.5f, 0.0f, 100.0f),
      mStopTime(this, makeFourCharId("fp03"), "停止時間", 10.0f, 0.0f, 100.0f),
      mLodNear(this, makeFourCharId("fp90"), "LOD NEAR", 0.085f, 0.0f, 1.0f),
      mLodMiddle(this, makeFourCharId("fp91"), "LOD MIDDLE", 0.05f, 0.0f, 1.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// The states are registered here, before onInit starts the machine. Clearing mCurrentState keeps
// doUpdate from running exec until that start.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  HibaVent::initVent(this);
  mStateTimer = 0.0f;
  mIsIntact = true;
  setLodFromParms();
  // The vent enters its first wait with part of the time already spent, so vents set up together
  // need not blow in step. With a wait of 2.5 and a draw of 16384 the timer starts at 1.25,
  // half-way through.
  float start = HibaVent::randomStart(hibaParms().mWaitTime());
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, &start);
}

void Obj::setLodFromParms() { HibaVent::setLod(this, hibaParms().mLodNear(), hibaParms().mLodMiddle()); }

// Height and radius are zero because initVent has already taken the vent out of the shadow
// manager.
void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = mPosition;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 0.0f;
  param.mRadius = 0.0f;
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

// Captains and unknown sources are refused before life is touched. The states notice the loss
// later, when their exec reads mLife.
bool Obj::damageCallback(Creature* source, float damage, CollPart*) {
  if (source == nullptr || source->isNavi()) return false;
  addDamage(damage, 1.0f);
  return true;
}

// The press counts as taken even when damageCallback refuses the source, since its result is
// dropped. The hip drop and the bomb below do the same.
bool Obj::pressCallback(Creature* source, float damage, CollPart*) {
  damageCallback(source, damage, nullptr);
  return true;
}

bool Obj::hipdropCallback(Creature* source, float damage, CollPart*) {
  damageCallback(source, damage, nullptr);
  return true;
}

bool Obj::bombCallback(Creature* source, const Vector3f&, float damage) {
  damageCallback(source, damage, nullptr);
  return true;
}

int Obj::checkFireHit() { return HibaVent::blowColumn(this, HibaVent::Blow::kFire); }

void Obj::createFireEffect() {
  efx::Arg at(mPosition);
  mFireEffect.create(&at);
}

void Obj::fadeFireEffect() { mFireEffect.fade(); }

// The mask keeps the two lowest bits of mLod, so the rate level stays within 0 to 3 whatever other
// bits are set; 0x16 gives 2.
void Obj::updateEffectLod() { mFireEffect.setRateLevel(mLod & 3); }

// The manager.
Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBaseAlwaysMovieActor(objects, modelType) {
  setName("ヒバマネージャ");
}

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

}  // namespace Game::Hiba
