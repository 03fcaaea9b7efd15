// The TamagoMushi family: the egg bug, its group and the manager that
// births groups.
#include "Game/TamagoMushi.h"

#include <cstring>

#include "Game/EnemyFunc.h"
#include "Game/EnemyStone.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/ItemHoney.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "efx/efxEnemyFamily.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game::TamagoMushi {

namespace {

// Runs egg bugs in groups tied together by mLeader. The manager births a leader, starts its group
// wait if the group is thrown out, and then births followers, which copy that wait through
// setLeader(). doUpdate() runs the state machine and sends a bug into hiding once its walking time
// is used up. The callbacks turn touches into startled tuffs, and presses or bombs into death. The
// movement methods steer towards mTargetPos on the ground or in the air.
constexpr const char* kFile = "tamagoMushi";
constexpr float kDegree = kPi / 180.0f;

float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }
bool pictureBook() { return gameSystem != nullptr && gameSystem->isMode(kModePictureBook); }
const EnemyParmsBase::Parms& general(const EnemyBase* enemy) { return enemy->parms()->mGeneral; }

// A tuff that panics or flies is not startled again.
bool startleable(Creature* c) {
  if (c == nullptr || !c->isTuff()) return false;
  const int state = static_cast<Tuff*>(c)->getStateID();
  return state != TUFF_Flying && state != TUFF_Panic;
}

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mLifeTime(this, makeFourCharId("fp01"), "生存時間", 300.0f, 0.0f, 2000.0f),
      mNoticeRange(this, makeFourCharId("fp02"), "出現範囲", 80.0f, 0.0f, 200.0f),
      mHoneyRate(this, makeFourCharId("fp03"), "蜜レート", 1.0f, 0.0f, 1.0f),
      mWalkMin(this, makeFourCharId("ip01"), "歩き時間最小", 60, 0, 300),
      mWalkMax(this, makeFourCharId("ip02"), "歩き時間最大", 100, 0, 600),
      mAppearMin(this, makeFourCharId("ip03"), "出現時間最小", 10, 0, 100),
      mAppearMax(this, makeFourCharId("ip04"), "出現時間最大", 50, 0, 200) {}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

// Climbs the leader links to the bug that leads itself. onInit() clears the link, so setLeader()
// must have been called on each bug in the chain first.
Obj* Obj::root() {
  Obj* o = this;
  while (!o->isLeader()) o = o->mLeader;
  return o;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kDamageAnim | EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect);
  mWalkTimer = 0;
  mGroupAppeared = 0;
  mLeader = nullptr;
  mHitCount = 0;
  mTargetPos = mPosition;
  // Each bug lives for 80 to 100 percent of the set time: 240 to 300 steps at the default of 300,
  // and five times that in the picture book.
  mLifeFrames = static_cast<int>((0.8f + 0.2f * rnd()) * proper().mLifeTime());
  if (pictureBook()) mLifeFrames *= 5;
  mTurnFactor = 0.7f + 0.3f * rnd();
  mSpeedFactor = 0.7f + 0.3f * rnd();
  mWobbleFactor = 0.3f + 0.7f * rnd();
  mWobblePhase = 0.0f;
  mBouncePending = 0;
  setInitialTarget();
  mRecordStats = 0;
  mWaistJoint = mModel != nullptr ? mModel->getJoint("koshijnt") : nullptr;
  if (mWaistJoint == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    // Without the joint no state is started, and doUpdate() then has nothing to run.
    return;
  }
  if (mFsm != nullptr) mFsm->start(this, StateID::kAppear, nullptr);
}

void Obj::doUpdate() {
  // Petrified bugs neither change state nor age.
  if (isEvent(EnemyFlagA::kPetrified)) return;
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  const int id = getCurrStateID();
  // Only walking and turning use up the lifetime; appearing, waiting or hopping do not.
  if (id == StateID::kWalk || id == StateID::kTurn) {
    ++mWalkTimer;
    if (mWalkTimer > mLifeFrames && mFsm != nullptr) mFsm->transit(this, StateID::kHide, nullptr);
  }
}

