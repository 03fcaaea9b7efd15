// The BigFoot: the walker's set-up with its two step sets, the stamp, the
// damage rule, the weak smoke, the fur, the death effects and swarm, the
// joint shadows, the colour animation, the ground callback, the walk
// target, its manager and its parameter block.
#include "Game/BigFoot.h"

#include <cstring>

#include "Game/CameraMgr.h"
#include "Game/CollPart.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMaterial.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/PelletMgr.h"
#include "Game/RumbleMgr.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/TamagoMushi.h"
#include "Game/Tuff.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QAI/QAISound.h"
#include "TSM/EnemyBoss.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::BigFoot {

namespace {

constexpr const char* kFile = "plugProjectEskelinU/BigFoot";
constexpr const char* kMgrFile = "plugProjectEskelinU/BigFootMgr";
constexpr const char* kColourAnimation = "/enemy/data/BigFoot/ooashi_model.brk";

constexpr const char* kLegJoints[LegSystem::kLegs][3] = {{"rhand1jnt", "rhand2jnt", "rhand3jnt"},
                                                         {"lhand1jnt", "lhand2jnt", "lhand3jnt"},
                                                         {"rfoot1jnt", "rfoot2jnt", "rfoot3jnt"},
                                                         {"lfoot1jnt", "lfoot2jnt", "lfoot3jnt"}};

// Either manager may be absent, and then its half of the shake is skipped.
void shake(int vibration, int rumble, const Vector3f& at) {
  if (cameraMgr != nullptr) cameraMgr->startVibration(vibration, at, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(rumble, &at, 2);
}

// Not stuck to the enemy.
struct NotStuckTo : EnemyFunc::Condition {
  explicit NotStuckTo(EnemyBase* enemy) : mEnemy(enemy) {}
  // The walk target search uses this to pass over creatures riding on the boss, which would
  // otherwise tend to be the nearest ones.
  bool satisfy(Creature* creature) override { return creature->mStickTarget != mEnemy; }
  EnemyBase* mEnemy;
};

}  // namespace

// Two step sets live here: the base class takes the ordinary one, and fp11 to fp16 hold the one
// used after a shake-off. setLegParms picks between them.
Parms::ProperParms::ProperParms()
    : LegStepParms({3.0f, -0.2f, -2.5f, 120.0f}),
      mFlickBaseSpeed(this, makeFourCharId("fp11"), "ベース係数(s)", 3.0f, 0.0f, 10.0f),
      mFlickRiseAccel(this, makeFourCharId("fp12"), "上げ減速係数(s)", -0.2f, -5.0f, 5.0f),
      mFlickFallAccel(this, makeFourCharId("fp13"), "下げ加速係数(s)", 0.5f, -5.0f, 5.0f),
      mFlickMinSpeed(this, makeFourCharId("fp14"), "最低減加速係数(s)", -2.0f, -10.0f, 10.0f),
      mFlickMaxSpeed(this, makeFourCharId("fp15"), "最高減加速係数(s)", 10.0f, -10.0f, 10.0f),
      mFlickLift(this, makeFourCharId("fp16"), "足の振り上げ(s)", 120.0f, 0.0f, 200.0f),
      mFlickWalkOffset(this, makeFourCharId("fp17"), "移動オフセット(s)", 50.0f, 0.0f, 200.0f),
      mWalkTime(this, makeFourCharId("fp20"), "通常移動時間", 10.0f, 0.0f, 100.0f),
      mFlickWalkTime(this, makeFourCharId("fp21"), "振払後移動時間", 3.0f, 0.0f, 100.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

// The base block is read before the proper one because both come from the same stream, in that
// order. The values are checked only after they have been read.
void Parms::read(Stream& stream) {
  EnemyParmsBase::read(stream);
  mProperParms.read(stream);
  mProperParms.keepMovingSteps("BigFoot");
  ProperParms& p = mProperParms;
  // The slowest step speed is the base plus the minimum offset. The defaults give 3 - 2 = 1 and
  // pass; -3 with a base of 3 gives 0, and both values go back to their defaults. The other
  // shake-off values stay as read.
  if (p.mFlickMinSpeed() + p.mFlickBaseSpeed() <= 0.0f) {
    // The report comes before the two assignments so that it prints the rejected numbers.
    qstl::os::report("BigFoot: steps of speed fp14 %g + fp11 %g never move; the defaults are kept\n",
                     static_cast<double>(p.mFlickMinSpeed()), static_cast<double>(p.mFlickBaseSpeed()));
    p.mFlickMinSpeed.mValue = -2.0f;
    p.mFlickBaseSpeed.mValue = 3.0f;
  }
}

// ---- Ground callback ----

BigFootGroundCallBack::BigFootGroundCallBack(Obj* obj) : JointGroundCallBack(obj), mObj(obj) {}

// Runs when a foot lands. The water box, null on dry ground, chooses between splash and dust; the
// plain step sound and the shake follow in both cases.
void BigFootGroundCallBack::onFootDown(int leg, WaterBox* water) {
  // The effects stand at the sole, the sounds at the foot's tip.
  const Vector3f q = mObj->mLegSystem->getSolePosition(leg);
  const Vector3f p = mObj->mLegPoints[leg][3];
  if (water != nullptr) {
    // The splash takes x and z from the sole but its height from the water surface, so it does not
    // appear under water.
    efx::Arg arg(Vector3f(q.x, water->getSeaLevel(), q.z));
    efx::TDamaWalkw().create(&arg);
    ++mObj->mWaterWalkEffects;
    // The sound start can give null, so the volume is set only on a sound that really began.
    if (QAISound* sound = WalkerBoss::startSeAt(Se::kWaterStep, p)) sound->setVolume(0.8f, 0, 0);
  } else {
    efx::Arg arg(q);
    efx::TOdamaWalk().create(&arg);
    ++mObj->mWalkEffects;
  }
  // A weakened boss sheds fragments along the whole leg at each landing.
  if (mObj->mIsWeak) {
    for (efx::TOdamaHahen& fragment : mObj->mFragmentEffects[leg]) fragment.create(nullptr);
  }
  WalkerBoss::startSeAt(Se::kStep, p);
  shake(6, 14, q);
}

// The lift-off effect follows the water box as on landing. The sound is chosen by the boss's
// condition instead, and is started on its own sound object.
void BigFootGroundCallBack::onFootUp(int leg, WaterBox* water) {
  if (water != nullptr) {
    mObj->mFootWaterEffects[leg].create(nullptr);
  } else {
    mObj->mFootEffects[leg].create(nullptr);
  }
  std::uint32_t id = Se::kStepUpAfterFlick;
  // A walk after a shake-off keeps one sound whatever the life. Otherwise 0.175 is tested first,
  // so a ratio of 0.1 gives the dying sound and does not stop at the hurt one.
  if (!mObj->mIsAfterFlick) {
    const float r = mObj->lifeRatio();
    id = r < 0.175f ? Se::kStepUpDying : r < kWeakRatio ? Se::kStepUpHurt : Se::kStepUp;
  }
  if (mObj->mSoundObj != nullptr) mObj->mSoundObj->startSound(id);
}

// ---- Shadows ----

namespace {
constexpr WalkerBoss::ShadowShape kShadowShape{60.0f, -65.0f, 75.0f, 72.5f, -65.0f, {2.5f, 2.5f, 40.0f}, {-5.0f, -8.0f, -5.0f}};
}  // namespace

BigFootShadowMgr::BigFootShadowMgr(Obj* obj) : WalkerBoss::ShadowMgr(obj, kShadowShape) {}

// ---- The boss ----

Obj::Obj()
    : mGroundCallBack(new BigFootGroundCallBack(this)),
      mShadowMgr(new BigFootShadowMgr(this)) {
  // Both pointers name the same animator: one with its full type, one as the base class sees it.
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// Without a boss sound object this does nothing, so callers need no check of their own.
// postBossEvent works the same way.
void Obj::setBossActive(bool on) {
  if (TSM::EnemyBoss* b = boss()) b->setActive(on);
}

void Obj::postBossEvent(std::int16_t event) {
  if (TSM::EnemyBoss* b = boss()) b->postEvent(event);
}

// Looks up the joints once per object; Mgr::initObjects calls it after the models exist. onInit
// later takes matrices from these joints for the fur and death effects.
void Obj::resolveJoints() {
  // A missing model and a missing joint both end in the panic. The line is passed in so that the
  // report names the joint's own call and not this lambda.
  auto need = [this](const char* name, int line) {
    SysShape::Joint* joint = mModel != nullptr ? mModel->getJoint(name) : nullptr;
    if (joint == nullptr) Sys::panic(kFile, line, "T2Assert");
    return joint;
  };
  mBodyJoint = need("kosi", __LINE__);
  mLegJoints[0][0] = need("rhand1jnt", __LINE__);
  mLegJoints[0][1] = need("rhand2jnt", __LINE__);
  mLegJoints[0][2] = need("rhand3jnt", __LINE__);
  mLegJoints[1][0] = need("lhand1jnt", __LINE__);
  mLegJoints[1][1] = need("lhand2jnt", __LINE__);
  mLegJoints[1][2] = need("lhand3jnt", __LINE__);
  mLegJoints[2][0] = need("rfoot1jnt", __LINE__);
  mLegJoints[2][1] = need("rfoot2jnt", __LINE__);
  mLegJoints[2][2] = need("rfoot3jnt", __LINE__);
  mLegJoints[3][0] = need("lfoot1jnt", __LINE__);
  mLegJoints[3][1] = need("lfoot2jnt", __LINE__);
  mLegJoints[3][2] = need("lfoot3jnt", __LINE__);
  mDropJoints[0] = need("tama1", __LINE__);
  mDropJoints[1] = need("tama2", __LINE__);
}

// Resets the state, then sets up the walker, the effects and the state machine, in that order. The
// machine is started near the end because entering a state may use what was prepared before it.
void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  setZeroMass();
  mFlagsA &= ~(EnemyFlagA::kCarcass | EnemyFlagA::kPlatforms);
  mStateTimer = 0.0f;
  // -1 means that no next state has been chosen; StateWalk::init sets the same value.
  mNextState = -1;
  mWalkTarget = mHomePosition;
  mShadowScale = 0.0f;
  // The first walk gets an ordinary random length, not the short one used after a shake-off.
  mWalkTimeLimit = drawWalkTime(false);
  mIsDeadFade = false;
  mIsWeak = false;
  // This must be cleared before setLegParms below, which would otherwise load the shake-off steps
  // left from an earlier life.
  mIsAfterFlick = false;

  mLegSystem->init(this, nullptr);
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    mLegSystem->setJoints(mModel, n, kLegJoints[n][0], kLegJoints[n][1], kLegJoints[n][2]);
  }
  mLegSystem->installJointHook(mModel, "rhand3jnt");
  *mLegParms = LegSystemParms();
  // The block has just gone back to its defaults, so this fills in the boss's own values before
  // the walker gets it.
  setLegParms();
  // The walker is given the block by pointer. Later calls of setLegParms change the same block and
  // do not hand it over again.
  mLegSystem->setParms(mLegParms);
  mLegSystem->setCallBack(mGroundCallBack);

  mShadowMgr->init();
  if (mCollTree != nullptr) {
    const std::uint32_t tubes[] = {makeFourCharId("lft1"), makeFourCharId("lht1"), makeFourCharId("rft1"),
                                   makeFourCharId("rht1")};
    for (std::uint32_t id : tubes) {
      // A leg part missing from the collision tree is passed over without a panic, unlike a
      // missing joint.
      if (CollPart* part = mCollTree->getCollPart(id)) part->makeTubeTree();
    }
  }
  // The effects get the addresses of the leg points, not copies, so they can follow the leg as the
  // points change. The array must stay in place for as long as the effects use it.
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    Vector3f* pts = mLegPoints[n];
    mFootEffects[n].setPosition(&pts[3]);
    mFootWaterEffects[n].mPosition = &pts[3];
    // Four points make three segments: k = 0 joins points 0 and 1, and k = 2 joins points 2 and 3.
    for (int k = 0; k < 3; ++k) {
      mFragmentEffects[n][k].mPosA = &pts[k];
      mFragmentEffects[n][k].mPosB = &pts[k + 1];
      mDeadElecAEffects[n][k].mPosA = &pts[k];
      mDeadElecAEffects[n][k].mPosB = &pts[k + 1];
    }
    mDeadElecBEffects[n][0].mPosition = &pts[1];
    mDeadElecBEffects[n][1].mPosition = &pts[2];
    // Kind A covers the two upper segments; the single kind B below covers the last one, from
    // point 2 to the foot.
    for (int k = 0; k < 2; ++k) {
      mDeadFragmentAEffects[n][k].mPosA = &pts[k];
      mDeadFragmentAEffects[n][k].mPosB = &pts[k + 1];
    }
    mDeadFragmentBEffects[n].mPosA = &pts[2];
    mDeadFragmentBEffects[n].mPosB = &pts[3];
  }
  // A missing joint leaves a null matrix here, so the pointer is set on both paths and nothing
  // stale remains.
  mDeadFragmentC1.mMtx = mDropJoints[0] != nullptr ? mDropJoints[0]->getWorldMatrix() : nullptr;
  mDeadFragmentC2.mMtx = mDropJoints[1] != nullptr ? mDropJoints[1]->getWorldMatrix() : nullptr;
  mBodyFurEffect.mMtx = mBodyJoint != nullptr ? mBodyJoint->getWorldMatrix() : nullptr;
  // Each leg's fur on its knee.
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    mLegFurEffects[n].mMtx = mLegJoints[n][1] != nullptr ? mLegJoints[n][1]->getWorldMatrix() : nullptr;
  }
  startFurs();
  setBossActive(false);
  if (shadowMgr != nullptr) shadowMgr->disableShadow(this);
  auto* mgr = static_cast<Mgr*>(mMgr);
  // The animation belongs to the manager, and each boss runs its own animator on it. Without one,
  // updateMaterials returns at once.
  if (mgr != nullptr && mgr->mColourAnimation != nullptr) mMatAnimator.start(mgr->mColourAnimation);
  // Every boss starts in Stay. The picture book moves straight on to Land, while normal play works
  // out one pose now, so that joints and collision are placed before the first update.
  if (mFsm != nullptr) mFsm->start(this, StateID::kStay, nullptr);
  if (gameSystem != nullptr && gameSystem->isMode(kModePictureBook)) {
    if (mFsm != nullptr) mFsm->transit(this, StateID::kLand, nullptr);
  } else {
    doAnimationCalc();
  }
}

