// The Houdai: the walker's set-up, the damage rule, the low-life smoke,
// the walk target and the shot target, its effects, the ground callback,
// the joint shadows, the boss music, its manager and its parameters.
#include "Game/Houdai.h"

#include <cstring>

#include "Game/CollPart.h"
#include "Game/EnemyFunc.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QAI/QAISound.h"
#include "TSM/EnemyBase.h"
#include "TSM/EnemyBoss.h"
#include "TSM/PositionalSe.h"
#include "TSSystem/SceneMgr.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Houdai {

namespace {

constexpr const char* kFile = "plugProjectEskelinU/Houdai";
constexpr std::uint32_t kBmdFlags = 0x21240030u;

// The row number is the leg number used throughout. Row 0 is the odd one out: the foot callbacks,
// the shadow radii and the death debris all treat leg 0 differently, so the rows can't be
// reordered alone.
constexpr const char* kLegJoints[LegSystem::kLegs][3] = {{"rhand1jnt", "rhand2jnt", "rhand3jnt"},
                                                         {"lhand1jnt", "lhand2jnt", "lhand3jnt"},
                                                         {"rfoot1jnt", "rfoot2jnt", "rfoot3jnt"},
                                                         {"lfoot1jnt", "lfoot2jnt", "lfoot3jnt"}};
// Lift sounds per leg: healthy, below 0.35, below 0.175.
constexpr std::uint32_t kLiftSe[LegSystem::kLegs][3] = {
    {0x592B, 0x592C, 0x592D}, {0x5928, 0x5929, 0x592A}, {0x5928, 0x5929, 0x592A}, {0x5928, 0x5929, 0x592A}};

// Callers divide by 32768 to bring the draw below 1, then scale it to the range they need.
float draw() { return static_cast<float>(qstl::rng::rand()); }

// The story's last cave, as the current section reports it.
bool inLastCave() { return gameSystem != nullptr && gameSystem->isStoryCave(makeFourCharId("l_02")); }

// A positional sound (its handle, or none), while a sound scene plays.
QAISound* startSe(std::uint32_t id, const Vector3f& p) {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  // Without a current scene there is no handle, which is why callers test the result before they
  // set a pitch.
  if (scenes == nullptr || scenes->getCurrentScene() == nullptr) return nullptr;
  const float at[3] = {p.x, p.y, p.z};
  return TSGame::startSeAtPosition(id, at);
}

// Not stuck to the enemy.
struct NotStuckTo : EnemyFunc::Condition {
  explicit NotStuckTo(EnemyBase* enemy) : mEnemy(enemy) {}
  bool satisfy(Creature* creature) override { return creature->mStickTarget != mEnemy; }
  EnemyBase* mEnemy;
};

}  // namespace

