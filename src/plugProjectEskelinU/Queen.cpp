// The Queen: its births, its rolls' press and flick and the rock fall, the
// damage it takes, its boss music and effects, and its joint shadows.
#include "Game/Queen.h"

#include "Game/Baby.h"
#include "Game/CameraMgr.h"
#include "Game/CellPyramid.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "TSM/EnemyBoss.h"
#include "musl_math.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Queen {

// Gives a boss the body its state machine drives: the constructor builds the animator, the states
// and the shadow discs, onInit resets the flags and starts the machine, and doUpdate steps
// shadows, birth timer and current state in that order. The states call back into the methods here
// to bear a Baby, drop rocks, press or flick creatures and switch music. Both sides share
// mNextState, mIsRolling, mRollBgmOn, mStateTimer and mBirthTimer. initFromParms must have chosen
// mBirthEnabled before onInit uses it, because it decides between starting awake and asleep.
const char* const kRollLeftArg = "left";

namespace {

constexpr const char* kFile = "plugProjectEskelinU/Queen";
constexpr const char* kShadowFile = "plugProjectEskelinU/QueenShadowMgr";

// The story's cave floor whose id the current section reports.
bool inStoryCave(std::uint32_t id) { return gameSystem != nullptr && gameSystem->isStoryCave(id); }

// A missing Baby or Rock manager is said once a program run.
void reportMissing(bool& said, const char* what) {
  if (said) return;
  said = true;
  qstl::os::report("Queen: no %s manager; nothing is born\n", what);
}
bool sNoBabies = false;
bool sNoRocks = false;

// Null without a general manager, so callers test the result before they use it.
EnemyMgrBase* managerOf(int type) { return generalEnemyMgr != nullptr ? generalEnemyMgr->getEnemyMgr(type) : nullptr; }

// scale becomes the diagonal of a node's local matrix and x its shift along the joint's first
// axis. The disc's radius comes from scale[2]: on an unscaled joint, neck1 gives 85.
struct ShadowJoint {
  const char* joint;
  float scale[3];
  float x;
};
// The six discs: their joints and local matrices (scale, x shift; y is
// -0.3 throughout).
constexpr ShadowJoint kShadowJoints[QueenShadowMgr::kNodes] = {
    {"neck1", {85.0f, 70.0f, 85.0f}, 0.0f},  {"neck3", {74.0f, 59.0f, 74.0f}, -2.7f},
    {"neck5", {52.0f, 37.0f, 52.0f}, -19.9f}, {"head", {22.0f, 22.0f, 22.0f}, 0.0f},
    {"body3", {78.0f, 63.0f, 78.0f}, 1.9f},   {"body4", {64.0f, 49.0f, 64.0f}, 19.6f},
};

}  // namespace

// mRollTime is rolling time summed over successive rolls, not the length of one roll. mForestLife
// replaces the general life on floor f_01.
Parms::ProperParms::ProperParms()
    : Parameters("QueenParms"),
      mRollTime(this, makeFourCharId("fp01"), "ローリング時間", 10.0f, 0.0f, 100.0f),
      mBirthInterval(this, makeFourCharId("fp02"), "出産間隔 ( sec )", 0.0f, 0.0f, 10.0f),
      mForestLife(this, makeFourCharId("fp11"), "Forest 1 Life", 2500.0f, 0.0f, 10000.0f),
      mBirthMax(this, makeFourCharId("ip01"), "出産数 ( Max )", 50, 0, 50),
      mBirthMin(this, makeFourCharId("ip02"), "出産数 ( Min )", 25, 0, 50) {}

Parms::Parms() = default;
Parms::~Parms() = default;

