// The BigTreasure: its parameter block, the walker's set-up and foot
// events, the treasures it carries and their hit points, the damage rules,
// the colours, the boss music phases, its manager.
#include "Game/BigTreasure.h"

#include <cstring>

#include "Game/CameraMgr.h"
#include "Game/CollPart.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyFunc.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/Pellet.h"
#include "Game/PelletMgr.h"
#include "Game/RumbleMgr.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/QAI/QAISound.h"
#include "TSM/EnemyBoss.h"
#include "TSM/PositionalSe.h"
#include "TSSystem/SceneMgr.h"
#include "Game/EnemyMaterial.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "vesper/mtx/mtx.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

bool ConditionNotStickClient::satisfy(Creature* creature) {
  // The type is tested before the cast below, which is valid only for a Tuff.
  if (creature == nullptr || !creature->isAlive() || !creature->isTuff()) return false;
  return static_cast<Tuff*>(creature)->isTargetable() && creature->mStickTarget != mClient;
}

namespace BigTreasure {

namespace {

constexpr std::uint32_t kBmdFlags = 0x01240030u;
// These names and the holder joints share one index, and the first four also match the collision
// parts and the colour rows. Reordering one table means reordering the others.
constexpr const char* kConfigs[5] = {"elec", "fire", "gas", "water", "tobbo"};
constexpr const char* kHolders[5] = {"otakara_elec", "otakara_fire", "otakara_gas", "otakara_water",
                                     "otakara_tobbo"};
constexpr std::uint32_t kParts[kElements] = {makeFourCharId("elec"), makeFourCharId("fire"), makeFourCharId("gasi"),
                                             makeFourCharId("mizu")};
constexpr const char* kLegJoints[LegSystem::kLegs][3] = {{"rhand1jnt", "rhand2jnt", "rhand3jnt"},
                                                         {"lhand1jnt", "lhand2jnt", "lhand3jnt"},
                                                         {"rfoot1jnt", "rfoot2jnt", "rfoot3jnt"},
                                                         {"lfoot1jnt", "lfoot2jnt", "lfoot3jnt"}};

// The colour rows: body target, eye 1 A and B, eye 2 A and B.
struct Colours {
  // A row gives only red, green and blue for the body. Its alpha is handled apart, by onInit and
  // setAttackColour.
  float body[3];
  float eye1[2][3];
  float eye2[2][3];
};
constexpr Colours kElementColours[kElements] = {
    {{150, 130, 20}, {{30, 30, 0}, {255, 180, 70}}, {{60, 60, 30}, {255, 150, 80}}},
    {{160, 50, 20}, {{60, 20, 20}, {255, 100, 100}}, {{80, 60, 45}, {255, 150, 120}}},
    {{90, 5, 120}, {{30, 0, 30}, {220, 68, 160}}, {{40, 20, 80}, {120, 20, 200}}},
    {{40, 100, 180}, {{40, 80, 70}, {120, 255, 180}}, {{20, 20, 60}, {120, 150, 255}}},
};
// Used at rest while an elemental treasure is still carried; the next row takes over when none is
// left.
constexpr Colours kIdleWith = {{30, 70, 60}, {{20, 60, 20}, {120, 255, 90}}, {{0, 30, 0}, {90, 180, 160}}};
constexpr Colours kIdleWithout = {{30, 70, 60}, {{10, 100, 255}, {255, 180, 64}}, {{60, 230, 30}, {100, 30, 200}}};

Vector3f vec(const float c[3]) { return Vector3f(c[0], c[1], c[2]); }

// A positional sound, while a sound scene plays.
QAISound* startSe(std::uint32_t id, const Vector3f& p) {
  // Gives null when no scene is playing, so a caller that wants to change the sound must test the
  // result first.
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  if (scenes == nullptr || scenes->getCurrentScene() == nullptr) return nullptr;
  const float at[3] = {p.x, p.y, p.z};
  return TSGame::startSeAtPosition(id, at);
}

void shakeAt(int vibration, int rumble, const Vector3f& at) {
  if (cameraMgr != nullptr) cameraMgr->startVibration(vibration, at, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(rumble, &at, 2);
}

}  // namespace

// ---- Parameters ----

namespace {

// The ids and labels of the four electric sets, in file order.
struct ElecText {
  // The order follows the ElecSet constructor, not the numbers: index 7 holds the id ending in 8
  // and index 8 the one ending in 7. Sorting them would swap the chain interval and the ball count
  // in the file.
  std::uint32_t ids[9];
  const char* labels[9];
};
constexpr ElecText kElecText[4] = {
    {{makeFourCharId("fe00"),makeFourCharId("fe01"),makeFourCharId("fe02"),makeFourCharId("fe03"),makeFourCharId("fe04"),makeFourCharId("fe05"),makeFourCharId("fe06"),makeFourCharId("fe08"),makeFourCharId("fe07")},
     {"跳返係数(1-1)","摩擦係数(1-1)","XZ初速Base(1-1)","XZ初速Rand(1-1)","Y初速Base(1-1)","Y初速Rand(1-1)","放電開始(1-1)","連鎖間隔(1-1)","放電数(1-1)"}},
    {{makeFourCharId("fe10"),makeFourCharId("fe11"),makeFourCharId("fe12"),makeFourCharId("fe13"),makeFourCharId("fe14"),makeFourCharId("fe15"),makeFourCharId("fe16"),makeFourCharId("fe18"),makeFourCharId("fe17")},
     {"跳返係数(1-2)","摩擦係数(1-2)","XZ初速Base(1-2)","XZ初速Rand(1-2)","Y初速Base(1-2)","Y初速Rand(1-2)","放電開始(1-2)","連鎖間隔(1-2)","放電数(1-2)"}},
    {{makeFourCharId("fe20"),makeFourCharId("fe21"),makeFourCharId("fe22"),makeFourCharId("fe23"),makeFourCharId("fe24"),makeFourCharId("fe25"),makeFourCharId("fe26"),makeFourCharId("fe28"),makeFourCharId("fe27")},
     {"跳返係数(2-1)","摩擦係数(2-1)","XZ初速Base(2-1)","XZ初速Rand(2-1)","Y初速Base(2-1)","Y初速Rand(2-1)","放電開始(2-1)","連鎖間隔(2-1)","放電数(2-1)"}},
    {{makeFourCharId("fe30"),makeFourCharId("fe31"),makeFourCharId("fe32"),makeFourCharId("fe33"),makeFourCharId("fe34"),makeFourCharId("fe35"),makeFourCharId("fe36"),makeFourCharId("fe38"),makeFourCharId("fe37")},
     {"跳返係数(2-2)","摩擦係数(2-2)","XZ初速Base(2-2)","XZ初速Rand(2-2)","Y初速Base(2-2)","Y初速Rand(2-2)","放電開始(2-2)","連鎖間隔(2-2)","放電数(2-2)"}}};

}  // namespace

// One constructor serves all four sets: the set number picks the row of ids and labels, and the
// caller gives the defaults. The row must be 0 to 3.
Parms::ElecSet::ElecSet(Parameters* p, int set, float bounce, float friction, float xzBase, float xzRand,
                        float yBase, float yRand, float discharge, float chain, int balls)
    : mBounce(p, (kElecText[set].ids[0]), kElecText[set].labels[0], bounce, 0.0f, 1.0f),
      mFriction(p, (kElecText[set].ids[1]), kElecText[set].labels[1], friction, 0.0f, 1.0f),
      mSpeedXZBase(p, (kElecText[set].ids[2]), kElecText[set].labels[2], xzBase, 0.0f, 500.0f),
      mSpeedXZRand(p, (kElecText[set].ids[3]), kElecText[set].labels[3], xzRand, 0.0f, 500.0f),
      mSpeedYBase(p, (kElecText[set].ids[4]), kElecText[set].labels[4], yBase, 0.0f, 500.0f),
      mSpeedYRand(p, (kElecText[set].ids[5]), kElecText[set].labels[5], yRand, 0.0f, 500.0f),
      mDischargeStart(p, (kElecText[set].ids[6]), kElecText[set].labels[6], discharge, 0.0f, 5.0f),
      mChainInterval(p, (kElecText[set].ids[7]), kElecText[set].labels[7], chain, 0.0f, 1.0f),
      mBallCount(p, (kElecText[set].ids[8]), kElecText[set].labels[8], balls, 0, 16) {}

// Each entry of mElec passes its own position as the set number, so the array index and the row of
// ids agree.
Parms::ProperParms::ProperParms()
    : LegStepParms({3.0f, -0.2f, -2.0f, 120.0f}),
      mPreElec(this, makeFourCharId("fp10"), "予備時間(電気)", 2.5f, 0.0f, 10.0f),
      mPreFire(this, makeFourCharId("fp11"), "予備時間(火:1)", 2.8f, 0.0f, 10.0f),
      mPreFireHurt(this, makeFourCharId("fp31"), "予備時間(火:2)", 2.5f, 0.0f, 10.0f),
      mPreGas(this, makeFourCharId("fp12"), "予備時間(ガス)", 2.5f, 0.0f, 10.0f),
      mPreWater(this, makeFourCharId("fp13"), "予備時間(水)", 2.5f, 0.0f, 10.0f),
      mAttackTimes{{this, makeFourCharId("fp20"), "攻撃時間(電気)", 5.0f, 0.0f, 10.0f},
                   {this, makeFourCharId("fp21"), "攻撃時間(火)", 5.0f, 0.0f, 10.0f},
                   {this, makeFourCharId("fp22"), "攻撃時間(ガス)", 5.0f, 0.0f, 10.0f},
                   {this, makeFourCharId("fp23"), "攻撃時間(水)", 5.0f, 0.0f, 10.0f}},
      mElec{{this, 0, 0.75f, 0.65f, 100.0f, 220.0f, 170.0f, 200.0f, 2.7f, 0.02f, 10},
            {this, 1, 0.7f, 0.65f, 80.0f, 250.0f, 350.0f, 100.0f, 4.5f, 0.02f, 12},
            {this, 2, 0.97f, 0.75f, 60.0f, 70.0f, 350.0f, 100.0f, 0.5f, 0.25f, 8},
            {this, 3, 0.2f, 0.985f, 100.0f, 90.0f, 70.0f, 20.0f, 0.2f, 0.15f, 14}},
      mElecPattern(this, makeFourCharId("fe99"), "パターンチェック", 0, 0, 4),
      mFireScale(this, makeFourCharId("ff00"), "火炎スケール(1)", 1.0f, 0.5f, 5.0f),
      mFireScaleHurt(this, makeFourCharId("ff10"), "火炎スケール(2)", 1.25f, 0.5f, 5.0f),
      mFirePattern(this, makeFourCharId("fg99"), "パターンチェック", 0, 0, 2),
      mGasTurn(this, makeFourCharId("fg00"), "回転スピード(1)", 0.015f, 0.01f, 0.03f),
      mGasTurnHurt(this, makeFourCharId("fg10"), "回転スピード(2)", 0.02f, 0.01f, 0.03f),
      mGasReverse1(this, makeFourCharId("fg30"), "反転時間(2-1)", 30.0f, 0.0f, 30.0f),
      mGasReverse2(this, makeFourCharId("fg40"), "反転時間(2-2)", 2.0f, 0.0f, 30.0f),
      mGasPattern(this, makeFourCharId("fg99"), "パターンチェック", 0, 0, 3),
      mWaterInterval(this, makeFourCharId("fw00"), "放水間隔(1)", 0.5f, 0.1f, 1.0f),
      mWaterAngle(this, makeFourCharId("fw01"), "ランダム角度(1)", 0.5f, 0.0f, 1.0f),
      mWaterDistance(this, makeFourCharId("fw02"), "ランダム距離(1)", 100.0f, 0.0f, 500.0f),
      mWaterIntervalHurt(this, makeFourCharId("fw10"), "放水間隔(2)", 0.25f, 0.1f, 1.0f),
      mWaterAngleHurt(this, makeFourCharId("fw11"), "ランダム角度(2)", 0.4f, 0.0f, 1.0f),
      mWaterDistanceHurt(this, makeFourCharId("fw12"), "ランダム距離(2)", 50.0f, 0.0f, 500.0f),
      mWaterPattern(this, makeFourCharId("fw99"), "パターンチェック", 0, 0, 2) {}

Parms::Parms() = default;
Parms::~Parms() = default;

void Parms::read(Stream& stream) {
  EnemyParmsBase::read(stream);
  mProperParms.read(stream);
  // The step speeds are checked last, when the values from the file are in place.
  mProperParms.keepMovingSteps("BigTreasure");
}

// ---- Ground callback ----

BigTreasureGroundCallBack::BigTreasureGroundCallBack(Obj* obj) : JointGroundCallBack(obj), mObj(obj) {}

// Lift-off effects are attached to the foot and were given its address in onInit, so they need no
// position here.
void BigTreasureGroundCallBack::onFootUp(int leg, WaterBox* water) {
  if (water != nullptr) {
    mObj->mFootSplash[leg].create(nullptr);
  } else {
    mObj->mFootDust[leg].create(nullptr);
  }
  if (mObj->mSoundObj != nullptr) mObj->mSoundObj->startSound(Se::kFootUp);
}

// Runs from the walker when a foot lands, and directly from Obj::footLanding. A null water box
// means dry ground.
void BigTreasureGroundCallBack::onFootDown(int leg, WaterBox* water) {
  const Vector3f p = mObj->mLegPoints[leg][3];
  if (water != nullptr) {
    // The splash is raised to the water surface, while the sounds and the shake stay at the foot
    // point.
    efx::Arg arg(Vector3f(p.x, water->getSeaLevel(), p.z));
    efx::TDamaWalkw().create(&arg);
    if (QAISound* handle = startSe(Se::kFootWater, p)) handle->setPitch(1.2f, 0, 0);
  } else {
    efx::Arg arg(p);
    efx::TOootaWalk().create(&arg);
  }
  startSe(Se::kFootDown, p);
  shakeAt(6, 14, p);
}

// ---- The boss ----

Obj::Obj()
    : mWalker(new LegSystem()),
      mWalkerParms(new LegSystemParms()),
      mGroundCallBack(new BigTreasureGroundCallBack(this)) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
  // The points start at zero because shadows and effects are later given their addresses and may
  // read them before a first pose is worked out.
  for (auto& leg : mLegPoints) {
    for (Vector3f& p : leg) p = Vector3f(0.0f, 0.0f, 0.0f);
  }
  mJointShadows = new BigTreasureJointShadows(this);
  mAttackMgr = new AttackMgr(this);
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// Leaves no current state, and doUpdate skips the machine while there is none. onInit then starts
// it in Stay.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

TSM::EnemyBoss* Obj::boss() { return TSM::EnemyBoss::of(mSoundObj); }

void Obj::bossEvent(int phase) {
  if (TSM::EnemyBoss* b = boss()) b->postEvent(static_cast<std::int16_t>(phase));
}

void Obj::onConstructPost() {
  EnemyBase::onConstructPost();
  // The boss music stays off from construction; onInit turns it off again each time the boss is
  // set up.
  if (TSM::EnemyBoss* b = boss()) b->setActive(false);
}

// Sets up the walker, treasures, colours and effects before the state machine starts. The order
// matters, since the colours and the smoke depend on which treasures were born.
void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA |= EnemyFlagA::kFlying;
  setZeroMass();
  mFlagsA &= ~(EnemyFlagA::kCulling | EnemyFlagA::kCarcass | EnemyFlagA::kPlatforms);
  mStateTimer = 0.0f;
  // The first attack timer starts at a random point from 0 to just under 2, so the first attack
  // does not come at a fixed moment.
  mAttackTimer = static_cast<float>(qstl::rng::rand()) * 2.0f / 32768.0f;
  mNextState = -1;
  mWalkTarget = mHomePosition;
  mShadowScale = 1.0f;