Parms::ProperParms::ProperParms()
    : LegStepParms({5.0f, -0.4f, -3.0f, 90.0f}),
      mBurstMax(this, makeFourCharId("fp10"), "射撃On:Max", 2.0f, 0.0f, 10.0f),
      mBurstMin(this, makeFourCharId("fp11"), "射撃On:Min", 1.0f, 0.0f, 10.0f),
      mPauseMax(this, makeFourCharId("fp12"), "射撃Off:Max", 1.0f, 0.0f, 10.0f),
      mPauseMin(this, makeFourCharId("fp13"), "射撃Off:Min", 0.5f, 0.0f, 10.0f),
      mLastTerritory(this, makeFourCharId("fp20"), "Last 2 Territory", 380.0f, 0.0f, 500.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

void Parms::read(Stream& stream) {
  EnemyParmsBase::read(stream);
  mProperParms.read(stream);
  // This comes after both reads because it works on the loaded values; run earlier, its result
  // would be overwritten by them.
  mProperParms.keepMovingSteps("Houdai");
}

// ---- Ground callback ----

HoudaiGroundCallBack::HoudaiGroundCallBack(Obj* obj) : JointGroundCallBack(obj), mObj(obj) {}

void HoudaiGroundCallBack::onFootUp(int leg, WaterBox*) {
  if (leg < 0 || leg >= LegSystem::kLegs) return;
  const float r = mObj->lifeRatio();
  // The stricter limit is tested first, or the second would swallow it. For leg 0 at a ratio of
  // 0.2 the first test fails and the second holds, so index 1 gives 0x592C.
  const std::uint32_t id = kLiftSe[leg][r < 0.175f ? 2 : r < kWeakRatio ? 1 : 0];
  if (mObj->mSoundObj != nullptr) mObj->mSoundObj->startSound(id);
}

void HoudaiGroundCallBack::onFootDown(int leg, WaterBox* water) {
  if (leg < 0 || leg >= LegSystem::kLegs) return;
  // Point 3 is the foot end of the leg. HoudaiShadowMgr::update writes it, so this is the foot as
  // the latest shadow pass left it.
  const Vector3f f = mObj->mLegPoints[leg][3];
  // In water the splash keeps the foot's x and z but is lifted to the surface; the sound still
  // comes from the foot itself.
  const float surface = water != nullptr ? water->getSeaLevel() : f.y;
  if (leg != 0) {
    if (water != nullptr) {
      efx::ArgScale at(Vector3f(f.x, surface, f.z), 0.3f);
      efx::TEnemyDownWat().create(&at);
      ++mObj->mSplashes;
      if (QAISound* handle = startSe(Se::kWaterStep, f)) handle->setPitch(1.2f, 0, 0);
    } else {
      efx::Arg at(f);
      efx::TEnemyDownSmoke(0.3f).create(&at);
      ++mObj->mFootSmokes;
    }
    if (mObj->mLowLife) {
      // This is the inverse of kHahenLeg in onInit: effect 0 is tied to leg 2, so leg 2 maps back
      // to 0. Change both tables together. The -1 for leg 0 is never used as an index, since this
      // branch excludes that leg.
      static constexpr int kHahenOfLeg[LegSystem::kLegs] = {-1, 1, 0, 2};
      mObj->mLegHahen[kHahenOfLeg[leg]].create(nullptr);
    }
    startSe(Se::kStep, f);
  } else {
    if (water != nullptr) {
      efx::Arg at(Vector3f(f.x, surface, f.z));
      efx::TDamaWalkw().create(&at);
      ++mObj->mSplashes;
      if (QAISound* handle = startSe(Se::kFrontWaterStep, f)) handle->setPitch(0.8f, 0, 0);
    } else {
      efx::Arg at(f);
      efx::TOootaWalk().create(&at);
      ++mObj->mFootSmokes;
    }
    startSe(Se::kFrontStep, f);
  }
}

// ---- Shadows ----

HoudaiShadowMgr::HoudaiShadowMgr(Obj* obj)
    : mObj(obj),
      mRoot(new JointShadowRootNode(shadowMgr, obj)),
      mBodySphere(new SphereShadowNode()),
      mFootSphere(new SphereShadowNode()) {
  mRoot->add(mBodySphere);
  mRoot->add(mFootSphere);
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    for (int k = 0; k < 4; ++k) {
      // Tubes and spheres are indexed by part first and leg second, the reverse of mOutputs and
      // mLegPoints.
      mTubes[k][n] = new TubeShadowSetNode();
      mRoot->add(mTubes[k][n]);
    }
    for (int k = 0; k < 3; ++k) {
      mLegSpheres[k][n] = new SphereShadowNode();
      mRoot->add(mLegSpheres[k][n]);
    }
  }
}

// This needs the model, so it is called from onInit and not from the constructor. A missing model
// leaves null joints in the nodes.
void HoudaiShadowMgr::init() {
  mKosiMatrix = bindShadowJoint(mObj, "kosi", kFile, __LINE__);
  SysShape::Model* model = mObj->mModel;
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    SysShape::Joint* j[3];
    for (int k = 0; k < 3; ++k) j[k] = model != nullptr ? model->getJoint(kLegJoints[n][k]) : nullptr;
    mTubes[0][n]->mJoint = j[0];
    // The first two tubes share the leg's first joint and differ only in the offsets given in
    // update. That is how three joints yield four tubes.
    mTubes[1][n]->mJoint = j[0];
    mTubes[2][n]->mJoint = j[1];
    mTubes[3][n]->mJoint = j[2];
    // The outputs point straight into the owner's mLegPoints, so each shadow update also moves
    // whatever reads those points: foot callbacks, leg effects and death debris.
    for (int k = 0; k < 4; ++k) mOutputs[n][k] = &mObj->mLegPoints[n][k];
  }
}

