// The DangoMushi's object: its targets, walking and rolling, its body and
// claw parts, the crash with its rocks and egg, and its shadow and colour.
#include "Game/DangoMushi.h"

#include "Game/CameraMgr.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/CPlate.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "TSM/EnemyBoss.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/TriDivider.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::DangoMushi {

namespace {

// Drives a boss that strikes with a claw, curls up to roll, and goes into its kTurn state when it
// hits a wall hard enough. doUpdate runs the state machine first, then eases the map radius and
// checks the hand for smoke. The states share flags with the callbacks: mIsRolling decides whether
// contact presses and whether walls matter, and mIsClawActive arms the claw. shutBody sets an
// attribute on the two body parts, the parts that take damage while it is not petrified, and
// onStoneEnd reads it back to decide on invincibility.
constexpr const char* kFile = "plugProjectEskelinU/DangoMushi";
// Radians per degree, 1/180 times pi: the angle parameters are in degrees, the facing in radians.
constexpr float kDegree = 0.0055555557f * 3.1415927f;
constexpr float kPi = 3.1415927f;
constexpr int kRockType = 19;
constexpr int kEggType = 37;
constexpr int kRockCount = 10;

// From 0 up to but not including 1, given a rand() of 0 to 32767. The egg's chance relies on that
// upper end.
float random01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }
bool pictureBook() { return gameSystem != nullptr && gameSystem->mMode == kModePictureBook; }
bool partIs(const CollPart* part, const char (&id)[5]) {
  return part != nullptr && part->mPartId.mId == makeFourCharId(id);
}
bool isClawPart(const CollPart* part) {
  // Only the first three characters are compared, so the fourth may differ from one claw part to
  // the next.
  return part != nullptr && part->mPartId.mStr[0] == 'h' && part->mPartId.mStr[1] == 'a' && part->mPartId.mStr[2] == 'R';
}
Vector3f normalised(Vector3f v) {
  const float l = musl_sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector comes back unchanged, which avoids dividing by zero.
  return l > 0.0f ? v * (1.0f / l) : v;
}

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mRollSpeed(this, makeFourCharId("fp01"), "ローリング移動速度", 200.0f, 0.0f, 500.0f),
      mRollTurnRate(this, makeFourCharId("fp02"), "ローリング回転速度率", 0.1f, 0.0f, 1.0f),
      mRollMaxTurn(this, makeFourCharId("fp03"), "ローリング回転最大速度", 10.0f, 0.0f, 360.0f),
      mOnBackTime(this, makeFourCharId("fp10"), "ひっくり返り時間", 7.5f, 0.0f, 30.0f) {}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  // Stays null until the machine is started, and doUpdate does not run the machine before then.
  mCurrentState = nullptr;
}

