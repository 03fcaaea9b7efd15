// The KingVodizo's object: its joints and feet, the big form, the model
// step with the mouth slots, the hurt rules, petrification, the kept
// effects, its manager and its parameter block.
#include "Game/KingVodizo.h"

#include <cstring>

#include "Game/BaseGameSection.h"
#include "Game/CameraMgr.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/RumbleMgr.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "TSM/EnemyBoss.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::KingVodizo {

namespace {

constexpr const char* kFile = "plugProjectDelvaneU/kingVodizo";
// Each name serves twice in initMouthSlots, for the slot and for its joint index, so the order
// here fixes the slot numbers.
constexpr const char* kMouthSlotNames[kMouthSlotCount] = {"kamu1", "kamu2", "kamu3", "kamu4", "kamu5",
                                                         "kamu6", "kamu7", "kamu8", "kamu9"};
// The map collision radius the big form gives every KingVodizo of the
// manager.
constexpr float kBigMapRadius = 60.0f;
constexpr float kWaterSearchRadius = 500.0f;
// The drool's water height when no water is near.
constexpr float kNoWater = -1000.0f;

// Passes a missing joint on as a null matrix; the callers test for it or fall back to mPosition.
const Matrix34* worldMatrix(SysShape::Joint* joint) { return joint != nullptr ? joint->getWorldMatrix() : nullptr; }

Vector3f translation(const Matrix34& m) { return m.getColumn(3); }

// A foot joint's callback: the foot of the KingVodizo being calculated.
int footCallback(Q3DJoint* joint, std::uint32_t phase, bool left) {
  // The callback is given a joint but no object, so the king comes from the static that
  // doAnimationCalc sets around the model step. Other phases, or no owner, leave the matrix as the
  // animation made it.
  Obj* king = Obj::sCurrentFootOwner;
  if (phase != 0 || king == nullptr || king->mModel == nullptr) return 0;
  Matrix34* m = king->mModel->getMatrix(joint->getJntNo());
  if (m != nullptr) king->adjustFoot(left ? king->mLeftFoot : king->mRightFoot, *m);
  return 0;
}
// The callback signature has no room for a side, hence one small function for each foot.
int leftFootCallback(Q3DJoint* joint, std::uint32_t phase) { return footCallback(joint, phase, true); }
int rightFootCallback(Q3DJoint* joint, std::uint32_t phase) { return footCallback(joint, phase, false); }

// The array type takes exactly four characters and the terminator, so a name of the wrong length
// does not compile. A missing tree or part is passed over quietly.
void setPartCode(EnemyBase* enemy, const char (&part)[5], const char (&code)[5]) {
  if (enemy->mCollTree == nullptr) return;
  if (CollPart* p = enemy->mCollTree->getCollPart(makeFourCharId(part))) p->mAttribute = FourCharId(makeFourCharId(code));
}

float magnitude(const Vector3f& v) { return musl_sqrtf(v.x * v.x + v.y * v.y + v.z * v.z); }

Vector3f unit(const Vector3f& v) {
  const float l = magnitude(v);
  // A zero vector comes back unchanged instead of being divided by zero; (3, 4, 0) becomes (0.6,
  // 0.8, 0).
  return l > 0.0f ? Vector3f(v.x / l, v.y / l, v.z / l) : v;
}

// The order of the arguments sets the sign: x cross y gives z, y cross x gives -z. doAnimationCalc
// depends on this to keep its axes from being mirrored.
Vector3f cross(const Vector3f& a, const Vector3f& b) {
  return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

}  // namespace

// Null except during doAnimationCalc of a king whose feet need adjusting.
Obj* Obj::sCurrentFootOwner = nullptr;

// Each entry gives its tag, its label, the default and then the lowest and highest value: fp01
// starts at 20 and runs from 0 to 180.
Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mTurnAngle(this, makeFourCharId("fp01"), "要旋回角度(deg)", 20.0f, 0.0f, 180.0f),
      mAppearRange(this, makeFourCharId("fp02"), "出現までの距離", 150.0f, 0.0f, 300.0f),
      mCryAngle(this, makeFourCharId("fp03"), "雄たけび有効角度(deg)", 45.0f, 0.0f, 180.0f),
      mCryRange(this, makeFourCharId("fp04"), "雄たけび有効範囲", 100.0f, 0.0f, 300.0f),
      mBombDamage(this, makeFourCharId("fp05"), "爆弾ダメージ", 200.0f, 0.0f, 600.0f),
      mBlindRange(this, makeFourCharId("fp06"), "見えない範囲", 70.0f, 0.0f, 200.0f),
      mTurnEndAngle(this, makeFourCharId("fp07"), "旋回終了角度", 10.0f, 0.0f, 180.0f),
      mStampRange(this, makeFourCharId("fp08"), "踏み潰し範囲", 45.0f, 0.0f, 200.0f),
      mAppearFlickRange(this, makeFourCharId("fp09"), "出現振り払い範囲", 100.0f, 0.0f, 200.0f),
      mAppearFlickForce(this, makeFourCharId("fp10"), "出現振り払い力", 200.0f, 0.0f, 400.0f),
      mWalkAnimSpeed(this, makeFourCharId("fp11"), "歩きアニメスピード", 1.0f, 0.0f, 3.0f),
      mDeathCryChance(this, makeFourCharId("fp12"), "死雄たけび率", 0.0f, 0.0f, 1.0f),
      mFlickCryChance(this, makeFourCharId("fp13"), "フリック雄たけび率", 0.5f, 0.0f, 1.0f),
      mWhitePoison(this, makeFourCharId("fp14"), "白タフレット", 300.0f, 0.0f, 1000.0f),
      mBigScale(this, makeFourCharId("fp15"), "bigスケール", 1.0f, 1.0f, 2.0f),
      mBigLife(this, makeFourCharId("fp16"), "bigライフ", 100.0f, 0.0f, 9999.0f),
      mBigSpeed(this, makeFourCharId("fp17"), "big速度", 80.0f, 0.0f, 1000.0f),
      mBigTurnRate(this, makeFourCharId("fp18"), "big回転速度率", 0.1f, 0.0f, 1.0f),
      mBigMaxTurn(this, makeFourCharId("fp19"), "big回転最大速度", 10.0f, 0.0f, 360.0f),
      mBigAttackAngle(this, makeFourCharId("fp20"), "big攻撃可能角度", 15.0f, 0.0f, 180.0f),
      mBigAttackRange(this, makeFourCharId("fp21"), "big攻撃ヒット範囲", 70.0f, 0.0f, 1000.0f),
      mHideTicks(this, makeFourCharId("ip01"), "潜伏までの期間", 500, 0, 2000),
      mBuriedTicks(this, makeFourCharId("ip02"), "出現までの期間", 200, 0, 1000),
      mExplodeTicks(this, makeFourCharId("ip03"), "爆弾ダメージ時間", 10, 0, 200) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  // Both pointers name the same animator: the base class works through one, the blending code here
  // through the other.
  mAnimator = mProperAnimator;
  // The effects are handed addresses, not values, so they can follow the king without further
  // calls. It also means that these fields must stay where they are in memory while the effects
  // live.
  mDiveSand.setPosition(&mPosition);
  mDiveSand.setRotation(&mFaceDir);
  mDiveWater.setPosition(&mPosition);
  mDiveWater.setRotation(&mFaceDir);
  mCryEffect.setPosition(&mPosition);
  // The ripples point to eye positions of their own, which createEffect fills in before it starts
  // them.
  mEyeRippleRight.setPosition(&mEyeRightPos);
  mEyeRippleLeft.setPosition(&mEyeLeftPos);
  setFSM(new FSM());
  sCurrentFootOwner = nullptr;
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  // Cleared after init, so no state is current until onInit starts the machine; doUpdate skips
  // exec until then.
  mCurrentState = nullptr;
}

