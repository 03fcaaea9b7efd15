// The Damagumo: the walker's set-up, the stamp, the damage rule, the weak
// smoke, the death effects and drops, the joint shadows, the material
// animations, the ground callback, its manager and its parameter block.
#include "Game/Damagumo.h"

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
#include "Game/ShijimiChou.h"
#include "Game/Tuff.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "TSM/EnemyBoss.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Damagumo {

namespace {

// Runs a four-legged walker on top of a LegSystem. The manager loads the two material animations
// and resolves the joints, and onInit relies on both when it copies the step parameters, ties the
// effects to the leg points and starts the state machine. After that chooseWalkTarget feeds the
// leg system a destination, and the ground callback turns foot contacts into effects, sounds and
// shakes. mIsWeak adds fragments to each step and brings the smoke back after petrification, while
// mIsDeadFade switches the colour animation from following life to playing out.
constexpr const char* kFile = "plugProjectEskelinU/Damagumo";
constexpr const char* kMgrFile = "plugProjectEskelinU/DamagumoMgr";
constexpr const char* kTexAnimation = "/enemy/data/Damagumo/damagumo_model.btk";
constexpr const char* kColourAnimation = "/enemy/data/Damagumo/damagumo_model.brk";

// The row is the leg index used for mLegPoints and the effect arrays, and the column runs along
// the leg. resolveJoints spells out the same order, so the two must change together.
constexpr const char* kLegJoints[LegSystem::kLegs][3] = {{"rhand1jnt", "rhand2jnt", "rhand3jnt"},
                                                         {"lhand1jnt", "lhand2jnt", "lhand3jnt"},
                                                         {"rfoot1jnt", "rfoot2jnt", "rfoot3jnt"},
                                                         {"lfoot1jnt", "lfoot2jnt", "lfoot3jnt"}};

void shake(int vibration, int rumble, const Vector3f& at) {
  if (cameraMgr != nullptr) cameraMgr->startVibration(vibration, at, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(rumble, &at, 2);
}

// Not stuck to the enemy.
struct NotStuckTo : EnemyFunc::Condition {
  explicit NotStuckTo(EnemyBase* enemy) : mEnemy(enemy) {}
  // Lets chooseWalkTarget pass over a Tuff already hanging on this walker, which would otherwise
  // be the nearest target and move along with it.
  bool satisfy(Creature* creature) override { return creature->mStickTarget != mEnemy; }
  EnemyBase* mEnemy;
};

}  // namespace

Parms::ProperParms::ProperParms()
    : LegStepParms({3.0f, -0.2f, -2.0f, 120.0f}) {}

Parms::Parms() = default;
Parms::~Parms() = default;

void Parms::read(Stream& stream) {
  EnemyParmsBase::read(stream);
  mProperParms.read(stream);
  // Has to follow the read, so that it works on the loaded step values and not on the defaults.
  mProperParms.keepMovingSteps("Damagumo");
}

// ---- Ground callback ----

DamagumoGroundCallBack::DamagumoGroundCallBack(Obj* obj) : JointGroundCallBack(obj), mObj(obj) {}

void DamagumoGroundCallBack::onFootDown(int leg, WaterBox* water) {
  // Point 3 is the far end of the leg's chain of four points, where the foot effects are anchored
  // too.
  const Vector3f p = mObj->mLegPoints[leg][3];
  if (water != nullptr) {
    // The splash takes the foot's x and z but the height of the water surface, while the sounds
    // stay at the foot itself.
    efx::Arg arg(Vector3f(p.x, water->getSeaLevel(), p.z));
    efx::TDamaWalkw().create(&arg);
    ++mObj->mWaterWalkEffects;
    WalkerBoss::startSeAt(Se::kWaterStep, p);
  } else {
    efx::Arg arg(p);
    efx::TDamaWalk().create(&arg);
    ++mObj->mWalkEffects;
  }
  if (mObj->mIsWeak) {
    // No argument is needed, because onInit has already tied each fragment effect to the two ends
    // of its leg segment.
    for (efx::TDamaHahen& fragment : mObj->mFragmentEffects[leg]) fragment.create(nullptr);
  }
  WalkerBoss::startSeAt(Se::kStep, p);
  shake(6, 14, p);
}

void DamagumoGroundCallBack::onFootUp(int leg, WaterBox* water) {
  if (water != nullptr) {
    mObj->mFootWaterEffects[leg].create(nullptr);
  } else {
    mObj->mFootEffects[leg].create(nullptr);
  }
  const float r = mObj->lifeRatio();
  // Tested from the lowest ratio upwards: 0.1 gives the dying sound, while exactly 0.175 fails the
  // first test and is left to the kWeakRatio one.
  const std::uint32_t id = r < 0.175f ? Se::kStepUpDying : r < kWeakRatio ? Se::kStepUpHurt : Se::kStepUp;
  if (mObj->mSoundObj != nullptr) mObj->mSoundObj->startSound(id);
}

// ---- Shadows ----

namespace {
constexpr WalkerBoss::ShadowShape kShadowShape{30.0f, -50.0f, 30.0f, 66.0f, -71.0f, {10.0f, 10.0f, 17.5f}, {-5.0f, -8.0f, 5.0f}};
}  // namespace

DamagumoShadowMgr::DamagumoShadowMgr(Obj* obj) : WalkerBoss::ShadowMgr(obj, kShadowShape) {}

// ---- The boss ----

Obj::Obj()
    : mGroundCallBack(new DamagumoGroundCallBack(this)),
      mShadowMgr(new DamagumoShadowMgr(this)) {
  mProperAnimator = new ProperAnimator();
  // Both pointers name one object, mProperAnimator keeping the derived type, so neither can be
  // replaced alone.
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

void Obj::setBossActive(bool on) {
  if (TSM::EnemyBoss* b = boss()) {
    b->setActive(on);
    // Set to 1 whether the boss is being switched on or off.
    b->mIntenseHeard.store(1);
  }
}

void Obj::onConstructPost() {
  EnemyBase::onConstructPost();
  setBossActive(false);
}

void Obj::resolveJoints() {
  // Callers hand in their own __LINE__, so a panic points at the joint that is missing and not at
  // this shared lambda. A null model ends in the same panic as an unknown name.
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
  // The world matrices of these two joints carry mDeadFragmentC1 and mDeadFragmentC2.
  mDropJoints[0] = need("tama1", __LINE__);
  mDropJoints[1] = need("tama2", __LINE__);
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  setZeroMass();
  mFlagsA &= ~(EnemyFlagA::kCarcass | EnemyFlagA::kPlatforms);
  mStateTimer = 0.0f;
  mTimerLimit = 0.0f;
  mNextState = -1;
  // With the target at home, a walker that stands within 25 units of it and sees no Tuff picks a
  // fresh point on its first chooseWalkTarget call.
  mWalkTarget = mHomePosition;
  mShadowScale = 0.0f;
  mIsDeadFade = false;
  mIsWeak = false;

  mLegSystem->init(this, nullptr);
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    mLegSystem->setJoints(mModel, n, kLegJoints[n][0], kLegJoints[n][1], kLegJoints[n][2]);
  }
  mLegSystem->installJointHook(mModel, "rhand3jnt");
  *mLegParms = LegSystemParms();
  // The block was just reset to its defaults, so a field not assigned below keeps its default. The
  // values are copied, and editing the parameters later does not change this block by itself.
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const Parms::ProperParms& p = proper();
  mLegParms->mMaxTilt = 0.67f;
  mLegParms->mMaxTurn = g.mMaxTurnAngle();
  mLegParms->mMaxStride = g.mSpeed();
  mLegParms->mBaseSpeed = p.mBaseSpeed();
  mLegParms->mRiseAccel = p.mRiseAccel();
  mLegParms->mFallAccel = p.mFallAccel();
  mLegParms->mMaxSpeed = p.mMaxSpeed();
  mLegParms->mMinSpeed = p.mMinSpeed();
  mLegParms->mLiftHeight = p.mLift();
  mLegSystem->setParms(mLegParms);
  mLegSystem->setCallBack(mGroundCallBack);

  mShadowMgr->init();
  if (mCollTree != nullptr) {
    const std::uint32_t tubes[] = {makeFourCharId("lft1"), makeFourCharId("lht1"), makeFourCharId("rft1"),
                                   makeFourCharId("rht1")};
    for (std::uint32_t id : tubes) {
      // A tube missing from the collision tree is skipped without a panic, unlike a missing joint.
      if (CollPart* part = mCollTree->getCollPart(id)) part->makeTubeTree();
    }
  }
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    // The effect fields below hold pointers into mLegPoints and not copies, so they follow the leg
    // whenever a point is rewritten. The array must stay in place for as long as the effects use
    // it.
    Vector3f* pts = mLegPoints[n];
    mFootEffects[n].setPosition(&pts[3]);
    mFootWaterEffects[n].mPosition = &pts[3];
    // Four points make three segments: k = 0 spans points 0 and 1, k = 2 spans points 2 and 3.
    for (int k = 0; k < 3; ++k) {
      mFragmentEffects[n][k].mPosA = &pts[k];
      mFragmentEffects[n][k].mPosB = &pts[k + 1];
      mDeadElecAEffects[n][k].mPosA = &pts[k];
      mDeadElecAEffects[n][k].mPosB = &pts[k + 1];
    }
    mDeadElecBEffects[n][0].mPosition = &pts[1];
    mDeadElecBEffects[n][1].mPosition = &pts[2];
    // These cover the first two segments; the third belongs to mDeadFragmentBEffects below.
    for (int k = 0; k < 2; ++k) {
      mDeadFragmentAEffects[n][k].mPosA = &pts[k];
      mDeadFragmentAEffects[n][k].mPosB = &pts[k + 1];
    }
    mDeadFragmentBEffects[n].mPosA = &pts[2];
    mDeadFragmentBEffects[n].mPosB = &pts[3];
  }
  // Needs resolveJoints to have run, which Mgr::initObjects does; without the joint the effect
  // gets a null matrix.
  mDeadFragmentC1.mMtx = mDropJoints[0] != nullptr ? mDropJoints[0]->getWorldMatrix() : nullptr;
  mDeadFragmentC2.mMtx = mDropJoints[1] != nullptr ? mDropJoints[1]->getWorldMatrix() : nullptr;
  setBossActive(false);
  if (shadowMgr != nullptr) shadowMgr->disableShadow(this);
  auto* mgr = static_cast<Mgr*>(mMgr);
  if (mgr != nullptr) {
    // The animation data belongs to the manager and is shared, while each walker keeps its own
    // animator and so its own frame. Slot 0 is the texture and slot 1 the colour, an order
    // updateMaterials depends on.
    if (mgr->mTexAnimation != nullptr) mMatAnimators[0].start(mgr->mTexAnimation);
    if (mgr->mColourAnimation != nullptr) mMatAnimators[1].start(mgr->mColourAnimation);
  }
  if (mFsm != nullptr) mFsm->start(this, StateID::kStay, nullptr);
  if (gameSystem != nullptr && gameSystem->isMode(kModePictureBook)) {
    // The picture book enters kLand by a transition out of the kStay state started just above, and
    // skips the animation calculation done in normal play.
    if (mFsm != nullptr) mFsm->transit(this, StateID::kLand, nullptr);
  } else {
    doAnimationCalc();
  }
}