SysShape::Joint* Obj::joint(const char* name) {
  SysShape::Joint* j = mModel != nullptr ? mModel->getJoint(name) : nullptr;
  if (j == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  return j;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  // The normal condition: onStoneStart lifts it and onStoneEnd puts it back, apart from one case
  // in kTurn.
  mFlagsA |= EnemyFlagA::kInvincible;
  mFlagsA &= ~EnemyFlagA::kCulling;
  mIsRolling = false;
  mIsClawActive = false;
  mIsHandDown = false;
  mStateTimer = 0.0f;
  mAppearRatio = 0.0f;
  mNextState = -1;
  mWanderTarget = Vector3f(0.0f, 0.0f, 0.0f);
  mLastVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  if (mCollTree != nullptr) {
    CollPart* parts[CollTree::kNearestLimit];
    const int n = mCollTree->collectParts(parts, CollTree::kNearestLimit);
    for (int i = 0; i < n; ++i) {
      // The claw parts are made tubes here, and collisionCallback picks them out with the same
      // test.
      if (isClawPart(parts[i])) parts[i]->mKind = CollPart::kTube;
    }
  }
  // Opening only writes the attribute; the part of shutBody that throws off stuck creatures is not
  // reached.
  shutBody(false);
  setCurled(false);
  if (TSM::EnemyBoss* boss = TSM::EnemyBoss::of(getJAIObject())) boss->setActive(false);
  mHand = joint("hand_R");
  mArm = joint("arm_R02");
  mStomach = joint("stomach");
  mWorldRoot = joint("world_root");
  // The effect keeps a pointer to the joint's matrix and so follows the hand. That is why the
  // joints are looked up first.
  mWallBreakEffect.mMtx = mHand != nullptr ? mHand->getWorldMatrix() : nullptr;
  mClawEffect.mMtx = mArm != nullptr ? mArm->getWorldMatrix() : nullptr;
  mRunEffect.setPosition(&mPosition);
  if (shadowMgr != nullptr) shadowMgr->disableShadow(this);
  if (mFsm != nullptr) mFsm->start(this, pictureBook() ? StateID::kAppear : StateID::kStay, nullptr);
  auto* mgr = static_cast<Mgr*>(mMgr);
  if (mgr != nullptr && mgr->mColourAnimation != nullptr) mMaterialAnimator.start(mgr->mColourAnimation);
}

void Obj::onKill(CreatureKillArg* arg) {
  mRunEffect.fade();
  EnemyBase::onKill(arg);
}

void Obj::collisionCallback(CollEvent& event) {
  Creature* other = event.mCollidingCreature;
  // A petrified boss hurts nobody on contact, but the event is still recorded at the end.
  if (other != nullptr && !isEvent(EnemyFlagA::kPetrified)) {
    if (mIsRolling) {
      // Rolling presses only creatures that have a bounce triangle; others are passed over.
      if (other->mBounceTriangle != nullptr) {
        InteractPress press(this, parms()->mGeneral.mAttackDamage(), nullptr);
        other->stimulate(press);
      }
    } else if (mIsClawActive && isClawPart(event.mThisPart)) {
      clawHit(other);
    }
  }
  setCollEvent(event);
}

void Obj::clawHit(Creature* creature) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // Tuffs of colour kind 3 are flicked away, while captains and the other Tuffs are blown off by
  // InteractHanaChirashi. Any other creature is left alone.
  const bool black = creature->isTuff() && static_cast<Tuff*>(creature)->mColourKind == 3;
  if (creature->isNavi() || (creature->isTuff() && !black)) {
    const Vector3f d = creature->getPosition() - mPosition;
    const Vector3f u = normalised(Vector3f(d.x, 0.0f, d.z));
    // 300 outwards along the ground and 300 up. For a creature exactly above or below, the outward
    // part is zero and the throw goes straight up.
    InteractHanaChirashi blow(this, g.mAttackDamage(), Vector3f(300.0f * u.x, 300.0f, 300.0f * u.z));
    creature->stimulate(blow);
  } else if (black) {
    const Vector3f at = creature->getPosition();
    // The angle handed over points from the creature towards the boss.
    InteractFlick flick(this, g.mShakeOffForce(), g.mShakeOffDamage(),
                        atan2Radian(mPosition.x - at.x, mPosition.z - at.z));
    creature->stimulate(flick);
  }
}