  mWalker->init(this, nullptr);
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    mWalker->setJoints(mModel, n, kLegJoints[n][0], kLegJoints[n][1], kLegJoints[n][2]);
  }
  mWalker->installJointHook(mModel, "rhand3jnt");
  *mWalkerParms = LegSystemParms();
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const Parms::ProperParms& p = proper();
  // The block was reset just above, so fields not set here keep the walker's defaults.
  mWalkerParms->mMaxTurn = g.mMaxTurnAngle();
  mWalkerParms->mMaxStride = g.mSpeed();
  mWalkerParms->mBaseSpeed = p.mBaseSpeed();
  mWalkerParms->mRiseAccel = p.mRiseAccel();
  mWalkerParms->mFallAccel = p.mFallAccel();
  mWalkerParms->mMaxSpeed = p.mMaxSpeed();
  mWalkerParms->mMinSpeed = p.mMinSpeed();
  mWalkerParms->mLiftHeight = p.mLift();
  mWalker->setParms(mWalkerParms);
  mWalker->setCallBack(mGroundCallBack);

  mJointShadows->bindJoints();
  mJointShadows->setBodyPoint(&mBodyPoint);
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    // Shadows receive the addresses of the points and so see each new pose without being told.
    for (int k = 0; k < 4; ++k) mJointShadows->setLegPoint(n, k, &mLegPoints[n][k]);
  }
  mAttackMgr->reset();
  if (mCollTree != nullptr) {
    for (std::uint32_t id : {makeFourCharId("lft1"), makeFourCharId("lht1"), makeFourCharId("rft1"), makeFourCharId("rht1")}) {
      if (CollPart* part = mCollTree->getCollPart(id)) part->makeTubeTree();
    }
  }
  // Must come before hasTreasure is asked for the alpha and before the smoke takes its positions;
  // both would otherwise find no treasures, or old ones.
  birthTreasures();
  mAttackElement = -1;

  mAttackGlow = false;
  // The body starts with full alpha if an elemental treasure was born and with 0 if none was.
  const std::int16_t alpha = hasTreasure() ? 255 : 0;
  const std::int16_t body[4] = {30, 70, 60, alpha};
  // Current and target colours are set together, so the boss does not appear in the middle of a
  // fade.
  for (int c = 0; c < 4; ++c) mBodyColourTarget[c] = mBodyColour[c] = body[c];
  // Phase 1 heads for the second colour of each eye. The eyes start on the first one, so the blink
  // begins with a full crossing.
  mEyePhase = 1;
  for (int k = 0; k < 2; ++k) {
    mEye1Colours[k] = vec(kIdleWith.eye1[k]);
    mEye2Colours[k] = vec(kIdleWith.eye2[k]);
  }
  mEye1Colour = mEye1Colours[0];
  mEye2Colour = mEye2Colours[0];
  // The steps are worked out from the colours and the phase, so those must all be set before this
  // call.
  updateEyeSteps();

  const Matrix34* kosi = getJointMatrix("kosi");
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    Vector3f* pts = mLegPoints[n];
    mFootDust[n].setPosition(&pts[3]);
    mFootSplash[n].mPosition = &pts[3];
    // The first segment runs from the body to the top of the leg, the other three along the leg.
    // The start effects use the first three, the death and change effects all four.
    const Vector3f* from[4] = {&mBodyPoint, &pts[0], &pts[1], &pts[2]};
    const Vector3f* to[4] = {&pts[0], &pts[1], &pts[2], &pts[3]};
    for (int k = 0; k < 3; ++k) {
      mStartLeg[n][k].mPosA = from[k];
      mStartLeg[n][k].mPosB = to[k];
    }
    for (int k = 0; k < 4; ++k) {
      mDeadLeg[n][k].setPositions(from[k], to[k]);
      mChangeLeg[n][k].mPosA = from[k];
      mChangeLeg[n][k].mPosB = to[k];
    }
  }
  for (int e = 0; e < kElements; ++e) {
    // An unborn treasure leaves a null position. damageTreasure sets the position again before it
    // starts the smoke.
    mTreasureSmoke[e].mPosition = mTreasures[e] != nullptr ? &mTreasures[e]->mPosition : nullptr;
    mStartTreasure[e].mMtx = getJointMatrix(kHolders[e]);
  }
  mStartBody.mMtx = kosi;
  mDeadBody.setMatrix(kosi);
  mDeadAwa.mMtx = kosi;
  mChangeBody.mMtx = kosi;
  mHomeParticle.mPosition = &mHomePosition;

  if (TSM::EnemyBoss* b = boss()) b->setActive(false);
  if (shadowMgr != nullptr) shadowMgr->disableShadow(this);
  if (mFsm != nullptr) mFsm->start(this, StateID::kStay, nullptr);
  if (gameSystem != nullptr && gameSystem->isMode(kModePictureBook)) {
    if (mFsm != nullptr) mFsm->transit(this, StateID::kLand, nullptr);
  } else {
    // Outside the picture book one pose is worked out now, so joints, collision and held treasures
    // are in place before the first update.
    doAnimationCalc();
  }
  mHomeParticle.create(nullptr);
}

