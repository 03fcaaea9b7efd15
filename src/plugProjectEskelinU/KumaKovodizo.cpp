// The KumaKovodizo's object and manager: finding and joining its parent,
// its place in the parent's line, its targets, the bite and the shake-off.
#include "Game/KumaKovodizo.h"

#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyTargeting.h"
#include "Game/GameSystem.h"
#include "Game/ShadowMgr.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game::KumaKovodizo {

namespace {

using EnemyTargeting::kDegree;

constexpr const char* kFile = "plugProjectEskelinU/KumaKovodizo";

const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }

// The model's joint of that name; a model without it is the fatal report
// "T2Assert", then null.
SysShape::Joint* joint(EnemyBase* enemy, const char* name) {
  SysShape::Joint* j = enemy->mModel != nullptr ? enemy->mModel->getJoint(name) : nullptr;
  if (j == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  return j;
}

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mPoisonDamage(this, makeFourCharId("fp01"), "白タフレット", 300.0f, 0.0f, 10000.0f) {}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
  mRelation = new VodizoRelation(this);
}

// The machine registers its states first, and doUpdate runs no state while mCurrentState is null,
// so nothing is stepped until onInit has started the machine.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~EnemyFlagA::kCulling;
  mJaw = joint(this, "ago");
  findParent();
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
  if (gameSystem != nullptr && gameSystem->mMode == kModePictureBook) {
    // StateWait::init has just started the wait motion, so the random frame has to be set after
    // it. A draw of 16384 gives 16384 / 32768 * 50 = frame 25, so that several of them do not move
    // in step.
    setMotionFrame(static_cast<float>(qstl::rng::rand()) / 32768.0f * 50.0f);
  }
}

void Obj::onKill(CreatureKillArg* arg) {
  // Leaving the line lets those behind move up, because computeFollowPoint counts places anew from
  // the children still in it.
  mRelation->remove();
  EnemyBase::onKill(arg);
}