void Obj::getShadowParam(ShadowParam& param) {
  const Matrix34* m = mWorldRoot != nullptr ? mWorldRoot->getWorldMatrix() : nullptr;
  const Vector3f at = m != nullptr ? m->getColumn(3) : mPosition;
  // Follows the root joint sideways but takes its height from the creature, so vertical motion of
  // the joint does not lift the shadow.
  param.mPosition = Vector3f(at.x, mPosition.y + 10.0f, at.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = getLifecycleStateID() == EnemyLifecycle::kEarthquake ? 100.0f : 50.0f;
  // Grows with the appearance: a ratio of 0.5 gives 22.5, and the full ratio 45.
  param.mRadius = mAppearRatio * 45.0f;
}

bool Obj::needShadow() {
  if (EnemyBase::needShadow()) return true;
  const int state = getCurrStateID();
  // Keeps the shadow during kStay and kAppear even when the base class would drop it, as long as
  // the appearance has begun.
  return mAppearRatio > 0.0f && (state == StateID::kStay || state == StateID::kAppear);
}

void Obj::updateAnimator() {
  if (mAnimator == nullptr) return;
  static SysShape::BlendLinearFun linear;
  const float t = frameTime();
  // The first rate is twice the other two: at 1/30 of a second a frame they come to 2, 1 and 1.
  mProperAnimator->animate(&linear, 60.0f * t, 30.0f * t, 30.0f * t);
  if (mModel != nullptr && mModel->mJointCount > 0 && mModel->mJoints != nullptr &&
      mModel->mJoints[0].mKitJoint != nullptr) {
    mModel->mJoints[0].mKitJoint->mMtxCalc = mAnimator->getCalc();
  }
}

void Obj::doUpdate() {
  // The state goes first, so the radius and the hand smoke below act on the flags it has just set.
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  updateCollisionRadius();
  updateHandSmoke();
}

void Obj::doUpdateCommon() {
  // Taken before the base update, so that wallCallback can judge an impact by the speed from
  // before it. The vertical part is dropped, and falling does not count.
  mLastVelocity = Vector3f(mVelocity.x, 0.0f, mVelocity.z);
  EnemyBase::doUpdateCommon();
  if (TSM::EnemyBoss* boss = TSM::EnemyBoss::of(getJAIObject())) boss->setStuckFlag(mStuckCount > 0);
}

void Obj::changeMaterial() {
  Q3DModel* model = mModel != nullptr ? mModel->mModel : nullptr;
  if (model == nullptr) return;
  model->calcMaterial();
  if (mMaterialAnimator.mAnimation != nullptr) mMaterialAnimator.animate(30.0f);
  model->diffMaterials();
}

// Without its joint the claw makes no walking smoke.
void Obj::initWalkSmokeEffect() {
  mWalkSmoke.alloc(1);
  if (joint("hand_L") != nullptr) mWalkSmoke.setup(0, mModel, "hand_L", 7.5f);
}

bool Obj::damageCallback(Creature* source, float damage, CollPart* part) {
  if (source == nullptr || !source->isTuff()) return false;
  // Petrified, the boss takes damage on any part; otherwise only bod0 and bod1 count, and a hit
  // elsewhere returns false without damage.
  if (!isEvent(EnemyFlagA::kPetrified)) {
    if (!partIs(part, "bod0") && !partIs(part, "bod1")) return false;
    efx::TDangoDamage effect(mStomach != nullptr ? mStomach->getWorldMatrix() : nullptr);
    efx::Arg at(mPosition);
    if (effect.mMtx != nullptr) effect.create(&at);
  }
  addDamage(damage, 1.0f);
  return true;
}

void Obj::onStoneStart() {
  EnemyBase::onStoneStart();
  mFlagsA &= ~EnemyFlagA::kInvincible;
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  EnemyFunc::flickStickTuff(this, 1.0f, 10.0f, 0.0f, -1000.0f);
  CollPart* body = mCollTree != nullptr ? mCollTree->getCollPart(makeFourCharId("bod0")) : nullptr;
  // shutBody writes this attribute when it opens the body, so the part itself tells whether the
  // boss is open.
  const bool open = body != nullptr && body->mAttribute.mId == makeFourCharId("st__");
  // A boss that is in kTurn with its body open stays vulnerable after petrification; in every
  // other case the invincibility lifted by onStoneStart returns.
  if (!(getCurrStateID() == StateID::kTurn && open)) mFlagsA |= EnemyFlagA::kInvincible;
}

void Obj::wallCallback(MoveInfo& info) {
  if (!mIsRolling) return;
  const Vector3f v = mLastVelocity;
  const float speed = musl_sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
  // Slow contact is ignored, and the test also keeps the division below away from zero.
  if (!(speed > 100.0f)) return;
  const Vector3f n = info.mWallNormal;
  const float dot = (v.x * n.x + v.y * n.y + v.z * n.z) / speed;
  // Only a fairly direct hit counts: the motion must be within 60 degrees of head-on. Head-on
  // gives -1, 45 degrees about -0.71, and exactly 60 degrees is refused.
  if (!(dot < -0.5f)) return;
  efx::TDangoCrash crash;
  // Moved 60 units against the wall normal, from the body's centre towards the wall.
  efx::ArgDir arg(Vector3f(mPosition.x - 60.0f * n.x, mPosition.y, mPosition.z - 60.0f * n.z), n);
  crash.create(&arg);
  ++mCrashes;
  if (mFsm != nullptr) mFsm->transit(this, StateID::kTurn, nullptr);
}

// Must cover the same effects as doEffectsResume, or one of them would stay hidden.
void Obj::doEffectsSuspend() {
  mWallBreakEffect.setDrawOff();
  mClawEffect.setDrawOff();
  mRunEffect.setDrawOff();
}

void Obj::doEffectsResume() {
  mWallBreakEffect.setDrawOn();
  mClawEffect.setDrawOn();
  mRunEffect.setDrawOn();
}

Creature* Obj::findTarget() {
  // The picture book gets no target, and mTargetCreature keeps its earlier value there. Otherwise
  // the field is replaced on each call, by null when nobody is in sight.
  if (pictureBook()) return nullptr;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  mTargetCreature = EnemyFunc::getNearestTuffOrNavi(this, g.mSightAngle(), g.mSightDistance());
  return mTargetCreature;
}

bool Obj::inStrikingPosition(Creature* target) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const Vector3f d = target->getPosition() - mPosition;
  if (!(musl_sqrtf(d.x * d.x + d.y * d.y + d.z * d.z) < g.mAttackRange())) return false;
  // The attack angle applies to each side: 30 accepts 30 degrees left or right of the facing, the
  // edge included.
  return musl_fabsf(angleDifference(atan2Radian(d.x, d.z), mFaceDir)) <= g.mAttackAngle() * kDegree;
}