void Obj::doAnimationCalc() {
  if (mKeyEvent != nullptr) mKeyEvent->mPending = 0;
  updateAnimator();
  if (isCarried()) {
    Matrix34& view = getViewMatrix();
    mBaseTrMatrix = view;
    mPosition = Vector3f(view.mMatrix[0][3], view.mMatrix[1][3], view.mMatrix[2][3]);
    onSetPositionPost(mPosition);
  } else {
    mBaseTrMatrix.makeSRT(Vector3f(1.0f, 1.0f, 1.0f), mRotation, mPosition);
  }
  if (mModel != nullptr && mModel->mModel != nullptr) {
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    mModel->mModel->calc();
  }
  if (mCollTree != nullptr) mCollTree->update();
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = mWaistJoint != nullptr ? mWaistJoint->getWorldMatrix()->getColumn(3) : mPosition;
  // When carried or dead, the waist joint gives x and z only, and the shadow's height comes from
  // the bug's own position.
  if (isCarried() || getCurrStateID() == StateID::kDead) param.mPosition.y = mPosition.y + 2.0f;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 15.0f;
  param.mRadius = 12.0f;
}

void Obj::bounceCallback(Sys::Triangle*) {
  // startGroupWait() arms this, and clearing the flag below makes it one hop per wait. The bug
  // leaps the way it faces, with an upward speed of 70 to 100 percent of mHopHeight.
  if (mBouncePending == 1) {
    const float f = mFaceDir;
    const Parms* p = tamagoParms();
    const Vector3f hop(p->mHopSpeed * sinByTable(f), p->mHopHeight * (0.7f + 0.3f * rnd()), p->mHopSpeed * cosByTable(f));
    setVelocity(hop);
    mTargetVelocity = hop;
    mPosition.y += 10.0f;
    // From here on, bugs that join this leader no longer start in the group wait.
    mGroupAppeared = 0;
    mRotation.x = mRotation.z = 0.0f;
    ++mHops;
    astonishTuffs();
  }
  mBouncePending = 0;
}

void Obj::astonish(Creature* tuff) {
  InteractAstonish startle(this);
  // Counts only the tuffs that accepted the interaction.
  if (tuff->stimulate(startle)) ++mAstonished;
}

void Obj::collisionCallback(CollEvent& event) {
  if (isEvent(EnemyFlagA::kPetrified)) return;
  // The state is read before the event is stored and decides whether the touch startles: a bug
  // still appearing does not.
  const int before = getCurrStateID();
  setCollEvent(event);
  Creature* other = event.mCollidingCreature;
  if (before != StateID::kAppear && startleable(other)) astonish(other);
}

bool Obj::damageCallback(Creature* source, float, CollPart* part) {
  const int state = getCurrStateID();
  if (isEvent(EnemyFlagA::kPetrified)) {
    // A stone bug breaks on the fifth hit. Testing for exactly five keeps further hits from
    // dropping honey again.
    if (++mHitCount == 5) {
      dropHoney();
      kill(nullptr);
    }
    return true;
  }
  // Ordinary hits are passed on with a damage of 0; pressing and bombs are what send the bug to
  // its death state here.
  EnemyBase::damageCallback(source, 0.0f, part);
  if (source != nullptr && state != StateID::kAppear && state != StateID::kDead && startleable(source)) astonish(source);
  return false;
}

bool Obj::pressCallback(Creature* source, float, CollPart*) {
  if (source == nullptr || !source->isTuff()) return false;
  if (isEvent(EnemyFlagA::kPetrified)) {
    // A petrified bug can be crushed only once its stone is fitted; before that the press is
    // refused.
    if (mStoneObj != nullptr && mStoneObj->isFlag(EnemyStone::Obj::kFitted)) {
      dropHoney();
      kill(nullptr);
      return true;
    }
    return false;
  }
  // A second press on a dying bug must not restart its death.
  if (getCurrStateID() == StateID::kDead) return false;
  if (mFsm != nullptr) mFsm->transit(this, StateID::kDead, nullptr);
  mFlagsA |= EnemyFlagA::kLifeGauge;
  mLife = 0.0f;
  return true;
}

bool Obj::hipdropCallback(Creature* source, float damage, CollPart* part) { return pressCallback(source, damage, part); }

// Quakes and hip drops take the path of a press, so they too have no effect unless the source is a
// tuff.
bool Obj::earthquakeCallback(Creature* source, float strength) { return pressCallback(source, strength, nullptr); }