void Obj::onKill(CreatureKillArg* arg) {
  mHomeParticle.fade();
  // The fifth treasure cannot be shot off, so it is let go here, before the base class ends the
  // boss.
  releaseTobboTreasure();
  EnemyBase::onKill(arg);
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = mPosition;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 0.1f;
  param.mRadius = 0.1f;
}

// The state decides first, then the walker moves, then body position and facing are copied from
// the walker. A position or facing that a state writes directly is overwritten in the same update.
void Obj::doUpdate() {
  updateColours();
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  mWalker->update();
  mPosition = mWalker->getBodyTarget();
  mFaceDir = mWalker->getFaceDir();
  mRotation.y = mFaceDir;
}

void Obj::doUpdateCommon() {
  mAttackMgr->update();
  EnemyBase::doUpdateCommon();
  // The music is told on every update whether anyone is holding on.
  if (TSM::EnemyBoss* b = boss()) b->setStuckFlag(mStuckCount != 0);
}

void Obj::updateAnimator() {
  if (mAnimator == nullptr) return;
  static SysShape::BlendLinearFun linear;
  const float t = frameTime();
  // The three rates are frames per second: with a frame time of 1/30 they advance 2, 1 and 1
  // frames.
  mProperAnimator->animate(&linear, 60.0f * t, 30.0f * t, 30.0f * t);
  if (mModel != nullptr && mModel->mJointCount > 0 && mModel->mJoints != nullptr &&
      mModel->mJoints[0].mKitJoint != nullptr) {
    // The root joint is given the animator's calculator, which the model's next calc then uses for
    // the pose.
    mModel->mJoints[0].mKitJoint->mMtxCalc = mAnimator->getCalc();
  }
}

