// The UmiMushi family: its two kinds, manager, tint and glow, joint
// callbacks of the blind kind, and interactions.
#include "Game/UmiMushi.h"

#include <initializer_list>

#include "Game/EnemyFunc.h"
#include "Game/EnemyMaterial.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/Tyre.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "TSM/EnemyBase.h"
#include "TSM/EnemyBoss.h"
#include "Quarto/QAI/QAISound.h"
#include "TSM/PositionalSe.h"
#include "efx/efxEnemyFamily.h"
#include "musl_math.h"
#include "qstl/game/navi_rules.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

namespace UmiMushi {

namespace {

constexpr const char* kFile = "umiMushi";
constexpr const char* kTexAnimationPath = "/enemy/data/UmiMushi/umimusi_model1.btk";
constexpr const char* kBodyMaterial = "cc_mat1_v";
constexpr std::uint32_t kBmdFlags = 0x1240030u;
constexpr std::uint8_t kPurple = 3;

const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }

// A zero-length vector comes back unchanged, which keeps the division from running on zero.
Vector3f normalised(const Vector3f& v) {
  const float length = musl_sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 0.0f ? v * (1.0f / length) : v;
}

Vector3f cross(const Vector3f& a, const Vector3f& b) {
  return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Gives the three axes the length s and keeps their directions; the translation in column 3 stays.
// The old length is dropped rather than multiplied, so running it twice doesn't compound: an axis
// of length 0.5 with s = 2 ends at 2, not 1.
void scaleAxes(Matrix34& m, float s) {
  for (int c = 0; c < 3; ++c) {
    const Vector3f axis = normalised(m.getColumn(c)) * s;
    m.mMatrix[0][c] = axis.x;
    m.mMatrix[1][c] = axis.y;
    m.mMatrix[2][c] = axis.z;
  }
}

// Null tells the callbacks to leave the joint alone: the phase isn't 0, no object is being
// calculated, or it has no model.
Matrix34* jointMatrix(Obj* umi, Q3DJoint* joint, std::uint32_t phase) {
  if (phase != 0 || umi == nullptr || umi->mModel == nullptr) return nullptr;
  return umi->mModel->getMatrix(joint->getJntNo());
}

// A joint callback receives just the joint and the phase, so the object comes through
// Obj::sCurrent, which doAnimationCalc sets for the blind kind. Once createDeadMeltEffect has set
// mMelted, the joint keeps its animated matrix.
int eyesCallback(Q3DJoint* joint, std::uint32_t phase) {
  Obj* umi = Obj::sCurrent;
  Matrix34* m = jointMatrix(umi, joint, phase);
  if (m == nullptr || umi->mMelted != 0) return 0;
  const float b = kEyeScale;
  umi->mEyeScale = b;
  scaleAxes(*m, b);
  SysShape::Joint* mouth = umi->mModel->getJoint("kuti_joint1");
  const float mouthY = mouth != nullptr ? mouth->getWorldMatrix()->mMatrix[1][3] : m->mMatrix[1][3];
  // Scales the eyes' height about a level 5 below the mouth joint. With b = 0.5, eyes at 100 and a
  // mouth at 45, the result is 0.5 * 100 + 0.5 * 40 = 70. If the mouth joint is missing, the eyes'
  // own height stands in for it.
  m->mMatrix[1][3] = b * m->mMatrix[1][3] + (1.0f - b) * (mouthY - 5.0f);
  return 0;
}

int weakCallback(Q3DJoint* joint, std::uint32_t phase) {
  if (Matrix34* m = jointMatrix(Obj::sCurrent, joint, phase)) scaleAxes(*m, kWeakScale);
  return 0;
}

// Returns the joint's own matrix pointer, not a copy, so an effect that keeps it can follow the
// joint. A missing model or joint gives null.
const Matrix34* worldMatrixOf(SysShape::Model* model, const char* name) {
  SysShape::Joint* joint = model != nullptr ? model->getJoint(name) : nullptr;
  return joint != nullptr ? joint->getWorldMatrix() : nullptr;
}

// w = 0 gives a and w = 1 gives b; w is not clamped. The casts cut toward zero: -115 and -180 at w
// = 0.5 make -147.5, stored as -147. Alpha is 0 whatever the inputs hold.
Tint blend(const Tint& a, const Tint& b, float w) {
  Tint t;
  t.r = static_cast<std::int16_t>(static_cast<float>(a.r) * (1.0f - w) + static_cast<float>(b.r) * w);
  t.g = static_cast<std::int16_t>(static_cast<float>(a.g) * (1.0f - w) + static_cast<float>(b.g) * w);
  t.b = static_cast<std::int16_t>(static_cast<float>(a.b) * (1.0f - w) + static_cast<float>(b.b) * w);
  t.a = 0;
  return t;
}

bool ended(EnemyBase* enemy) { return enemy->mKeyEvent != nullptr && enemy->mKeyEvent->mType == SysShape::KeyEvent::kAnimationEnd; }

// The isTuff test has to come before the cast, which is valid just for a Tuff.
bool purple(Creature* c) { return c != nullptr && c->isTuff() && static_cast<Tuff*>(c)->mColourKind == kPurple; }

}  // namespace

// One pointer shared by all objects: it holds the blind creature whose animation is being
// calculated, so two such calculations must not overlap.
Obj* Obj::sCurrent = nullptr;

// The turn start angle has to stay above the end angle: by default a turn begins beyond 60 degrees
// and ends below 10, and the gap keeps the creature from flipping between turning and searching.
// StateWalk compares the blind pause and walk values with counters it raises once a call.
Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mDamageRate(this, makeFourCharId("fp01"), "ダメージレート", 1.0f, 0.0f, 1.0f),
      mTurnStartAngle(this, makeFourCharId("fp02"), "旋回開始角度", 60.0f, 0.0f, 180.0f),
      mTurnEndAngle(this, makeFourCharId("fp03"), "旋回終了角度", 10.0f, 0.0f, 180.0f),
      mSearchSpeed(this, makeFourCharId("fp04"), "サーチ移動速度", 10.0f, 0.0f, 100.0f),
      mSearchTurnRate(this, makeFourCharId("fp06"), "サーチ回転速度率", 0.1f, 0.0f, 1.0f),
      mSearchMaxTurn(this, makeFourCharId("fp07"), "サーチ回転最大速度", 5.0f, 0.0f, 360.0f),
      mPurpleRate(this, makeFourCharId("fp09"), "黒タフレットダメージレート", 0.0f, 0.0f, 1.0f),
      mCaveTerritory(this, makeFourCharId("fp10"), "地下テリトリー", 200.0f, 0.0f, 500.0f),
      mWhitePoison(this, makeFourCharId("fp11"), "白タフレット", 300.0f, 0.0f, 1000.0f),
      mBlindLife(this, makeFourCharId("fp12"), "めくらライフ", 1000.0f, 0.0f, 2000.0f),
      mBlindPause(this, makeFourCharId("fp13"), "めくら待機間隔", 200.0f, 0.0f, 500.0f),
      mBlindWalk(this, makeFourCharId("fp14"), "めくら移動間隔", 200.0f, 0.0f, 500.0f),
      mAttackWait(this, makeFourCharId("ip01"), "攻撃後待機期間", 100, 0, 300) {}

// The effect pointers aim at bodies inside this same object, so a member-wise copy would still
// drive the original's effects. The ripple gets the address of mRipplePoint, which doUpdate
// rewrites.
Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  mShadows = new UmimushiShadowMgr(this);
  mHamonBody.setPosition(&mRipplePoint);
  mHamon = &mHamonBody;
  mWeakRed = &mWeakRedBody;
  mWeakBlue = &mWeakBlueBody;
  for (int i = 0; i < 2; ++i) {
    mEyeRed[i] = &mEyeRedBody[i];
    mEyeBlue[i] = &mEyeBlueBody[i];
  }
  mEat = &mEatBody;
  mDeadawa = &mDeadawaBody;
  setFSM(new FSM());
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  // With no current state doUpdate skips the machine, until onInit starts it in the walk state.
  mCurrentState = nullptr;
}