void HoudaiShadowMgr::update() {
  // Without the body joint nothing is computed, and mLegPoints keeps its last values.
  if (mKosiMatrix == nullptr) return;
  JointShadowInput input;
  // The drawn body position is the one doAnimationCalc builds the base matrix from, so the shadow
  // lies under the model as it is drawn.
  input.mPosition = mObj->mLegs.getDrawnBodyPosition();
  input.mDirection = Vector3f(0.16222142f, 0.9733285f, 0.16222142f);
  const Vector3f k = mKosiMatrix->getColumn(3) + Vector3f(0.0f, 20.0f, 0.0f);
  input.mRadius = 30.0f;
  input.mLift = -50.0f;
  mBodySphere->makeShadowMatrix(input, k);
  static constexpr float kOffsets[4][2] = {{0.0f, 0.0f}, {12.5f, -45.0f}, {-5.0f, -5.0f}, {0.0f, 0.0f}};
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    Vector3f p[5];
    // Each leg is a chain that starts at the same point, 20 above the body joint. p[1] to p[4] are
    // the ends of its four tubes and become mLegPoints 0 to 3.
    p[0] = k;
    // One input is reused for everything, so radius and lift must be set again for each leg; the
    // spheres of the leg before have changed them.
    input.mRadius = 2.5f;
    input.mLift = -10.0f;
    for (int t = 0; t < 4; ++t) {
      input.mExtentA = kOffsets[t][0];
      input.mExtentB = kOffsets[t][1];
      // The end point starts as a copy of the tube's start, so it holds a defined value when it
      // goes into the call. The next tube then begins where this one ended.
      p[t + 1] = p[t];
      mTubes[t][n]->makeShadowMatrix(input, p[t], p[t + 1]);
    }
    input.mExtentA = 0.0f;
    input.mExtentB = 0.0f;
    input.mRadius = n == 0 ? 6.0f : 1.5f;
    input.mLift = -5.0f;
    // The spheres sit on p[1] to p[3]. The foot end p[4] gets one only on leg 0, through
    // mFootSphere below.
    for (int s = 0; s < 3; ++s) mLegSpheres[s][n]->makeShadowMatrix(input, p[s + 1]);
    if (n == 0) {
      input.mRadius = 10.0f;
      input.mLift = 5.0f;
      mFootSphere->makeShadowMatrix(input, p[4]);
    }
    for (int i = 0; i < 4; ++i) *mOutputs[n][i] = p[i + 1];
  }
}

// ---- The boss ----

Obj::Obj() : mGroundCallBack(this), mShadowMgr(new HoudaiShadowMgr(this)), mGun(this) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
  // The points are zeroed here because effects and foot callbacks hold or read them, and the first
  // shadow pass comes only at the end of onInit.
  for (auto& leg : mLegPoints) {
    for (Vector3f& p : leg) p = Vector3f(0.0f, 0.0f, 0.0f);
  }
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// FSM::init has to register the states before onInit calls start. The null current state keeps
// doUpdate from running exec before then.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

// The result can be null when the sound object is missing or is not a boss, so each user tests it.
TSM::EnemyBoss* Obj::boss() { return TSM::EnemyBoss::of(mSoundObj); }

void Obj::activateBossSound() {
  if (TSM::EnemyBoss* b = boss()) b->setActive(true);
}

void Obj::requestShotBgm() {
  if (TSM::EnemyBoss* b = boss()) b->postEvent(2);
}

void Obj::requestFlickBgm() {
  if (TSM::EnemyBoss* b = boss()) b->postEvent(4);
}

void Obj::startFireBgm() {
  // The flag lets a run of shots post the start event just once. It is set even when there is no
  // boss sound, and the stone callbacks read it to know whether to stop and resume the music.
  if (mFireBgmOn) return;
  mFireBgmOn = true;
  if (TSM::EnemyBoss* b = boss()) b->postEvent(8);
}

