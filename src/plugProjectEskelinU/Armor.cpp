// The Armor's object and manager: its weak part, the bridge it chooses
// and the three walks onto it, the bite into the bridge and at tuffs, its
// shadow, its effects and its parameter block.
#include "Game/Armor.h"

#include "Game/CreatureStick.h"
#include "Game/EnemyFunc.h"
#include "Game/Interaction.h"
#include "Game/ItemBridge.h"
#include "Game/MapMgr.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game::Armor {

namespace {

// Turns degrees into radians, as 1/180 times pi: 180 gives 3.1415927.
constexpr float kDegree = 0.0055555557f * 3.1415927f;
// The part that takes hits.
constexpr std::uint32_t kWeakPart = makeFourCharId("dmg1");

float dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A missing model and a missing joint both give null, so callers need one check.
const Matrix34* worldMatrix(SysShape::Model* model, const char* name) {
  SysShape::Joint* joint = model != nullptr ? model->getJoint(name) : nullptr;
  return joint != nullptr ? joint->getWorldMatrix() : nullptr;
}

}  // namespace

// The bite time defaults to 0. Attack2 compares its timer before adding the frame time, so with 0
// the first pass sees 0 > 0 and goes on, and the next pass lets the loop go.
Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mWhiteTuff(this, makeFourCharId("fp01"), "白タフレット", 300.0f, 0.0f, 10000.0f),
      mBiteTime(this, makeFourCharId("fp11"), "攻撃ループ時間", 0.0f, 0.0f, 10.0f),
      mBridgePower(this, makeFourCharId("fp12"), "橋食いパワー", 100.0f, 0.0f, 100.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// The current state is cleared after the states are registered, so doUpdate runs none until onInit
// starts the machine.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

// Has to run before onInit, which hands the jaw matrix found here to the attack effect. Without a
// model it leaves after the slot is allocated, and both matrices stay as they were.
void Obj::initMouthSlots() {
  mMouthSlots.alloc(1);
  if (mModel == nullptr) return;
  mJawMatrix = worldMatrix(mModel, "kamujnt");
  if (mJawMatrix == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mBodyMatrix = worldMatrix(mModel, "yoroimushi");
  if (mBodyMatrix == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mMouthSlots.setup(0, mModel, "kamujnt");
  if (MouthCollPart* slot = mMouthSlots.getSlot(0)) {
    // biteTuffs measures its reach from this radius, so changing it changes how near a tuff must
    // be to be caught.
    slot->mBaseRadius = kMouthRadius;
    slot->mRadius = kMouthRadius;
  }
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kCulling | EnemyFlagA::kLifeGauge);
  // Lets the buried state look for a bridge once; that state clears it before calling findBridge.
  mSearchBridge = true;
  mNextState = -1;
  mAttackTimer = 0.0f;
  mTargetBridge = nullptr;
  mBridgeOffset = 0.0f;
  mSideOffset = 0.0f;
  mEfxAttack.mMtx = mJawMatrix;
  if (mFsm != nullptr) mFsm->start(this, StateID::kStay, nullptr);
  doAnimationCalc();
}

void Obj::onKill(CreatureKillArg* arg) {
  mEfxAttack.fade();
  EnemyBase::onKill(arg);
}

// Under the resting stone or static flags the shadow hangs from the bounding sphere's centre.
// Otherwise it lies 2.5 above the Armor's own height and takes only x and z from the sphere.
void Obj::getShadowParam(ShadowParam& param) {
  const Vector3f& centre = mBoundingSphere.mPosition;
  if (isEvent(EnemyFlagA::kRestingStone | EnemyFlagA::kStatic)) {
    param.mPosition = centre;
    param.mHeight = 50.0f;
  } else {
    param.mPosition = Vector3f(centre.x, mPosition.y + 2.5f, centre.z);
    param.mHeight = getLifecycleStateID() == EnemyLifecycle::kEarthquake ? 50.0f : 25.0f;
  }
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mRadius = 25.0f;
}

// The state runs before the slots update, so what it does to the mouth this frame is already there
// for them.
void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  mMouthSlots.update();
}

// A hit counts on the weak part only, unless the Armor is petrified, when a hit on any part or on
// none counts. The result tells whether damage was added.
bool Obj::damageCallback(Creature*, float damage, CollPart* part) {
  if (isEvent(EnemyFlagA::kPetrified) || (part != nullptr && part->mPartId.mId == kWeakPart)) {
    addDamage(damage, 1.0f);
    return true;
  }
  return false;
}

// The damage passed in is ignored for the parameter block's own hip drop value. The result is the
// reverse of damageCallback's: true means the drop did no harm.
bool Obj::hipdropCallback(Creature* source, float, CollPart* part) {
  const bool hurt = damageCallback(source, parms()->mGeneral.mHipDropDamage(), part);
  if (hurt && !isEvent(EnemyFlagA::kPetrified)) mFlagsA |= EnemyFlagA::kSquash;
  return !hurt;
}

void Obj::onStoneStart() {
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  if (mStuckCount <= 0 && countMouthCaught() == 0) return;
  // Creatures held in the mouth are gathered here first; the bound on n keeps the walk inside the
  // array.
  Creature* held[Stickers::kMaxStickers];
  int n = 0;
  {
    Stickers stickers(this);
    for (void* at = stickers.getStart(); at != stickers.getEnd(); at = stickers.getNext(at)) {
      Creature* c = stickers.get(at);
      if (c != nullptr && c->isStickToMouth() && n < Stickers::kMaxStickers) held[n++] = c;
    }
  }
  // Flicked after the walk: a flick takes the creature off the list.
  for (int i = 0; i < n; ++i) {
    InteractFlick flick(this, 0.0f, 0.0f, -1000.0f);
    held[i]->stimulate(flick);
  }
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  // Damage built up while petrified is dropped, just as the shake-off state drops it after its
  // throw.
  mInstantDamage = 0.0f;
}

// Picks the bridge whose start is nearest on the ground plane, within the territory radius. The
// old target and offsets are cleared first, so a search that finds nothing leaves no bridge
// behind.
void Obj::findBridge() {
  mTargetBridge = nullptr;
  mBridgeOffset = 0.0f;
  mSideOffset = 0.0f;
  if (ItemBridge::mgr == nullptr) return;
  const float territory = parms()->mGeneral.mTerritory();
  float best = territory * territory;
  const Vector3f at = mPosition;
  ItemBridge::mgr->forEach([&](ItemBridge::Item& bridge) {
    const float d = sqrDistanceXZ(at, bridge.getStartPosition());
    // Squared distances are compared, which needs no root. Being strict, it leaves out a bridge
    // exactly at the territory's edge and keeps the earlier of two equally near.
    if (d < best) {
      mTargetBridge = &bridge;
      best = d;
    }
  });
  if (mTargetBridge == nullptr) return;
  const float w = mTargetBridge->getBridgeWidth() - 50.0f;
  const float r = static_cast<float>(qstl::rng::rand());
  // Spreads the walking line over the bridge's width less 25 at either edge. With a width of 150,
  // w is 100: a roll of 0 gives -50, and 16384 gives 0, the middle.
  mBridgeOffset = r * w / 32768.0f - 0.5f * w;
}

// The stage is read afresh at each call, so a bridge without stages when it was chosen still draws
// the Armor out once one is built, and one eaten down to none sends it home.
bool Obj::hasBridge() { return mTargetBridge != nullptr && mTargetBridge->mStage != 0; }

int Obj::chooseBridgeApproach() {
  if (mTargetBridge == nullptr) return StateID::kMoveCentre;
  const Vector3f d = mTargetBridge->getBridgeDirection();
  const Vector3f s = mTargetBridge->getSideDirection();
  const Vector3f v = mTargetBridge->getStartPosition() - mPosition;
  // A positive product means the bridge's start still lies ahead along its direction, so the Armor
  // can walk straight to it. Past this line it is level with the bridge or beyond its start.
  if (dot(d, v) > 0.0f) return StateID::kMoveCentre;
  const float half = 0.5f * mTargetBridge->getBridgeWidth();
  const float c = dot(s, v);
  // The detour stays on the side the Armor is already on, 50 clear of the edge. With a width of
  // 100 and c at -80, the offset is +100, and since 80 exceeds the half width of 50 the side walk
  // is chosen.
  mSideOffset = c < 0.0f ? 50.0f + half : -(50.0f + half);
  if (musl_fabsf(c) > half) return StateID::kMoveSide;
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(mPosition) : mPosition.y;
  // Within the bridge's width, height tells being on it from being under it: more than 5 above the
  // map's floor counts as on top. Without a map the difference is 0, which gives the side walk.
  return mPosition.y - floor > 5.0f ? StateID::kMoveTop : StateID::kMoveSide;
}

// Turns by a share of the angle left, capped at the largest turn in either direction. At a rate of
// 0.1, a difference of 1 radian asks for 0.1, but a cap of 3 degrees cuts that to about 0.052. The
// value returned is the difference before this turn, which the chase compares with its attack
// angle.
float Obj::turnToward(const Vector3f& point) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float a = wrapAngle(atan2ByTable(point.x - mPosition.x, point.z - mPosition.z));
  const float diff = angleDifference(a, mFaceDir);
  float step = g.mTurnRate() * diff;
  const float limit = g.mMaxTurnAngle() * kDegree;
  if (musl_fabsf(step) > limit) step = step > 0.0f ? limit : -limit;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
  return diff;
}