// Radius around mHomePosition that the movement routines work with. Without a gameSystem the
// general value applies.
float Obj::territory() {
  const bool cave = gameSystem != nullptr && gameSystem->mIsInCave != 0;
  return cave ? proper().mCaveTerritory() : general(this).mTerritory();
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  // Cleared after the base call, so a flag set there doesn't survive.
  mFlagsA &= ~EnemyFlagA::kDeathEffect;
  if (mModel == nullptr) {
    Sys::panic(kFile, __LINE__, "no model\n");
    return;
  }
  mHeadJoint = mModel->getJoint("head_joint1");
  // Home serves as the first target: a creature within 50 units of it counts as arrived on its
  // first walking frame and picks a new target at once.
  mTargetPoint = mStuckCheckPosition = mHomePosition;
  mStuckCooldown = mStuckCheckCounter = mRetargetCounter = mGlowSoundCounter = 0;
  mSwayPhase = 0.0f;
  mTargetNavi = nullptr;
  mGlowing = mMelted = 0;
  // -1 means that no next state has been chosen; the states test for a value below 0.
  mNextState = -1;
  // Components are signed, so negative values are legal. While finding a captain the tint swings
  // between the A and B entries of his colour; kNormal is the resting tint and kDead the one that
  // dying ends on.
  mTints[TintID::kRedA] = Tint{60, -115, -115, 0};
  mTints[TintID::kRedB] = Tint{0, -180, -180, 0};
  mTints[TintID::kBlueA] = Tint{-30, -30, 50, 0};
  mTints[TintID::kBlueB] = Tint{-80, -80, 0, 0};
  mTints[TintID::kNormal] = Tint{0, -25, -75, 0};
  mTints[TintID::kDead] = Tint{-25, -100, -30, 0};
  mCurrentTint = mPreviousTint = mTints[TintID::kNormal];
  sCurrent = nullptr;
  if (mFsm != nullptr) mFsm->start(this, StateID::kWalk, nullptr);
  if (auto* mgr = static_cast<Mgr*>(mMgr); mgr != nullptr && mgr->mTexAnimation != nullptr) {
    mMatAnimator.start(mgr->mTexAnimation);
  }
  mShadows->init();
  mBodyMaterial = findEnemyMaterial(mMgr != nullptr ? mMgr->getModelData() : nullptr, kBodyMaterial);
  if (mBodyMaterial == nullptr) Sys::panic(kFile, __LINE__, "no material \"%s\"\n", kBodyMaterial);
  if (!isBlind()) {
    // The seeing kind's sound is a boss's (any other kind stops the game);
    // a mid boss waits for a captain to come near.
    if (TSM::EnemyBoss* boss = TSM::EnemyBoss::of(getJAIObject())) {
      boss->setActive(false);
      if (auto* mid = dynamic_cast<TSM::EnemyMidBoss*>(boss)) mid->mActivateOnApproach = 1;
    }
  } else {
    initFromParms();
    // Set after initFromParms so that mBlindLife has the last word on both the current and the
    // maximum life.
    mLife = mMaxLife = proper().mBlindLife();
    mEyeScale = kEyeScale;
    SysShape::Joint* eyes = mModel->getJoint("eyes_joint1");
    SysShape::Joint* weak = mModel->getJoint("weak_joint2");
    if (eyes == nullptr || weak == nullptr || eyes->mKitJoint == nullptr || weak->mKitJoint == nullptr) {
      Sys::panic(kFile, __LINE__, "no joint \"%s\"\n", eyes == nullptr ? "eyes_joint1" : "weak_joint2");
      return;
    }
    mEyesJoint = mModel->getJointIndex("eyes_joint1");
    mWeakJoint = mModel->getJointIndex("weak_joint2");
    // Installed after the test above has shown that both joints and their mKitJoint exist;
    // otherwise these lines would write through null.
    eyes->mKitJoint->mCallback = &eyesCallback;
    weak->mKitJoint->mCallback = &weakCallback;
  }
  mBirthType = 0;
  mRipplePoint = mPosition;
  efx::Arg at(mRipplePoint);
  mHamon->create(&at);
  mHamon->setGlobalScale(mScaleFactor);
  // Both colours are bound to the same joints here; createGlow later decides which colour runs.
  mWeakRed->setMatrix(worldMatrixOf(mModel, "weak_joint2"));
  mWeakBlue->setMatrix(worldMatrixOf(mModel, "weak_joint2"));
  mEyeRed[0]->setMatrix(worldMatrixOf(mModel, "ef_eye_r"));
  mEyeBlue[0]->setMatrix(worldMatrixOf(mModel, "ef_eye_r"));
  mEyeRed[1]->setMatrix(worldMatrixOf(mModel, "ef_eye_l"));
  mEyeBlue[1]->setMatrix(worldMatrixOf(mModel, "ef_eye_l"));
  mTongue = worldMatrixOf(mModel, "bero_joint1");
  mEat->mMtx = mTongue;
  mDeadawa->mMtx = mTongue;
}