// Landing drops it from far overhead: its shadow shows the spot even where
// the view pass would leave it out.
bool Obj::needShadow() { return EnemyBase::needShadow() || getCurrStateID() == StateID::kLand; }

Vector3f Obj::getThrowupItemPosition() {
  const Matrix34* m = getJointMatrix("kosi");
  // Without the joint matrix the walker's own position stands in. The result is also where
  // dropOnDeath births its swarm.
  const Vector3f at = m != nullptr ? m->getColumn(3) : mPosition;
  return at - Vector3f(0.0f, 30.0f, 0.0f);
}

void Obj::updateJointShadows() { mShadowMgr->update(); }

bool Obj::onLandKey(int key) {
  // Indexed by key - 3, so key 3 is leg 3 and key 5 is leg 1. The range test below has to come
  // before the lookup, as the table has just four entries.
  constexpr int kLegOfKey[] = {3, 0, 1, 2};
  if (!(key >= 3 && key <= 6)) return false;
  // Goes straight to the ground callback, so a landing foot gives the same effects, sounds and
  // shake as a walking step.
  mGroundCallBack->onFootDown(kLegOfKey[key - 3], mWaterBox);
  return true;
}

// With rand() running from 0 to 32767 the limit falls between 1.75 and just under 3.5; a draw of
// 16384 gives 2.625.
void Obj::onWaitStart() { mTimerLimit = static_cast<float>(qstl::rng::rand()) * 1.75f * (1.0f / 32768.0f) + 1.75f; }