// Multiplies the joint's matrix by the local one, then keeps just a radius and a position from the
// product, so the disc lies flat however the joint is turned.
void QueenShadowNode::update() {
  // An unbound node keeps the world matrix it already has.
  if (mJoint == nullptr) return;
  const Matrix34& a = *mJoint;
  Matrix34 w;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      float v = a.mMatrix[r][0] * mLocal.mMatrix[0][c] + a.mMatrix[r][1] * mLocal.mMatrix[1][c] +
                a.mMatrix[r][2] * mLocal.mMatrix[2][c];
      // The local matrix has an implied last row of 0 0 0 1, so the joint's own translation enters
      // the fourth column alone.
      if (c == 3) v += a.mMatrix[r][3];
      w.mMatrix[r][c] = v;
    }
  }
  // The length of the third column is the local z scale times the joint's scale on that axis;
  // rotation does not change it.
  const Vector3f z = w.getColumn(2);
  const float radius = sqrtfSafe(z.x * z.x + z.y * z.y + z.z * z.z);
  const Vector3f at = w.getColumn(3);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) mWorldMatrix.mMatrix[r][c] = 0.0f;
  }
  mWorldMatrix.mMatrix[0][0] = radius;
  mWorldMatrix.mMatrix[2][2] = radius;
  mWorldMatrix.mMatrix[0][3] = at.x;
  // The rest of this row stays zero, which puts every point of the disc at one height, 1.5 above
  // the floor found under the joint.
  mWorldMatrix.mMatrix[1][3] = JointShadow::floorHeight(at) + 1.5f;
  mWorldMatrix.mMatrix[2][3] = at.z;
}

// Sets up the local matrices and hangs the nodes under the root. The joints are bound later, in
// init, which has to run before update can move a disc.
QueenShadowMgr::QueenShadowMgr(Obj* owner)
    : mOwner(owner), mRoot(new JointShadowRootNode(shadowMgr, owner)), mNodes(new QueenShadowNode[kNodes]) {
  for (int i = 0; i < kNodes; ++i) {
    const ShadowJoint& s = kShadowJoints[i];
    Matrix34& m = mNodes[i].mLocal;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) m.mMatrix[r][c] = 0.0f;
      m.mMatrix[r][r] = s.scale[r];
    }
    m.mMatrix[0][3] = s.x;
    m.mMatrix[1][3] = -0.3f;
    mRoot->add(&mNodes[i]);
  }
}

void QueenShadowMgr::init() {
  for (int i = 0; i < kNodes; ++i) mNodes[i].mJoint = bindShadowJoint(mOwner, kShadowJoints[i].joint, kShadowFile, __LINE__);
}

void QueenShadowMgr::update() {
  for (int i = 0; i < kNodes; ++i) mNodes[i].update();
}

// These effects get the addresses of mPosition and mFaceDir, not their values, so the object must
// not move in memory while they are in use.
Obj::Obj()
    : mEfxRollCR(&mPosition, &mFaceDir),
      mEfxRollCL(&mPosition, &mFaceDir),
      mEfxRoll(&mPosition, &mFaceDir),
      mEfxCrashR(&mPosition, &mFaceDir),
      mEfxCrashL(&mPosition, &mFaceDir),
      mEfxCrashRock(&mPosition, &mFaceDir),
      mEfxDamage(&mPosition, &mFaceDir),
      mEfxFlick(&mPosition, &mFaceDir),
      mEfxWakeup(&mPosition, &mFaceDir) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
  mShadowMgr = new QueenShadowMgr(this);
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// Clearing the current state makes doUpdate skip exec until a state has been started.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::initFromParms() {
  // Births are on by default. The picture book turns them off; floor f_01 turns them off and also
  // aims the first roll at a captain.
  mBirthEnabled = 1;
  mAimAtCaptain = 0;
  if (gameSystem != nullptr && gameSystem->mMode == kModePictureBook) {
    mBirthEnabled = 0;
  } else if (inStoryCave(makeFourCharId("f_01"))) {
    mBirthEnabled = 0;
    mAimAtCaptain = 1;
    // The manager's block is read again on the next floor.
    parms()->mGeneral.mLife.mValue = proper().mForestLife();
  }
  // Comes last so that the base works from a parameter block that already holds the f_01 life.
  EnemyBase::initFromParms();
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kCulling | EnemyFlagA::kPlatforms);
  // Stays off until updateBirthTimer has counted the living Babies for the first time.
  mBirthAllowed = 0;
  mIsRolling = 0;
  mBossSoundStarted = 0;
  mRollBgmOn = 0;
  mStateTimer = 0.0f;
  mBirthTimer = 0.0f;
  mShakeMark = 0.0f;
  // -1 means no state is chosen; the states transit on mNextState only when it is 0 or more.
  mNextState = -1;
  // The joint discs take the place of the simple shadow until restoreShadowsForDeath swaps them
  // back.
  if (shadowMgr != nullptr) shadowMgr->disableSimpleShadow(this);
  mShadowMgr->init();
  mEfxLay.mMtx = getJointMatrix("body_end");
  mEfxDead.setMatrix(getJointMatrix("body5"));
  mEfxHanacho.mMtx = getJointMatrix("head");
  // Has to follow the reset of mBossSoundStarted above, since it may set that flag again.
  startBossSound();
  auto* mgr = static_cast<Mgr*>(mMgr);
  mMatAnimator.start(mgr != nullptr ? mgr->mTexAnimation : nullptr);
  // With births off the Queen starts asleep, otherwise it starts in the wait state.
  if (mFsm != nullptr) mFsm->start(this, mBirthEnabled != 0 ? StateID::kWait : StateID::kSleep, nullptr);
}