// Angle 0 faces along +z, matching the x, z argument order in turnToward. The vertical target
// speed is left alone.
void Obj::setWalkVelocity(float speed) {
  mTargetVelocity.x = static_cast<float>(musl_sin(static_cast<double>(mFaceDir))) * speed;
  mTargetVelocity.z = static_cast<float>(musl_cos(static_cast<double>(mFaceDir))) * speed;
}

bool Obj::moveSideStep() {
  if (mTargetBridge == nullptr) return false;
  const Vector3f goal = mTargetBridge->getStartPosition() + mTargetBridge->getSideDirection() * mSideOffset -
                        mTargetBridge->getBridgeDirection() * 50.0f;
  const float speed = parms()->mGeneral.mSpeed();
  // Within about 16 units (250 squared) the Armor stops turning and walks on at three quarters
  // speed. Only the target velocity changes here, so the closing test gives the same answer as
  // this one.
  if (sqrDistanceXZ(goal, mPosition) < 250.0f) {
    setWalkVelocity(0.75f * speed);
  } else {
    turnToward(goal);
    setWalkVelocity(speed);
  }
  return sqrDistanceXZ(goal, mPosition) < 250.0f;
}

bool Obj::moveCentreStep() {
  if (mTargetBridge == nullptr) return false;
  // Takes 0.7 of the random offset, so the Armor mounts nearer the middle than it will later walk:
  // an offset of 50 becomes 35.
  const Vector3f goal =
      mTargetBridge->getStartPosition() + mTargetBridge->getSideDirection() * (0.7f * mBridgeOffset);
  const float speed = parms()->mGeneral.mSpeed();
  if (sqrDistanceXZ(goal, mPosition) < 250.0f) {
    setWalkVelocity(0.75f * speed);
  } else {
    turnToward(goal);
    setWalkVelocity(speed);
  }
  return sqrDistanceXZ(goal, mPosition) < 250.0f;
}

