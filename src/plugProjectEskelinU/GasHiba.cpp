// The gas vent: its set-up, damage window, gas column and effect, the
// cover of a bridge or gate over it, and its manager.
#include "Game/GasHiba.h"

#include <cmath>

#include "Game/GameSystem.h"
#include "Game/HibaVent.h"
#include "Game/ItemBridge.h"
#include "Game/ItemGate.h"
#include "Game/ShadowMgr.h"
#include "efx/efxEnemyFamily.h"

namespace Game::GasHiba {

namespace {

// The box around the vent in which a bridge or a gate covers it.
constexpr float kCoverHeight = 25.0f;
// Both limits are strict and measured from the vent to the cover's own position. An offset of 60
// in x, 10 in y and -74 in z counts as covered, while one of exactly 75 in x does not.
constexpr float kCoverWidth = 75.0f;

bool covers(const Vector3f& vent, const Vector3f& cover) {
  return std::fabs(cover.y - vent.y) < kCoverHeight && std::fabs(cover.x - vent.x) < kCoverWidth &&
         std::fabs(cover.z - vent.z) < kCoverWidth;
}

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mWaitTime(this, makeFourCharId("fp02"), "ウェイト時間", 2.5f, 0.0f, 100.0f),
      mGasTime(this, makeFourCharId("fp01"), "ガス吐き時間", 2.5f, 0.0f, 100.0f),
      mAttackStart(this, makeFourCharId("fp03"), "攻撃開始時間", 1.0f, 0.0f, 100.0f),
      mStopTime(this, makeFourCharId("fp04"), "停止時間", 10.0f, 0.0f, 100.0f),
      mLodNear(this, makeFourCharId("fp90"), "LOD NEAR", 0.085f, 0.0f, 1.0f),
      mLodMiddle(this, makeFourCharId("fp91"), "LOD MIDDLE", 0.05f, 0.0f, 1.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  // Runs before onInit: the states are registered here, but none is entered yet, so doUpdate does
  // nothing until onInit starts the wait.
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

// The cover search is reset before the wait state starts, because StateWait::exec is what carries
// the search out.
void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  HibaVent::initVent(this);
  mStateTimer = 0.0f;
  initCoverSearch();
  setLodFromParms();
  // The wait timer begins at this value instead of zero. With a wait time of 2.5 and a start of
  // 1.0, the first blow comes after about 1.5. StateWait::init copies the float out, so the
  // address of a local will do as the argument.
  float start = HibaVent::randomStart(gasParms().mWaitTime());
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, &start);
}

void Obj::setLodFromParms() { HibaVent::setLod(this, gasParms().mLodNear(), gasParms().mLodMiddle()); }

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = mPosition;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 1.0f;
  param.mRadius = 1.0f;
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

// A null source or a navi does no damage. For others the two general parameters serve as heights
// around the vent: with mAttackRange 50 and mAttackAngle 20, a source from just above -20 to just
// below 50 gets through.
bool Obj::damageCallback(Creature* source, float damage, CollPart*) {
  if (source == nullptr || source->isNavi()) return false;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float height = source->getPosition().y - mPosition.y;
  if (!(height < g.mAttackRange() && height > -g.mAttackAngle())) return false;
  addDamage(damage, 1.0f);
  return true;
}

// Reports true even when damageCallback refuses the source, so a press from outside the height
// window is accepted without costing life. The hip drop and the bomb follow the same rule.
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

int Obj::checkGasHit() { return HibaVent::blowColumn(this, HibaVent::Blow::kGas); }

void Obj::createGasEffect() {
  // Without a gameSystem the vent counts as not outside, and the effect gets 0.
  const bool outside = gameSystem != nullptr && gameSystem->mIsInCave == 0;
  efx::ArgGasuHiba at(mPosition, outside ? 1 : 0);
  mGasEffect.create(&at);
}

void Obj::fadeGasEffect() { mGasEffect.fade(); }

// The mask keeps the low two bits of mLod, so the rate level stays within 0 to 3 whatever other
// bits are set.
void Obj::updateEffectLod() { mGasEffect.setRateLevel(mLod & 3); }

// Just arms the search. The lookup itself happens on the first tick of the wait state, and until
// then the vent counts as covered.
void Obj::initCoverSearch() {
  mNeedCoverSearch = true;
  mCoverBridge = nullptr;
  mCoverGate = nullptr;
  mIsExposed = false;
}

// Runs once for each initCoverSearch; later calls return at the flag, so StateWait::exec can call
// it on each tick.
void Obj::searchCover() {
  if (!mNeedCoverSearch) return;
  mNeedCoverSearch = false;
  mCoverBridge = nullptr;
  mCoverGate = nullptr;
  // Outside story mode, or in a cave, no cover is looked for. Both pointers stay null and the vent
  // is exposed at once.
  if (gameSystem != nullptr && gameSystem->mIsInCave == 0 && gameSystem->isMode(kModeStory)) {
    const Vector3f at = mPosition;
    if (ItemBridge::mgr != nullptr) {
      ItemBridge::mgr->forEach([&](ItemBridge::Item& bridge) {
        // The null test keeps the first bridge that matches, as forEach still goes through the
        // rest.
        if (mCoverBridge == nullptr && covers(at, bridge.getPosition())) mCoverBridge = &bridge;
      });
    }
    // Gates are tried when no bridge matched, so at most one of the two pointers is set.
    // updateExposure relies on this when it tests the bridge first.
    if (mCoverBridge == nullptr && itemGateMgr != nullptr) {
      itemGateMgr->forEach([&](ItemGate& gate) {
        if (mCoverGate == nullptr && covers(at, gate.getPosition())) mCoverGate = &gate;
      });
    }
  }
  mIsExposed = mCoverBridge == nullptr && mCoverGate == nullptr;
}

// Exposure goes one way here: once set, it holds until initCoverSearch, a new search or
// StateDead::init clears it. A bridge uncovers the vent from stage 1 on, a gate when it is no
// longer alive.
void Obj::updateExposure() {
  if (mIsExposed) return;
  if (mCoverBridge != nullptr) {
    if (mCoverBridge->mStage >= 1) mIsExposed = true;
  } else if (mCoverGate == nullptr || !mCoverGate->isAlive()) {
    mIsExposed = true;
  }
}

// The manager.
Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBaseAlwaysMovieActor(objects, modelType) {
  setName("ガスヒバマネージャ");
}

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

}  // namespace Game::GasHiba
