// The SnakeCrow: its strike zones and their searches, the head count, the
// mouth slots, the underground watch and the surfacing point, the boss
// music, the neck bend of a strike, its turn on the spot, its damage rule,
// its life in the cave "f_02", shadows, effects, manager and parameter
// block.
#include "Game/SnakeCrow.h"

#include "Game/BaseGameSection.h"
#include "Game/CameraMgr.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyFunc.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/SnakeCrowShadowMgr.h"
#include "Game/SnakeJointMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "TSM/EnemyBase.h"
#include "TSM/EnemyBoss.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::SnakeCrow {

namespace {

// Does the work that the SnakeCrow's states ask for: watching for prey from underground, placing
// the snake near it, turning, and handling effects, shadows and life. onInit prepares joints,
// collision and shadows and then starts the stay state, whose watch picks a target and moves on to
// one of the two surfacing states. doUpdate runs the current state, while doAnimationCalc poses
// the body and updates its shadows. mStateTimer is shared: watch and turnToPrey both count on it,
// and states reset it on entry.
constexpr const char* kFile = "plugProjectEskelinU/SnakeCrow";
constexpr float kTwoPi = 6.2831855f;
// 25 degrees in radians.
constexpr float kWideTurn = 0.43633235f;
constexpr std::uint32_t kPlatformCollision = 0x1000u;

float floorAt(const Vector3f& at) { return mapMgr != nullptr ? mapMgr->getHeight(at) : 0.0f; }

// The story's cave floor whose id the current section reports.
bool inStoryCave(std::uint32_t id) { return gameSystem != nullptr && gameSystem->isStoryCave(id); }

// The joints the model must have.
constexpr const char* kJoints[] = {"kutijnt1", "bodyjnt2", "bodyjnt3", "bodyjnt4", "bodyjnt5", "bodyjnt6",
                                   "bodyjnt7", "bodyjnt8", "kamujnt1", "kamujnt2", "kamujnt3"};

}  // namespace