void Obj::onKill(CreatureKillArg* arg) {
  // The furs are faded before the base class finishes the kill.
  fadeFurs();
  EnemyBase::onKill(arg);
}

// Fills the walker's block. The probe, turn and stride values are common to both walks; the six
// step values depend on mIsAfterFlick, so that flag must be right before the call.
void Obj::setLegParms() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const Parms::ProperParms& p = proper();
  mLegParms->mProbeCount = 12;
  mLegParms->mProbeOffset = 10.0f;
  mLegParms->mProbeRadius = 40.0f;
  mLegParms->mMaxTilt = 0.5f;
  mLegParms->mMaxTurn = g.mMaxTurnAngle();
  mLegParms->mMaxStride = g.mSpeed();
  if (mIsAfterFlick) {
    mLegParms->mBaseSpeed = p.mFlickBaseSpeed();
    mLegParms->mRiseAccel = p.mFlickRiseAccel();
    mLegParms->mFallAccel = p.mFlickFallAccel();
    mLegParms->mMaxSpeed = p.mFlickMaxSpeed();
    mLegParms->mMinSpeed = p.mFlickMinSpeed();
    mLegParms->mLiftHeight = p.mFlickLift();
  } else {
    mLegParms->mBaseSpeed = p.mBaseSpeed();
    mLegParms->mRiseAccel = p.mRiseAccel();
    mLegParms->mFallAccel = p.mFallAccel();
    mLegParms->mMaxSpeed = p.mMaxSpeed();
    mLegParms->mMinSpeed = p.mMinSpeed();
    mLegParms->mLiftHeight = p.mLift();
  }
}