bool Obj::bombCallback(Creature* source, const Vector3f& direction, float damage) {
  if (getCurrStateID() == StateID::kDead) return false;
  // The base class decides first whether the bomb counts; if it refuses, the bug keeps its state
  // and life.
  if (!EnemyBase::bombCallback(source, direction, damage)) return false;
  if (mFsm != nullptr) mFsm->transit(this, StateID::kDead, nullptr);
  mFlagsA |= EnemyFlagA::kLifeGauge;
  mLife = 0.0f;
  return true;
}

// Movement and the group.
void Obj::setInitialTarget() {
  const float d = tamagoParms()->mInitialTargetDistance * (0.5f + 0.5f * rnd());
  mTargetPos = Vector3f(mPosition.x + sinByTable(mFaceDir) * d, mPosition.y, mPosition.z + cosByTable(mFaceDir) * d);
}

void Obj::setRandomTarget() {
  const float r1 = rnd();
  const float r2 = rnd();
  // The distance is 50 to 100 percent of the territory: with a territory of 100 and a draw of 0.5,
  // it is 75.
  const float radius = general(this).mTerritory() * (0.5f + 0.5f * r1);
  const float a = kTwoPi * r2;
  mTargetPos = mHomePosition + Vector3f(sinByTable(a) * radius, 0.0f, cosByTable(a) * radius);
}

void Obj::walkWobble() {
  mRotation.x *= 0.9f;
  mRotation.z *= 0.9f;
  const float s = general(this).mSpeed() * mSpeedFactor;
  const Parms* p = tamagoParms();
  mWobblePhase += p->mWobbleStep;
  if (mWobblePhase > 360.0f) mWobblePhase -= 360.0f;
  const float w = p->mWobbleAmplitude * mWobbleFactor * sinByTable(mWobblePhase) * mWobbleRamp * kPi / 180.0f;
  // The sway grows in from 0 over about ten steps, so a walk begins straight ahead; initWalk() has
  // to reset it for each walk.
  mWobbleRamp = mWobbleRamp + 0.1f < 1.0f ? mWobbleRamp + 0.1f : 1.0f;
  mTargetVelocity.x = sinByTable(mBaseDir + w) * s;
  mTargetVelocity.z = cosByTable(mBaseDir + w) * s;
  // The limit is compared with w as it stands, in radians.
  const float limit = general(this).mMaxTurnAngle() * mTurnFactor;
  const float clamped = w > limit ? limit : (w < -limit ? -limit : w);
  // Only the facing is limited. The velocity above follows the full sway, so the two can differ.
  mFaceDir = mBaseDir + wrapAngle(clamped);
  mRotation.y = mFaceDir;
}

void Obj::steerInAir() {
  // Steering depends on vertical speed: 25 gives normal turning, 50 or more gives double, and at
  // the top of the leap there is none.
  float a = musl_fabsf(mVelocity.y * 2.0f / 50.0f);
  if (a > 2.0f) a = 2.0f;
  const EnemyParmsBase::Parms& g = general(this);
  walkToTarget(mTargetPos, g.mSpeed() * 0.2f, g.mTurnRate() * a, g.mMaxTurnAngle() * a);
  mRotation.x *= 0.95f;
  mRotation.z *= 0.95f;
}

bool Obj::turnToTarget() {
  const float direction = wrapAngle(atan2ByTable(mTargetPos.x - mPosition.x, mTargetPos.z - mPosition.z));
  const float d = angleDifference(direction, mFaceDir);
  const EnemyParmsBase::Parms& g = general(this);
  float step = g.mTurnRate() * mTurnFactor * d;
  const float limit = g.mMaxTurnAngle() * mTurnFactor * kDegree;
  // The step is a share of the remaining angle, capped in radians. With a share of 0.1 and a cap
  // of 5 degrees, a gap of 1 radian turns by 0.087, not 0.1.
  if (musl_fabsf(step) > limit) step = step > 0.0f ? limit : -limit;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
  // Tests the gap from before this step's turn, so success may be reported one step after the
  // facing has come close enough.
  return musl_fabsf(d) < 0.1f;
}

bool Obj::isNearTarget(float radius) {
  const float dx = mTargetPos.x - mPosition.x;
  const float dz = mTargetPos.z - mPosition.z;
  return dx * dx + dz * dz < radius * radius;
}