void Obj::stopFireBgm() {
  if (!mFireBgmOn) return;
  mFireBgmOn = false;
  if (TSM::EnemyBoss* b = boss()) b->postEvent(1);
}

float Obj::lifeRatio() const {
  const float max = parms()->mGeneral.mLife();
  // A maximum of zero gives a ratio of 0, which counts as the weakest level, and avoids the
  // division.
  return max > 0.0f ? mLife / max : 0.0f;
}

void Obj::initFromParms() {
  // This overwrites the territory in the parameters themselves, not a copy in this enemy. It
  // stands before the base call so that the base sees the changed value.
  if (inLastCave()) parms()->mGeneral.mTerritory.mValue = proper().mLastTerritory();
  EnemyBase::initFromParms();
}

void Obj::chooseAimMode() {
  mAimAtAnyone = true;
  // The scaled draw lies from 0 to just under 2 and is cut to 0 or 1, an even chance. A draw of
  // 16383 gives 0 and selects aiming by way of the captain; 16384 gives 1 and selects aiming at
  // anyone.
  if (inLastCave()) mAimAtAnyone = static_cast<int>(draw() / 32768.0f * 2.0f) != 0;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  setZeroMass();
  mFlagsA &= ~(EnemyFlagA::kCulling | EnemyFlagA::kCarcass | EnemyFlagA::kPlatforms);
  mStateTimer = 0.0f;
  mStateTimeLimit = 0.0f;
  mCalmTimer = 0.0f;
  mNextState = -1;
  // With the home position as target, chooseWalkTarget finds the walker already near its goal on
  // the first search without prey, and picks a new point at once.
  mWalkTarget = mHomePosition;
  mLowLife = false;

  // The leg system is reset first, then given its joints, its hook, its parameters and its
  // callback.
  mLegs.init(this, nullptr);
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    mLegs.setJoints(mModel, n, kLegJoints[n][0], kLegJoints[n][1], kLegJoints[n][2]);
  }
  mLegs.installJointHook(mModel, "rhand3jnt");
  // Defaults go in first, so fields not assigned below don't keep values from an earlier life. The
  // rest are copies: a parameter changed later reaches the legs only at the next onInit.
  mLegParms = LegSystemParms();
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const Parms::ProperParms& p = proper();
  mLegParms.mMaxTilt = 0.67f;
  mLegParms.mMaxTurn = g.mMaxTurnAngle();
  mLegParms.mMaxStride = g.mSpeed();
  mLegParms.mBaseSpeed = p.mBaseSpeed();
  mLegParms.mRiseAccel = p.mRiseAccel();
  mLegParms.mFallAccel = p.mFallAccel();
  mLegParms.mMaxSpeed = p.mMaxSpeed();
  mLegParms.mMinSpeed = p.mMinSpeed();
  mLegParms.mLiftHeight = p.mLift();
  // The leg system gets the address of a member, as it does for the callback, so both must live as
  // long as mLegs does.
  mLegs.setParms(&mLegParms);
  mLegs.setCallBack(&mGroundCallBack);

  mShadowMgr->init();
  chooseAimMode();
  mFireTimer = 0.0f;
  mFiring = false;
  mShotTarget = mHomePosition;
  mGun.setupJoints();
  if (mCollTree != nullptr) {
    if (CollPart* part = mCollTree->getCollPart(makeFourCharId("rht1"))) part->makeTubeTree();
  }
  const Matrix34* kosi = getJointMatrix("kosi");
  // The effects keep pointers to the points, not copies. They follow the legs as the shadow pass
  // rewrites the array, without being created again.
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    Vector3f* pts = mLegPoints[n];
    mOnHahen2[n].mPosA = &pts[1];
    mOnHahen2[n].mPosB = &pts[2];
  }
  mLegSmoke[0].mPosition = &mLegPoints[0][1];
  mLegSmoke[1].mPosition = &mLegPoints[0][2];
  // Leg 0 has no entry, since its foot never starts this effect. The order must match kHahenOfLeg
  // in onFootDown.
  static constexpr int kHahenLeg[3] = {2, 1, 3};
  for (int k = 0; k < 3; ++k) {
    mLegHahen[k].mPosA = &mLegPoints[kHahenLeg[k]][1];
    mLegHahen[k].mPosB = &mLegPoints[kHahenLeg[k]][2];
    // The three pieces run from point k to k + 1 and so cover the whole of leg 0, from point 0 to
    // point 3.
    mDeadElec[k].mPosA = &mLegPoints[0][k];
    mDeadElec[k].mPosB = &mLegPoints[0][k + 1];
  }
  mOnHahen1.mMtx = kosi;
  mOnSteam1.mMtx = kosi;
  mSteamBd.mMtx = kosi;
  mDeadbomb.setMatrix(kosi);
  mDeadSteam.setMatrix(kosi);
  static constexpr const char* kSteamJoints[3] = {"ef_01_loc", "ef_02_loc", "ef_03_loc"};
  for (int k = 0; k < 3; ++k) {
    // The running steam and the stronger burst of each outlet share one joint matrix, so both stay
    // on the same spot.
    const Matrix34* m = getJointMatrix(kSteamJoints[k]);
    mSteam[k].mMtx = m;
    mSteamSt[k].mMtx = m;
  }
  for (efx::THdamaSteam& steam : mSteam) {
    if (steam.mMtx != nullptr) steam.create(nullptr);
  }
  mFireBgmOn = false;
  // The boss sound stays inactive until activateBossSound is called.
  if (TSM::EnemyBoss* b = boss()) b->setActive(false);
  if (shadowMgr != nullptr) shadowMgr->disableShadow(this);
  // The first state starts only now, because its init may use legs, gun, shadows and effects that
  // are set up above.
  if (mFsm != nullptr) mFsm->start(this, StateID::kStay, nullptr);
  // One pass here fills the joint matrices and mLegPoints, so the first update doesn't work from
  // stale or zero positions.
  doAnimationCalc();
}