// The goal lies short of the front stage, by 25 on the first and 50 on later ones. Callers check
// hasBridge first, which keeps n from falling to -1.
bool Obj::moveTopStep() {
  if (mTargetBridge == nullptr) return false;
  const int n = mTargetBridge->mStage - 1;
  const float back = n > 0 ? 50.0f : 25.0f;
  const Vector3f goal = mTargetBridge->getStagePosition(n) + mTargetBridge->getSideDirection() * mBridgeOffset -
                        mTargetBridge->getBridgeDirection() * back;
  turnToward(goal);
  const float d = sqrDistanceXZ(goal, mPosition);
  if (d < 50.0f) {
    mTargetVelocity.x = 0.0f;
    mTargetVelocity.z = 0.0f;
    return true;
  }
  setWalkVelocity(parms()->mGeneral.mSpeed());
  // Between 50 and 750 squared, about 7 to 27 units, it reports arrival while still walking.
  // Attack1 calls this during its bite, so the Armor closes the last gap as it eats.
  return d < 750.0f;
}

void Obj::breakBridge() {
  if (mTargetBridge == nullptr) return;
  InteractBreakBridge blow(this, proper().mBridgePower());
  mTargetBridge->stimulate(blow);
  ++mBridgeBites;
}

// Called on each pass of the bite's frame window, so it must be able to run repeatedly: filled
// slots are passed over, and a tuff already stuck to this Armor is not tried again.
void Obj::biteTuffs() {
  if (tuffMgr == nullptr) return;
  for (int i = 0; i < tuffMgr->mMax; ++i) {
    if (!tuffMgr->isLive(i)) continue;
    Tuff* tuff = &tuffMgr->mArray[i];
    if (!tuff->isAlive() || !tuff->isTargetable() || tuff->mStickTarget == this) continue;
    for (int s = 0; s < mMouthSlots.mMax; ++s) {
      MouthCollPart* slot = mMouthSlots.getSlot(s);
      if (slot == nullptr || slot->mStuckCreature != nullptr) continue;
      Vector3f at;
      slot->getPosition(at);
      const Vector3f d = tuff->getPosition() - at;
      if (!(musl_sqrtf(dot(d, d)) < slot->mRadius)) continue;
      InteractSwallow swallow(this, 1.0f, slot, 1);
      // A tuff may refuse the swallow; then neither the effect nor the count happens, and the next
      // slot is tried.
      if (!tuff->stimulate(swallow)) continue;
      efx::Arg where(tuff->getPosition());
      efx::TYoroiAttackhit().create(&where);
      ++mCaught;
      // One slot is enough for a tuff, so the search moves to the next one.
      break;
    }
  }
}