TSM::EnemyBoss* Obj::boss() { return TSM::EnemyBoss::of(mSoundObj); }

// The base class goes first, then the joints are looked up, as the effects further down take their
// matrices. A missing mouth, waist or tongue joint is reported by a panic with its own number.
void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  fadeWaterEffect();
  mMouthJoint = mModel != nullptr ? mModel->getJoint("kuti") : nullptr;
  if (mMouthJoint == nullptr) Sys::panic(kFile, 90, "T2Assert");
  mWaistJoint = mModel != nullptr ? mModel->getJoint("kosijnt") : nullptr;
  if (mWaistJoint == nullptr) Sys::panic(kFile, 93, "T2Assert");
  mTongueTipJoint = mModel != nullptr ? mModel->getJoint("bero6") : nullptr;
  if (mTongueTipJoint == nullptr) Sys::panic(kFile, 96, "T2Assert");
  mTongueBaseJoint = mModel != nullptr ? mModel->getJoint("bero5") : nullptr;
  if (mTongueBaseJoint == nullptr) Sys::panic(kFile, 99, "T2Assert");
  // The mouth-bound effects follow the mouth's matrix.
  const Matrix34* mouth = worldMatrix(mMouthJoint);
  if (mouth == nullptr) Sys::panic(kFile, 102, "T2Assert");
  if (mFsm != nullptr) mFsm->start(this, StateID::kHideWait, nullptr);
  // Home and the last checked position are put at height 0, so they hold the place on the map
  // without the spawn height.
  mHomePosition = Vector3f(mPosition.x, 0.0f, mPosition.z);
  mTargetPos = mPosition;
  mFirstAppear = true;
  mWallTimer = 0;
  mLastCheckPos = Vector3f(mPosition.x, 0.0f, mPosition.z);
  mStuckCounter = 0;
  mMouthClosed = false;

  Q3DModelData* data = mModel != nullptr && mModel->mModel != nullptr ? mModel->mModel->getModelData() : nullptr;
  if (data == nullptr) {
    Sys::panic(kFile, 121, "T2Assert");
  } else {
    SysShape::Joint* left = mModel->getJoint("asiL");
    if (left == nullptr || left->mKitJoint == nullptr) {
      Sys::panic(kFile, 127, "T2Assert");
    } else {
      mLeftFoot.mJointIndex = mModel->getJointIndex("asiL");
      // Hooks the foot into the model calculation. The index stored beside it lets resetFeet find
      // the same matrix without searching by name.
      left->mKitJoint->mCallback = &leftFootCallback;
    }
    SysShape::Joint* right = mModel->getJoint("asiR");
    if (right == nullptr || right->mKitJoint == nullptr) {
      Sys::panic(kFile, 132, "T2Assert");
    } else {
      mRightFoot.mJointIndex = mModel->getJointIndex("asiR");
      right->mKitJoint->mCallback = &rightFootCallback;
    }
  }
  // A blend of 0 stands for a foot on the ground, 1 for one that follows the animation in the air.
  mLeftFoot.mBlend = 0.0f;
  mRightFoot.mBlend = 0.0f;

  // The nose joint is not required, unlike the mouth; createEffect checks this matrix before it
  // starts the nose smoke.
  const Matrix34* nose = mModel != nullptr ? getJointMatrix("hana") : nullptr;
  mDrool.mMtx = mouth;
  mCryMouthEffect.mMtx = mouth;
  mNoseSmoke.mMtx = nose;
  mAttackDrool.mMtx = worldMatrix(mTongueBaseJoint);
  mDeadDrool.mMtx = mouth;
  mDeadNoseEffect.setMatrix(nose);

  if (TSM::EnemyBoss* b = boss()) b->setActive(false);

  mIsBig = false;
  const bool bigCave = gameSystem != nullptr && gameSystem->mSection != nullptr &&
                       gameSystem->mSection->getCaveID() == kBigCave;
  // The big form comes from the parameter block or from the cave. Life and maximum life are set
  // together so that the king starts at full life, and the size goes to the collision tree and the
  // LOD sphere as well as to the model.
  if (kingParms() != nullptr && (kingParms()->mAlwaysBig || bigCave)) {
    mIsBig = true;
    mLife = mMaxLife = proper().mBigLife();
    const float s = proper().mBigScale();
    mScaleFactor = s;
    mScale = Vector3f(s, s, s);
    if (mCollTree != nullptr && mCollTree->mPart != nullptr) mCollTree->mPart->setScale(s);
    mLodSphere.mRadius = s * parms()->mGeneral.mLodRadius();
  }
}