void Obj::onKill(CreatureKillArg* arg) {
  // Runs before the base kill because it picks the side to fade from the motion still playing.
  finishRollEffects(false);
  mEfxDamage.fade();
  mEfxHanacho.fade();
  EnemyBase::onKill(arg);
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = Vector3f(mPosition.x, mPosition.y + 15.0f, mPosition.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 50.0f;
  param.mRadius = 45.0f;
}

// While it rolls, captains and enemies do not block the Queen; pressFront finds and hits them with
// its own search instead. Petrification brings the normal collision back even in mid-roll.
bool Obj::ignoresCollisionWith(Creature* other) {
  if (mIsRolling == 0 || (mFlagsA & EnemyFlagA::kPetrified) != 0 || other == nullptr) return false;
  return other->isNavi() || other->isTeki();
}

// The birth timer goes before the state, so isBirthDue answers from this frame's count of Babies.
void Obj::doUpdate() {
  mShadowMgr->update();
  updateBirthTimer();
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

void Obj::doUpdateCommon() {
  EnemyBase::doUpdateCommon();
  if (TSM::EnemyBoss* boss = TSM::EnemyBoss::of(mSoundObj)) boss->setStuckFlag(mStuckCount != 0);
}

void Obj::doAnimationCalc() {
  EnemyBase::doAnimationCalc();
  if (isAlive()) mMatAnimator.animate(30.0f);
}

// Accepts damage from a tuff that hit a known part. A hit of 10 counts as 2 during the flick and
// as 1 during sleep; other states take it in full.
bool Obj::damageCallback(Creature* source, float damage, CollPart* part) {
  if (source == nullptr || part == nullptr || !source->isTuff()) return false;
  const int state = getCurrStateID();
  if (state == StateID::kFlick) {
    damage *= 0.2f;
  } else if (state == StateID::kSleep) {
    damage *= 0.1f;
  }
  addDamage(damage, 1.0f);
  return true;
}

void Obj::onStoneStart() {
  EnemyBase::onStoneStart();
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mEfxHanacho.fade();
  mEfxDamage.fade();
  fadeRollEffects();
  // The music rests but mRollBgmOn stays set, which is how onStoneEnd knows to bring the roll
  // music back.
  if (mRollBgmOn != 0) {
    if (TSM::EnemyBoss* boss = TSM::EnemyBoss::of(mSoundObj)) boss->postEvent(kRestMusic);
  }
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  EnemyFunc::flickStickTuff(this, 1.0f, 10.0f, 0.0f, -1000.0f);
  const int state = getCurrStateID();
  // Effects faded by petrification are made again just for the state that owns them, and for a
  // roll only if it was already moving.
  if (state == StateID::kRolling && mIsRolling != 0) {
    startRollEffects();
  } else if (state == StateID::kDamage) {
    mEfxDamage.create(nullptr);
  }
  if (mRollBgmOn != 0) {
    if (TSM::EnemyBoss* boss = TSM::EnemyBoss::of(mSoundObj)) boss->postEvent(kRollMusic);
  }
}

// Must name the same effects as doEffectsResume; one listed here alone would stay undrawn after
// the resume.
void Obj::doEffectsSuspend() {
  mEfxLay.setDrawOff();
  mEfxRollCR.setDrawOff();
  mEfxRollCL.setDrawOff();
  mEfxRoll.setDrawOff();
  mEfxCrashR.setDrawOff();
  mEfxCrashL.setDrawOff();
  mEfxCrashRock.setDrawOff();
  mEfxDamage.setDrawOff();
  mEfxFlick.setDrawOff();
  mEfxDead.setDrawOff();
  mEfxWakeup.setDrawOff();
  mEfxHanacho.setDrawOff();
}

void Obj::doEffectsResume() {
  mEfxLay.setDrawOn();
  mEfxRollCR.setDrawOn();
  mEfxRollCL.setDrawOn();
  mEfxRoll.setDrawOn();
  mEfxCrashR.setDrawOn();
  mEfxCrashL.setDrawOn();
  mEfxCrashRock.setDrawOn();
  mEfxDamage.setDrawOn();
  mEfxFlick.setDrawOn();
  mEfxDead.setDrawOn();
  mEfxWakeup.setDrawOn();
  mEfxHanacho.setDrawOn();
}

// Two thresholds keep births from switching on and off around one number. With a maximum of 50 and
// a minimum of 25, births stop at 50 living Babies, stay stopped from 49 down to 26 and start
// again at 25. The timer runs on meanwhile, so a birth can be due at once when they restart.
void Obj::updateBirthTimer() {
  if (mBirthEnabled == 0) return;
  mBirthTimer += frameTime();
  const int n = countLivingBabies();
  if (n >= proper().mBirthMax()) {
    mBirthAllowed = 0;
  } else if (n <= proper().mBirthMin()) {
    mBirthAllowed = 1;
  }
}

// Walks every slot of the manager, so slots not in use must be skipped. Without a manager the
// count is 0; births then stay allowed and birthBaby reports the lack.
int Obj::countLivingBabies() {
  EnemyMgrBase* mgr = managerOf(Baby::kType);
  if (mgr == nullptr) return 0;
  int n = 0;
  for (int i = 0; i < mgr->getMaxObjects(); ++i) {
    EnemyBase* baby = mgr->getEnemy(i);
    if (baby != nullptr && baby->isEvent(EnemyFlagA::kInUse) && baby->isAlive()) ++n;
  }
  return n;
}

// The comparison is strict: with an interval of 0, a birth is due once the timer has advanced by
// one frame after StateBorn::cleanup zeroed it.
bool Obj::isBirthDue() { return mBirthEnabled != 0 && mBirthAllowed != 0 && mBirthTimer > proper().mBirthInterval(); }

// The sleep and wait states record the mark when they begin, so damage already counted by then
// does not register as a new hit.
bool Obj::isHitSinceMark() { return mInstantDamage > mShakeMark; }

void Obj::startBossSound() {
  if (gameSystem == nullptr || gameSystem->mIsInCave == 0) return;
  TSM::EnemyBoss* boss = TSM::EnemyBoss::of(mSoundObj);
  if (boss == nullptr) return;
  auto* mid = dynamic_cast<TSM::EnemyMidBoss*>(boss);
  if (mid == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // The music starts out inactive. With births on, the approach flag brings it in and the started
  // flag turns wakeBossSound into a no-op; with births off, it waits for the Queen to wake.
  boss->setActive(false);
  if (mBirthEnabled != 0) {
    mBossSoundStarted = 1;
    mid->mActivateOnApproach = 1;
  }
}

// Works once per onInit. The flag is set before the checks, so later calls from sleep do nothing,
// even if no boss sound was found.
void Obj::wakeBossSound() {
  if (mBossSoundStarted != 0) return;
  mBossSoundStarted = 1;
  TSM::EnemyBoss* boss = TSM::EnemyBoss::of(mSoundObj);
  if (boss == nullptr) return;
  if (dynamic_cast<TSM::EnemyMidBoss*>(boss) == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  boss->setActive(true);
}

// The flag lets the event go out only when the music changes, so back-to-back rolls do not restart
// it.
void Obj::setRollBgm() {
  if (mRollBgmOn != 0) return;
  mRollBgmOn = 1;
  if (TSM::EnemyBoss* boss = TSM::EnemyBoss::of(mSoundObj)) boss->postEvent(kRollMusic);
}

void Obj::clearRollBgm() {
  if (mRollBgmOn == 0) return;
  mRollBgmOn = 0;
  if (TSM::EnemyBoss* boss = TSM::EnemyBoss::of(mSoundObj)) boss->postEvent(kRestMusic);
}

void Obj::setFlickBgm() {
  if (TSM::EnemyBoss* boss = TSM::EnemyBoss::of(mSoundObj)) boss->postEvent(kFlickMusic);
}

// Chooses the side from the playing motion, so the roll's motion must be started first.
void Obj::startRollEffects() {
  if (getCurrAnimIndex() == Motion::kRollRight) {
    mEfxRollCR.create(nullptr);
  } else {
    mEfxRollCL.create(nullptr);
  }
  mEfxRoll.create(nullptr);
}

// Call it while the roll's motion still plays, because that motion names the side. A crash adds
// the hit on that side and the rock effect; both endings fade the loops.
void Obj::finishRollEffects(bool crash) {
  const bool right = getCurrAnimIndex() == Motion::kRollRight;
  efx::TSyncGroupN<efx::TChasePosYRot, 3>& roll = right ? static_cast<efx::TSyncGroupN<efx::TChasePosYRot, 3>&>(mEfxRollCR)
                                                         : static_cast<efx::TSyncGroupN<efx::TChasePosYRot, 3>&>(mEfxRollCL);
  efx::TChasePosYRot& hit = right ? static_cast<efx::TChasePosYRot&>(mEfxCrashR) : static_cast<efx::TChasePosYRot&>(mEfxCrashL);
  if (crash) {
    hit.create(nullptr);
    roll.fade();
    mEfxCrashRock.create(nullptr);
  } else {
    roll.fade();
  }
  mEfxRoll.fade();
}

// Fades both sides, so it is right whichever motion is current, as in the roll's cleanup.
void Obj::fadeRollEffects() {
  mEfxRollCR.fade();
  mEfxRollCL.fade();
  mEfxRoll.fade();
}

void Obj::restoreShadowsForDeath() {
  if (shadowMgr == nullptr) return;
  shadowMgr->enableSimpleShadow(this);
  shadowMgr->disableJointShadow(this);
}

void Obj::birthBaby() {
  EnemyMgrBase* mgr = managerOf(Baby::kType);
  if (mgr == nullptr) {
    reportMissing(sNoBabies, "Baby");
    return;
  }
  // The fourth column of the joint's matrix is its world position. Without the joint the Baby
  // appears at the Queen's own position.
  const Matrix34* rear = getJointMatrix("body_end");
  EnemyBirthArg arg;
  arg.mPosition = rear != nullptr ? rear->getColumn(3) : mPosition;
  // Half a turn from the Queen's facing: at facing 0 the Baby is sent toward -z.
  arg.mFaceDir = mFaceDir + kPi;
  EnemyBase* baby = mgr->birth(arg);
  if (baby == nullptr) return;
  const float dir = arg.mFaceDir;
  // The general search distance serves here as the launch speed.
  const float speed = parms()->mGeneral.mSearchDistance();
  const Vector3f v(speed * sinByTable(dir), 0.0f, speed * cosByTable(dir));
  // The velocities are set after init so that init cannot undo them. Setting the target too keeps
  // the Baby from being eased back to another speed.
  baby->init(nullptr);
  baby->setVelocity(v);
  baby->mTargetVelocity = v;
  ++mBabiesBorn;
}

void Obj::fallRocks() {
  if (!inStoryCave(makeFourCharId("l_02"))) return;
  const float s = sinByTable(mFaceDir);
  const float c = cosByTable(mFaceDir);
  // The base point lies 225 ahead of home, not of the Queen, so the rocks land in the same area
  // wherever the roll ended.
  const float bx = mHomePosition.x + 225.0f * s;
  const float bz = mHomePosition.z + 225.0f * c;
  EnemyMgrBase* mgr = managerOf(kRockType);
  if (mgr == nullptr) {
    reportMissing(sNoRocks, "Rock");
    return;
  }
  for (int i = 0; i < 7; ++i) {
    // Spreads the rocks across the facing in steps of 50, from -150 for the first through 0 for
    // the fourth to 150 for the last. The random f then pushes each one 0 to just under 150
    // further ahead.
    const float lateral = -150.0f + 50.0f * static_cast<float>(i);
    const float f = static_cast<float>(qstl::rng::rand()) * 150.0f / 32768.0f;
    EnemyBirthArg arg;
    arg.mTypeID = kRockType;
    arg.mPosition = Vector3f(bx + f * s + lateral * c, 0.0f, bz + f * c - lateral * s);
    arg.mFaceDir = mFaceDir;
    arg.mLifetime = 30.0f;
    EnemyBase* rock = mgr->birth(arg);
    // One failed birth does not stop the remaining rocks.
    if (rock == nullptr) continue;
    rock->init(nullptr);
    rock->mFlagsA &= ~EnemyFlagA::kCulling;
    // This writes the manager's shared parameters, so the sight distance changes for its other
    // rocks too.
    if (mgr->mParms != nullptr) static_cast<EnemyParmsBase*>(mgr->mParms)->mGeneral.mSightDistance.mValue = 1000.0f;
    ++mRocksFallen;
  }
}

void Obj::pressFront() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float s = sinByTable(mFaceDir);
  const float c = cosByTable(mFaceDir);
  // The sphere is a first, coarse search; a hit box reaching beyond 250 would not find creatures
  // out there.
  CellIteratorArg query(Sys::Sphere(mPosition, 250.0f));
  CellIterator it(query);
  for (it.first(); !it.isDone(); it.next()) {
    auto* creature = static_cast<Creature*>(*it);
    if (creature == nullptr || creature == this || !creature->isAlive()) continue;
    const Vector3f at = creature->getPosition();
    // Creatures 50 or more above or below are skipped. The negated test also drops a height that
    // is not a number.
    if (!(musl_fabsf(at.y - mPosition.y) < 50.0f)) continue;
    const float dx = at.x - mPosition.x;
    const float dz = at.z - mPosition.z;
    // Turns the offset into the Queen's own axes. At facing 0, a creature at dx 30, dz 100 has
    // along 100 and across 30. Both are compared by absolute value, so the box reaches as far
    // behind as ahead, and mAttackHitAngle acts as a half-width rather than an angle.
    const float along = dx * s + dz * c;
    const float across = c * dx - s * dz;
    if (musl_fabsf(across) < g.mAttackHitAngle() && musl_fabsf(along) < g.mAttackHitRange()) {
      InteractPress press(this, g.mAttackDamage(), nullptr);
      creature->stimulate(press);
      ++mPressed;
    }
  }
}

void Obj::flickStuck(float angle) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // Gathered first: each flick ends its own stick.
  Creature* stuck[64];
  int n = 0;
  {
    // The inner block ends the walk over the stuck creatures before the first flick changes that
    // list. At most 64 are taken per call.
    Stickers stickers(this);
    for (void* at = stickers.getStart(); at != stickers.getEnd() && n < 64; at = stickers.getNext(at)) {
      Creature* creature = stickers.get(at);
      if (creature != nullptr && creature->isAlive() && creature->mStickPart != nullptr) stuck[n++] = creature;
    }
  }
  for (int i = 0; i < n; ++i) {
    // The part stuck to decides the throw: the front parts send creatures along angle, bod5 sends
    // them the opposite way, and the rest come off without force or damage.
    const std::uint32_t part = stuck[i]->mStickPart->mPartId.mId;
    if (part == makeFourCharId("nose") || part == makeFourCharId("head") || part == makeFourCharId("bod1")) {
      InteractFlick flick(this, g.mShakeOffForce(), g.mShakeOffDamage(), angle);
      stuck[i]->stimulate(flick);
    } else if (part == makeFourCharId("bod5")) {
      InteractFlick flick(this, g.mShakeOffForce(), g.mShakeOffDamage(), angle + kPi);
      stuck[i]->stimulate(flick);
    } else {
      InteractFlick flick(this, 0.0f, 0.0f, -1000.0f);
      stuck[i]->stimulate(flick);
    }
  }
}

bool Obj::isRollLeft() {
  // An even chance, unless the one aimed roll is still pending. That roll uses up the flag, so
  // calling this just to look would waste it.
  if (mAimAtCaptain == 0) return static_cast<float>(qstl::rng::rand()) / 32768.0f < 0.5f;
  mAimAtCaptain = 0;
  Navi* navi = t2_nearest_navi(this);
  if (navi == nullptr) return true;
  const float a = mFaceDir + kHalfPi;
  const Vector3f at = navi->getPosition();
  // Positive when the captain is on the side a right roll heads for. At facing 0 a captain 100
  // away in +x gives 100, so the answer is false and the Queen rolls right.
  const float d = (at.x - mPosition.x) * sinByTable(a) + (at.z - mPosition.z) * cosByTable(a);
  return d <= 0.0f;
}

// Signed distance from home along the present roll. At facing 0, a right roll starting 200 to the
// -x side begins at -200, passes 0 at home and grows toward the edge; a left roll at that same
// spot reads 200.
float Obj::rollDistance() {
  const float a = getCurrAnimIndex() != Motion::kRollLeft ? mFaceDir + kHalfPi : mFaceDir - kHalfPi;
  return (mPosition.x - mHomePosition.x) * sinByTable(a) + (mPosition.z - mHomePosition.z) * cosByTable(a);
}

}  // namespace Game::Queen