// Attack2 asks this when its motion ends: any filled slot leads to the meal, none to the missed
// bite.
int Obj::countMouthCaught() {
  int n = 0;
  for (int i = 0; i < mMouthSlots.mMax; ++i) {
    MouthCollPart* slot = mMouthSlots.getSlot(i);
    if (slot != nullptr && slot->mStuckCreature != nullptr) ++n;
  }
  return n;
}

// Height counts here, unlike in the bridge walks, which measure on the ground plane.
float Obj::homeDistance() {
  const Vector3f d = mHomePosition - mPosition;
  return musl_sqrtf(dot(d, d));
}

Creature* Obj::inSight() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  return EnemyFunc::getNearestTuffOrNavi(this, g.mSightAngle(), g.mSightDistance());
}

// Same search as inSight but with the attack's angle and range; null means there is nothing to
// bite.
Creature* Obj::inReach() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  return EnemyFunc::getNearestTuffOrNavi(this, g.mAttackAngle(), g.mAttackRange());
}

// States store their choice in mNextState and call this at the motion's end, so a later choice in
// the same motion replaces an earlier one.
void Obj::transitAtEnd() {
  if (mFsm != nullptr) mFsm->transitAtMotionEnd(this, mNextState, nullptr);
}

void Obj::rumble(int id) {
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(id, &mPosition, 2);
}

// The matrix is null when the model or its joint was not found, and then no effect is made.
void Obj::createAppearEffect() {
  efx::TYoroiAp effect(mBodyMatrix);
  if (effect.mMtx != nullptr) effect.create(nullptr);
}

void Obj::createDiveEffect() {
  efx::TYoroiHd effect(mBodyMatrix);
  if (effect.mMtx != nullptr) effect.create(nullptr);
}

void Obj::createBridgeBiteEffect() {
  // Column 3 is the jaw's position in the world; without a jaw matrix the Armor's own position
  // stands in.
  efx::Arg at(mJawMatrix != nullptr ? mJawMatrix->getColumn(3) : mPosition);
  efx::TYoroiEat().create(&at);
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) {
  setName("ヨロイムシマネージャ");
}

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

}  // namespace Game::Armor