// The row number is stored in mZone and added to Motion::kStrike, so the rows must stay in the
// order of the strike motions. The search goes upward, so the lower row wins where two would
// match.
const Zone kZoneTable[kZones] = {
    {40.0f, 0.0f, 0.0f, 80.0f, -30.0f, 30.0f},     {120.0f, 0.0f, 80.0f, 160.0f, -30.0f, 30.0f},
    {190.0f, 0.0f, 160.0f, 220.0f, -30.0f, 30.0f}, {90.0f, 80.0f, 50.0f, 130.0f, 50.0f, 110.0f},
    {90.0f, -80.0f, 50.0f, 130.0f, -110.0f, -50.0f},
};

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mAppear1Chance(this, makeFourCharId("fp01"), "通常出現率", 0.8f, 0.0f, 1.0f),
      mWaitTime(this, makeFourCharId("fp11"), "潜る迄の時間", 2.0f, 0.0f, 10.0f),
      mStayTime(this, makeFourCharId("fp12"), "地中での時間", 1.0f, 0.0f, 10.0f),
      mWhiteDamage(this, makeFourCharId("fp21"), "白タフレット", 300.0f, 0.0f, 10000.0f),
      mForest2Life(this, makeFourCharId("fp31"), "Forest 2 Life", 7500.0f, 0.0f, 99999.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() : SnakeBase::Obj(kZoneTable) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  // The states are registered here, but none is current until onInit starts one, and doUpdate
  // skips the machine until then.
  setFSM(new FSM());
  mJointMgr = new SnakeJointMgr(this);
  mShadowMgr = new SnakeCrowShadowMgr(this);
  for (Vector3f& p : mStrikePoints) p = Vector3f(0.0f, 0.0f, 0.0f);
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::resolveParts() {
  for (const char* name : kJoints) {
    if (mModel == nullptr || mModel->getJoint(name) == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  }
  SysShape::Joint* mouth = mModel != nullptr ? mModel->getJoint("kutijnt1") : nullptr;
  // Keeps a pointer to the joint's own matrix, so mouthAt reads the pose of the moment.
  mMouthMatrix = mouth != nullptr ? mouth->getWorldMatrix() : nullptr;
}

Vector3f Obj::mouthAt() {
  if (mMouthMatrix != nullptr) mMouthPosition = mMouthMatrix->getColumn(3);
  return mMouthPosition;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kLifeGauge | kPlatformCollision);
  setZeroMass();
  if (shadowMgr != nullptr) shadowMgr->disableSimpleShadow(this);
  mUnderground = true;
  mStateTimer = 0.0f;
  mZone = -1;
  // The joint and shadow managers are set up before the stay state starts, because its init
  // already detaches the joint shadows.
  mJointMgr->setup();
  if (mCollTree != nullptr) {
    if (CollPart* body = mCollTree->getCollPart(makeFourCharId("bod1"))) body->makeTubeTree();
  }
  mShadowMgr->init();
  mDeadEffect.setMatrix(getJointMatrix("bodyjnt3"));
  mouthAt();
  // The first surfacing after this posts no appearance event; startAppearBgm clears the flag.
  mSkipAppearBgm = true;
  setBossBgmOff();
  if (mFsm != nullptr) mFsm->start(this, StateID::kStay, nullptr);
  doAnimationCalc();
}

void Obj::onKill(CreatureKillArg* arg) {
  mRotEffect.fade();
  mWaitEffect.fade();
  EnemyBase::onKill(arg);
}

void Obj::initFromParms() {
  EnemyParmsBase* p = parms();
  // The manager's one block: every SnakeCrow of this floor's manager.
  if (p != nullptr && inStoryCave(makeFourCharId("f_02"))) {
    // Written before the base call takes over the parameters. recoverSurfacingLife caps at the
    // same value, so in this cave the snake may heal up to mForest2Life.
    p->mGeneral.mLife.mValue = static_cast<Parms*>(p)->mProperParms.mForest2Life();
  }
  EnemyBase::initFromParms();
}

void Obj::getShadowParam(ShadowParam& param) {
  const Vector3f mouth = mouthAt();
  param.mPosition = Vector3f(mouth.x, mPosition.y + 2.5f, mouth.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 20.0f;
  param.mRadius = 17.5f;
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  mMouthSlots.update();
}

void Obj::doAnimationCalc() {
  EnemyBase::doAnimationCalc();
  // The shadows need this frame's pose, so they follow the base calculation. Clearing the active
  // joint manager comes last, so that models calculated later do not bend this neck.
  mShadowMgr->update();
  SnakeJointMgr::clearActive();
}

void Obj::initMouthSlots() {
  mMouthSlots.alloc(3);
  const char* joints[3] = {"kamujnt1", "kamujnt2", "kamujnt3"};
  for (int i = 0; i < 3; ++i) {
    // A missing joint is reported when the manager resolves the parts.
    if (mModel == nullptr || mModel->getJoint(joints[i]) == nullptr) continue;
    mMouthSlots.setup(i, mModel, joints[i]);
    if (MouthCollPart* slot = mMouthSlots.getSlot(i)) {
      slot->mBaseRadius = 15.0f;
      slot->mRadius = 15.0f;
    }
  }
}

void Obj::onStoneStart() {
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mRotEffect.fade();
  mWaitEffect.fade();
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  EnemyFunc::flickStickTuff(this, 1.0f, 10.0f, 0.0f, -1000.0f);
  // onStoneStart faded the waiting effect; it returns in the states numbered kWait and above, so
  // this test depends on the order of StateID.
  if (getCurrStateID() >= StateID::kWait) startWaitEffect();
}

void Obj::doEffectsSuspend() {
  mRotEffect.setDrawOff();
  mWaitEffect.setDrawOff();
  mDeadEffect.setDrawOff();
}

void Obj::doEffectsResume() {
  mRotEffect.setDrawOn();
  mWaitEffect.setDrawOn();
  mDeadEffect.setDrawOn();
}

// ---- Surfacing ----

void Obj::chooseAppearPosition(Creature* target) {
  const Vector3f t = target->getPosition();
  const Vector3f h = mHomePosition;
  const float territory = parms()->mGeneral.mTerritory();
  float theta = (static_cast<float>(qstl::rng::rand()) * kTwoPi) * (1.0f / 32768.0f);
  // The snake goes 120 units back along the heading, so that facing along it looks at the target.
  // At heading 0 it stands at the target's z - 120.
  Vector3f c(t.x + -120.0f * sinByTable(theta), t.y, t.z + -120.0f * cosByTable(theta));
  if ((h.x - c.x) * (h.x - c.x) + (h.z - c.z) * (h.z - c.z) > territory * territory) {
    const float alpha = atan2ByTable(t.x - h.x, t.z - h.z);
    // Outside the territory the heading is drawn again within 90 degrees of the line from home to
    // target, which puts the snake on the home side. With home at z 0 and the target at z 200,
    // heading 0 gives z 80.
    theta = ((static_cast<float>(qstl::rng::rand()) * kPi) * (1.0f / 32768.0f) - kPi / 2.0f) + alpha;
    c = Vector3f(t.x + -120.0f * sinByTable(theta), t.y, t.z + -120.0f * cosByTable(theta));
  }
  c.y = floorAt(c);
  onSetPosition(c);
  mFaceDir = theta;
  mRotation.y = theta;
}

void Obj::watch() {
  const float dt = frameTime();
  // The stay state zeroes the timer on entry, so no search is made until mStayTime has passed.
  if (!(mStateTimer > proper().mStayTime())) {
    mStateTimer += dt;
    return;
  }
  const Vector3f h = mHomePosition;
  const float r = parms()->mGeneral.mTerritory();
  Creature* target = nullptr;
  bool near = false;
  // Sorts one creature by its distance from home, height included. Inside the territory it becomes
  // the target and ends the search; within 400 units (160000 is 400 squared) it counts as near,
  // which keeps the music from being turned off. With a territory of 300, prey at 350 is near but
  // not attacked.
  auto consider = [&](Creature* c) {
    const Vector3f q = c->getPosition();
    const float d2 = (h.z - q.z) * (h.z - q.z) + ((h.y - q.y) * (h.y - q.y) + (h.x - q.x) * (h.x - q.x));
    if (r * r > d2) {
      target = c;
      return;
    }
    if (d2 < 160000.0f) near = true;
  };
  if (tuffMgr != nullptr) {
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
  mStateTimer += dt;
  if (target == nullptr) {
    if (!near) setBossBgmOff();
    return;
  }
  mTargetCreature = target;
  chooseAppearPosition(target);
  setBossBgmOn();
  const float draw = static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f);
  if (mFsm != nullptr) {
    // A chance of 0.8 and a draw of 0.5 give kAppear1, a draw of 0.9 kAppear2. The position must
    // be set before this, because the surfacing state creates its effect at mPosition.
    mFsm->transit(this, proper().mAppear1Chance() > draw ? StateID::kAppear1 : StateID::kAppear2, nullptr);
  }
}

// ---- Turning ----

void Obj::turnToPrey() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  Creature* held = mTargetCreature;
  if (held != nullptr && held->isAlive() && !held->isStickToMouth() && held->mStickTarget != this) {
    const Vector3f at = held->getPosition();
    const float dx = at.x - mPosition.x;
    const float dz = at.z - mPosition.z;
    const float d2 = dx * dx + dz * dz;
    const float far1 = g.mPrivateDistance();
    const float far2 = g.mSightDistance();
    // The sight angle is in degrees and 0.0055555557 is 1/180, so 90 becomes about 1.57 radians.
    const bool lost = (d2 > far1 * far1 && d2 > far2 * far2 && musl_fabsf(at.y - mPosition.y) < g.mSightHeight()) ||
                      musl_fabsf(angleDifference(wrapAngle(atan2ByTable(dx, dz)), mFaceDir)) >
                          g.mSightAngle() * 0.0055555557f * kPi;
    if (lost) {
      mStateTimer += frameTime();
      return;
    }
  }
  Creature* t = EnemyFunc::getNearestTuffOrNavi(this, g.mSightAngle(), g.mSightDistance());
  // Time without prey adds up here, and the wait state dives once it passes mWaitTime.
  if (t == nullptr) {
    mStateTimer += frameTime();
    return;
  }
  mStateTimer = 0.0f;
  const Vector3f at = t->getPosition();
  const float diff = angleDifference(wrapAngle(atan2ByTable(at.x - mPosition.x, at.z - mPosition.z)), getFaceDir());
  // The step is a share of the remaining angle, cut to the limit: at a rate of 0.1 a difference of
  // 60 degrees gives 6, which a limit of 4 reduces to 4.
  float step = g.mTurnRate() * diff;
  const float limit = (g.mMaxTurnAngle() * 0.0055555557f) * kPi;
  if (musl_fabsf(step) > limit) step = step > 0.0f ? limit : -limit;
  const float f = wrapAngle(getFaceDir() + step);
  mFaceDir = f;
  mRotation.y = f;
  // The full difference decides here, not the limited step, so the effect lasts until the snake
  // faces within 25 degrees of its prey.
  if (musl_fabsf(diff) > kWideTurn) {
    startRotEffect();
    if (mSoundObj != nullptr) mSoundObj->startSound(Se::kTurn);
    ++mRotFrames;
  } else {
    mRotEffect.fade();
  }
}

// ---- Effects and shadows ----

void Obj::recoverSurfacingLife() {
  // Damage noted this frame is dropped before the snake gets 10 life back, up to the maximum: 7495
  // of 7500 becomes 7500.
  mDamageThisFrame = 0.0f;
  mFlagsA &= ~EnemyFlagA::kDamaged;
  const float max = parms()->mGeneral.mLife();
  mLife = mLife + 10.0f;
  if (mLife > max) mLife = max;
}

void Obj::showJointShadows() { mShadowMgr->attachNodes(); }
void Obj::hideJointShadows() { mShadowMgr->detachNodes(); }

void Obj::startDeadEffect() { mDeadEffect.create(nullptr); }

void Obj::createDeadWingEffect() {
  efx::Arg arg(mouthAt());
  efx::THebiDeadHane_ver01().create(&arg);
  ++mWingEffects;
}

void Obj::startWaitEffect() {
  efx::Arg arg(mPosition);
  mWaitEffect.create(&arg);
}

void Obj::startRotEffect() {
  efx::Arg arg(mPosition);
  mRotEffect.create(&arg);
}

void Obj::createMouthDownEffect(float scale) {
  Vector3f p = mouthAt();
  p.y -= 15.0f;
  createDownEffect(p, scale);
  if (cameraMgr != nullptr) cameraMgr->startVibration(3, p, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(8, &p, 2);
}

// ---- Manager ----

Mgr::Mgr(int objects, std::uint8_t modelType) : SnakeBase::Mgr(objects, modelType) {
  setName("ヘビガラスマネージャ");
}

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

void Mgr::initObjects() {
  EnemyMgrBase::initObjects();
  // resolveParts panics on an object without a model, so it must follow the base initialisation.
  for (int i = 0; i < mMaxObjects; ++i) mObjects[i].resolveParts();
}

}  // namespace Game::SnakeCrow