// Works out the pose and then the things that hang on it. Collision, shadows and treasures read
// joint matrices, so they must come after the model's calc.
void Obj::doAnimationCalc() {
  // The old key event is cleared before the animator runs, so a state does not act on the same key
  // twice.
  if (mKeyEvent != nullptr) mKeyEvent->mPending = 0;
  updateAnimator();
  // This boss's walker is the current one only while the pose is worked out. It is cleared at the
  // end so that another model's calc does not meet it.
  LegSystem::setCurrent(mWalker);
  mBaseTrMatrix.makeSRT(mScale, mRotation, mWalker->getDrawnBodyPosition());
  if (mModel != nullptr && mModel->mModel != nullptr) {
    // The base matrix has to be in the model before calc, or the joints would be built on the
    // previous position.
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    mModel->mModel->calc();
  }
  if (mCollTree != nullptr) mCollTree->update();
  mJointShadows->update();
  updateTreasures();
  LegSystem::clearCurrent();
}

void Obj::changeMaterial() {
  Q3DModel* model = mModel != nullptr ? mModel->mModel : nullptr;
  if (model == nullptr) return;
  Q3DModelData* data = mMgr != nullptr ? mMgr->getModelData() : nullptr;
  // The colours go into the manager's model data and not into a copy held by this boss, so they
  // are written again before the model's materials are worked out.
  auto set = [&](const char* name, std::int16_t r, std::int16_t g, std::int16_t b, std::int16_t a) {
    Q3DMaterial* m = findEnemyMaterial(data, name);
    if (m != nullptr && m->mTevBlock != nullptr) m->mTevBlock->setTevColor(0, Q3DColorS10{r, g, b, a});
  };
  set("mat_body", mBodyColour[0], mBodyColour[1], mBodyColour[2], mBodyColour[3]);
  auto s = [](float v) { return static_cast<std::int16_t>(v); };
  set("mat_eye1", s(mEye1Colour.x), s(mEye1Colour.y), s(mEye1Colour.z), 255);
  set("mat_eye2", s(mEye2Colour.x), s(mEye2Colour.y), s(mEye2Colour.z), 255);
  model->calcMaterial();
  model->diffMaterials();
}

