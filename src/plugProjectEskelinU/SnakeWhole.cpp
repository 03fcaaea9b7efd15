// The SnakeWhole: its strike zones and their searches, the head count,
// the mouth slots, the underground watch and the surfacing point, the
// boss music, the neck bend of a strike, its crawling step, its damage
// rule, shadows, effects, manager and parameter block.
#include "Game/SnakeWhole.h"

#include "Game/CameraMgr.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyFunc.h"
#include "Game/LegSystem.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/ShadowMgr.h"
#include "Game/SnakeJointMgr.h"
#include "Game/SnakeWholeShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "TSM/EnemyBoss.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/TriDivider.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::SnakeWhole {

namespace {

constexpr const char* kFile = "plugProjectEskelinU/SnakeWhole";
constexpr float kTwoPi = 6.2831855f;

// The floor triangle under the point within the whole band; its height.
bool floorTriangle(const Vector3f& at, float& height) {
  if (mapMgr == nullptr) return false;
  TriangleProbe probe;
  probe.mPosition = at;
  // Both bounds start inverted, so a reading found anywhere in the band can replace them. On
  // failure the height is left untouched, and the caller has to use the returned bool.
  probe.mMinHeight = 128000.0f;
  probe.mMaxHeight = -128000.0f;
  mapMgr->getGroundInfo(probe);
  if (probe.mTriangle == nullptr && probe.mFound == 0) return false;
  height = probe.mMaxHeight;
  return true;
}

}  // namespace