void Obj::initWalk() {
  mWobbleRamp = 0.0f;
  // The direction is frozen here, and walkWobble() sways about it without turning it towards a
  // target.
  mBaseDir = mFaceDir;
}

void Obj::setLeader(Obj* leader) {
  // Setting the same leader again must do nothing, or birthFollowers() could throw a leader that
  // already leads itself back into its wait.
  if (mLeader == leader) return;
  mLeader = leader;
  // A newcomer joins the wait only if the leader is already in it, so startGroupWait() on the
  // leader has to come before the followers are born.
  if (leader != nullptr && leader->mGroupAppeared == 1) startGroupWait();
  mFlagsA &= ~EnemyFlagA::kCulling;
}

void Obj::startGroupWait() {
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
  mGroupAppeared = 1;
  mBouncePending = 1;
}

bool Obj::isGroupNoticed() {
  if (pictureBook()) return true;
  // Distances are measured from the group's leader, so the members agree on whether someone is
  // near.
  Obj* r = root();
  const float range = proper().mNoticeRange();
  if (EnemyFunc::getNearestTuff(r, 180.0f, range) != nullptr) return true;
  return EnemyFunc::getNearestNavi(r, 180.0f, range) != nullptr;
}

void Obj::callFollowers() {
  if (!isLeader() || mMgr == nullptr) return;
  // The ten include the leader, so nine followers appear.
  static_cast<Mgr*>(mMgr)->birthFollowers(this, 10, false);
}

void Obj::astonishTuffs() {
  if (!isLeader() || tuffMgr == nullptr) return;
  const float r = tamagoParms()->mAstonishRadius;
  for (int i = 0; i < tuffMgr->mMax; ++i) {
    if (!tuffMgr->isLive(i)) continue;
    Tuff* t = &tuffMgr->mArray[i];
    if (!EnemyFunc::isTarget(t)) continue;
    const Vector3f at = t->getPosition();
    // Height is ignored: a live target tuff within the radius in x and z is startled, however far
    // above or below.
    const float dx = at.x - mPosition.x;
    const float dz = at.z - mPosition.z;
    if (dx * dx + dz * dz < r * r) astonish(t);
  }
}

void Obj::dropHoney() {
  if (pictureBook()) return;
  mRecordStats = 1;
  if (rnd() > proper().mHoneyRate()) return;
  const float s = 50.0f * sinByTable(mFaceDir);
  const Vector3f throwVelocity(s, 200.0f, s);
  if (ItemHoney::mgr == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  ItemHoney::Item* honey = ItemHoney::mgr->birth();
  if (honey == nullptr) return;
  honey->init(nullptr);
  honey->mHoneyKind = 0;
  honey->setPosition(mPosition + Vector3f(0.0f, 2.0f, 0.0f), false);
  honey->setVelocity(throwVelocity);
}

void Obj::createAppearEffect() {
  efx::TTamagoAp effect(mModel != nullptr ? mModel->getMatrix(0) : nullptr);
  efx::Arg at(mPosition);
  if (effect.mMtx != nullptr) effect.create(&at);
  // Raised even when there is no matrix and no effect was made.
  ++mAppearEffects;
}

void Obj::createHideEffect() {
  efx::TUjinkoHd effect(mModel != nullptr ? mModel->getMatrix(0) : nullptr);
  efx::Arg at(mPosition);
  if (effect.mMtx != nullptr) effect.create(&at);
  ++mHideEffects;
}

// The manager.
Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("タマゴムシマネージャ"); }

void Mgr::doAlloc(int count) { mObjects = new Obj[count]; }

void Mgr::createParms() { init(new Parms()); }

EnemyBase* Mgr::birth(EnemyBirthArg& arg) {
  auto* o = static_cast<Obj*>(EnemyMgrBase::birth(arg));
  if (o == nullptr) return nullptr;
  o->init(nullptr);
  // Must follow init(), which clears the leader link.
  o->setLeader(o);
  return o;
}