// Gives half the set time plus a random part of up to one whole. For draws of 0 to 32767, a
// setting of 10 gives 5 to just under 15 seconds, and a setting of 3 gives 1.5 to just under 4.5.
float Obj::drawWalkTime(bool afterFlick) {
  const Parms::ProperParms& p = proper();
  const float scale = afterFlick ? p.mFlickWalkTime() : p.mWalkTime();
  return static_cast<float>(qstl::rng::rand()) * scale * (1.0f / 32768.0f) + 0.5f * scale;
}

void Obj::startFurs() {
  mBodyFurEffect.create(nullptr);
  for (efx::TOdamaFur2& fur : mLegFurEffects) fur.create(nullptr);
}

void Obj::fadeFurs() {
  mBodyFurEffect.fade();
  for (efx::TOdamaFur2& fur : mLegFurEffects) fur.fade();
}

void Obj::setFurScale(float scale) {
  mBodyFurEffect.setGlobalParticleScale(scale);
  for (efx::TOdamaFur2& fur : mLegFurEffects) fur.setGlobalParticleScale(scale);
}

Vector3f Obj::getThrowupItemPosition() {
  // Column 3 of the joint's matrix is its position. The item appears 100 units under it, or under
  // the boss's own position if the joint is not found.
  const Matrix34* m = getJointMatrix("kosi");
  const Vector3f at = m != nullptr ? m->getColumn(3) : mPosition;
  return at - Vector3f(0.0f, 100.0f, 0.0f);
}