void Obj::onFlickKey() {
  if (TSM::EnemyBoss* b = boss()) b->postEvent(4);
}

void Obj::onStoneStart() {
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  // onStoneEnd starts the smoke again, but only if the walker is weak by then.
  fadeSmoke();
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  EnemyFunc::flickStickTuff(this, 1.0f, 10.0f, 0.0f, -1000.0f);
  if (mIsWeak) startSmoke();
}

void Obj::createDeadEffects() {
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    // Only the two middle points of each leg burst, which makes eight bombs over the four legs.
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
  fadeSmoke();
}

void Obj::dropOnDeath() {
  // Comes before the checks, so the item is thrown even when no swarm can be born.
  throwupItem();
  // The swarm needs a drop code that the pellet manager reports as used, as well as an enemy
  // manager for its type.
  if (pelletMgr == nullptr || !pelletMgr->isUsedCode(mDropCode) || generalEnemyMgr == nullptr) return;
  auto* swarm = static_cast<ShijimiChou::Mgr*>(generalEnemyMgr->getEnemyMgr(ShijimiChou::kType));
  if (swarm == nullptr) return;
  EnemyBirthArg birth;
  birth.mFaceDir = mFaceDir;
  birth.mPosition = getThrowupItemPosition();
  swarm->birthGroupFromEnemy(birth, kSwarm);
}