void Obj::initFromParms() {
  EnemyBase::initFromParms();
  Parms* p = kingParms();
  if (p == nullptr) return;
  // Applies the size again after the parameters are loaded, but leaves life alone, so a wounded
  // king is not healed.
  if (mIsBig || p->mAlwaysBig) {
    mIsBig = true;
    const float s = p->mProperParms.mBigScale();
    mScaleFactor = s;
    mScale = Vector3f(s, s, s);
    if (mCollTree != nullptr && mCollTree->mPart != nullptr) mCollTree->mPart->setScale(s);
    mLodSphere.mRadius = s * p->mGeneral.mLodRadius();
    // Shared by the whole manager from now on.
    p->mGeneral.mMapCollRadius.mValue = kBigMapRadius;
  }
}

void Obj::onKill(CreatureKillArg* arg) {
  EnemyBase::onKill(arg);
  fadeAllEffects();
}

void Obj::doSimulation(float frameTimeStep) {
  // Counts down to 0 and stays there: 2 becomes 1, and 1 becomes 0. The 120 set by wallCallback
  // therefore lasts 120 steps.
  mWallTimer = mWallTimer >= 2 ? mWallTimer - 1 : 0;
  EnemyBase::doSimulation(frameTimeStep);
}

float Obj::getBodyRadius() { return mScaleFactor * parms()->mGeneral.mBodyRadius(); }