Obj* Mgr::birthGroup(EnemyBirthArg& arg, int count, const Vector3f& velocity) {
  int free = 0;
  for (int i = 0; i < mMaxObjects; ++i) {
    if (!getEnemy(i)->isEvent(EnemyFlagA::kInUse)) ++free;
  }
  // The slots are counted first, so a group that would not fit is not started at all.
  if (free < count) return nullptr;
  auto* leader = static_cast<Obj*>(EnemyMgrBase::birth(arg));
  if (leader == nullptr) return nullptr;
  leader->init(nullptr);
  // Before birthFollowers(), so that the followers find the leader waiting and join in.
  leader->startGroupWait();
  leader->setVelocity(velocity);
  birthFollowers(leader, count, true);
  return leader;
}

void Mgr::birthFollowers(Obj* leader, int count, bool jump) {
  if (leader == nullptr) {
    Sys::panic("tamagoMushi", __LINE__, "T2Assert");
    return;
  }
  leader->setLeader(leader);
  leader->onSetPosition(leader->mPosition);
  leader->mFaceDir = 0.0f;
  leader->mRotation.y = 0.0f;
  (void)rnd();
  // A thrown group starts on a tight ring of 10, the sign only swapping sides. The others are
  // spread from 9 to 45 units out by the random factor below.
  const float radius = jump ? -10.0f : 45.0f;
  float e = 1.0f;
  const Vector3f l = leader->mPosition;
  // The leader is part of the count, so a count of 10 gives nine followers, 36 degrees apart.
  for (int i = 0; i <= count - 2; ++i) {
    if (!jump) e = 0.2f + 0.8f * rnd();
    const float a = static_cast<float>(i) * kTwoPi / static_cast<float>(count);
    EnemyBirthArg arg;
    arg.mPosition = Vector3f(l.x + sinByTable(a) * radius * e, l.y, l.z + cosByTable(a) * radius * e);
    // In a group that is not thrown, every second follower faces along its angle and the rest face
    // the mirrored one; thrown followers all use the mirrored one.
    arg.mFaceDir = !jump && i % 2 == 0 ? a : -a;
    auto* f = static_cast<Obj*>(EnemyMgrBase::birth(arg));
    if (f == nullptr) continue;
    f->init(nullptr);
    if (jump) f->setVelocity(leader->getVelocity());
    f->setLeader(leader);
  }
}

Obj* Mgr::birthScatterGroup(EnemyBirthArg& arg, int count, const Vector3f& velocity, float spread) {
  // No slots are counted beforehand here, so when they run out the group is smaller than asked for
  // but still returned.
  auto* leader = static_cast<Obj*>(EnemyMgrBase::birth(arg));
  if (leader == nullptr) return nullptr;
  leader->init(nullptr);
  leader->startGroupWait();
  leader->setVelocity(velocity);
  birthScatterFollowers(leader, count, true, spread);
  return leader;
}

void Mgr::birthScatterFollowers(Obj* leader, int count, bool jump, float spread) {
  if (leader == nullptr) {
    Sys::panic("tamagoMushi", __LINE__, "T2Assert");
    return;
  }
  leader->setLeader(leader);
  leader->onSetPosition(leader->mPosition);
  leader->mFaceDir = 0.0f;
  leader->mRotation.y = 0.0f;
  const Vector3f l = leader->mPosition;
  for (int i = 0; i <= count - 2; ++i) {
    const float e = 0.2f + 0.8f * rnd();
    const float f = kTwoPi * rnd();
    const float a = static_cast<float>(i) * kTwoPi / static_cast<float>(count);
    EnemyBirthArg arg;
    arg.mPosition = Vector3f(l.x + sinByTable(a) * 50.0f * e, l.y, l.z + cosByTable(a) * 50.0f * e);
    arg.mFaceDir = f;
    auto* o = static_cast<Obj*>(EnemyMgrBase::birth(arg));
    if (o == nullptr) continue;
    o->init(nullptr);
    if (jump) {
      Vector3f v = leader->getVelocity();
      const float u = spread * rnd();
      // Of every three followers, one is thrown higher than the leader and two lower, each by up
      // to the spread.
      v.y += i % 3 == 0 ? u : -u;
      o->setVelocity(v);
    }
    o->setLeader(leader);
    const float r4 = rnd();
    const float r5 = rnd();
    // Set after init() and the wait. The random tilt in x and z fades in steerInAir() and
    // walkWobble(), or is cleared by the hop on the first bounce.
    o->mRotation = Vector3f(kTwoPi * r5, f, kTwoPi * r4);
  }
}

}  // namespace Game::TamagoMushi