void Obj::doSimulation(float frameTime) {
  // Counts down to 0 and never below it: the 120 set by updateWalk lasts 120 steps, during which
  // chooseWalkTarget refuses to pick anything.
  mStuckCooldown = mStuckCooldown >= 2 ? mStuckCooldown - 1 : 0;
  EnemyBase::doSimulation(frameTime);
}

float Obj::getBodyRadius() {
  // Outside petrification the radius is 0. When petrified, the blind kind gets half the other's
  // value, in line with its half scale.
  if (!isEvent(EnemyFlagA::kPetrified)) return 0.0f;
  return isBlind() ? 50.0f : 100.0f;
}

void Obj::getShadowParam(ShadowParam& param) {
  // The shadow follows the head sideways but takes its height from the creature's position, so a
  // raised head doesn't lift it. The radius is 80 at full size and 40 for the blind kind.
  const Vector3f head = mHeadJoint != nullptr ? mHeadJoint->getWorldMatrix()->getColumn(3) : mPosition;
  param.mPosition = Vector3f(head.x, mPosition.y + 5.0f, head.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 10.0f;
  param.mRadius = 80.0f * mScaleFactor;
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  mRipplePoint.x = mPosition.x;
  mRipplePoint.z = mPosition.z;
  // On water the ripple lies at sea level; without a water box it goes 50 below the creature, so
  // 70 for one at 120. The splash and melt effects reuse this point.
  mRipplePoint.y = mWaterBox != nullptr ? mWaterBox->getSeaLevel() : mPosition.y - 50.0f;
}

void Obj::startSound(std::uint32_t id) {
  if (TSM::EnemyBase* sound = getJAIObject()) sound->startSound(id);
}

void Obj::doAnimationCalc() {
  // The joint callbacks read sCurrent, so it has to be set before the base calculation and cleared
  // at the end. Left set, callbacks fired for another object would work on this one's matrices.
  if (isBlind()) sCurrent = this;
  EnemyBase::doAnimationCalc();
  mShadows->update();
  if (mTargetNavi != nullptr && mGlowing != 0) {
    // Plays when the counter is 0 and again every 30 calls. createGlow resets the counter, so a
    // fresh glow sounds on the next calculation.
    if (mGlowSoundCounter == 0) startSound(t2_navi_kind(mTargetNavi->mNaviIndex) == 0 ? 22842 : 22843);
    mGlowSoundCounter = (mGlowSoundCounter + 1) % 30;
  }
  if (!isBlind()) {
    if (TSM::EnemyBoss* boss = TSM::EnemyBoss::of(getJAIObject())) boss->setBattleFlag(true);
  } else if (mModel != nullptr) {
    for (int i = 0; i < mMouthSlots.mMax; ++i) {
      MouthCollPart* slot = mMouthSlots.getSlot(i);
      if (slot == nullptr || slot->mStuckCreature == nullptr) continue;
      Matrix34* m = mModel->getMatrix(mMouthJoints[i]);
      if (m == nullptr) continue;
      Vector3f y = m->getColumn(1);
      const float l = musl_sqrtf(y.x * y.x + y.y * y.y + y.z * y.z);
      // Doubles the joint's scale but stops at 2: l = 0.5 gives 1, which cancels the blind kind's
      // half scale, and l = 1.5 gives 2. A zero-length axis gives 0 and skips the division.
      const float f = l > 0.0f ? (2.0f * l < 2.0f ? 2.0f * l : 2.0f) : 0.0f;
      if (l > 0.0f) y = y * (1.0f / l);
      // Rebuilds the frame around y: x is taken at right angles to y and the old z, then z from x
      // and y, so any skew is gone before the new length is applied.
      const Vector3f x = normalised(cross(y, m->getColumn(2)));
      const Vector3f z = normalised(cross(x, y));
      m->setColumn(0, x * f);
      m->setColumn(1, y * f);
      m->setColumn(2, z * f);
    }
  }
  sCurrent = nullptr;
}

void Obj::doAnimationCulled() {
  EnemyBase::doAnimationCulled();
  createGlow();
}

void Obj::changeMaterial() {
  if (mBodyMaterial != nullptr && mBodyMaterial->mTevBlock != nullptr) {
    // The material belongs to the manager's model data, not to this object, so the tint must be
    // written just before this object's calcMaterial; otherwise a colour left by another object
    // could be used.
    mBodyMaterial->mTevBlock->setTevColor(0,
                                          Q3DColorS10{mCurrentTint.r, mCurrentTint.g, mCurrentTint.b, mCurrentTint.a});
  }
  if (mModel != nullptr && mModel->mModel != nullptr) mModel->mModel->calcMaterial();
  mMatAnimator.animate(30.0f);
}

void Obj::initFromParms() {
  EnemyBase::initFromParms();
  // Depends on mKind, so Mgr::doAlloc has to have set the kind before this runs.
  const float s = isBlind() ? 0.5f : 1.0f;
  mScaleFactor = s;
  mScale = Vector3f(s, s, s);
  if (mCollTree != nullptr && mCollTree->mPart != nullptr) mCollTree->mPart->setScale(s);
  mLodSphere.mRadius = s * general(this).mLodRadius();
  // The blind kind's map radius is written into the manager's shared
  // block: every object of the manager reads it from then on.
  if (isBlind() && parms() != nullptr) parms()->mGeneral.mMapCollRadius.mValue = 50.0f;
  if (mCollTree != nullptr) {
    // The weak part gets kWeakScale whatever the body's scale, and after the root part has had its
    // own. In the blind kind weakCallback puts the same scale on the drawn joint.
    if (CollPart* weak = mCollTree->getCollPart(makeFourCharId("weak"))) weak->setScale(kWeakScale);
  }
}

void Obj::initMouthSlots() {
  mMouthSlots.alloc(kMouths);
  static constexpr const char* kNames[kMouths] = {"kamu_joint1", "kamu_joint2", "kamu_joint3", "kamu_joint4",
                                                  "kamu_joint5", "kamu_joint6", "kamu_joint7"};
  // These radii are final values and aren't halved with the body. StateAttack tests captains
  // against them.
  const float radius = isBlind() ? 25.0f : 30.0f;
  for (int i = 0; i < kMouths; ++i) {
    mMouthSlots.setup(i, mModel, kNames[i]);
    // Slot i and mMouthJoints[i] must name the same joint, because doAnimationCalc uses one index
    // for both.
    mMouthJoints[i] = mModel != nullptr ? mModel->getJointIndex(kNames[i]) : 0xFFFF;
    if (MouthCollPart* slot = mMouthSlots.getSlot(i)) {
      slot->mBaseRadius = radius;
      slot->mRadius = radius;
    }
  }
}

void Obj::getLifeGaugeParam(LifeGaugeParam& param) {
  EnemyBase::getLifeGaugeParam(param);
  if (isBlind()) param.mPosition.y = mPosition.y + 60.0f;
}

bool Obj::damageCallback(Creature* source, float damage, CollPart* part) {
  // Tested before the source is looked at: while petrified, damage counts in full from any source,
  // even a null one.
  if (isEvent(EnemyFlagA::kPetrified)) {
    addDamage(damage, 1.0f);
    return true;
  }
  if (source == nullptr || !source->isAlive()) return false;
  // A hit on a part counts in full, but just from a source that is sticking to something.
  if (part != nullptr) {
    if (!source->isStickTo()) return false;
    addDamage(damage, 1.0f);
    return true;
  }
  // Without a part, the source must be less than 50 above the creature's position, and the damage
  // is scaled: 10 at a rate of 0.3 adds 3.
  if (source->getPosition().y >= mPosition.y + 50.0f) return false;
  addDamage(damage * proper().mDamageRate(), 1.0f);
  return true;
}

bool Obj::pressCallback(Creature* source, float damage, CollPart* part) {
  // The amount is changed before the base class handles the hit. At the default rate of 0 a purple
  // Tuff's press is passed on with 0 damage; hip drops and earthquakes below work alike.
  if (purple(source)) damage *= proper().mPurpleRate();
  return EnemyBase::pressCallback(source, damage, part);
}

bool Obj::hipdropCallback(Creature* source, float damage, CollPart* part) {
  if (purple(source)) damage *= proper().mPurpleRate();
  return EnemyBase::hipdropCallback(source, damage, part);
}

bool Obj::earthquakeCallback(Creature* source, float strength) {
  if (purple(source)) strength *= proper().mPurpleRate();
  return EnemyBase::earthquakeCallback(source, strength);
}

bool Obj::eatWhiteTuffCallback(Creature* source, float) {
  // The amount handed in is ignored; mWhitePoison replaces it.
  return EnemyBase::eatWhiteTuffCallback(source, proper().mWhitePoison());
}

float Obj::getDamageCoeStoneState() { return proper().mDamageRate(); }

void Obj::setBodyStickable(bool on) {
  if (mCollTree == nullptr) return;
  // Switches the attribute of three body parts. The weak part isn't in the list and keeps its own,
  // and parts that the tree lacks are skipped.
  const std::uint32_t code = on ? makeFourCharId("st__") : makeFourCharId("____");
  for (std::uint32_t id : {makeFourCharId("head"), makeFourCharId("kuti"), makeFourCharId("ketu")}) {
    if (CollPart* p = mCollTree->getCollPart(id)) p->mAttribute = FourCharId(code);
  }
}

void Obj::onStoneStart() {
  EnemyBase::onStoneStart();
  setBodyStickable(true);
  fadeRipple();
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  // The body parts lose their sticky attribute before the Tufflets are shaken off, so those thrown
  // off don't find it sticky again.
  setBodyStickable(false);
  const EnemyParmsBase::Parms& g = general(this);
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  mInstantDamage = 0.0f;
  // Brings back the glow that onStoneStart faded, provided a captain is still targeted.
  createGlow();
}

void Obj::doEffectsSuspend() {
  // Switches drawing off without fading the effects, so doEffectsResume can show them again. The
  // two lists must match, or an effect would stay hidden.
  mHamon->setDrawOff();
  mWeakRed->setDrawOff();
  mWeakBlue->setDrawOff();
  for (int i = 0; i < 2; ++i) {
    mEyeRed[i]->setDrawOff();
    mEyeBlue[i]->setDrawOff();
  }
  mEat->setDrawOff();
  mDeadawa->setDrawOff();
}

void Obj::doEffectsResume() {
  mHamon->setDrawOn();
  mWeakRed->setDrawOn();
  mWeakBlue->setDrawOn();
  for (int i = 0; i < 2; ++i) {
    mEyeRed[i]->setDrawOn();
    mEyeBlue[i]->setDrawOn();
  }
  mEat->setDrawOn();
  mDeadawa->setDrawOn();
}

// Glow, tint and effects.
void Obj::createGlow() {
  // The colour comes from the captain, so without one there is nothing to light. mGlowing also
  // lets doAnimationCalc play the glow sound.
  if (mTargetNavi == nullptr) return;
  mGlowSoundCounter = 0;
  mGlowing = 1;
  efx::Arg at(mPosition);
  if (t2_navi_kind(mTargetNavi->mNaviIndex) == 0) {
    mWeakRed->create(&at);
    mEyeRed[0]->create(&at);
    mEyeRed[1]->create(&at);
    ++mRedGlows;
  } else {
    mWeakBlue->create(&at);
    mEyeBlue[0]->create(&at);
    mEyeBlue[1]->create(&at);
    ++mBlueGlows;
  }
}

void Obj::fadeGlow() {
  // Both colours are faded, because mTargetNavi may by now be null or another captain and no
  // longer tell which one runs.
  mWeakRed->fade();
  mWeakBlue->fade();
  for (int i = 0; i < 2; ++i) {
    mEyeRed[i]->fade();
    mEyeBlue[i]->fade();
  }
  mGlowing = 0;
}

void Obj::fadeRipple() {
  mHamon->fade();
  fadeGlow();
}

void Obj::startFindMotion() {
  // updateTint relies on this choice: motion 10 starts the colour swing at once, while motion 5
  // first leaves time to fade the old tint back to normal.
  if (!mCurrentTint.sameColour(mTints[TintID::kNormal])) {
    fadeGlow();
    startMotion(5, nullptr);
  } else {
    startMotion(10, nullptr);
  }
}

const Tint& Obj::colourA() {
  const bool red = mTargetNavi == nullptr || t2_navi_kind(mTargetNavi->mNaviIndex) == 0;
  return mTints[red ? TintID::kRedA : TintID::kBlueA];
}

const Tint& Obj::colourB() {
  const bool red = mTargetNavi == nullptr || t2_navi_kind(mTargetNavi->mNaviIndex) == 0;
  return mTints[red ? TintID::kRedB : TintID::kBlueB];
}

void Obj::updateTint() {
  const float f = getMotionFrameInt();
  const float n = getMotionLastFrame();
  constexpr float kThreeHalfPi = 3.0f * kPi / 2.0f;
  if (getCurrStateID() == StateID::kFind) {
    float w = 0.0f;
    if (getCurrAnimIndex() == 10) {
      // The angle runs from 0 to 3π/2, so |sin| goes 0, 1, 0, 1 and the tint moves from A to B,
      // back to A, and ends on B. An ended or one-frame motion is pinned to the end, which also
      // avoids a division by zero.
      const float t = ended(this) || n <= 1.0f ? kThreeHalfPi : (f - 1.0f) / (n - 1.0f) * kThreeHalfPi;
      w = musl_fabsf(sinByTable(t));
    } else {
      const float c = f - 1.0f;
      // Up to c = 10 the saved tint fades to normal, then it holds until 48, and the swing fills
      // the remaining n - 49 frames. With n = 109, c = 78 is half-way: the angle is 3π/4 and w
      // about 0.71.
      if (c < 10.0f) {
        mCurrentTint = blend(mPreviousTint, mTints[TintID::kNormal], c / 10.0f);
        return;
      }
      if (c < 48.0f) return;
      const float t = ended(this) || n <= 49.0f ? kThreeHalfPi : (c - 48.0f) / (n - 49.0f) * kThreeHalfPi;
      w = musl_fabsf(sinByTable(t));
    }
    mCurrentTint = blend(colourA(), colourB(), w);
    return;
  }
  const float c = f - 1.0f;
  // Reached outside the find state, by StateDead: a quarter sine over 100 frames. c = 50 gives w
  // of about 0.71, and from 100 on the tint stays at kDead.
  const float t = c <= 100.0f ? c * 0.01f * kPi / 2.0f : kPi / 2.0f;
  const float w = sinByTable(t);
  const Tint& s = mTargetNavi != nullptr ? colourB() : mTints[TintID::kNormal];
  mCurrentTint = blend(s, mTints[TintID::kDead], w);
}

void Obj::updateLostTint() {
  const float f = getMotionFrameInt();
  const float n = getMotionLastFrame();
  constexpr float kThreeHalfPi = 3.0f * kPi / 2.0f;
  const float t = ended(this) || n <= 1.0f ? kThreeHalfPi : (f - 1.0f) / (n - 1.0f) * kThreeHalfPi;
  // Same double swing as in updateTint, here between the tint saved by findNavi and the normal
  // one, on which it ends.
  mCurrentTint = blend(mPreviousTint, mTints[TintID::kNormal], musl_fabsf(sinByTable(t)));
}

void Obj::createAttackEffect() {
  efx::TUmiAttack attack(mTongue);
  efx::ArgScale arg(mPosition, mScaleFactor);
  attack.create(&arg);
}

void Obj::createEatEffect() {
  efx::Arg at(mPosition);
  mEat->create(&at);
  mEat->setGlobalScale(mScaleFactor);
}

void Obj::createDeadAwaEffect() {
  efx::Arg at(mPosition);
  mDeadawa->create(&at);
  mDeadawa->setGlobalScale(mScaleFactor);
}

void Obj::createDeadMeltEffect() {
  efx::TUmiDeadmelt melt;
  efx::ArgScale arg(mRipplePoint, mScaleFactor);
  melt.create(&arg);
  // From here until the next onInit, eyesCallback leaves the eyes unscaled.
  mMelted = 1;
}

void Obj::createFlickEffect() {
  // Without water there is neither splash nor sound, and the count doesn't rise.
  if (mWaterBox == nullptr) return;
  efx::TUmiFlick flick;
  efx::ArgScale arg(mRipplePoint, mScaleFactor);
  flick.create(&arg);
  ++mFlickEffects;
  const float at[3] = {mRipplePoint.x, mRipplePoint.y, mRipplePoint.z};
  if (QAISound* handle = TSGame::startSeAtPosition(14409, at)) handle->setPitch(0.8f, 0, 0);
}

void Obj::disableShadow() {
  if (shadowMgr != nullptr) shadowMgr->disableSimpleShadow(this);
}

// The manager.
Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("ウミムシマネージャ"); }

