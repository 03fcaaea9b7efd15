// The pellet plant: growth, the pellet on its head and its colour, the
// joint callbacks that scale head and body, and its ten states.
#include "Game/Pelplant.h"

#include "Game/CollPart.h"
#include "Game/EnemyFunc.h"
#include "Game/Farm.h"
#include "Game/GameSystem.h"
#include "Game/GenObjects.h"
#include "Game/MapMgr.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "efx/efxEnemyGeneral.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Pelplant {

// Grows a plant through small, middle and big stages, creates the pellet on its head at the big
// stage and lets it go when the plant dies. The wait states decide at the end of an idle loop
// whether to grow, wither or stay, from a timer and the power that a farm reports. Head and body
// are resized in joint callbacks, which receive only the joint and a phase, so they find their
// plant through sActive. Code here that may bring those callbacks into play holds an Active for as
// long as it runs.
Obj* Obj::sActive = nullptr;

namespace {

constexpr const char* kFile = "pelplant";
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr int kLoopEnd = SysShape::KeyEvent::kLoopEnd;
constexpr int kBlendEnd = SysShape::KeyEvent::kBlendEnd;
constexpr float kSmallLodRadius = 45.0f;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) {
  // Returns -1 when no event is pending, so a result of 0 or more means that something happened on
  // this step.
  return enemy->mKeyEvent != nullptr && enemy->mKeyEvent->mPending ? enemy->mKeyEvent->mType : -1;
}
bool largePellet(Obj* plant) { return plant->mPelletSize == 10 || plant->mPelletSize == 20; }

// Makes the plant the active one for the length of a scope.
struct Active {
  // Remembers the plant that was active before and puts it back at the end, so scopes can be
  // nested without the inner one clearing the outer.
  explicit Active(Obj* plant) : mPrevious(Obj::sActive) { Obj::sActive = plant; }
  ~Active() { Obj::sActive = mPrevious; }
  Obj* mPrevious;
};

Matrix34* activeMatrix(Q3DJoint* joint) {
  Obj* plant = Obj::sActive;
  // A null result tells the callbacks to leave the joint as it is, which covers a model that is
  // calculated outside any Active scope.
  if (plant == nullptr || plant->mModel == nullptr) return nullptr;
  return plant->mModel->getMatrix(joint->getJntNo());
}

void scaleRow(Matrix34& m, int row, float s) {
  // The fourth column holds the translation and is left out, so the joint changes size but keeps
  // its place. Scaling a row stretches along an axis of the matrix's target space, not along the
  // joint's own axis.
  for (int c = 0; c < 3; ++c) m.mMatrix[row][c] *= s;
}

// "headjnt": the 3 x 3 part times the pellet scale.
int headCallback(Q3DJoint* joint, std::uint32_t phase) {
  if (phase != 0) return 0;
  Matrix34* m = activeMatrix(joint);
  if (m == nullptr) return 0;
  // Gives 1 once the pellet is gone, so the head drops back to its plain size without the callback
  // having to be removed.
  const float s = Obj::sActive->pelletScale();
  for (int row = 0; row < 3; ++row) scaleRow(*m, row, s);
  return 0;
}

// "bodyjnt1": wider and lower for a held pellet of 10 or 20.
int bodyCallback(Q3DJoint* joint, std::uint32_t phase) {
  if (phase != 0) return 0;
  Matrix34* m = activeMatrix(joint);
  Obj* plant = Obj::sActive;
  // The order of the tests matters: plant can be null, but then m is null too and the second half
  // is not evaluated.
  if (m == nullptr || plant->mHeldPellet == nullptr) return 0;
  float wide = 1.0f;
  float high = 1.0f;
  switch (plant->mPelletSize) {
    case 1: case 5: return 0;
    case 10: wide = 1.5f; high = 0.85f; break;
    case 20: wide = 2.0f; high = 0.75f; break;
    default: wide = 0.0f; high = 0.0f; break;
  }
  // Rows 0 and 2 are the two horizontal directions and row 1 is the height. A pellet of 10 makes
  // the body 1.5 times as wide and 0.85 times as high.
  scaleRow(*m, 0, wide);
  scaleRow(*m, 1, high);
  scaleRow(*m, 2, wide);
  return 0;
}