Vector3f Obj::getThrowupItemPosition() {
  const Matrix34* m = getJointMatrix("kosi");
  return m != nullptr ? m->getColumn(3) : mPosition;
}

// Routes a hit by the part it struck. A hit on a carried treasure costs that treasure life, and
// the body can be hurt only when no elemental treasure is left.
bool Obj::damageCallback(Creature* source, float damage, CollPart* part) {
  if (part == nullptr || source == nullptr || !source->isTuff()) return false;
  // Hits during the landing count a quarter, for treasure and body alike: 10 becomes 2.5.
  if (getCurrStateID() == StateID::kLand) damage *= 0.25f;
  for (int e = 0; e < kElements; ++e) {
    // A lost treasure has a null part, so hits can no longer match it.
    if (mTreasureParts[e] == nullptr || mTreasureParts[e] != part) continue;
    damageTreasure(e, damage);
    // Counts one per hit, whatever the damage was.
    mInstantDamage += 1.0f;
    return true;
  }
  if (hasTreasure()) return false;
  addDamage(damage, 1.0f);
  return true;
}

bool Obj::hipdropCallback(Creature* source, float damage, CollPart* part) {
  // The answer is turned round: true here means that the drop did no damage.
  return !damageCallback(source, damage, part);
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  EnemyFunc::flickStickTuff(this, 1.0f, 10.0f, 0.0f, -1000.0f);
}

// ---- Treasures ----

bool Obj::hasTreasure() const { return getTreasureCount() > 0; }

int Obj::getTreasureCount() const {
  int n = 0;
  // The fifth treasure is not counted. While it is the only one left, hasTreasure is false and the
  // body can be hurt.
  for (int e = 0; e < kElements; ++e) n += mTreasures[e] != nullptr ? 1 : 0;
  return n;
}