void Obj::updateJointShadows() { mShadowMgr->update(); }

void Obj::onWaitStart() {
  mWalkTimeLimit = drawWalkTime(false);
  // StateWalk::cleanup has dropped the shake-off flag when that walk ended, so a wait after it
  // brings back the ordinary steps.
  setLegParms();
}

void Obj::onFlickStart() { postBossEvent(BossEvent::kFlick); }

void Obj::onFlickEnd() {
  mWalkTimeLimit = drawWalkTime(true);
  // The flag goes up before setLegParms, or the ordinary steps would be loaded. It stays up
  // through the next walk until that state's cleanup.
  mIsAfterFlick = true;
  setLegParms();
}

// Stops the body and fades the running effects. mIsWeak and mIsAfterFlick are not touched, because
// onStoneEnd reads them to decide what to bring back.
void Obj::onStoneStart() {
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  fadeSmoke();
  fadeFurs();
  if (mIsAfterFlick) postBossEvent(BossEvent::kFlickWalkEnd);
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  // Whoever climbed on during the stone is thrown off before smoke and furs start again.
  EnemyFunc::flickStickTuff(this, 1.0f, 10.0f, 0.0f, -1000.0f);
  if (mIsWeak) startSmoke();
  startFurs();
  // Pairs with the end event sent by onStoneStart, so the music phase for this walk resumes.
  if (mIsAfterFlick) postBossEvent(BossEvent::kFlickWalk);
}