float Obj::getCellRadius() { return mScaleFactor * parms()->mGeneral.mCellRadius(); }

void Obj::inWaterCallback(WaterBox* water) {
  // While the king waits in hiding, contact with water is ignored; updateEffects and
  // createWaterEffect keep the same rule for the water effects.
  if (currentState() != StateID::kHideWait) EnemyBase::inWaterCallback(water);
}

bool Obj::isUnderground() { return (mFlagsA & (EnemyFlagA::kRestingStone | EnemyFlagA::kStatic)) != 0; }

void Obj::collisionCallback(CollEvent&) {}

void Obj::getShadowParam(ShadowParam& param) {
  // The shadow follows the waist joint, so it moves with the body during an animation even when
  // mPosition stands still. At scale 2 its height is 200 and its radius 90.
  const Matrix34* m = worldMatrix(mWaistJoint);
  param.mPosition = m != nullptr ? translation(*m) : mPosition;
  param.mPosition.y -= 20.0f;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = mScaleFactor * 100.0f;
  param.mRadius = mScaleFactor * 45.0f;
}

void Obj::doUpdate() {
  // The search is repeated on each update until some water is found, then the result is kept for
  // the height used by the drool effects.
  if (mNearWater == nullptr) {
    if (mapMgr == nullptr || mapMgr->mSeaMgr == nullptr) {
      Sys::panic(kFile, 235, "T2Assert");
    } else {
      mNearWater = mapMgr->findWater(Sys::Sphere(mPosition, kWaterSearchRadius));
    }
  }
  // A point 10 units behind the king: with a facing of 0 the sine is 0 and the cosine 1, so it
  // lies at z - 10.
  mPressCentre = Vector3f(mPosition.x - 10.0f * sinByTable(mFaceDir), mPosition.y,
                          mPosition.z - 10.0f * cosByTable(mFaceDir));
  // Rebuilt from mScaleFactor on every update, so a change of size must be made there; one written
  // to mScale alone is lost.
  mScale = Vector3f(mScaleFactor, mScaleFactor, mScaleFactor);
  if (mCollTree != nullptr && mCollTree->mPart != nullptr) mCollTree->mPart->setScale(mScaleFactor);
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

bool Obj::isBlending() { return mProperAnimator != nullptr && mProperAnimator->mBlend.mBlending != 0; }

int Obj::currentState() { return mFsm != nullptr ? mFsm->getCurrID(this) : -1; }

void Obj::updateAnimator() {
  if (!isBlending()) {
    EnemyBase::updateAnimator();
    return;
  }
  static SysShape::BlendLinearFun linear;
  const float dt = sys != nullptr ? sys->mDeltaTime : 1.0f / 30.0f;
  // At 30 frames a second the three steps are 2, 1 and 1. The same frame time is assumed when
  // there is no system object.
  mProperAnimator->animate(&linear, 60.0f * dt, 30.0f * dt, 30.0f * dt);
  if (mModel != nullptr && mModel->mJointCount > 0 && mModel->mJoints != nullptr &&
      mModel->mJoints[0].mKitJoint != nullptr) {
    // The root joint has to use the blending calculator, otherwise the model would not show the
    // blended pose.
    mModel->mJoints[0].mKitJoint->mMtxCalc = mProperAnimator->getCalc();
  }
}

void Obj::doAnimationCalc() {
  Parms* p = kingParms();
  // A foot still in the middle of its blend keeps the adjustment on after walking has stopped, so
  // it settles instead of jumping.
  if (p != nullptr && p->mFootAdjust &&
      (currentState() == StateID::kWalk || mLeftFoot.mBlend != 0.0f || mRightFoot.mBlend != 0.0f)) {
    sCurrentFootOwner = this;
  }
  if (p != nullptr && p->mForceHide) {
    // Cleared before the transit, so one request hides one king once, although the block is shared
    // by the manager.
    p->mForceHide = false;
    if (mFsm != nullptr) mFsm->transit(this, StateID::kHide, nullptr);
  }
  // The old key event is dropped before the animator moves on, so that whatever is pending
  // afterwards comes from this step.
  if (mKeyEvent != nullptr) mKeyEvent->mPending = 0;
  updateAnimator();
  if (isCarried()) {
    Matrix34& view = getViewMatrix();
    // Scales the three axis columns and leaves the fourth, the translation, as it is. The king's
    // own position is then taken from the carrying matrix, so the two do not drift apart.
    Matrix34 scaled = view;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) scaled.mMatrix[r][c] *= mScaleFactor;
    }
    mBaseTrMatrix = scaled;
    const Vector3f at = translation(view);
    onSetPosition(at);
    onSetPositionPost(at);
  } else {
    mBaseTrMatrix.makeSRT(mScale, mRotation + mDamageWobble + mFitWobble, mPosition);
  }
  if (mModel != nullptr && mModel->mModel != nullptr) {
    // The base matrix must be in the model before calc, which works out the joints from it. The
    // foot callbacks do their work inside that call.
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    mModel->mModel->calc();
  }
  // Runs after calc because it edits the fresh joint matrices, and before the collision tree is
  // updated from them.
  for (int i = 0; i < kMouthSlotCount && mModel != nullptr; ++i) {
    MouthCollPart* slot = mMouthSlots.getSlot(i);
    if (slot == nullptr || slot->mStuckCreature == nullptr) continue;
    Creature* held = slot->mStuckCreature;
    if (!held->isTeki()) {
      // A held tuff or captain keeps its own size.
      Matrix34* m = mModel->getMatrix(mMouthSlotJoints[i]);
      if (m == nullptr) continue;
      const Vector3f y0 = m->getColumn(1);
      // The king's enlargement is removed but a shrinking is kept: a length of 1.5 gives 1, a
      // length of 0.6 stays 0.6.
      const float keep = magnitude(y0) < 1.0f ? magnitude(y0) : 1.0f;
      const Vector3f y = unit(y0);
      // Rebuilds three axes at right angles from y and the old z. They are all worked out before
      // the first write, since the loop overwrites the columns they are read from; the translation
      // column stays.
      const Vector3f x = unit(cross(y, m->getColumn(2)));
      const Vector3f z = unit(cross(x, y));
      const Vector3f axes[3] = {x, y, z};
      for (int c = 0; c < 3; ++c) {
        m->mMatrix[0][c] = axes[c].x * keep;
        m->mMatrix[1][c] = axes[c].y * keep;
        m->mMatrix[2][c] = axes[c].z * keep;
      }
    } else if (mMouthClosed && static_cast<EnemyBase*>(held)->getEnemyTypeID() == 36) {
      static_cast<EnemyBase*>(held)->mFlagsA |= EnemyFlagA::kNotDrawn;
    }
  }
  if (mCollTree != nullptr) mCollTree->update();
  if (TSM::EnemyBoss* b = boss()) b->setStuckFlag(true);
  // Released at once, so that a later calculation of another king cannot move the feet of this
  // one.
  sCurrentFootOwner = nullptr;
}