void Obj::onKill(CreatureKillArg* arg) {
  fadeSteamEffects();
  fadeSteamSt();
  // Shells still in the air go back to the free list, so all ten are ready if this object is used
  // again.
  mGun.killShells();
  EnemyBase::onKill(arg);
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = mPosition;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  // The size is next to nothing because the joint shadows of HoudaiShadowMgr do the real work;
  // onInit also turns this plain one off.
  param.mHeight = 0.1f;
  param.mRadius = 0.1f;
}

// mLowLife changes only on a crossing, so smoke and sound start once and not each frame. Both
// comparisons are strict, so a ratio exactly at the limit leaves things as they are. Recovering
// above it takes the smoke away again.
void Obj::checkWeak() {
  if (!isAlive()) return;
  const float r = lifeRatio();
  if (mLowLife && r > kWeakRatio) {
    fadeLegSmoke();
    mLowLife = false;
  } else if (!mLowLife && r < kWeakRatio) {
    createLegSmoke();
    mLowLife = true;
    if (mSoundObj != nullptr) mSoundObj->startSound(Se::kWeak);
  }
}

void Obj::doUpdate() {
  if ((mFlagsA & EnemyFlagA::kDamaged) != 0) {
    // The timer measures time since the last damage: it restarts in each frame in which the damage
    // flag is up.
    mCalmTimer = 0.0f;
  } else {
    mCalmTimer += frameTime();
  }
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  checkWeak();
  // The legs move after the state has run, so they use the walk target it chose. Position and
  // facing are then taken from the legs, which means a value written to mPosition or mFaceDir
  // earlier in the frame is lost here.
  mLegs.update();
  mPosition = mLegs.getBodyTarget();
  mFaceDir = mLegs.getFaceDir();
  mRotation.y = mFaceDir;
  mGun.update();
  // The test depends on the order of StateID: kLand and the states numbered below it stay silent,
  // so a new state must be placed with that in mind.
  if (isAlive() && getCurrStateID() > StateID::kLand && mSoundObj != nullptr) mSoundObj->startSound(Se::kAwake);
}