void Mgr::doAlloc(int count) {
  mObjects = new Obj[count];
  // The counts are cut to 8 bits, so 256 would read as 0. Without generalEnemyMgr all objects get
  // kType.
  const int a = generalEnemyMgr != nullptr ? static_cast<std::uint8_t>(generalEnemyMgr->getEnemyNum(kType, false)) : count;
  const int b = generalEnemyMgr != nullptr ? static_cast<std::uint8_t>(generalEnemyMgr->getEnemyNum(kBlindType, false)) : 0;
  // Kinds are dealt out by index: with count = 5, a = 3 and b = 2, objects 0 to 2 are kType and 3
  // to 4 kBlindType. Any beyond a + b fall back to kType.
  for (int i = 0; i < count; ++i) mObjects[i].mKind = i < a ? kType : (i < a + b ? kBlindType : kType);
}

void Mgr::createParms() { init(new Parms()); }

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  Tyre::setShapesMode2(mModelData);
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

void Mgr::loadTexData() { mTexAnimation = loadEnemyTexAnimation(mModelData, kTexAnimationPath); }

SysShape::Model* Mgr::createModel() {
  if (mModelData == nullptr) return nullptr;
  return new SysShape::Model(mModelData, 0x20000, mModelType);
}

}  // namespace UmiMushi
}  // namespace Game