// Tries all five treasures and accepts any that cannot be made: their slots stay null. The closing
// call to updateTreasureParts then shuts off the parts of the missing ones.
void Obj::birthTreasures() {
  for (int e = 0; e < 5; ++e) {
    // The wobble, life and part arrays cover the four elements only, so the fifth treasure must
    // skip this block.
    if (e < kElements) {
      mTreasureWobble[e] = false;
      mTreasureLife[e] = 0.0f;
      mWobbleAngle[e] = 0.0f;
      mTreasureParts[e] = mCollTree != nullptr ? mCollTree->getCollPart(kParts[e]) : nullptr;
    }
    mTreasures[e] = nullptr;
    if (pelletMgr == nullptr) continue;
    PelletInitArg arg;
    if (!pelletMgr->makePelletInitArg(arg, kConfigs[e])) continue;
    Pellet* p = pelletMgr->birth(arg);
    if (p == nullptr) continue;
    const Matrix34* holder = getJointMatrix(kHolders[e]);
    // The pellet is tied to its holder joint's matrix, or to the boss's base matrix if that joint
    // is not found.
    p->startCapture(const_cast<Matrix34*>(holder != nullptr ? holder : &mBaseTrMatrix));
    mTreasures[e] = p;
    // Life is given only after a successful birth, so an empty slot stays at zero.
    if (e < kElements) mTreasureLife[e] = kTreasureLife;
  }
  updateTreasureParts();
}

// Lowers the treasure's life but does not detach it. checkTreasureLoss does that at the next pose,
// so a treasure at zero life is still held for a moment.
bool Obj::damageTreasure(int element, float damage) {
  if (mTreasures[element] == nullptr) return false;
  // Stone cuts the damage to a tenth: 50 becomes 5.
  if (isEvent(EnemyFlagA::kPetrified)) damage *= 0.1f;
  mTreasureWobble[element] = true;
  const float before = mTreasureLife[element];
  float life = before - damage;
  if (life < 0.0f) life = 0.0f;
  mTreasureLife[element] = life;
  // True only on the hit that crosses the healthy mark, so the smoke starts once and not on every
  // later hit.
  if (before >= kHealthyLife && life < kHealthyLife) {
    mTreasureSmoke[element].mPosition = &mTreasures[element]->mPosition;
    mTreasureSmoke[element].create(nullptr);
    ++mSmokeStarts;
  }
  return true;
}

// Lets go of each treasure whose life has run out. The losses are gathered first, so the music and
// the parts are updated once even if two fall together.
void Obj::checkTreasureLoss() {
  bool lost = false;
  for (int e = 0; e < kElements; ++e) {
    Pellet* p = mTreasures[e];
    if (p == nullptr || mTreasureLife[e] > 0.0f) continue;
    // The effect takes the position while the pellet is still held, before it is thrown upwards.
    efx::Arg arg(p->mPosition);
    efx::TOootaPartsoff().create(&arg);
    if (mSoundObj != nullptr) mSoundObj->startSound(Se::kTreasureLost);
    mTreasureSmoke[e].fade();
    p->endCapture();
    p->setVelocity(Vector3f(0.0f, 100.0f, 0.0f));
    // With the slot empty, the treasure is not updated, damaged or dropped again.
    mTreasures[e] = nullptr;
    mTreasureLife[e] = 0.0f;
    lost = true;
  }
  if (!lost) return;
  const bool petrifiedLosingCurrent = isEvent(EnemyFlagA::kPetrified) && mAttackElement >= 0 &&
                                      mAttackElement < kElements && mTreasures[mAttackElement] == nullptr;
  // During an attack the music change is not requested here, unless the boss is stone and has just
  // lost the treasure it was attacking with.
  if (getCurrStateID() != StateID::kAttack || petrifiedLosingCurrent) requestTreasureBgm();
  updateTreasureParts();
}

// Shuts off the collision part of each missing treasure and then decides whether the two tam parts
// can be used. It runs after birth and after each loss.
void Obj::updateTreasureParts() {
  ++mPartUpdates;
  for (int e = 0; e < kElements; ++e) {
    CollPart* part = mTreasureParts[e];
    if (mTreasures[e] != nullptr || part == nullptr) continue;
    // Anyone holding on to the part is thrown off before it shrinks to nothing, since they would
    // otherwise cling to a part of zero radius.
    if (mStuckCount > 0) {
      Stickers stickers(this);
      for (void* at = stickers.getStart(); at != stickers.getEnd(); at = stickers.getNext(at)) {
        Creature* c = stickers.get(at);
        if (c == nullptr || c->mStickPart != part) continue;
        InteractFlick flick(this, 10.0f, 0.0f, -1000.0f);
        c->stimulate(flick);
      }
    }
    part->mAttribute = FourCharId(makeFourCharId("_t__"));
    part->mRadius = 0.0f;
    part->mExtra = 1;
    // Forgetting the part makes the shut-off happen once and takes it out of damageCallback's
    // search.
    mTreasureParts[e] = nullptr;
  }
  CollPart* a = mCollTree != nullptr ? mCollTree->getCollPart(makeFourCharId("tam1")) : nullptr;
  CollPart* b = mCollTree != nullptr ? mCollTree->getCollPart(makeFourCharId("tam2")) : nullptr;
  if (a != nullptr && b != nullptr) {
    // Both parts carry the code of a shut-off part while any elemental treasure remains, and get
    // the other code when the last is gone.
    const FourCharId code(hasTreasure() ? makeFourCharId("_t__") : makeFourCharId("st__"));
    a->mAttribute = code;
    b->mAttribute = code;
  }
}

