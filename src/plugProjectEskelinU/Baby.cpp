// The Baby: its mouth, crushing, honey, wandering in the picture book,
// its shadow, its manager and its parameter block.
#include "Game/Baby.h"

#include "Game/EnemyBaseFSM.h"
#include "Game/GameSystem.h"
#include "Game/ItemHoney.h"
#include "Game/ShadowMgr.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"

namespace Game::Baby {

namespace {

// Without a game system the answer is no, so the normal birth and the standing still apply.
bool inPictureBook() { return gameSystem != nullptr && gameSystem->mMode == kModePictureBook; }

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mWhiteTuffDamage(this, makeFourCharId("fp01"), "白タフレット", 300.0f, 0.0f, 10000.0f),
      mHoneyChance(this, makeFourCharId("fp11"), "蜜出し確率", 0.2f, 0.0f, 1.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() : mBornEffect(&mPosition) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// Clearing the current state keeps doUpdate from running one before onInit starts the machine.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kCulling | EnemyFlagA::kCarcass);
  // Starting at distance 0 from the target makes the first wander in the picture book pick a new
  // point at once.
  mWanderTarget = mPosition;
  if (mFsm == nullptr) return;
  if (inPictureBook()) {
    mFsm->start(this, StateID::kMove, nullptr);
    const float r = static_cast<float>(qstl::rng::rand());
    // Starts the motion at a random frame so that several of them don't move in step: a roll of
    // 16384 with a last frame of 40 gives frame 20.
    setMotionFrame(r * getMotionLastFrame() / 32768.0f);
  } else {
    mFsm->start(this, StateID::kBorn, nullptr);
  }
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  mMouthSlots.update();
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = Vector3f(mPosition.x, mPosition.y + 2.5f, mPosition.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  // The shadow's height drops from 50 to 10 during an earthquake.
  param.mHeight = getLifecycleStateID() == EnemyLifecycle::kEarthquake ? 10.0f : 50.0f;
  param.mRadius = 10.0f;
}

void Obj::initMouthSlots() {
  mMouthSlots.alloc(1);
  mMouthSlots.setup(0, mModel, "kamu");
  for (int i = 0; i < mMouthSlots.mMax; ++i) {
    if (MouthCollPart* slot = mMouthSlots.getSlot(i)) {
      slot->mBaseRadius = kMouthRadius;
      slot->mRadius = kMouthRadius;
    }
  }
}

// States numbered below kMove refuse the press, so the order of the state ids matters here. A
// petrified Baby or a null source refuses it too.
bool Obj::pressCallback(Creature* source, float, CollPart*) {
  if (source == nullptr || (mFlagsA & EnemyFlagA::kPetrified) != 0 || getCurrStateID() < StateID::kMove) return false;
  if (mFsm != nullptr) mFsm->transit(this, StateID::kPress, nullptr);
  return true;
}

// A hip drop crushes outright, whatever its damage, under the same refusals as a press.
bool Obj::hipdropCallback(Creature* source, float damage, CollPart* part) {
  return pressCallback(source, damage, part);
}

void Obj::onStoneStart() {
  EnemyBase::onStoneStart();
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  // A Baby petrified while being born does not resume its birth but goes straight to moving.
  if (getCurrStateID() == StateID::kBorn && mFsm != nullptr) mFsm->transit(this, StateID::kMove, nullptr);
}

void Obj::dropHoney() {
  const float r = static_cast<float>(qstl::rng::rand());
  // The roll becomes a fraction below 1: at a chance of 0.2, rolls up to 6553 drop honey and 6554
  // does not. A chance of 0 never does.
  if (!(proper().mHoneyChance() > r / 32768.0f) || ItemHoney::mgr == nullptr) return;
  ItemHoney::InitArg arg(ItemHoney::kYellow, false);
  ItemHoney::Item* honey = ItemHoney::mgr->birth();
  // The manager may have no honey to give, and the drop is then skipped and not counted.
  if (honey == nullptr) return;
  honey->init(&arg);
  honey->setPosition(mPosition, false);
  honey->setVelocity(Vector3f(0.0f, 250.0f, 0.0f));
  ++mHoneyDrops;
}

int Obj::countMouthCaught() {
  int n = 0;
  for (int i = 0; i < mMouthSlots.mMax; ++i) {
    MouthCollPart* slot = mMouthSlots.getSlot(i);
    if (slot != nullptr && slot->mStuckCreature != nullptr) ++n;
  }
  return n;
}

// Outside the picture book this only clears the target velocity.
void Obj::wander() {
  if (!inPictureBook()) {
    mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    return;
  }
  const float dx = mPosition.x - mWanderTarget.x;
  const float dz = mPosition.z - mWanderTarget.z;
  // Picks a new point once within about 22 units (500 squared) on the ground plane.
  if (dx * dx + dz * dz < 500.0f) {
    const float r1 = static_cast<float>(qstl::rng::rand());
    // The distance from home runs from 50 to just under 150; a roll of 16384 gives 100.
    const float radius = r1 * 100.0f / 32768.0f + 50.0f;
    const float b = atan2ByTable(mPosition.x - mHomePosition.x, mPosition.z - mHomePosition.z);
    const float r2 = static_cast<float>(qstl::rng::rand());
    // Adds a quarter to three quarters of a turn to the Baby's bearing from home, so the next
    // point lies on the far side. With a bearing of 0 and a roll of 16384 the angle is pi,
    // straight across home.
    const float angle = r2 * kPi / 32768.0f + b + kHalfPi;
    mWanderTarget = Vector3f(mHomePosition.x + radius * sinByTable(angle), mHomePosition.y,
                             mHomePosition.z + radius * cosByTable(angle));
  }
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  walkToTarget(mWanderTarget, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("ベビーチャッピーマネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

}  // namespace Game::Baby