void Obj::doUpdateCommon() {
  EnemyBase::doUpdateCommon();
  // Shells are moved here, apart from the states and the aiming in doUpdate.
  mGun.updateShells();
  if (TSM::EnemyBoss* b = boss()) b->setStuckFlag(mStuckCount != 0);
}

void Obj::doAnimationCalc() {
  // The joint callbacks are static and find their gun through this pointer, so it must be set
  // before calc and cleared after it. Left set, it would make another model's pass turn by this
  // gun's angles.
  mGun.setCurrent();
  // The pending key event is cleared before the animator runs, so last frame's event can't be
  // taken for a new one.
  if (mKeyEvent != nullptr) mKeyEvent->mPending = 0;
  updateAnimator();
  LegSystem::setCurrent(&mLegs);
  mBaseTrMatrix.makeSRT(mScale, mRotation, mLegs.getDrawnBodyPosition());
  if (mModel != nullptr && mModel->mModel != nullptr) {
    // The base matrix has to be in the model before calc, which builds the joints from it.
    // Collision and shadows come after calc because they read the finished joints.
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    mModel->mModel->calc();
  }
  if (mCollTree != nullptr) mCollTree->update();
  mShadowMgr->update();
  LegSystem::clearCurrent();
  HoudaiGun::clearCurrent();
}

Vector3f Obj::getThrowupItemPosition() {
  const Matrix34* m = getJointMatrix("kosi");
  return m != nullptr ? m->getColumn(3) : mPosition;
}

bool Obj::damageCallback(Creature* source, float damage, CollPart* part) {
  // Only a Tuff that is clinging and hits a collision part does damage; captains and thrown or
  // loose Tuffs are refused.
  if (source == nullptr || part == nullptr || !source->isTuff() || !source->isStickTo()) return false;
  // While landing it takes a quarter of the damage, so a hit of 20 costs 5.
  addDamage(getCurrStateID() == StateID::kLand ? damage * 0.25f : damage, 1.0f);
  return true;
}

void Obj::onStoneStart() {
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  fadeLegSmoke();
  fadeSteamEffects();
  fadeSteamSt();
  mGun.hideSight();
  // The stop event is posted directly and mFireBgmOn stays set. Calling stopFireBgm would clear
  // the flag, and onStoneEnd could not tell that the music has to resume.
  if (mFireBgmOn) {
    if (TSM::EnemyBoss* b = boss()) b->postEvent(1);
  }
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  EnemyFunc::flickStickTuff(this, 1.0f, 10.0f, 0.0f, -1000.0f);
  // mLowLife was kept through the stone, so checkWeak sees no crossing and would not bring the
  // smoke back; it has to be created here.
  if (mLowLife) createLegSmoke();
  createSteamEffects(true);
  mGun.showSight();
  if (mFireBgmOn) {
    if (TSM::EnemyBoss* b = boss()) b->postEvent(8);
  }
}

void Obj::chooseWalkTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float hx = mPosition.x - mHomePosition.x;
  const float hz = mPosition.z - mHomePosition.z;
  // Being on or beyond the territory's edge comes before prey: the walker turns for home even with
  // a Tuff in sight.
  if (!(hx * hx + hz * hz < g.mTerritory() * g.mTerritory())) {
    mWalkTarget = mHomePosition;
  } else {
    // Tuffs on its own body are left out; they would nearly always be the nearest, and it would
    // walk toward itself.
    NotStuckTo condition(this);
    const float range = g.mSightDistance();
    if (Tuff* t = EnemyFunc::getNearestTuff(this, g.mSightAngle(), range, nullptr, &condition)) {
      mWalkTarget = t->getPosition();
    } else {
      const float dx = mPosition.x - mWalkTarget.x;
      const float dz = mPosition.z - mWalkTarget.z;
      // A wander point is kept until the walker is within 25 of it (625 is 25 squared), so it
      // doesn't change its mind each time this runs.
      if (dx * dx + dz * dz < 625.0f) {
        // The radius lies between home range and territory. With 100 and 300, a draw of 16384
        // gives 200.
        const float radius = draw() * (g.mTerritory() - g.mHomeRange()) / 32768.0f + g.mHomeRange();
        // The new bearing is the present one, seen from home, plus a quarter turn and up to a
        // further half turn. It always lies on the far side of home: a draw of 16384 adds a
        // quarter turn twice and points exactly opposite.
        const float angle = atan2ByTable(hx, hz) + draw() * kPi / 32768.0f + kPi / 2.0f;
        mWalkTarget = Vector3f(mHomePosition.x + sinByTable(angle) * radius, mHomePosition.y,
                               mHomePosition.z + cosByTable(angle) * radius);
      }
    }
  }
  mLegs.setWalkTarget(mWalkTarget);
}