void Obj::updateTreasures() {
  // Losses are settled first, so the loops below move only treasures that are still held.
  checkTreasureLoss();
  for (int e = 0; e < kElements; ++e) {
    Pellet* p = mTreasures[e];
    if (p == nullptr) continue;
    Matrix34 local;
    vesper::mtx::identity(local.mMatrix);
    if (mTreasureWobble[e]) {
      // The wobble is counted per call: 1.4, 2.8, 4.2 and 5.6 tilt the treasure, and 7.0 passes a
      // full turn and ends it. A hit during the wobble does not restart the angle.
      mWobbleAngle[e] += 1.4f;
      if (mWobbleAngle[e] > kTwoPi) {
        mWobbleAngle[e] = 0.0f;
        mTreasureWobble[e] = false;
      } else {
        // The tilt is at most 0.15 radians to either side, about 8.6 degrees.
        vesper::mtx::rot_rad(local.mMatrix, 'y', 0.15f * sinByTable(mWobbleAngle[e]));
      }
    }
    // The gas treasure hangs 22 units lower along its holder's y axis than the others.
    if (e == Element::kGas) local.mMatrix[1][3] = -22.0f;
    p->updateCapture(local);
  }
  if (Pellet* tobbo = mTreasures[kTobbo]) {
    Matrix34 local;
    vesper::mtx::identity(local.mMatrix);
    tobbo->updateCapture(local);
  }
}

// A second call finds the slot empty and does nothing, so onKill can call this even if the
// treasure has already been let go.
void Obj::releaseTobboTreasure() {
  Pellet* p = mTreasures[kTobbo];
  if (p == nullptr) return;
  p->endCapture();
  p->setVelocity(Vector3f(0.0f, 150.0f, 0.0f));
  mTreasures[kTobbo] = nullptr;
}

int Obj::treasurePhase() const {
  // Indexed by the number of elemental treasures left: four give phase 1, three give 8, and none
  // gives 11. The count cannot pass four, the last index.
  constexpr int kPhases[5] = {11, 10, 9, 8, 1};
  return kPhases[getTreasureCount()];
}

void Obj::requestTreasureBgm() {
  ++mTreasureBgmRequests;
  bossEvent(treasurePhase());
}

// ---- Colours ----

void Obj::setAttackColour(bool on) {
  // The flag also sets the blink speed, so it is stored before updateEyeSteps runs at the end.
  mAttackGlow = on;
  const Colours* row = nullptr;
  if (on) {
    // With no valid attack element the row stays null: the colours are kept and only the blink
    // speed changes.
    if (mAttackElement >= 0 && mAttackElement < kElements) row = &kElementColours[mAttackElement];
  } else if (hasTreasure()) {
    row = &kIdleWith;
  } else {
    row = &kIdleWithout;
  }
  if (row != nullptr) {
    for (int c = 0; c < 3; ++c) mBodyColourTarget[c] = static_cast<std::int16_t>(row->body[c]);
    for (int k = 0; k < 2; ++k) {
      mEye1Colours[k] = vec(row->eye1[k]);
      mEye2Colours[k] = vec(row->eye2[k]);
    }
    if (row == &kIdleWithout) {
      // The other rows do not touch the alpha. Losing the last treasure fades it to 0, and nothing
      // in this method raises it again.
      mBodyColourTarget[3] = 0;
      // The change effects need a body still at full alpha. The next updateColours lowers it to
      // 250, so later calls at rest do not play them again.
      if (mBodyColour[3] == 255) {
        mChangeBody.create(nullptr);
        for (auto& leg : mChangeLeg) {
          for (auto& e : leg) e.create(nullptr);
        }
        ++mChangeEffects;
        if (mSoundObj != nullptr) mSoundObj->startSound(Se::kLastTreasureLost);
      }
    }
  }
  updateEyeSteps();
}

// Works out how far each eye channel moves per update. It must run after any change of colours,
// phase or glow.
void Obj::updateEyeSteps() {
  // A crossing takes about 10 updates during an attack and about 30 at rest.
  const float d = mAttackGlow ? 10.0f : 30.0f;
  const int target = mEyePhase == 1 ? 1 : 0;
  const Vector3f* sets[2][2] = {{&mEye1Colours[0], &mEye1Colours[1]}, {&mEye2Colours[0], &mEye2Colours[1]}};
  const Vector3f* current[2] = {&mEye1Colour, &mEye2Colour};
  for (int eye = 0; eye < 2; ++eye) {
    const float t[3] = {sets[eye][target]->x, sets[eye][target]->y, sets[eye][target]->z};
    const float c[3] = {current[eye]->x, current[eye]->y, current[eye]->z};
    const float a[3] = {sets[eye][0]->x, sets[eye][0]->y, sets[eye][0]->z};
    const float b[3] = {sets[eye][1]->x, sets[eye][1]->y, sets[eye][1]->z};
    for (int ch = 0; ch < 3; ++ch) {
      // The distance is the larger of what is left and the full span, and at least 1, so no step
      // is zero. A channel going from 10 to 255 at rest moves 245 / 30, about 8.2, per update.
      float m = 1.0f;
      const float dt = musl_fabsf(t[ch] - c[ch]);
      const float ab = musl_fabsf(b[ch] - a[ch]);
      if (dt > m) m = dt;
      if (ab > m) m = ab;
      mEyeSteps[eye * 3 + ch] = m / d;
    }
  }
}