void Obj::getShadowParam(ShadowParam& param) {
  const Matrix34* m = mJaw != nullptr ? mJaw->getWorldMatrix() : nullptr;
  const Vector3f at = m != nullptr ? m->getColumn(3) : mPosition;
  param.mPosition = Vector3f(at.x, mPosition.y + 5.0f, at.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = getLifecycleStateID() == EnemyLifecycle::kEarthquake ? 50.0f : 20.0f;
  param.mRadius = 10.0f;
}

void Obj::doUpdate() {
  // Home is wherever it stands now, not its birthplace; it is renewed before the state runs.
  mHomePosition = mPosition;
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  mMouthSlots.update();
}

void Obj::initMouthSlots() {
  mMouthSlots.alloc(1);
  // Without its joint the mouth stays empty.
  if (joint(this, "kamu") == nullptr) return;
  mMouthSlots.setup(0, mModel, "kamu");
  if (MouthCollPart* slot = mMouthSlots.getSlot(0)) {
    slot->mBaseRadius = 15.0f;
    slot->mRadius = 15.0f;
  }
}

void Obj::initWalkSmokeEffect() {
  // A foot without its joint makes no walking smoke.
  mWalkSmoke.alloc(2);
  if (joint(this, "asiL") != nullptr) mWalkSmoke.setup(0, mModel, "asiL", 4.0f);
  if (joint(this, "asiR") != nullptr) mWalkSmoke.setup(1, mModel, "asiR", 4.0f);
}

bool Obj::pressCallback(Creature*, float, CollPart*) {
  if (!isAlive() || isEvent(EnemyFlagA::kPetrified) || getCurrStateID() < StateID::kWait) return false;
  if (mFsm != nullptr) mFsm->transit(this, StateID::kPress, nullptr);
  return true;
}

void Obj::findParent() {
  EnemyMgrBase* parents = generalEnemyMgr != nullptr ? generalEnemyMgr->getEnemyMgr(KumaVodizo::kType) : nullptr;
  KumaVodizo::Obj* winner = nullptr;
  if (parents != nullptr) {
    const EnemyParmsBase::Parms& g = general(this);
    // The angle counts to either side of the facing: a search angle of 60 takes in parents across
    // a 120 degree sector.
    const float halfAngle = g.mSearchAngle() * kDegree;
    // Starting from the search distance makes it the outer limit too, since a parent wins only
    // when strictly nearer than the best so far. With a limit of 200 and parents at 250, 120 and
    // 150, the one at 120 wins.
    float best = g.mSearchDistance();
    for (void* at = parents->getStart(); at != parents->getEnd(); at = parents->getNext(at)) {
      auto* parent = static_cast<KumaVodizo::Obj*>(parents->get(at));
      if (!parent->isAlive()) continue;
      const Vector3f p = parent->getPosition();
      const float dx = p.x - mPosition.x;
      const float dz = p.z - mPosition.z;
      if (musl_fabsf(angleDifference(atan2Radian(dx, dz), mFaceDir)) > halfAngle) continue;
      const float distance = musl_sqrtf(dx * dx + dz * dz);
      if (distance < best) {
        best = distance;
        winner = parent;
      }
    }
  }
  // With no parent in the sector it leaves its line, even if the old parent is alive but now
  // behind it or too far off.
  if (winner == nullptr) {
    mRelation->remove();
    return;
  }
  VodizoRelation* line = winner->getVodizoRelation();
  // A cub already in the right line returns early and so keeps its place among the children; a
  // remove and add would enter it anew.
  if (line == nullptr || mRelation->getParent() == line) return;
  mRelation->remove();
  line->add(mRelation);
}

bool Obj::computeFollowPoint() {
  findParent();
  auto* line = static_cast<VodizoRelation*>(mRelation->getParent());
  if (line == nullptr || line->mOwner == nullptr) return false;
  int place = 0;
  for (CNode* node = line->getChild(); node != nullptr && node != mRelation; node = node->getNext()) ++place;
  const Vector3f parent = line->mOwner->getPosition();
  float dx = mPosition.x - parent.x;
  float dz = mPosition.z - parent.z;
  const float length = musl_sqrtf(dx * dx + dz * dz);
  // Standing exactly on the parent gives length 0; the division is skipped, dx and dz stay 0 and
  // the follow point is the parent's own position.
  if (length > 0.0f) {
    dx /= length;
    dz /= length;
  }
  // Places lie 10 apart on the cub's own side of the parent, the first 15 away. A cub 30 in x and
  // 40 in z from the parent has direction (0.6, 0.8); at place 2 the radius is 35 and the point
  // lies 21 and 28 from the parent.
  const float r = 10.0f * static_cast<float>(place) + 15.0f;
  mFollowPoint = Vector3f(parent.x + dx * r, parent.y, parent.z + dz * r);
  return true;
}

Creature* Obj::findTarget() {
  const EnemyParmsBase::Parms& g = general(this);
  mTargetCreature = EnemyFunc::getNearestTuffOrNavi(this, g.mSightAngle(), g.mSightDistance());
  return mTargetCreature;
}

bool Obj::inBitingPosition(Creature* target) {
  const EnemyParmsBase::Parms& g = general(this);
  return isTargetInSight(target, g.mAttackRange(), g.mAttackAngle());
}

void Obj::turnToward(const Vector3f& point) {
  const EnemyParmsBase::Parms& g = general(this);
  float direction = atan2Radian(point.x - mPosition.x, point.z - mPosition.z);
  if (direction < 0.0f) direction += 2.0f * 3.1415927f;
  // The step is a share of the remaining angle, so the turn slows as it closes in, and the limit
  // caps large ones. With 1 radian left, a rate of 0.1 and a limit of 3 degrees, 0.1 is cut to
  // about 0.052.
  float d = angleDifference(direction, mFaceDir) * g.mTurnRate();
  const float limit = g.mMaxTurnAngle() * 3.1415927f / 180.0f;
  if (musl_fabsf(d) > limit) d = d > 0.0f ? limit : -limit;
  mFaceDir = wrapAngle(mFaceDir + d);
  mRotation.y = mFaceDir;
}

// The order is the priority: shaking off, then a target, then the place by the parent, and waiting
// when none applies. StateAttack and StateFlick ask this at the end of their motion.
int Obj::chooseNext() {
  if (isShakeOffTime(false)) return StateID::kFlick;
  if (Creature* target = findTarget()) return inBitingPosition(target) ? StateID::kAttack : StateID::kWalk;
  if (computeFollowPoint()) {
    const float dx = mFollowPoint.x - mPosition.x;
    const float dz = mFollowPoint.z - mPosition.z;
    const float home = general(this).mHomeRange();
    // Squared lengths save the root: with a home range of 20, a point 12 and 9 away gives 225
    // against 400, near enough to wait.
    return dx * dx + dz * dz < home * home ? StateID::kWait : StateID::kWalkPath;
  }
  return StateID::kWait;
}

void Obj::bite() {
  const EnemyParmsBase::Parms& g = general(this);
  const int hit = EnemyFunc::attackNavi(this, g.mAttackHitRange(), g.mAttackHitAngle(), g.mAttackDamage(), nullptr);
  EnemyFunc::EatTuffletDefaultCondition condition(this);
  const int eaten = EnemyFunc::eatTuff(this, &condition);
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), mFaceDir);
  // The motion changes but the state stays kAttack, so StateAttack::exec goes on reading key
  // events from the missed bite.
  if (hit == 0 && eaten == 0) startMotion(Motion::kMissedBite, nullptr);
}

void Obj::shakeOff() {
  const EnemyParmsBase::Parms& g = general(this);
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), mFaceDir);
  EnemyFunc::flickNearbyTuff(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), mFaceDir);
  EnemyFunc::flickNearbyNavi(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), mFaceDir);
  mInstantDamage = 0.0f;
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("チビクママネージャ"); }

}  // namespace Game::KumaKovodizo