void Obj::adjustFoot(Foot& foot, Matrix34& joint) {
  Vector3f t = translation(joint);
  const float ground = mPosition.y;
  const float lift = kingParms() != nullptr ? kingParms()->mFootLiftHeight : 3.0f;
  // With the ground at 0 and a lift of 3, a foot at height 4 is in the air and one at exactly 3
  // still counts as down.
  if (t.y > ground + lift) {
    // The foot passes from its planted point to the animated one in four steps of 0.25. From then
    // on the planted point follows the foot, so it holds the last place in the air when the foot
    // comes down.
    foot.mBlend += 0.25f;
    if (foot.mBlend < 1.0f) {
      const float a = foot.mBlend;
      t = Vector3f(foot.mPlanted.x * (1.0f - a) + t.x * a, foot.mPlanted.y * (1.0f - a) + t.y * a,
                   foot.mPlanted.z * (1.0f - a) + t.z * a);
    } else {
      foot.mPlanted = t;
      foot.mBlend = 1.0f;
    }
  } else {
    // From 1 the blend falls to 0.7, 0.49, 0.34 and so on, and the seventh step, about 0.08, drops
    // below 0.1. It is then set to 0, as multiplying alone would take far longer to get there.
    foot.mBlend *= 0.7f;
    if (foot.mBlend < 0.1f) {
      // Counts a landing once, on the step where the blend reaches 0. A foot that was already
      // resting has a blend of 0 and causes no shake.
      if (foot.mBlend != 0.0f) {
        ++mLandings;
        if (cameraMgr != nullptr) cameraMgr->startVibration(6, foot.mPlanted, 2);
        if (rumbleMgr != nullptr) rumbleMgr->startRumble(11, &foot.mPlanted, 2);
      }
      foot.mBlend = 0.0f;
    }
    const float a = foot.mBlend;
    t.x = t.x * (1.0f - a) + a * foot.mPlanted.x;
    foot.mPlanted.y = ground;
    t.y = ground;
    t.z = (1.0f - a) * t.z + a * foot.mPlanted.z;
  }
  // Writes back the translation and leaves the rotation of the foot as the animation set it.
  joint.mMatrix[0][3] = t.x;
  joint.mMatrix[1][3] = t.y;
  joint.mMatrix[2][3] = t.z;
}