void setCallback(Obj* plant, const char* name, Q3DJoint::Callback callback) {
  SysShape::Joint* joint = plant->mModel != nullptr ? plant->mModel->getJoint(name) : nullptr;
  // The callback is stored on the underlying kit joint, so both it and the named joint have to
  // exist. The plant is used only to find the joint and is not stored with the callback.
  if (joint == nullptr || joint->mKitJoint == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  joint->mKitJoint->mCallback = callback;
}

// Without play data every colour counts as met.
bool colourMet(int colour) { return playData == nullptr || playData->isTuffColorMet(colour); }

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mGrowToMiddle(this, makeFourCharId("fp01"), "成長(小→中）", 120.0f, 0.0f, 300.0f),
      mGrowToBig(this, makeFourCharId("fp02"), "成長(中→大）", 120.0f, 0.0f, 300.0f),
      mColourTime(this, makeFourCharId("fp03"), "カラー変更時間", 1.5f, 0.0f, 5.0f) {}

float BlendAccelerationFunc::getValue(float t) {
  // A straight blend with three swings laid over it that shrink as t nears 1, so the motion
  // wobbles into place. At t = 0.25 the sine is 1 and w is 0.25 + 0.375 = 0.625. At t = 1/12 it is
  // -1 and w would be -0.375, which the clamp makes 0. The ends stay exactly 0 and 1.
  float w = t + 0.5f * (1.0f - t) * sinByTable(-6.0f * kPi * t);
  if (w < 0.0f) w = 0.0f;
  if (w > 1.0f) w = 1.0f;
  return w;
}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::birth(const Vector3f& position, float faceDir) {
  EnemyBase::birth(position, faceDir);
  // Must be cleared before the farm is asked, because addPlant may report a power through
  // farmCallback and clearing it afterwards would lose that.
  mFarmPower = 0;
  // The nearest farm takes the plant and reports its power.
  if (Farm::farmMgr != nullptr) Farm::farmMgr->addPlant(this);
  const bool versus = gameSystem != nullptr && gameSystem->isVersusMode();
  // In versus mode the plant starts by growing big straight away; otherwise it begins small.
  if (mFsm != nullptr) mFsm->start(this, versus ? StateID::kGrowBig : StateID::kWaitSmall, nullptr);
  SysShape::Joint* head = mModel != nullptr ? mModel->getJoint("bodyjnt2") : nullptr;
  // Kept for the shadow and the life gauge, which both test it for null.
  mHeadMatrix = head != nullptr ? head->getWorldMatrix() : nullptr;
}

void Obj::setInitialSetting(void* setting) {
  // The setting is read as three bytes: colour, pellet size and stage. It must not be null.
  auto* bytes = static_cast<std::uint8_t*>(setting);
  // Any farm power switches growth by timer off here. Negative power also writes stage 0 into the
  // caller's setting, so such a plant starts small whatever was asked for.
  if (mFarmPower != 0) {
    mPlantFlags &= static_cast<std::uint8_t>(~kGrow);
    if (mFarmPower < 0) bytes[2] = 0;
  } else {
    mPlantFlags |= kGrow;
  }
  mPelletColour = bytes[0];
  setPelletColour(mPelletColour, false);
  // Has to be set before the switch: the big wait state picks its LOD radius from it and
  // createPellet makes a pellet of this size. The colour set above reaches only a pellet already
  // held, and createPellet applies it to a new one.
  mPelletSize = bytes[1];
  switch (bytes[2]) {
    case 2:
      if (mFsm != nullptr) mFsm->start(this, StateID::kWaitBig, nullptr);
      createPellet();
      break;
    case 1:
      if (mFsm != nullptr) mFsm->start(this, StateID::kWaitMiddle, nullptr);
      break;
    case 0:
      if (mFsm != nullptr) mFsm->start(this, StateID::kWaitSmall, nullptr);
      break;
    // An unknown stage leaves the plant in the state it already has.
    default:
      break;
  }
  // Size 1 needs no callback because its scale is 1. Size 5 enlarges only the head, while 10 and
  // 20 also reshape the body.
  if (mPelletSize == 5) {
    setCallback(this, "headjnt", &headCallback);
  } else if (mPelletSize == 10 || mPelletSize == 20) {
    setCallback(this, "headjnt", &headCallback);
    setCallback(this, "bodyjnt1", &bodyCallback);
  }
  CollPart* head = mCollTree != nullptr ? mCollTree->getCollPart(makeFourCharId("head")) : nullptr;
  if (head != nullptr) {
    // The scale is 1 unless a pellet is held, so only a plant that starts big gets a larger head
    // part here. The offset is multiplied in place and is expected to be unscaled at this point.
    const float s = pelletScale();
    head->setScale(s);
    head->mOffset = head->mOffset * s;
  }
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mGrowTimer = 0.0f;
  setBattleSoundOff();
  if (mFarmPower == 0) {
    mPlantFlags |= kGrow;
  } else {
    mPlantFlags &= static_cast<std::uint8_t>(~kGrow);
  }
  if (mFsm != nullptr) {
    // Restarts the state that is already current, so the stage chosen by birth or the setting
    // survives. Only a plant with no state falls back to small.
    const int current = mFsm->getCurrID(this);
    mFsm->start(this, current >= 0 ? current : StateID::kWaitSmall, nullptr);
  }
  mFlagsA &= ~(EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect | EnemyFlagA::kPlatforms);
  mFlagsA |= EnemyFlagA::kNoStone;
  setZeroMass();
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

void Obj::doAnimation() {
  {
    // The scope covers the base call, where the joint callbacks need to find this plant.
    Active active(this);
    EnemyBase::doAnimation();
  }
  if (mHeldPellet == nullptr) return;
  float offset = 12.0f;
  switch (mPelletSize) {
    case 1: case 5: case 10: case 20: break;
    default:
      Sys::panic(kFile, __LINE__, "Unknown Pellet size. %d \n", mPelletSize);
      return;
  }
  const float s = pelletScale();
  // The pellet is captured on headjnt, whose matrix headCallback has already enlarged. The inverse
  // cancels that: for size 10 the head is scaled by 3.5 and the pellet by 1/3.5, so the pellet
  // keeps its own size. The zero test avoids a division by zero.
  const float inverse = s != 0.0f ? 1.0f / s : 0.0f;
  Matrix34 local;
  local.makeSRT(Vector3f(inverse, inverse, inverse), Vector3f(0.0f, kPi / 2.0f, -kPi / 2.0f),
                Vector3f(offset, 0.0f, 0.0f));
  mHeldPellet->updateCapture(local);
}

void Obj::updateAnimator() {
  // One object serves all plants, which works because getValue depends on nothing but t.
  static BlendAccelerationFunc acceleration;
  if (mProperAnimator == nullptr) return;
  // Turns time into animation frames at 30 per second, so a frame time of 1/60 second advances the
  // motion by half a frame.
  const float step = 30.0f * frameTime();
  mProperAnimator->animate(&acceleration, step, step, step);
}

float Obj::pelletScale() const {
  if (mHeldPellet == nullptr) return 1.0f;
  switch (mPelletSize) {
    case 1: return 1.0f;
    case 5: return 2.0f;
    case 10: return 3.5f;
    case 20: return 4.8f;
    // An unknown size shrinks the head to nothing, and doAnimation panics on the same value.
    default: return 0.0f;
  }
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = mPosition;
  param.mPosition.y += 2.0f;
  // Follows the slope of the triangle the plant stands on, or lies flat when there is none.
  param.mNormal = mBounceTriangle != nullptr ? mBounceTriangle->mTrianglePlane.mNormal : Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 50.0f;
  float row = 1.0f;
  if (mHeadMatrix != nullptr) {
    const float* r = mHeadMatrix->mMatrix[0];
    // The length of the first row gives the scale of the head joint, so the shadow grows with the
    // head: a length of 1.5 gives a radius of 12.
    row = musl_sqrtf(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  }
  param.mRadius = 8.0f * row;
}

namespace {
// A part is marked by the character '0' in the fourth place of its attribute. damageCallback and
// onStickStart both use this to turn a touch into a full kill.
bool killingPart(CollPart* part) { return part != nullptr && part->mAttribute.mStr[3] == '0'; }
}  // namespace

void Obj::getLifeGaugeParam(LifeGaugeParam& param) {
  EnemyBase::getLifeGaugeParam(param);
  if (!param.mIsVisible || mHeadMatrix == nullptr) return;
  param.mPosition = mHeadMatrix->getColumn(3);
  param.mPosition.y += 60.0f;
}

bool Obj::damageCallback(Creature*, float damage, CollPart* part) {
  if (isTuffletTarget()) {
    addDamage(damage, 1.0f);
    // Adds the whole of the maximum life on top of the hit, so one blow to such a part is enough.
    // The callback returns true even when the plant is not a target and the damage is ignored.
    if (killingPart(part)) addDamage(mMaxLife, 1.0f);
  }
  return true;
}

void Obj::onStickStart(Creature* other) {
  EnemyBase::onStickStart(other);
  if (other != nullptr && killingPart(other->mStickPart)) addDamage(mMaxLife, 1.0f);
}

bool Obj::farmCallback(Creature*, float power) {
  // Rounds to the nearest whole number away from zero, since the cast alone would cut towards
  // zero: 1.5 becomes 2, -1.5 becomes -2 and 0.4 becomes 0.
  const float rounded = power >= 0.0f ? power + 0.5f : power - 0.5f;
  mFarmPower = static_cast<std::int8_t>(static_cast<int>(rounded));
  if (mFarmPower >= 0) {
    mPlantFlags |= kGrow;
  } else {
    mPlantFlags &= static_cast<std::uint8_t>(~kGrow);
  }
  mFlagsA &= ~EnemyFlagA::kCulling;
  return true;
}

void Obj::createPellet() {
  // Does nothing when a pellet is already held, so both the initial setting and the growth to big
  // may call it. It also leaves the plant without a pellet if the manager can't supply one.
  if (mHeldPellet != nullptr || pelletMgr == nullptr) return;
  Active active(this);
  PelletNumberInitArg arg(mPelletSize, 0);
  Pellet* pellet = pelletMgr->birth(arg);
  if (pellet == nullptr) return;
  SysShape::Joint* head = mModel != nullptr ? mModel->getJoint("headjnt") : nullptr;
  pellet->startCapture(head != nullptr ? head->getWorldMatrix() : &mBaseTrMatrix);
  // Stored before the colour is set, because setPelletColour returns early while no pellet is
  // held.
  mHeldPellet = pellet;
  setPelletColour(mPelletColour, false);
}

void Obj::setPelletColour(int colour, bool metTest) {
  if (mHeldPellet == nullptr) return;
  int c = colour;
  // The pellet itself only takes colours up to 2. A plant of the changing colour 3 therefore
  // starts with a pellet of colour 1, until updateColour moves it on.
  if (c > 2 || (metTest && !colourMet(c))) c = 1;
  mHeldPellet->mColour = static_cast<std::int16_t>(c);
}

// The next met colour after the pellet's. With no colour met at all the
// search would never end: it stops after one round and keeps colour 1.
void Obj::updateColour() {
  if (mHeldPellet == nullptr || mPelletColour != 3) return;
  if (mColourTimer > plantParms()->mProperParms.mColourTime()) {
    // With colours 0 and 2 met and the pellet at 0, the search starts at 1, finds it unmet and
    // stops at 2.
    const int first = mHeldPellet->mColour + 1;
    int n = first;
    int steps = 0;
    while (!colourMet(n)) {
      if (++steps > 3) {
        n = 1;
        break;
      }
      n = n + 1;
      if (n > 2) n = 0;
      if (n == first) n = 1;
    }
    setPelletColour(n >= 3 ? 0 : n, true);
    mColourTimer = 0.0f;
  } else if ((mPlantFlags & kGrow) != 0) {
    // Runs only while the plant may grow, so the colour of a plant whose growth is switched off
    // stands still.
    mColourTimer += frameTime();
  }
}

void Obj::setBigLodRadius() {
  switch (mPelletSize) {
    case 1: mLodSphere.mRadius = 45.0f; break;
    case 5: mLodSphere.mRadius = 60.0f; break;
    case 10: mLodSphere.mRadius = 103.0f; break;
    case 20: mLodSphere.mRadius = 133.0f; break;
    default: break;
  }
}

void Obj::putOnGround() {
  if (mapMgr == nullptr) return;
  // Moving the plant may bring its matrices up to date, so the callbacks need to know which plant
  // is meant.
  Active active(this);
  Vector3f at = mPosition;
  at.y = mapMgr->getHeight(at);
  setPosition(at, false);
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("ペレット草マネージャ"); }

void Mgr::createGenerator() { mGenerator = new Generator(); }

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  // One class serves several states, told apart by the constructor's values: the wait states by
  // stage, the growth states by motion and successor, the wither states by the motion they blend
  // from.
  registerState(new StateWait(StateID::kWaitSmall, "wait_small", 0));
  registerState(new StateWait(StateID::kWaitMiddle, "wait_middle", 1));
  registerState(new StateWait(StateID::kWaitBig, "wait_big", 2));
  registerState(new StateGrow(StateID::kGrowMiddle, Motion::kGrowMiddle, StateID::kWaitMiddle));
  registerState(new StateGrow(StateID::kGrowBig, Motion::kGrowBig, StateID::kWaitBig));
  registerState(new StateDamage());
  registerState(new StateDead());
  registerState(new StateWither(StateID::kWitherBig, "wither_big", Motion::kIdleBig, Motion::kIdleSmall, 0));
  registerState(new StateWither(StateID::kWitherMiddle, "wither_Middle", Motion::kIdleMiddle, Motion::kIdleSmall, 0));
  registerState(new StateWither(StateID::kWitherSmall, "wither_Small", Motion::kIdleSmall, Motion::kIdleSmall, 0));
}

// Wait.
void StateWait::init(EnemyBase* enemy, void*) {
  Obj* plant = obj(enemy);
  if (mStage == 2) {
    // Only a big plant can be targeted and hurt. The other branch takes both away again, which
    // matters when a big plant has withered back.
    plant->mPlantFlags |= Obj::kTarget;
    enemy->mFlagsA &= ~EnemyFlagA::kInvincible;
    enemy->startMotion(Motion::kIdleBig, nullptr);
    plant->setBigLodRadius();
    enemy->mFlagsA |= EnemyFlagA::kCulling;
  } else {
    plant->mPlantFlags &= static_cast<std::uint8_t>(~Obj::kTarget);
    enemy->mFlagsA |= EnemyFlagA::kInvincible;
    enemy->mFlagsA &= ~EnemyFlagA::kCulling;
    enemy->startMotion(mStage == 1 ? Motion::kIdleMiddle : Motion::kIdleSmall, nullptr);
  }
  plant->putOnGround();
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* plant = obj(enemy);
  if ((plant->mPlantFlags & Obj::kGrow) != 0) plant->mGrowTimer += frameTime();
  const int key = keyEvent(enemy);
  // Decisions are made only when the idle motion completes a loop or ends, so growth can come up
  // to one loop later than the timer says.
  if (key == kLoopEnd || key == kEnd) {
    bool due = false;
    if (gameSystem != nullptr && gameSystem->isMode(kModePictureBook)) {
      // Draws a new limit between 0 and 5 seconds at each loop, so plants in the picture book grow
      // quickly and at uneven times.
      const float limit = static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f) * 5.0f;
      due = plant->mGrowTimer > limit;
    } else {
      const auto& p = plant->plantParms()->mProperParms;
      due = plant->mGrowTimer > (mStage == 0 ? p.mGrowToMiddle() : p.mGrowToBig());
    }
    // Positive farm power grows the plant at the first loop end whatever the timer shows. A big
    // plant has nothing left to grow into, so only its timer is reset.
    if (due || plant->mFarmPower > 0) {
      plant->mGrowTimer = 0.0f;
      if (mStage == 0) {
        transit(enemy, StateID::kGrowMiddle, nullptr);
      } else if (mStage == 1) {
        transit(enemy, StateID::kGrowBig, nullptr);
      }
    } else if (plant->mFarmPower < 0) {
      if (mStage == 1) {
        transit(enemy, StateID::kWitherMiddle, nullptr);
      } else if (mStage == 2) {
        transit(enemy, StateID::kWitherBig, nullptr);
      }
    }
    return;
  }
  // Colour and damage are handled only on steps without a key event, so they wait one step when an
  // event arrives.
  if (key >= 0) return;
  plant->updateColour();
  // applyDamage stands first so that it runs at every stage, though only a big plant reacts to the
  // result.
  if (enemy->applyDamage() && mStage == 2) {
    transit(enemy, enemy->mLife <= 0.0f ? StateID::kDead : StateID::kDamage, nullptr);
  }
}

// Grow.
void StateGrow::init(EnemyBase* enemy, void*) {
  Obj* plant = obj(enemy);
  // Protects the plant while it grows. The big wait state lifts this again, the middle one keeps
  // it.
  enemy->mFlagsA |= EnemyFlagA::kInvincible;
  int motion = mMotion;
  std::uint16_t effect = 0;
  if (mId == StateID::kGrowBig) {
    plant->createPellet();
    efx::Arg arg(enemy->mPosition);
    switch (plant->mPelletSize) {
      case 1: efx::TPplGrow2().create(&arg); effect = 395; break;
      case 5: efx::TPpl5Grow2().create(&arg); effect = 605; break;
      case 10: efx::TPpl10Grow2().create(&arg); effect = 603; break;
      case 20: efx::TPpl20Grow2().create(&arg); effect = 604; break;
      default: break;
    }
    plant->setBigLodRadius();
    // The two large sizes have a growth motion of their own, which replaces the one given to the
    // constructor.
    if (largePellet(plant)) motion = Motion::kGrowBigLarge;
  } else {
    efx::Arg arg(enemy->mPosition);
    efx::TPplGrow1().create(&arg);
    effect = 391;
  }
  // An unknown pellet size starts no effect and leaves the counter and the last id unchanged.
  if (effect != 0) {
    ++plant->mGrowEffects;
    plant->mLastGrowEffect = effect;
  }
  enemy->startMotion(motion, nullptr);
}

void StateGrow::exec(EnemyBase* enemy) {
  const int key = keyEvent(enemy);
  if (key == kLoopEnd || key == kEnd) transit(enemy, mNext, nullptr);
}

// Damage.
void StateDamage::init(EnemyBase* enemy, void*) {
  enemy->startMotion(Motion::kDamaged, nullptr);
  enemy->mFlagsA &= ~EnemyFlagA::kInvincible;
}

void StateDamage::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) {
    // Damage is entered only from the big wait state, so this leads back there. Its init clears
    // the invincibility that cleanup sets on the way out.
    transit(enemy, mMachine->mPrevStateId, nullptr);
    return;
  }
  obj(enemy)->updateColour();
}