void Obj::createDeadEffects() {
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    // The bombs go off at the two inner points of the leg, not at its top or at the foot. They are
    // placed by value and do not follow the leg afterwards.
    for (int k = 1; k <= 2; ++k) {
      efx::Arg arg(mLegPoints[n][k]);
      efx::TDamaDeadBomb().create(&arg);
      ++mDeadBombs;
    }
    mDeadElecAEffects[n][0].create(nullptr);
    mDeadElecAEffects[n][1].create(nullptr);
    mDeadElecAEffects[n][2].create(nullptr);
    mDeadElecBEffects[n][0].create(nullptr);
    mDeadFragmentAEffects[n][0].create(nullptr);
    mDeadElecBEffects[n][1].create(nullptr);
    mDeadFragmentAEffects[n][1].create(nullptr);
    mDeadFragmentBEffects[n].create(nullptr);
  }
  mDeadFragmentC1.create(nullptr);
  mDeadFragmentC2.create(nullptr);
  // The weak smoke ends here, once the death effects have taken over.
  fadeSmoke();
}

void Obj::dropOnDeath() {
  throwupItem();
  // The carried item has been thrown already. The swarm comes as well only if the drop code is one
  // in use and both managers exist.
  if (pelletMgr == nullptr || !pelletMgr->isUsedCode(mDropCode) || generalEnemyMgr == nullptr) return;
  auto* swarm = static_cast<TamagoMushi::Mgr*>(generalEnemyMgr->getEnemyMgr(TamagoMushi::kType));
  if (swarm == nullptr) return;
  EnemyBirthArg birth;
  birth.mFaceDir = mFaceDir;
  // The swarm starts from the same spot as the thrown item, 100 units below the body joint.
  birth.mPosition = getThrowupItemPosition();
  swarm->birthScatterGroup(birth, kSwarm, Vector3f(0.0f, 0.0f, 0.0f), 100.0f);
}

