// The plants: the still pose, the sway a touch or a quake starts, the
// butterfly flock and fluff of the sway start, and the kinds' managers.
#include "Game/Plants.h"

#include <cmath>
#include <cstring>

#include "Game/EnemyMgr.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyTargeting.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/PlantsMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/ShijimiChou.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "TSM/Navi.h"
#include "efx/efxEnemyFamily.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"

namespace Game::Plants {

namespace {

// The model's pose from the plant's scale, rotation and position.
void placeModel(Obj* plant) {
  plant->mBaseTrMatrix.makeSRT(plant->mScale, plant->mRotation, plant->mPosition);
  // The plant's own matrix is already renewed at this point, so without a model only the drawing
  // side is skipped.
  if (plant->mModel == nullptr || plant->mModel->mModel == nullptr) return;
  // The base matrix must be in the model before calc, which works the joints out from it.
  std::memcpy(plant->mModel->mModel->mBaseMtx, plant->mBaseTrMatrix.mMatrix, sizeof(plant->mBaseTrMatrix.mMatrix));
  plant->mModel->mModel->calc();
}

}  // namespace

Obj::Obj() {
  // Both members point to one animator: the base class reaches it through mAnimator, the plant by
  // its own type.
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
}

void Obj::onInit(CreatureInitArg* arg) {
  // The base setup runs first, so that the plant's flags below have the last word over its
  // defaults.
  EnemyBase::onInit(arg);
  mFlagsA |= EnemyFlagA::kInvincible;
  mFlagsA &= ~(EnemyFlagA::kDamageAnim | EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect);
  // Shown: the entry step draws it whenever it is in view.
  mFlagsA &= ~EnemyFlagA::kNotDrawn;
  setBattleSoundOff();
  mFlagsA &= ~EnemyFlagA::kPlatforms;
  mFlagsA |= EnemyFlagA::kNoStone;
  setZeroMass();
  mIsSwaying = false;
  mTouchSoundPlayed = false;
  mBaseTrMatrix.makeSRT(mScale, mRotation, mPosition);
  if (mModel == nullptr) {
    Sys::panic(kFile, kNoModelLine, "T2Assert");
    return;
  }
  startMotion(0, nullptr);
  // Ties the first joint to the animator before the pose is placed below, so the still pose
  // already comes from motion 0.
  if (mModel->mJointCount > 0 && mModel->mJoints != nullptr && mModel->mJoints[0].mKitJoint != nullptr &&
      mAnimator != nullptr) {
    mModel->mJoints[0].mKitJoint->mMtxCalc = mAnimator->getCalc();
  }
  placeModel(this);
  setPushable(false);
  if (shadowMgr != nullptr) shadowMgr->delShadow(this);
  // Arms the flock for one pairing alone: colour 0 with size 1. Colour 0 with size 2 doesn't arm
  // it.
  mButterflyPending = mPelletInfo.mColour == 0 && mPelletInfo.mSize == 1;
}

void Obj::update() {
  if (isUpdatable()) doUpdate();
}

void Obj::doAnimation() {
  EnemyBase::doAnimation();
  // The end key counts only during a sway. Clearing both flags here lets the next touch start a
  // new sway and sound again.
  if (mIsSwaying && EnemyTargeting::keyEvent(this) == SysShape::KeyEvent::kAnimationEnd) {
    mIsSwaying = false;
    mTouchSoundPlayed = false;
    addTekiStat(false);
  }
}

void Obj::doAnimationCalc() {
  // A plant at rest keeps its last pose and costs no animation work.
  if (!mIsSwaying) return;
  // Cleared before the animator moves on, so an event found pending afterwards belongs to this
  // step.
  if (mKeyEvent != nullptr) mKeyEvent->mPending = 0;
  updateAnimator();
  // Only the pose depends on the view bit. The animator has already advanced, so a sway out of
  // view still runs to its end.
  if ((mLod & 0x04) != 0) placeModel(this);
}

void Obj::initFromParms() {
  EnemyBase::initFromParms();
  // Raises the sphere's centre above the plant's foot: a y of 10 and a parameter of 30 give 40.
  // Without parameters it stays at the foot, and the LOD sphere shares the centre.
  const float raise = parms() != nullptr ? parms()->mGeneral.mTerritory() : 0.0f;
  mBoundingSphere.mPosition = Vector3f(mPosition.x, mPosition.y + raise, mPosition.z);
  mLodSphere.mPosition = mBoundingSphere.mPosition;
}

void Obj::collisionCallback(CollEvent& event) {
  // What the simulation sees through the viewports' own sides.
  if ((mLayoutLod & 0x04) == 0) return;
  setCollEvent(event);
  Creature* other = event.mCollidingCreature;
  if (other == nullptr) return;
  // Something passing well below the plant's foot doesn't count as a touch.
  if (other->getPosition().y < mPosition.y - kTouchDepth) return;
  const Vector3f v = other->getVelocity();
  // Each axis is tested by itself and height is ignored, so a creature that only falls or stands
  // still moves nothing. Equal to the threshold is not enough.
  if (!(std::fabs(v.x) > kTouchSpeed || std::fabs(v.z) > kTouchSpeed)) return;
  // One sound per sway: the flag holds until doAnimation sees the motion end. Other creatures sway
  // the plant silently.
  if (other->isNavi() && !mTouchSoundPlayed) {
    mTouchSoundPlayed = true;
    playTouchSound(other);
  }
  startSway();
}

// Strength and source don't matter; a quake starts the same sway as a touch.
bool Obj::earthquakeCallback(Creature*, float) {
  startSway();
  return false;
}

void Obj::startSway() {
  // Further touches neither restart a running sway nor release the flock.
  if (mIsSwaying) return;
  startMotion(0, nullptr);
  onSwayStart();
  mIsSwaying = true;
}

void Obj::onSwayStart() {
  if (!mButterflyPending) return;
  // Disarmed before the manager is looked up, so the chance is spent even when there is no manager
  // to birth the flock.
  mButterflyPending = false;
  auto* butterflies = generalEnemyMgr != nullptr
                          ? static_cast<ShijimiChou::Mgr*>(generalEnemyMgr->getEnemyMgr(kButterflyType))
                          : nullptr;
  if (butterflies == nullptr) return;
  EnemyBirthArg arg;
  const float height = parms() != nullptr ? parms()->mGeneral.mLifeHeight() : 0.0f;
  arg.mPosition = Vector3f(mPosition.x, mPosition.y + height, mPosition.z);
  arg.mFaceDir = 0.0f;
  butterflies->birthGroupFromPlant(arg, kFlockCount);
}

void Obj::playTouchSound(Creature* creature) { playTouchSound(creature, kTouchSound); }

void Obj::playTouchSound(Creature* creature, int id) {
  // The navi test has to come before the cast below.
  if (creature == nullptr || !creature->isNavi()) return;
  TSM::Navi* sound = static_cast<Navi*>(creature)->mSoundObj;
  if (sound != nullptr) sound->startSound(id, 0);
}

void Obj::entryInBuffer7() {
  if (gameSystem != nullptr) gameSystem->setDrawBuffer(7);
  EnemyBase::doEntry();
  // Goes back to buffer 0, not to whichever was set before.
  if (gameSystem != nullptr) gameSystem->setDrawBuffer(0);
}

void Obj::lodCylinder(Sys::Cylinder& cylinder, float setBack) {
  Vector3f at = mPosition;
  if (setBack != 0.0f) {
    // Moves the foot back against the facing: at direction 0 the sine is 0 and the cosine 1, so a
    // set back of 10 lowers z by 10 and leaves x.
    at.x -= setBack * sinByTable(mFaceDir);
    at.z -= setBack * cosByTable(mFaceDir);
  }
  const EnemyParmsBase* p = parms();
  // The private distance serves as the cylinder's height and the home range as its radius. Without
  // parameters both are 0 and the cylinder shrinks to a point.
  const float height = p != nullptr ? p->mGeneral.mPrivateDistance() : 0.0f;
  const float radius = p != nullptr ? p->mGeneral.mHomeRange() : 0.0f;
  cylinder.set(Vector3f(at.x, at.y + height, at.z), at, radius);
}

void Obj::blowFluff() {
  efx::Arg arg(mPosition);
  efx::TWatage().create(&arg);
}

void createPlainParms(EnemyMgrBase* mgr) { mgr->init(new EnemyParmsBase()); }

Q3DModelData* loadPlantModel(void* resource, std::uint32_t size, std::uint32_t flags) {
  // An empty resource gives null, which setDiodeShapes answers with a panic.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, flags) : nullptr;
}

void setDiodeShapes(Q3DModelData* data, int noModelLine, int emptyShapeLine) {
  if (data == nullptr) {
    Sys::panic(kMgrFile, noModelLine, "T2Assert");
    return;
  }
  Q3DShapeTable& shapes = data->getShapeTable();
  for (std::uint16_t i = 0; i < shapes.getShapeNum(); ++i) {
    Q3DShape* shape = shapes.getShapeNodePointer(i);
    if (shape == nullptr) {
      Sys::panic(kMgrFile, emptyShapeLine, "T2Assert");
      return;
    }
    // All four bits are cleared first, as the mask includes the one set next: 0x5003 becomes
    // 0x0003, then 0x2003. The other flags stay as they were.
    shape->offFlag(0xF000u);
    shape->onFlag(0x2000u);
  }
}

}  // namespace Game::Plants