void StateDamage::cleanup(EnemyBase* enemy) { enemy->mFlagsA |= EnemyFlagA::kInvincible; }

// Dead.
void StateDead::init(EnemyBase* enemy, void*) {
  enemy->startMotion(largePellet(obj(enemy)) ? Motion::kDeathLarge : Motion::kDeath, nullptr);
  enemy->deathProcedure();
}

void StateDead::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) != kEnd) return;
  Obj* plant = obj(enemy);
  // The pellet stays on the head until the death motion has ended and is released before the plant
  // is killed. Clearing the pointer stops doAnimation from moving it and lets createPellet make
  // another one later.
  if (plant->mHeldPellet != nullptr) {
    plant->mHeldPellet->endCapture();
    plant->mHeldPellet = nullptr;
  }
  enemy->kill(nullptr);
}

// Wither.
void StateWither::init(EnemyBase* enemy, void*) {
  static SysShape::BlendQuadraticFunc quadratic;
  enemy->startBlendMotion(mFrom, mTo, &quadratic, 30.0f, nullptr);
  enemy->mFlagsA |= EnemyFlagA::kInvincible;
  // Throws off whoever is clinging to the plant, without damage, since it can no longer be
  // attacked while it shrinks.
  EnemyFunc::flickStickTuff(enemy, 1.0f, 10.0f, 0.0f, -1000.0f);
}

void StateWither::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) != kBlendEnd) return;
  // The blend is ended before the switch, because the next state starts a motion of its own.
  enemy->endBlendMotion();
  transit(enemy, mNext, nullptr);
}

// Takes back the larger radius that the big stage had set to suit its pellet.
void StateWither::cleanup(EnemyBase* enemy) { enemy->mLodSphere.mRadius = kSmallLodRadius; }

}  // namespace Game::Pelplant