// Three rows lie ahead, one behind the other (0 to 120, 120 to 180, 180 to 260), and the last two
// mirror each other on the sides. The strike motions follow the same numbering: StateAttack plays
// Motion::kStrike plus the zone, so zone 3 plays kStrike + 3. A row added, removed or moved needs
// its motion moved with it.
const Zone kZoneTable[kZones] = {
    {60.0f, 0.0f, 0.0f, 120.0f, -30.0f, 30.0f},    {150.0f, 0.0f, 120.0f, 180.0f, -30.0f, 30.0f},
    {220.0f, 0.0f, 180.0f, 260.0f, -30.0f, 30.0f}, {120.0f, 80.0f, 80.0f, 160.0f, 50.0f, 110.0f},
    {120.0f, -80.0f, 80.0f, 160.0f, -110.0f, -50.0f},
};

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mAppear1Chance(this, makeFourCharId("fp01"), "通常出現率", 0.8f, 0.0f, 1.0f),
      mWaitTime(this, makeFourCharId("fp11"), "潜る迄の時間", 2.0f, 0.0f, 10.0f),
      mStayTime(this, makeFourCharId("fp12"), "地中での時間", 1.0f, 0.0f, 10.0f),
      mWhiteDamage(this, makeFourCharId("fp21"), "白タフレット", 300.0f, 0.0f, 10000.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() : SnakeBase::Obj(kZoneTable) {
  // Both animator pointers name the same object; the base works through mAnimator, this class
  // through mProperAnimator.
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
  mJointMgr = new SnakeJointMgr(this);
  mShadowMgr = new SnakeWholeShadowMgr(this);
  for (Vector3f& p : mStrikePoints) p = Vector3f(0.0f, 0.0f, 0.0f);
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// Registers the states but enters none. mCurrentState stays null until onInit calls start, and
// doUpdate skips the machine for as long as it is null.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

// Reads the translation column of the joint's world matrix on each call and remembers it. Without
// a joint the last remembered position is returned.
Vector3f Obj::mouthAt() {
  if (mMouthJoint != nullptr) mMouthPosition = mMouthJoint->getColumn(3);
  return mMouthPosition;
}

// Keeps pointers to the world matrices of the mouth and the foot; the other names are only
// checked, so that a model lacking one of them stops at load and not in the middle of a motion.
// onInit hands mFootJoint to the death effect, so this has to run before it.
void Obj::resolveJoints() {
  auto need = [this](const char* name, int line) -> Matrix34* {
    SysShape::Joint* joint = mModel != nullptr ? mModel->getJoint(name) : nullptr;
    if (joint == nullptr) Sys::panic(kFile, line, "T2Assert");
    return joint != nullptr ? joint->getWorldMatrix() : nullptr;
  };
  mMouthJoint = need("kutijnt1", __LINE__);
  mFootJoint = need("foot_joint1", __LINE__);
  need("bodyjnt3", __LINE__);
  need("bodyjnt4", __LINE__);
  need("bodyjnt5", __LINE__);
  need("bodyjnt6", __LINE__);
  need("bodyjnt7", __LINE__);
  need("bodyjnt8", __LINE__);
  need("kamujnt1", __LINE__);
  need("kamujnt2", __LINE__);
  need("kamujnt3", __LINE__);
  need("leg_joint1", __LINE__);
  need("leg_joint2", __LINE__);
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  if (shadowMgr != nullptr) shadowMgr->disableSimpleShadow(this);
  mUnderground = true;
  mIsMoving = false;
  // Here -1 means no choice yet; StateAttack::init reads a negative zone as zone 0.
  mNextState = -1;
  mZone = -1;
  mStateTimer = 0.0f;
  mTurnStep = 0.0f;
  mJointMgr->setup();
  if (mCollTree != nullptr) {
    if (CollPart* body = mCollTree->getCollPart(makeFourCharId("bod1"))) body->makeTubeTree();
  }
  // The shadow nodes have to be set up before the machine starts, because StateStay::init detaches
  // them at once.
  mShadowMgr->init();
  mDeadEffect.setMatrix(mFootJoint);
  mouthAt();
  mSkipAppearBgm = true;
  mIsBossBgmOff = false;
  setBossBgmOff();
  if (mFsm != nullptr) mFsm->start(this, StateID::kStay, nullptr);
  doAnimationCalc();
}

void Obj::getShadowParam(ShadowParam& param) {
  const Vector3f mouth = mouthAt();
  // The shadow lies under the mouth, but at the height of the body's own position, so a raised
  // head does not lift it.
  param.mPosition = Vector3f(mouth.x, mPosition.y + 2.5f, mouth.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = (mFlagsB & EnemyFlagB::kEarthquake) != 0 ? 50.0f : 20.0f;
  param.mRadius = 22.5f;
}

void Obj::doUpdate() {
  // The state runs first, as it may change mIsMoving or the state itself, and the hold flag below
  // is worked out from both.
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  updateHoldPosition();
  mMouthSlots.update();
}

void Obj::doAnimationCalc() {
  EnemyBase::doAnimationCalc();
  // The shadows follow the joint matrices, so they are updated after the base class has computed
  // the pose.
  mShadowMgr->update();
  SnakeJointMgr::clearActive();
}

void Obj::initMouthSlots() {
  mMouthSlots.alloc(3);
  const char* joints[3] = {"kamujnt1", "kamujnt2", "kamujnt3"};
  // A slot keeps its number even if an earlier one is skipped, so slot i belongs to joint i.
  for (int i = 0; i < 3; ++i) {
    // A jaw the model lacks stops the load in resolveJoints.
    if (mModel != nullptr && mModel->getJoint(joints[i]) == nullptr) continue;
    mMouthSlots.setup(i, mModel, joints[i]);
    if (MouthCollPart* slot = mMouthSlots.getSlot(i)) {
      slot->mBaseRadius = 15.0f;
      slot->mRadius = 15.0f;
    }
  }
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  // Rate 1 with force 10 and damage 0: the tuffs still holding on are thrown off unhurt, as at the
  // end of a dive.
  EnemyFunc::flickStickTuff(this, 1.0f, 10.0f, 0.0f, -1000.0f);
}

// ---- Surfacing ----

void Obj::chooseAppearPosition(Creature* target) {
  const Vector3f t = target->getPosition();
  const Vector3f h = mHomePosition;
  const float territory = parms()->mGeneral.mTerritory();
  // The spot lies 120 units from the target, against the heading theta, so that a snake facing
  // theta looks straight at its prey. With theta 0 it is 120 short of the target in z and faces
  // along positive z.
  float theta = (static_cast<float>(qstl::rng::rand()) * kTwoPi) * (1.0f / 32768.0f);
  Vector3f c(t.x + -120.0f * sinByTable(theta), t.y, t.z + -120.0f * cosByTable(theta));
  if ((h.x - c.x) * (h.x - c.x) + (h.z - c.z) * (h.z - c.z) > territory * territory) {
    const float alpha = atan2ByTable(t.x - h.x, t.z - h.z);
    // The first spot fell outside the territory. The new heading is drawn within a quarter turn
    // either side of the line from home to target, which puts the spot on the home side. With the
    // target 200 from home in z and a territory of 250, theta pi gave 320; theta 0 now gives 80.
    theta = ((static_cast<float>(qstl::rng::rand()) * kPi) * (1.0f / 32768.0f) - kPi / 2.0f) + alpha;
    c = Vector3f(t.x + -120.0f * sinByTable(theta), t.y, t.z + -120.0f * cosByTable(theta));
  }
  float y = 0.0f;
  if (floorTriangle(Vector3f(c.x, t.y, c.z), y)) {
    c.y = y;
  } else {
    // No floor under the drawn spot: try the spot on the straight line towards home, then home
    // itself. Theta points from home to the target in both cases, so the facing holds for either.
    theta = atan2ByTable(t.x - h.x, t.z - h.z);
    c = Vector3f(t.x - 120.0f * sinByTable(theta), t.y, t.z - 120.0f * cosByTable(theta));
    if (floorTriangle(c, y)) {
      c.y = y;
    } else {
      c = h;
    }
  }
  onSetPosition(c);
  mFaceDir = theta;
  mRotation.y = theta;
}

// Runs once per frame from StateStay::exec and is the only way out of that state. Until the stay
// time has passed it only counts; after that it searches on each frame until something enters the
// territory.
void Obj::watch() {
  const float dt = sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f;
  if (!(mStateTimer > proper().mStayTime())) {
    mStateTimer += dt;
    return;
  }
  const Vector3f h = mHomePosition;
  const float r = parms()->mGeneral.mTerritory();
  Creature* target = nullptr;
  bool near = false;
  auto consider = [&](Creature* c) {
    const Vector3f q = c->getPosition();
    // The distance includes height, unlike isOutOfTerritory and isInHomeRange, which measure on
    // the ground plane.
    const float d2 = (h.z - q.z) * (h.z - q.z) + ((h.y - q.y) * (h.y - q.y) + (h.x - q.x) * (h.x - q.x));
    if (r * r > d2) {
      target = c;
      return true;
    }
    // Within 400 units, but outside the territory. Such a creature does not bring the snake up,
    // yet it keeps the boss music from being switched off below. With a territory of 200, one at
    // distance 300 counts (90000 is below 160000).
    if (d2 < 160000.0f) near = true;
    return false;
  };
  if (tuffMgr != nullptr) {
    // The search ends at the first creature inside the territory, not the nearest, and navis are
    // looked at only if no tuff qualified.
    for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd() && target == nullptr; at = tuffMgr->getNext(at)) {
      Tuff* t = tuffMgr->get(at);
      if (isCandidate(t)) consider(t);
    }
  }
  if (naviMgr != nullptr) {
    for (int i = 0; i < NaviMgr::kMaxNavis && target == nullptr; ++i) {
      Navi* n = naviMgr->getAt(i);
      if (n != nullptr && n->isAlive()) consider(n);
    }
  }
  if (target == nullptr) {
    if (!near) setBossBgmOff();
    mStateTimer += dt;
    return;
  }
  mStateTimer += dt;
  mTargetCreature = target;
  // The position must be set before the transition, since the surfacing states shake the camera at
  // mPosition as they begin.
  chooseAppearPosition(target);
  setBossBgmOn();
  const float draw = static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f);
  if (mFsm != nullptr) {
    // The draw is below 1 for a rand of up to 32767, so a chance of 1 always gives kAppear1 and a
    // chance of 0 never does. At 0.8, a draw of 0.5 gives kAppear1 and 0.9 gives kAppear2.
    mFsm->transit(this, proper().mAppear1Chance() > draw ? StateID::kAppear1 : StateID::kAppear2, nullptr);
  }
}

// ---- Family operations ----

bool Obj::isOutOfTerritory() {
  const float t = parms()->mGeneral.mTerritory();
  const float dz = mPosition.z - mHomePosition.z;
  const float dx = mPosition.x - mHomePosition.x;
  return dz * dz + dx * dx > t * t;
}

// Used to end the way home that isOutOfTerritory began. With a home range smaller than the
// territory, the snake does not turn back and forth at the border.
bool Obj::isInHomeRange() {
  const float r = parms()->mGeneral.mHomeRange();
  const float dz = mPosition.z - mHomePosition.z;
  const float dx = mPosition.x - mHomePosition.x;
  return r * r > dz * dz + dx * dx;
}

Creature* Obj::getNearestTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // With something stuck to it, the snake searches at 180 degrees instead of its usual sight
  // angle.
  const float angle = mStuckCount != 0 ? 180.0f : g.mSightAngle();
  return EnemyFunc::getNearestTuffOrNavi(this, angle, g.mSightDistance());
}