// Takes the feet where the model has them now as planted. As the blend becomes 0, the next step on
// the ground counts no landing.
void Obj::resetFeet() {
  Foot* feet[2] = {&mLeftFoot, &mRightFoot};
  for (Foot* foot : feet) {
    const Matrix34* m = mModel != nullptr ? mModel->getMatrix(foot->mJointIndex) : nullptr;
    if (m != nullptr) foot->mPlanted = translation(*m);
    foot->mBlend = 0.0f;
  }
}

void Obj::getTongueTip(Vector3f& tip, Vector3f& direction) {
  const Matrix34* a = worldMatrix(mTongueTipJoint);
  const Matrix34* b = worldMatrix(mTongueBaseJoint);
  tip = a != nullptr ? translation(*a) : mPosition;
  const Vector3f base = b != nullptr ? translation(*b) : tip;
  const Vector3f d = tip - base;
  // The direction runs from base to tip with length 1. It is a zero vector when the two points
  // coincide or the base joint is missing, so a caller must be ready for that.
  direction = magnitude(d) > 0.0f ? unit(d) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Obj::initMouthSlots() {
  mMouthSlots.alloc(kMouthSlotCount);
  for (int i = 0; i < kMouthSlotCount; ++i) {
    mMouthSlots.setup(i, mModel, kMouthSlotNames[i]);
    // doAnimationCalc uses this index to reach the matrix of the slot. The radii below use the
    // scale at the time of the call: 25 becomes 37.5 at 1.5.
    mMouthSlotJoints[i] = mModel != nullptr ? mModel->getJointIndex(kMouthSlotNames[i]) : 0;
    MouthCollPart* slot = mMouthSlots.getSlot(i);
    if (slot == nullptr) continue;
    slot->mBaseRadius = 25.0f * mScaleFactor;
    slot->mRadius = 25.0f * mScaleFactor;
  }
}

// A foot without its joint has no walking smoke (its init reports it).
void Obj::initWalkSmokeEffect() {
  mWalkSmokeMgr.alloc(2);
  // Index 0 is the right foot and 1 the left.
  const char* feet[2] = {"asiR", "asiL"};
  for (int i = 0; i < 2; ++i) {
    if (mModel != nullptr && mModel->getJoint(feet[i]) != nullptr) mWalkSmokeMgr.setup(i, mModel, feet[i], 2.0f);
  }
}

void Obj::updateEffects() {
  if (currentState() == StateID::kHideWait) {
    fadeWaterEffect();
  } else {
    EnemyBase::updateEffects();
  }
}

void Obj::createWaterEffect() {
  if (currentState() != StateID::kHideWait) EnemyBase::createWaterEffect();
}

// How much gets through depends on the way of the hit. For a damage of 10, a petrified king takes
// 1 from any source, a creature clinging to a body part does 10, and one on the ground close by
// does 2. Anything else is refused with false.
bool Obj::damageCallback(Creature* source, float damage, CollPart* part) {
  if (isEvent(EnemyFlagA::kPetrified)) {
    addDamage(damage * 0.1f, 1.0f);
    return true;
  }
  if (source == nullptr || !source->isAlive()) return false;
  if (part != nullptr) {
    // A body part is hurt only by a creature that clings to something; a hit on it from outside
    // does nothing.
    if (!source->isStickTo()) return false;
    addDamage(damage, 1.0f);
    return true;
  }
  const Vector3f at = source->getPosition();
  const float dx = at.x - mPosition.x;
  const float dz = at.z - mPosition.z;
  // 1600 is 40 squared, measured on the ground plane: offsets of 30 and 20 give 1300 and count.
  // The source must also be lower than 5 above the king's position.
  if (at.y < mPosition.y + 5.0f && dx * dx + dz * dz < 1600.0f) {
    addDamage(damage * 0.2f, 1.0f);
    return true;
  }
  return false;
}

bool Obj::pressCallback(Creature* source, float damage, CollPart* part) {
  // The damage follows the usual rules, but the press is answered with false whatever came of it.
  damageCallback(source, damage, part);
  return false;
}

bool Obj::bombCallback(Creature* source, const Vector3f& direction, float damage) {
  // A quarter of the damage reaches the base class: 200 becomes 50.
  return EnemyBase::bombCallback(source, direction, damage * 0.25f);
}

bool Obj::eatWhiteTuffCallback(Creature* source, float) {
  // The amount passed in is ignored; the poison comes from the parameter block, 300 by default.
  return EnemyBase::eatWhiteTuffCallback(source, proper().mWhitePoison());
}

void Obj::onStoneStart() {
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  // Both parts get their stone codes here and are given back the usual ones in onStoneEnd, so the
  // two lists must name the same parts.
  setPartCode(this, "back", "st__");
  setPartCode(this, "ketu", "st__");
  fadeAllEffects();
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  setPartCode(this, "back", "_t__");
  setPartCode(this, "ketu", "_t__");
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // Shakes off whatever clung to the stone, then clears the instant damage so that it does not
  // count after the release.
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  mInstantDamage = 0.0f;
  // The drool was faded with the rest when the stone began, so it has to be started again.
  createEffect(Effect::kDrool);
}

void Obj::wallCallback(MoveInfo&) {
  // Starts the wall timer and drops the old target before the new choice, so the king does not
  // keep pushing toward the same point.
  mWallTimer = 120;
  mTargetCreature = nullptr;
  chooseNewTarget();
}

void Obj::onMovieBegin(bool) {
  // The effects are hidden but not ended, so they can go on after the movie. An effect added here
  // must be added to onMovieEnd too, or it stays invisible.
  mDrool.setDrawOff();
  mDiveSand.setDrawOff();
  mDiveWater.setDrawOff();
  mCryEffect.setDrawOff();
  mCryMouthEffect.setDrawOff();
  mNoseSmoke.setDrawOff();
  mAttackDrool.setDrawOff();
  mDeadDrool.setDrawOff();
  mDeadNoseEffect.setDrawOff();
  mEyeRippleRight.mHamonM.setDrawOff();
  mEyeRippleRight.mHamonMInd.setDrawOff();
  mEyeRippleLeft.mHamonM.setDrawOff();
  mEyeRippleLeft.mHamonMInd.setDrawOff();
}

void Obj::onMovieEnd(bool) {
  mDrool.setDrawOn();
  mDiveSand.setDrawOn();
  mDiveWater.setDrawOn();
  mCryEffect.setDrawOn();
  mCryMouthEffect.setDrawOn();
  mNoseSmoke.setDrawOn();
  mAttackDrool.setDrawOn();
  mDeadDrool.setDrawOn();
  mDeadNoseEffect.setDrawOn();
  mEyeRippleRight.mHamonM.setDrawOn();
  mEyeRippleRight.mHamonMInd.setDrawOn();
  mEyeRippleLeft.mHamonM.setDrawOn();
  mEyeRippleLeft.mHamonMInd.setDrawOn();
}

void Obj::createEffect(int kind) {
  // Keeps the index into mEffectsMade in range. The count goes up for each accepted request, even
  // where nothing is started, as with ripples on dry land.
  if (kind < 0 || kind > Effect::kRipples) return;
  ++mEffectsMade[kind];
  const float s = mScaleFactor;
  const float water = mNearWater != nullptr ? mNearWater->getSeaLevel() : kNoWater;
  switch (kind) {
    case Effect::kDrool: {
      efx::ArgKchYodare arg(mPosition, water);
      mDrool.create(&arg);
      mDrool.setGlobalParticleScale(s);
      break;
    }
    case Effect::kDive: {
      efx::Arg arg(mPosition);
      // Water or sand is chosen at the moment of the dive; fadeEffect fades both, so it need not
      // know which one was started.
      if (mWaterBox != nullptr) {
        mDiveWater.create(&arg);
        mDiveWater.setGlobalParticleScale(s);
      } else {
        mDiveSand.create(&arg);
        mDiveSand.setGlobalParticleScale(s);
      }
      break;
    }
    case Effect::kCry: {
      efx::Arg arg(mPosition);
      mCryEffect.create(&arg);
      mCryEffect.setGlobalParticleScale(s);
      break;
    }
    case Effect::kCryMouth: {
      efx::Arg arg(mPosition);
      mCryMouthEffect.create(&arg);
      mCryMouthEffect.setGlobalParticleScale(s);
      break;
    }
    case Effect::kDamage: {
      // A local object started once and not kept, which is why fadeEffect has no case for it.
      efx::TKchDamage damage(worldMatrix(mMouthJoint));
      efx::ArgScale arg(mPosition, s);
      if (damage.mMtx != nullptr) damage.create(&arg);
      break;
    }
    case Effect::kNoseSmoke: {
      efx::Arg arg(mPosition);
      if (mNoseSmoke.mMtx != nullptr) mNoseSmoke.create(&arg);
      mNoseSmoke.setGlobalParticleScale(s);
      break;
    }
    case Effect::kAttackDrool: {
      efx::ArgKchYodare arg(mPosition, water);
      mAttackDrool.create(&arg);
      mAttackDrool.setGlobalParticleScale(s);
      break;
    }
    case Effect::kDeath: {
      efx::ArgKchYodare arg(mPosition, water);
      mDeadDrool.create(&arg);
      mDeadDrool.setGlobalParticleScale(s);
      efx::Arg nose(mPosition);
      mDeadNoseEffect.create(&nose);
      mDeadNoseEffect.setGlobalParticleScale(s);
      break;
    }
    case Effect::kRipples: {
      // Ripples need the king to stand in water. They take x and z from the eye joints and the
      // height from the surface.
      if (mWaterBox == nullptr) break;
      const float level = mWaterBox->getSeaLevel();
      const Matrix34* r = getJointMatrix("eye3R");
      const Matrix34* l = getJointMatrix("eye3L");
      const Vector3f rp = r != nullptr ? translation(*r) : mPosition;
      const Vector3f lp = l != nullptr ? translation(*l) : mPosition;
      // Stored in the fields that the ripples were given in the constructor, so they must be set
      // before the effects are created.
      mEyeRightPos = Vector3f(rp.x, level, rp.z);
      mEyeLeftPos = Vector3f(lp.x, level, lp.z);
      efx::ArgEnemyType argR(mEyeRightPos, kType, mScaleFactor);
      mEyeRippleRight.create(&argR);
      efx::ArgEnemyType argL(mEyeLeftPos, kType, mScaleFactor);
      mEyeRippleLeft.create(&argL);
      break;
    }
    default:
      break;
  }
}

void Obj::fadeEffect(int kind) {
  switch (kind) {
    case Effect::kDrool:
      mDrool.fade();
      break;
    case Effect::kDive:
      mDiveSand.fade();
      mDiveWater.fade();
      break;
    case Effect::kCry:
      mCryEffect.fade();
      break;
    case Effect::kCryMouth:
      mCryMouthEffect.fade();
      break;
    case Effect::kNoseSmoke:
      mNoseSmoke.fade();
      break;
    case Effect::kAttackDrool:
      mAttackDrool.fade();
      break;
    case Effect::kDeath:
      mDeadDrool.fade();
      mDeadNoseEffect.fade();
      break;
    case Effect::kRipples:
      mEyeRippleRight.fade();
      mEyeRippleLeft.fade();
      break;
    default:
      break;
  }
}

void Obj::fadeAllEffects() {
  // The loop ends before kRipples, so the eye ripples go on until fadeEffect is called for them.
  // The call for kDamage falls to the default case and does nothing.
  for (int kind = Effect::kDrool; kind < Effect::kRipples; ++kind) fadeEffect(kind);
}

void Obj::createDownSmoke() {
  if (mWaterBox != nullptr) {
    // The splash in water has a fixed size of 1.6, while the smoke on land grows with the king.
    createDownWatEffect(mPosition, 1.6f);
    return;
  }
  efx::ArgScale arg(mPosition, mScaleFactor);
  efx::TKchDownsmoke().create(&arg);
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) {
  setName("キングチャッピーマネージャー");
}

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

// Offers the call to the other kings in index order and stops at the first that accepts, so at
// most one answers. The caller, dead kings and those already in the requested state are passed
// over.
void Mgr::callOthers(Obj* caller, int kind) {
  for (int i = 0; i < getMaxObjects(); ++i) {
    EnemyBase* e = getEnemy(i);
    if (e == nullptr) {
      Sys::panic("plugProjectDelvaneU/kingVodizoMgr", 65, "T2Assert");
      return;
    }
    // Relies on this manager holding no enemies other than KingVodizo objects, as nothing checks
    // the type.
    auto* king = static_cast<Obj*>(e);
    if (king == caller || !king->isAlive()) continue;
    const int state = king->currentState();
    if (state == kind || state == StateID::kDead) continue;
    if (king->answerCall(kind)) return;
  }
}

}  // namespace Game::KingVodizo