float Obj::turnToward(const Vector3f& point, float rate, float maxDegrees) {
  const float d = angleDifference(atan2Radian(point.x - mPosition.x, point.z - mPosition.z), mFaceDir);
  // Turns by a share of the gap, then caps it: at rate 0.1 and 10 degrees, a gap of 1 radian turns
  // 0.1, while 2.5 would turn 0.25 and is cut to about 0.175.
  float turn = d * rate;
  const float limit = maxDegrees * kDegree;
  if (turn > limit) turn = limit;
  if (turn < -limit) turn = -limit;
  mFaceDir = wrapAngle(mFaceDir + turn);
  mRotation.y = mFaceDir;
  // The gap from before the turn, not what is left of it.
  return d;
}

void Obj::forward(float speed) {
  // Angle 0 points along +z, matching the atan2Radian(x, z) calls. The vertical target velocity is
  // left untouched.
  mTargetVelocity.x = sinByTable(mFaceDir) * speed;
  mTargetVelocity.z = cosByTable(mFaceDir) * speed;
}

void Obj::stopMoving() {
  mTargetVelocity.x = 0.0f;
  mTargetVelocity.z = 0.0f;
}

void Obj::pickWanderTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // Between the home range and the territory: with 50 and 250, a draw of 0.25 gives 100.
  const float r = g.mHomeRange() + random01() * (g.mTerritory() - g.mHomeRange());
  // Starts from the boss's bearing as seen from home and adds 90 to 270 degrees, so the point lies
  // on the far side of home.
  const float angle = atan2Radian(mPosition.x - mHomePosition.x, mPosition.z - mHomePosition.z) + kPi / 2.0f +
                      random01() * kPi;
  mWanderTarget = Vector3f(mHomePosition.x + sinByTable(angle) * r, mHomePosition.y,
                           mHomePosition.z + cosByTable(angle) * r);
}