// Plans a single crawl step: it fixes the turn per frame and the velocity, and applyTurnStep then
// adds the turn frame by frame. The crawling states call it once per step, at key 2, so the aim is
// not corrected in between.
void Obj::walkTowards(const Vector3f& point) {
  const Vector3f p = getPosition();
  const float angle = wrapAngle(atan2ByTable(point.x - p.x, point.z - p.z));
  const float diff = angleDifference(angle, getFaceDir());
  const float mag = diff < 0.0f ? -diff : diff;
  if (mag <= kPi / 2.0f) {
    // The turn is spread over 22 frames: a difference of 0.44 gives 0.02 per frame. Beyond a
    // quarter turn the rate stays at a quarter turn over 22, which is the 0.0713998 below.
    mTurnStep = diff / 22.0f;
  } else {
    mTurnStep = diff > 0.0f ? 0.0713998f : -0.0713998f;
  }
  Vector3f v(0.0f, 0.0f, 0.0f);
  // Only within 30 degrees of the aim does the snake advance; otherwise the velocity stays zero
  // and it turns on the spot.
  if (static_cast<double>(mag) <= 0.5235988199710846) {
    const float dx = point.x - mPosition.x;
    const float dz = point.z - mPosition.z;
    float dist = legLength(dx * dx + dz * dz);
    float ux = 0.0f;
    float uz = 0.0f;
    // At distance zero the direction stays zero, which avoids a division by zero.
    if (dist > 0.0f) {
      ux = dx / dist;
      uz = dz / dist;
    } else {
      dist = 0.0f;
    }
    const float speedLimit = parms()->mGeneral.mSpeed();
    // The shorter of speed limit and distance counts, so steps shrink close to the goal: limit 30
    // and distance 15 give 11.
    const float speed = (speedLimit < dist ? speedLimit : dist) * 0.73333335f;
    v = Vector3f(ux * speed, 0.0f, uz * speed);
  }
  setVelocity(v);
  mTargetVelocity = v;
}