// This list and the one in effectDrawOn must name the same effects. One added here alone would
// stay hidden after drawing is turned on again.
void Obj::effectDrawOff() {
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    mFootEffects[n].setDrawOff();
    mFootWaterEffects[n].setDrawOff();
    for (auto& e : mFragmentEffects[n]) e.setDrawOff();
    for (auto& e : mDeadElecAEffects[n]) e.setDrawOff();
    for (auto& e : mDeadElecBEffects[n]) e.setDrawOff();
    for (auto& e : mDeadFragmentAEffects[n]) e.setDrawOff();
    mDeadFragmentBEffects[n].setDrawOff();
  }
  for (auto& e : mSmokeEffects) e.setDrawOff();
  mDeadFragmentC1.setDrawOff();
  mDeadFragmentC2.setDrawOff();
  mBodyFurEffect.setDrawOff();
  for (auto& e : mLegFurEffects) e.setDrawOff();
}

void Obj::effectDrawOn() {
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    mFootEffects[n].setDrawOn();
    mFootWaterEffects[n].setDrawOn();
    for (auto& e : mFragmentEffects[n]) e.setDrawOn();
    for (auto& e : mDeadElecAEffects[n]) e.setDrawOn();
    for (auto& e : mDeadElecBEffects[n]) e.setDrawOn();
    for (auto& e : mDeadFragmentAEffects[n]) e.setDrawOn();
    mDeadFragmentBEffects[n].setDrawOn();
  }
  for (auto& e : mSmokeEffects) e.setDrawOn();
  mDeadFragmentC1.setDrawOn();
  mDeadFragmentC2.setDrawOn();
  mBodyFurEffect.setDrawOn();
  for (auto& e : mLegFurEffects) e.setDrawOn();
}

void Obj::updateMaterials() {
  if (mMatAnimator.mAnimation == nullptr) return;
  if (!mIsDeadFade) {
    // While the boss lives, its colour frame follows its life: full life is frame 0, half is 25,
    // none is 50. The zero step then applies that frame without advancing it.
    mMatAnimator.setCurrFrame((1.0f - lifeRatio()) * 50.0f);
    mMatAnimator.animate(0.0f);
    return;
  }
  const float b = mMatAnimator.mAnimation->getFrameMax();
  // The death fade runs the animation on from where lost life left it, and stops at the last
  // frame.
  if (mMatAnimator.mFrame < b) mMatAnimator.animate(30.0f);
  // The shadow shrinks over the frames past 50. With a last frame of 150 it loses 0.01 per call
  // and is gone after 100 calls from full size. The test keeps the divisor above zero.
  if (b - 50.0f > 0.0f) {
    mShadowScale -= 1.0f / (b - 50.0f);
    if (mShadowScale < 0.0f) mShadowScale = 0.0f;
  }
}