bool Obj::wanderTargetReached() {
  const float dx = mWanderTarget.x - mPosition.x;
  const float dz = mWanderTarget.z - mPosition.z;
  return dx * dx + dz * dz < 25.0f * 25.0f;
}

void Obj::setCurled(bool curled) {
  mIsCurled = curled;
  // Sets the radius at once, in the parameter block and not in the object, so any reader of that
  // block sees the change.
  parms()->mGeneral.mMapCollRadius.mValue = curled ? 60.0f : 120.0f;
}

void Obj::updateCollisionRadius() {
  float& r = parms()->mGeneral.mMapCollRadius.mValue;
  // 250 units a second: the 60 between the two radii take 0.24 seconds. The clamps below stop the
  // radius at exactly 60 or 120.
  const float step = 250.0f * frameTime();
  if (mIsCurled) {
    r = r - step < 60.0f ? 60.0f : r - step;
  } else {
    r = r + step > 120.0f ? 120.0f : r + step;
  }
}

void Obj::updateHandSmoke() {
  const int state = getCurrStateID();
  // In other states mIsHandDown keeps its last value.
  if (state != StateID::kMove && state != StateID::kAttack) return;
  const Matrix34* m = mHand != nullptr ? mHand->getWorldMatrix() : nullptr;
  if (m == nullptr) return;
  // The axes are normalised so that any scale in the joint does not stretch the offsets below,
  // which are in world units.
  const Vector3f x = normalised(m->getColumn(0));
  const Vector3f y = normalised(m->getColumn(1));
  const Vector3f p = m->getColumn(3) + x * 42.5f - y * 12.5f;
  const float h = p.y - (mapMgr != nullptr ? mapMgr->getHeight(p) : 0.0f);
  // Two heights keep one step from puffing twice: the hand must rise above 30 before a drop below
  // 25 counts again. Heights of 40, 24, 28 and 24 give a single puff.
  if (mIsHandDown && h > 30.0f) {
    mIsHandDown = false;
  } else if (!mIsHandDown && h < 25.0f) {
    mIsHandDown = true;
    // Placed under the hand but at the boss's own height.
    createDownEffect(Vector3f(p.x, mPosition.y, p.z), 0.68f);
  }
}

void Obj::shutBody(bool shut) {
  const FourCharId code(makeFourCharId(shut ? "_t__" : "st__"));
  for (std::uint32_t id : {makeFourCharId("bod0"), makeFourCharId("bod1")}) {
    CollPart* part = mCollTree != nullptr ? mCollTree->getCollPart(id) : nullptr;
    if (part != nullptr) part->mAttribute = code;
  }
  // Throwing creatures off is for shutting alone, and only while something is stuck and the boss
  // is alive.
  if (!shut || mStuckCount <= 0 || !(mLife > 0.0f)) return;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  Stickers stickers(this);
  for (void* at = stickers.getStart(); at != stickers.getEnd(); at = stickers.getNext(at)) {
    Creature* creature = stickers.get(at);
    if (creature == nullptr || !creature->isTuff()) continue;
    if (static_cast<Tuff*>(creature)->mColourKind == 3) {
      // Kind 3 is flicked backwards, opposite to the facing; the other Tuffs are blown forwards
      // and up at 150 each.
      InteractFlick flick(this, g.mShakeOffForce(), g.mShakeOffDamage(), wrapAngle(mFaceDir + kPi));
      creature->stimulate(flick);
    } else {
      InteractHanaChirashi blow(this, g.mAttackDamage(),
                                Vector3f(150.0f * sinByTable(mFaceDir), 150.0f, 150.0f * cosByTable(mFaceDir)));
      creature->stimulate(blow);
    }
  }
}