void Obj::updateShotTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float range = g.mSearchDistance();
  NotStuckTo notStuck(this);
  Creature* target = nullptr;
  if (mAimAtAnyone) {
    target = EnemyFunc::getNearestTuffOrNavi(this, 180.0f, range, nullptr, nullptr, &notStuck);
  } else if (Navi* navi = EnemyFunc::getNearestNavi(this, 180.0f, range)) {
    // The search from the captain: its position and facing.
    const Vector3f at = mPosition;
    const float face = mFaceDir;
    // The search works from this enemy's own position and facing, so they are lent the captain's
    // for one call. Nothing may return between here and the lines that put them back, or the boss
    // would be left standing at the captain's place.
    mPosition = navi->getPosition();
    mFaceDir = navi->getFaceDir();
    target = EnemyFunc::getNearestTuff(this, 180.0f, range, nullptr, &notStuck);
    mPosition = at;
    mFaceDir = face;
  }
  if (target != nullptr) {
    mShotTarget = target->getPosition();
  } else if (mCalmTimer > 1.0f) {
    mCalmTimer = 0.0f;
    const float angle = draw() * kTwoPi / 32768.0f;
    const float distance = draw() * g.mSearchDistance() / 32768.0f;
    mShotTarget = mPosition + Vector3f(sinByTable(angle) * distance, 0.0f, cosByTable(angle) * distance);
  }
  mGun.setTarget(mShotTarget);
}

void Obj::fireShot() {
  // fireShell does nothing when all shells are in flight; the sound doesn't depend on it.
  mGun.fireShell();
  if (mSoundObj != nullptr) mSoundObj->startSound(Se::kFire);
}

void Obj::setBurstTimer() {
  const Parms::ProperParms& p = proper();
  mFireTimer = draw() * (p.mBurstMax() - p.mBurstMin()) / 32768.0f;
}

void Obj::setPauseTimer() {
  const Parms::ProperParms& p = proper();
  mFireTimer = draw() * (p.mPauseMax() - p.mPauseMin()) / 32768.0f;
}

// The general search height serves as a time limit here, compared with the calm timer, and not as
// a height.
bool Obj::isCalmTimeOver() const { return mCalmTimer > parms()->mGeneral.mSearchHeight(); }

void Obj::shakeOff(float chance, float force, float damage) {
  EnemyFunc::flickStickTuff(this, chance, force, damage, -1000.0f);
}

void Obj::shakeOff() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  shakeOff(g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage());
}

// ---- Effect groups ----

void Obj::createSteamEffects(bool withBody) {
  // The body steam is optional only when starting; fadeSteamEffects always ends it along with the
  // rest.
  if (withBody) mSteamBd.create(nullptr);
  for (efx::THdamaSteam& e : mSteam) e.create(nullptr);
}

void Obj::fadeSteamEffects() {
  mSteamBd.fade();
  for (efx::THdamaSteam& e : mSteam) e.fade();
}

void Obj::createSteamSt() {
  for (efx::THdamaSteamSt& e : mSteamSt) e.create(nullptr);
}

void Obj::fadeSteamSt() {
  for (efx::THdamaSteamSt& e : mSteamSt) e.fade();
}

void Obj::createLegSmoke() {
  for (efx::TDamaSmoke& e : mLegSmoke) e.create(nullptr);
}

void Obj::fadeLegSmoke() {
  for (efx::TDamaSmoke& e : mLegSmoke) e.fade();
}