// Picks the walker's goal, on entry to the walk and again on every exec. Inside the territory it
// goes ahead after a shake-off, or else to prey or a roaming point; outside it the goal is home.
void Obj::chooseWalkTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // Only the flat distance from home counts; height is ignored. The comparisons use squares.
  const float hx = mPosition.x - mHomePosition.x;
  const float hz = mPosition.z - mHomePosition.z;
  if (hx * hx + hz * hz < g.mTerritory() * g.mTerritory() && mIsAfterFlick) {
    const float l = mLegParms->mStepAngle;
    // The draw is spread evenly over plus or minus the step angle in degrees, then added to the
    // facing in radians. With an angle of 30, a draw of 0 gives -30 degrees and a draw of 16384
    // gives 0.
    const float a = (static_cast<float>(qstl::rng::rand()) * 2.0f * l * (1.0f / 32768.0f) - l) * (1.0f / 180.0f) * kPi +
                    mFaceDir;
    const float offset = proper().mFlickWalkOffset();
    // The goal is measured from the boss and renewed on every exec, so it stays ahead and is not
    // reached.
    mWalkTarget = Vector3f(mPosition.x + sinByTable(a) * offset, mPosition.y, mPosition.z + cosByTable(a) * offset);
  } else if (hx * hx + hz * hz < g.mTerritory() * g.mTerritory()) {
    NotStuckTo condition(this);
    const float range = g.mSightDistance();
    if (Tuff* t = EnemyFunc::getNearestTuff(this, g.mSightAngle(), range, nullptr, &condition)) {
      mWalkTarget = t->getPosition();
    } else {
      const float dx = mPosition.x - mWalkTarget.x;
      const float dz = mPosition.z - mWalkTarget.z;
      // The old roaming point is kept until the boss is within 25 units of it (25 squared is 625).
      // Without this test a new point would be drawn on every exec and the walk would have no
      // direction.
      if (dx * dx + dz * dz < 625.0f) {
        // The new point lies between the home range and the territory's edge. With 100 and 300, a
        // draw of 16384 gives 200.
        const float m = static_cast<float>(qstl::rng::rand()) * (g.mTerritory() - g.mHomeRange()) * (1.0f / 32768.0f) +
                        g.mHomeRange();
        const float base = atan2ByTable(hx, hz);
        // The base angle points from home to the boss, and 90 to 270 degrees are added. A middle
        // draw of 16384 adds 180, so the new point lies across home and the boss walks through its
        // territory.
        const float a = base + static_cast<float>(qstl::rng::rand()) * kPi * (1.0f / 32768.0f) + kPi / 2.0f;
        mWalkTarget = Vector3f(mHomePosition.x + sinByTable(a) * m, mHomePosition.y,
                               mHomePosition.z + cosByTable(a) * m);
      }
    }
  } else {
    // Outside the territory home wins over everything, even right after a shake-off.
    mWalkTarget = mHomePosition;
  }
  mLegSystem->setWalkTarget(mWalkTarget);
}

// ---- Manager ----

Mgr::Mgr(int objects, std::uint8_t modelType) : WalkerBoss::Mgr(objects, modelType) { setName("オオアシマネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

void Mgr::loadTexData() {
  if (mModelData == nullptr) return;
  SysShape::Model::enableMaterialAnimStatic(mModelData, 0);
  // Gives a node only if it really holds data, so the caller has a single null test for a missing
  // loader, a failed load and an empty result.
  auto load = [](const char* path) -> LoadResource::Node* {
    if (LoadResource::gLoadResourceMgr == nullptr) return nullptr;
    LoadResource::Request request(path);
    LoadResource::Node* node = LoadResource::gLoadResourceMgr->load(request);
    return node != nullptr && node->mBuffer != nullptr ? node : nullptr;
  };
  LoadResource::Node* colour = load(kColourAnimation);
  if (colour == nullptr) {
    Sys::panic(kMgrFile, __LINE__, "T2Assert");
  } else {
    mColourAnimation = new Sys::MatTevRegAnimation();
    // The animation is bound to the manager's model data, which is why loading it waits until that
    // data exists.
    mColourAnimation->attachResource(colour->mBuffer, colour->mSize, mModelData);
  }
}

void Mgr::initObjects() {
  EnemyMgrBase::initObjects();
  // The base class must run first: resolveJoints panics on an object that has no model yet.
  for (int i = 0; i < mMaxObjects; ++i) mObjects[i].resolveJoints();
}

}  // namespace Game::BigFoot