void Obj::rollStep() {
  const Parms::ProperParms& p = proper();
  // With nobody found, the point ahead along the present target velocity keeps the roll on its
  // course.
  Vector3f target = mPosition + mTargetVelocity;
  // The nearest captain comes first; the search all round for a Tuff is made only when there is
  // none.
  if (Navi* navi = t2_nearest_navi(this)) {
    target = navi->getPosition();
  } else if (Creature* c = EnemyFunc::getNearestTuffOrNavi(this, 180.0f, parms()->mGeneral.mSightDistance())) {
    target = c->getPosition();
  }
  turnToward(target, p.mRollTurnRate(), p.mRollMaxTurn());
  forward(p.mRollSpeed());
  float k = 1.0f;
  if (mWall != nullptr) {
    const float speed = musl_sqrtf(mVelocity.x * mVelocity.x + mVelocity.z * mVelocity.z);
    // Against a wall the state timer runs three times as fast, or five times when the boss is
    // nearly stopped, so a limit set on it is reached sooner. At 1/30 of a second a frame that
    // adds 0.1 or about 0.17.
    k = speed < 100.0f ? 5.0f : 3.0f;
  }
  mStateTimer += frameTime() * k;
}

void Obj::dropRocksAndEgg() {
  // The egg's chance: the picked captain's followers among the field's
  // tuffs (no egg without any).
  Navi* navi = t2_nearest_navi(this);
  const int field = tuffMgr != nullptr ? tuffMgr->getChildCount() : 0;
  const int following = navi != nullptr && navi->mPlate != nullptr ? navi->mPlate->mUsedCount : 0;
  // With 30 followers among 60 Tuffs the chance is 0.5. An empty field gives 0 and avoids the
  // division.
  const float chance = field > 0 ? static_cast<float>(following) / static_cast<float>(field) : 0.0f;
  // The draw is below 1, so a chance of 1 gives an egg every time and a chance of 0 none.
  const int eggs = random01() < chance ? 1 : 0;
  // The rocks fall round the captain, else round the nearest creature within 500, else at home.
  // The egg uses home in all cases.
  Vector3f rockCentre = mHomePosition;
  if (navi != nullptr) {
    rockCentre = navi->getPosition();
  } else if (Creature* c = EnemyFunc::getNearestTuffOrNavi(this, 180.0f, 500.0f)) {
    rockCentre = c->getPosition();
  }
  mRocksDropped = 0;
  mEggsDropped = 0;
  const struct {
    int type;
    int count;
    Vector3f centre;
  } kinds[2] = {{kRockType, kRockCount, rockCentre}, {kEggType, eggs, mHomePosition}};
  for (const auto& kind : kinds) {
    EnemyMgrBase* mgr = generalEnemyMgr != nullptr ? generalEnemyMgr->getEnemyMgr(kind.type) : nullptr;
    if (mgr == nullptr || kind.count == 0) continue;
    // One base angle for each kind turns the whole pattern, so the spacing between rocks holds.
    const float b = random01() * kPi;
    for (int i = 0; i < kind.count; ++i) {
      Vector3f at = kind.centre;
      if (i == 0) {
        // The first one lands almost on the centre, at most 15 off along z.
        at.z += random01() * 15.0f;
      } else {
        float a;
        float r;
        if (i <= 3) {
          // Numbers 1 to 3 form an inner ring, a third of a turn apart plus up to 1 radian of
          // scatter, 70 to 85 out.
          a = random01() + b + static_cast<float>(i) * 2.0943952f;
          r = 70.0f + random01() * 15.0f;
        } else if (i <= 9) {
          // Numbers 4 to 9 stand a sixth of a turn apart, 140 to 155 out. With the centre and the
          // inner ring that makes 1 + 3 + 6 = 10 rocks.
          a = random01() * 0.5f + b + 0.5f + static_cast<float>(i) * 1.0471976f;
          r = 140.0f + random01() * 15.0f;
        } else {
          a = random01() * 0.1f + b + 0.25f + static_cast<float>(i) * 0.5235988f;
          r = 220.0f + random01() * 15.0f;
        }
        if (a > 2.0f * kPi) a -= 2.0f * kPi;
        at += Vector3f(sinByTable(a) * r, 0.0f, cosByTable(a) * r);
      }
      EnemyBirthArg arg;
      arg.mPosition = at;
      arg.mFaceDir = mFaceDir;
      if (kind.type == kRockType) {
        arg.mLifetime = 30.0f;
      } else {
        arg.mBirthType = 1;
      }
      EnemyBase* born = mgr->birth(arg);
      // A failed birth is skipped, so the counters hold only what was really born.
      if (born == nullptr) continue;
      born->init(nullptr);
      // Cleared after init, so that init cannot set it again.
      born->mFlagsA &= ~EnemyFlagA::kCulling;
      if (EnemyParmsBase* shared = born->parms()) {
        // Goes into the parameter block that parms() returns, so whatever else uses that block
        // gets these distances too.
        shared->mGeneral.mPrivateDistance.mValue = 1000.0f;
        shared->mGeneral.mSightDistance.mValue = 1000.0f;
      }
      if (kind.type == kRockType) {
        ++mRocksDropped;
      } else {
        ++mEggsDropped;
      }
    }
  }
}