// Has to name the same effects as effectDrawOn; one listed only here would stay hidden after the
// drawing is switched back on.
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
}

void Obj::updateMaterials() {
  if (!mIsDeadFade) {
    if (mMatAnimators[0].mAnimation != nullptr) mMatAnimators[0].animate(30.0f);
    if (mMatAnimators[1].mAnimation != nullptr) {
      // While alive, the frame follows life: full life is frame 0, half life 25 and no life 50.
      // The zero passed to animate keeps time from moving it on.
      mMatAnimators[1].setCurrFrame((1.0f - lifeRatio()) * 50.0f);
      mMatAnimators[1].animate(0.0f);
    }
    return;
  }
  if (mMatAnimators[1].mAnimation == nullptr) return;
  const float b = mMatAnimators[1].mAnimation->getFrameMax();
  // The fade carries on from the frame that life last chose, about 50 at death, and stops at the
  // end of the animation.
  if (mMatAnimators[1].mFrame < b) mMatAnimators[1].animate(30.0f);
  // Guards the division when the animation has no frames past 50; the shadow scale is then left
  // alone. With 150 frames the scale loses 0.01 a call, going from 1 to 0 in about 100 calls.
  if (b - 50.0f > 0.0f) {
    mShadowScale -= 1.0f / (b - 50.0f);
    if (mShadowScale < 0.0f) mShadowScale = 0.0f;
  }
}