void Obj::createEmergeEffects() {
  efx::Arg at(mPosition);
  efx::THdamaOnSmoke().create(&at);
  // This effect is a member that follows the body joint through its matrix. The two around it are
  // temporaries placed once at the present position.
  mOnSteam1.create(nullptr);
  efx::THdamaOnSteam2().create(&at);
}

void Obj::createOpenEffect() {
  const Matrix34* kosi = getJointMatrix("kosi");
  efx::Arg at(kosi != nullptr ? kosi->getColumn(3) : mPosition);
  efx::THdamaOpen().create(&at);
}

void Obj::createDeathBlast() {
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    // Only the two inner points of each leg get a bomb, so four legs make eight.
    for (int k = 1; k <= 2; ++k) {
      efx::Arg at(mLegPoints[n][k]);
      efx::TDamaDeadBomb().create(&at);
      ++mDeadBombs;
    }
  }
  for (efx::TDamaDeadElecA& e : mDeadElec) e.create(nullptr);
  mDeadSteam.create(nullptr);
  efx::Arg at(mPosition);
  efx::THdamaDeadSteamT().create(&at);
  // mLowLife is left alone. checkWeak does nothing once the boss is dead, so the smoke doesn't
  // come back.
  fadeLegSmoke();
}

void Obj::createDeathDebris() {
  mDeadbomb.create(nullptr);
  for (int k = 0; k < 3; ++k) {
    // Each piece starts at the upper end of a leg segment and is given both ends, so the debris
    // lies along the leg. Leg 0 has its own kind.
    efx::ArgPosPos at(mLegPoints[0][k], mLegPoints[0][k], mLegPoints[0][k + 1]);
    efx::THdamaDeadHahen2().create(&at);
  }
  for (int n = 1; n < LegSystem::kLegs; ++n) {
    for (int k = 0; k < 3; ++k) {
      efx::ArgPosPos at(mLegPoints[n][k], mLegPoints[n][k], mLegPoints[n][k + 1]);
      efx::THdamaDeadHahen1().create(&at);
    }
  }
}

// Each effect held as a member must appear both here and in effectDrawOn, or it would keep drawing
// or never come back. Temporaries are not held and can't be reached from here.
void Obj::effectDrawOff() {
  for (auto& e : mLegSmoke) e.setDrawOff();
  for (auto& e : mLegHahen) e.setDrawOff();
  for (auto& e : mDeadElec) e.setDrawOff();
  mOnHahen1.setDrawOff();
  for (auto& e : mOnHahen2) e.setDrawOff();
  mOnSteam1.setDrawOff();
  mSteamBd.setDrawOff();
  for (auto& e : mSteam) e.setDrawOff();
  for (auto& e : mSteamSt) e.setDrawOff();
  mDeadbomb.setDrawOff();
  mDeadSteam.setDrawOff();
  mGun.hideEffects();
}

void Obj::effectDrawOn() {
  for (auto& e : mLegSmoke) e.setDrawOn();
  for (auto& e : mLegHahen) e.setDrawOn();
  for (auto& e : mDeadElec) e.setDrawOn();
  mOnHahen1.setDrawOn();
  for (auto& e : mOnHahen2) e.setDrawOn();
  mOnSteam1.setDrawOn();
  mSteamBd.setDrawOn();
  for (auto& e : mSteam) e.setDrawOn();
  for (auto& e : mSteamSt) e.setDrawOn();
  mDeadbomb.setDrawOn();
  mDeadSteam.setDrawOn();
  mGun.showEffects();
}

// ---- Manager ----

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("ホウダイマネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  // The base call fills mModelData, so it comes first; without a model there are no materials to
  // change.
  if (mModelData == nullptr) return;
  Q3DMaterialTable& table = mModelData->getMaterialTable();
  for (std::uint16_t i = 0; i < table.getMaterialNum(); ++i) {
    if (Q3DMaterial* material = table.getMaterialNodePointer(i)) {
      // Only bits 12 to 15 are replaced, by the value 2, and the rest of the mode is kept: 0x1234
      // becomes 0x2234.
      material->mMode = (material->mMode & ~0xF000u) | 0x2000u;
    }
  }
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // An empty resource gives null and never reaches the loader.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

}  // namespace Game::Houdai