void Obj::applyTurnStep() {
  // One correction is enough to stay within zero to two pi, because walkTowards never sets a step
  // above 0.0714. From 6.27 a step of 0.0714 gives 6.3414, which wraps to about 0.058.
  float f = getFaceDir() + mTurnStep;
  if (f < 0.0f) {
    f += kTwoPi;
  } else if (f >= kTwoPi) {
    f -= kTwoPi;
  }
  mFaceDir = f;
  mRotation.y = f;
}

// Called as StateStay ends: damage noted for this frame is dropped and 10 life is given back, up
// to the maximum. A snake at 995 of 1000 surfaces with 1000.
void Obj::recoverSurfacingLife() {
  mDamageThisFrame = 0.0f;
  mFlagsA &= ~EnemyFlagA::kDamaged;
  const float max = parms()->mGeneral.mLife();
  mLife = mLife + 10.0f;
  if (mLife > max) mLife = max;
}

void Obj::showJointShadows() { mShadowMgr->attachNodes(); }
void Obj::hideJointShadows() { mShadowMgr->detachNodes(); }

void Obj::createDeadWingEffect() {
  efx::Arg arg(mouthAt());
  efx::TCphebiDeadHane().create(&arg);
  ++mWingEffects;
}

void Obj::createStepEffect(float scale) { createDownEffect(mPosition, scale); }

void Obj::updateHoldPosition() {
  // Relies on the order of StateID: states numbered below kWait never hold. A crawl step in
  // progress also releases the hold, and for a unit normal 0.5 means ground less steep than 60
  // degrees.
  const bool hold = getCurrStateID() >= StateID::kWait && !mIsMoving && mBounceTriangle != nullptr &&
                    mBounceNormal.y > 0.5f;
  if (hold) {
    mFlagsA |= Flag::kHold;
  } else {
    mFlagsA &= ~Flag::kHold;
  }
}

// ---- Manager ----

Mgr::Mgr(int objects, std::uint8_t modelType) : SnakeBase::Mgr(objects, modelType) {
  setName("ヘビガラス全身マネージャ");
}

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

void Mgr::initObjects() {
  EnemyMgrBase::initObjects();
  // The lookup comes after the base class's work because resolveJoints panics on an object that
  // has no model.
  for (int i = 0; i < mMaxObjects; ++i) mObjects[i].resolveJoints();
}

void Mgr::loadAnimData() {
  EnemyMgrBase::loadAnimData();
  checkStrikeMotions(mAnimMgr);
}

// StateAttack bites and starts the neck's return at key 3, and chains or ends the bend at key 4. A
// strike motion lacking either would skip that step, so it is caught at load. A motion's number is
// its place in the list; a null manager passes.
bool Mgr::checkStrikeMotions(SysShape::AnimMgr* motions) {
  if (motions == nullptr) return true;
  int index = 0;
  bool whole = true;
  for (SysShape::AnimInfo* info = motions->getFirstInfo(); info != nullptr; info = info->getNextInfo(), ++index) {
    if (index < Motion::kStrike || index >= Motion::kStrike + kZones) continue;
    if (info->getEventByType(3) == nullptr || info->getEventByType(4) == nullptr) {
      Sys::panic(kFile, __LINE__, "strike motion %d has no bite or recovery key\n", index);
      whole = false;
    }
  }
  return whole;
}

}  // namespace Game::SnakeWhole