// Moves the body and eye colours towards their targets, once per doUpdate. The body stops at its
// target, while the eyes swing between their two colours.
void Obj::updateColours() {
  for (int c = 0; c < 4; ++c) {
    const int diff = mBodyColourTarget[c] - mBodyColour[c];
    // Body channels move by 5 and settle exactly when closer than that. From 30 to 150 takes 24
    // updates.
    if (diff > -5 && diff < 5) {
      mBodyColour[c] = mBodyColourTarget[c];
    } else {
      mBodyColour[c] = static_cast<std::int16_t>(mBodyColour[c] + (diff > 0 ? 5 : -5));
    }
  }
  const int target = mEyePhase == 1 ? 1 : 0;
  Vector3f* current[2] = {&mEye1Colour, &mEye2Colour};
  const Vector3f* goal[2] = {&mEye1Colours[target], &mEye2Colours[target]};
  bool arrived = true;
  for (int eye = 0; eye < 2; ++eye) {
    float* c[3] = {&current[eye]->x, &current[eye]->y, &current[eye]->z};
    const float g[3] = {goal[eye]->x, goal[eye]->y, goal[eye]->z};
    for (int ch = 0; ch < 3; ++ch) {
      const float step = mEyeSteps[eye * 3 + ch];
      const float diff = g[ch] - *c[ch];
      // A step longer than what is left lands on the goal, so the colour cannot overshoot and
      // swing around it.
      if (step > musl_fabsf(diff)) {
        *c[ch] = g[ch];
      } else {
        *c[ch] += diff > 0.0f ? step : -step;
      }
      if (musl_fabsf(g[ch] - *c[ch]) > 0.01f) arrived = false;
    }
  }
  // All six eye channels must have arrived before the direction turns, so the two eyes blink
  // together. The steps are then worked out for the way back.
  if (arrived) {
    mEyePhase = mEyePhase == 1 ? 0 : 1;
    updateEyeSteps();
  }
}

// ---- Effects ----

void Obj::createLandingEffects() {
  mStartBody.create(nullptr);
  for (int e = 0; e < kElements; ++e) {
    // Only treasures that were really born get a start effect.
    if (hasTreasureOf(e)) mStartTreasure[e].create(nullptr);
  }
  efx::Arg arg(mPosition);
  efx::TOootaStartSmoke().create(&arg);
}

void Obj::createStartLegEffects(int leg) {
  for (auto& e : mStartLeg[leg]) e.create(nullptr);
}

void Obj::footLanding(int leg) {
  // Plays a landing by hand, with the boss's own water box, and then throws off whoever holds on.
  mGroundCallBack->onFootDown(leg, mWaterBox);
  shakeOff();
}

void Obj::shakeOff() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
}

void Obj::setEffectsDraw(bool on) {
  // Two helpers are needed because the effects differ in type: this one takes the common sync
  // base, the next takes anything with the same pair of calls.
  auto draw = [on](efx::TSync& e) {
    if (on) {
      e.setDrawOn();
    } else {
      e.setDrawOff();
    }
  };
  auto group = [on](auto& g) {
    if (on) {
      g.setDrawOn();
    } else {
      g.setDrawOff();
    }
  };
  // One walk through the list serves both on and off, so the two cannot drift apart. An effect
  // added to the boss has to be added here too.
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    group(mFootDust[n]);
    draw(mFootSplash[n]);
    for (auto& e : mStartLeg[n]) draw(e);
    for (auto& e : mDeadLeg[n]) group(e);
    for (auto& e : mChangeLeg[n]) draw(e);
  }
  for (int e = 0; e < kElements; ++e) {
    draw(mTreasureSmoke[e]);
    draw(mStartTreasure[e]);
  }
  draw(mStartBody);
  group(mDeadBody);
  draw(mDeadAwa);
  draw(mChangeBody);
  draw(mHomeParticle);
}

// ---- Manager ----

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) {
  setName("オオオタカラマネージャ");
  if (pelletMgr == nullptr) return;
  for (const char* name : kConfigs) {
    PelletInitArg arg;
    // The five treasures are registered with the pellet manager when this manager is made, before
    // birthTreasures asks for them. Names it does not know are passed over.
    if (pelletMgr->makePelletInitArg(arg, name)) pelletMgr->setUse(arg);
  }
}

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

SysShape::Model* Mgr::createModel() {
  if (mModelData == nullptr) return nullptr;
  auto* model = new SysShape::Model(mModelData, 0x40000, mModelType);
  finishModel(model);
  return model;
}

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  Q3DMaterialTable& table = mModelData->getMaterialTable();
  for (std::uint16_t i = 0; i < table.getMaterialNum(); ++i) {
    if (Q3DMaterial* material = table.getMaterialNodePointer(i)) {
      // Replaces bits 12 to 15 of the mode with 2 and keeps the rest: 0x1F345 becomes 0x12345.
      // This changes the shared model data, so it is done once at load.
      material->mMode = (material->mMode & ~0xF000u) | 0x2000u;
    }
  }
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // An empty resource gives null and is not passed to the loader.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

}  // namespace BigTreasure
}  // namespace Game