void Obj::chooseWalkTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float hx = mPosition.x - mHomePosition.x;
  const float hz = mPosition.z - mHomePosition.z;
  // Squared distances on the ground plane, so height does not count and no root is needed. Outside
  // the territory the walker heads home, whatever it could see.
  if (hx * hx + hz * hz < g.mTerritory() * g.mTerritory()) {
    NotStuckTo condition(this);
    const float range = g.mSightDistance();
    if (Tuff* t = EnemyFunc::getNearestTuff(this, g.mSightAngle(), range, nullptr, &condition)) {
      mWalkTarget = t->getPosition();
    } else {
      const float dx = mPosition.x - mWalkTarget.x;
      const float dz = mPosition.z - mWalkTarget.z;
      // 625 is 25 squared. Until the walker is that close, the old target stands, so it does not
      // change its mind on each call.
      if (dx * dx + dz * dz < 625.0f) {
        // The distance from home lies between the home range and the territory: with 100 and 300,
        // a half-way draw gives 200.
        const float m = static_cast<float>(qstl::rng::rand()) * (g.mTerritory() - g.mHomeRange()) * (1.0f / 32768.0f) +
                        g.mHomeRange();
        const float base = atan2ByTable(hx, hz);
        // Turns 90 to 270 degrees away from the walker's own bearing as seen from home, so the new
        // point lies on the far side and the path leads back across the home area.
        const float a = base + static_cast<float>(qstl::rng::rand()) * kPi * (1.0f / 32768.0f) + kPi / 2.0f;
        mWalkTarget = Vector3f(mHomePosition.x + sinByTable(a) * m, mHomePosition.y,
                               mHomePosition.z + cosByTable(a) * m);
      }
    }
  } else {
    mWalkTarget = mHomePosition;
  }
  mLegSystem->setWalkTarget(mWalkTarget);
}

// ---- Manager ----

Mgr::Mgr(int objects, std::uint8_t modelType) : WalkerBoss::Mgr(objects, modelType) { setName("ダマグモマネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

void Mgr::loadTexData() {
  if (mModelData == nullptr) return;
  SysShape::Model::enableMaterialAnimStatic(mModelData, 0);
  auto load = [](const char* path) -> LoadResource::Node* {
    if (LoadResource::gLoadResourceMgr == nullptr) return nullptr;
    LoadResource::Request request(path);
    LoadResource::Node* node = LoadResource::gLoadResourceMgr->load(request);
    // A node without a buffer counts as a failed load, just like a missing resource manager.
    return node != nullptr && node->mBuffer != nullptr ? node : nullptr;
  };
  LoadResource::Node* tex = load(kTexAnimation);
  if (tex == nullptr) {
    // The else branch keeps attachResource away from a null node, and the null checks in onInit
    // and updateMaterials cover an animation that was not made.
    Sys::panic(kMgrFile, __LINE__, "T2Assert");
  } else {
    mTexAnimation = new Sys::MatTexAnimation();
    mTexAnimation->attachResource(tex->mBuffer, tex->mSize, mModelData);
  }
  LoadResource::Node* colour = load(kColourAnimation);
  if (colour == nullptr) {
    Sys::panic(kMgrFile, __LINE__, "T2Assert");
  } else {
    mColourAnimation = new Sys::MatTevRegAnimation();
    mColourAnimation->attachResource(colour->mBuffer, colour->mSize, mModelData);
  }
}

void Mgr::initObjects() {
  EnemyMgrBase::initObjects();
  // Covers all mMaxObjects slots, including those not in play. resolveJoints panics on a null
  // model, so the models must be in place by the time this loop runs.
  for (int i = 0; i < mMaxObjects; ++i) mObjects[i].resolveJoints();
}

}  // namespace Game::Damagumo