bool Obj::isClawInWall() {
  if (!mIsClawActive) return false;
  const Matrix34* m = mHand != nullptr ? mHand->getWorldMatrix() : nullptr;
  if (m == nullptr || mapMgr == nullptr) return false;
  const Vector3f x = normalised(m->getColumn(0));
  const Vector3f y = normalised(m->getColumn(1));
  const Vector3f z = normalised(m->getColumn(2));
  // Two sample points fixed to the hand's axes, the second 70 further along its x axis. One of
  // them inside the ground is enough.
  const Vector3f c1 = m->getColumn(3) - x * 15.0f - y * 20.0f + z * 15.0f;
  const Vector3f c2 = c1 + x * 70.0f - y * 40.0f + z * 15.0f;
  for (const Vector3f& c : {c1, c2}) {
    // The floor below the point, searched from 128000 down to -128000, so
    // that a floor at or below the origin's height counts too.
    TriangleProbe probe;
    probe.mPosition = c;
    probe.mMinHeight = 128000.0f;
    probe.mMaxHeight = -128000.0f;
    mapMgr->getGroundInfo(probe);
    // No floor under the point, or a floor higher than it, means the claw is inside: a floor at 50
    // with the point at 30 counts.
    if (probe.mFound == 0 || probe.mMaxHeight > c.y) return true;
  }
  return false;
}

void Obj::startMotionBlended(int motion, bool blend) {
  // Blending needs a motion that is still running; once it has reached its last frame the new one
  // starts plainly.
  if (blend && !(getMotionFrameInt() >= getMotionLastFrame())) {
    // The same motion is left to run on and is not restarted.
    if (getCurrAnimIndex() == motion) return;
    static SysShape::BlendLinearFun linear;
    startBlendMotion(getCurrAnimIndex(), motion, &linear, 30.0f, nullptr);
    return;
  }
  startMotion(motion, nullptr);
}

void Obj::bossEvent(int event) {
  if (TSM::EnemyBoss* boss = TSM::EnemyBoss::of(getJAIObject())) boss->postEvent(static_cast<std::int16_t>(event));
}

void Obj::landingSmoke() { createDownEffect(mPosition, getDownSmokeScale()); }

void Obj::shake(int camera, int rumble) {
  // A negative number leaves that half out, so a caller can ask for the camera or the rumble
  // alone.
  if (camera >= 0 && cameraMgr != nullptr) cameraMgr->startVibration(camera, mPosition, 2);
  if (rumble >= 0 && rumbleMgr != nullptr) rumbleMgr->startRumble(rumble, &mPosition, 2);
}

}  // namespace Game::DangoMushi
