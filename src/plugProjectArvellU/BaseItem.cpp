// The item managers the world places objects through.
#include "Game/BaseItem.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/PlatMgr.h"
#include "Game/TuffMgr.h"
#include "TSM/ObjBase.h"
#include "qstl/os/rng.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DModel.h"

#include <cstring>
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

#include "sysCommonU/Stream.h"

namespace Game {

// Runs a placed item through its frame and manages its lifetime. doAnimation() steps the
// animation, builds the matrix unless the item is captured, calculates the model and ends in
// updateItem(), which handles AI, sound, cell and LOD. entryModel() then reads the LOD bits to
// decide how the model is entered. birth() creates an item and entry() links it to its manager
// before postConstruct() gives it a sound object and, for a CFSMItem, a state machine.
ItemOnyon::Mgr* ItemOnyon::mgr = nullptr;

void BaseItemMgr::removeSoundObject(void* soundObject) {
  // A void pointer carries no type, so callers must pass a TSM::Creature pointer; the second cast
  // then goes from there to its base.
  auto* object = static_cast<TSM::ObjBase*>(static_cast<TSM::Creature*>(soundObject));
  // An object that belongs to another list is left alone, since remove() may only be asked of the
  // list that holds it.
  if (object != nullptr && TSM::ObjMgr::sInstance != nullptr && object->mList == TSM::ObjMgr::sInstance) {
    TSM::ObjMgr::sInstance->remove(object);
  }
}

}  // namespace Game

namespace Game {

bool BaseItem::sEntryCulling = true;

bool BaseItem::stimulate(Interaction& interaction) {
  return interaction.actCommon(this) && interaction.actItem(this);
}

void BaseItem::postConstruct() {
  // The sound object needs the section's object list; without one the item
  // stays silent (and a sound started on it is refused).
  if (TSM::ObjMgr::sInstance != nullptr && mSoundObj == nullptr) mSoundObj = new TSM::CreatureObj(this, 2);
}

CFSMItem::~CFSMItem() { delete mFsm; }

// Builds the machine on first use. If createFSM() gives null, nothing is stored and the next call
// tries again, so callers must expect null.
StateMachine<CFSMItem>* CFSMItem::machine() {
  if (mFsm == nullptr) {
    mFsm = createFSM();
    if (mFsm != nullptr) mFsm->init(this);
  }
  return mFsm;
}

void CFSMItem::postConstruct() {
  machine();
  BaseItem::postConstruct();
}

void BaseItem::startSound(std::uint32_t id) {
  if (mSoundObj == nullptr) {
    Sys::panic(kFile, __LINE__, "(%s) no mSoundCreature\n", getCreatureName());
    return;
  }
  // Counted after the check, so a refused sound changes neither field.
  mLastSoundId = id;
  ++mSoundStarts;
  static_cast<TSM::CreatureObj*>(mSoundObj)->play(id);
}

void BaseItem::startMotion(int id) {
  if (mAnimator.mMgr == nullptr) return;
  mAnimator.startAnim(id, nullptr);
  // Frames per second: doAnimation() multiplies it by frameTime(), so a step of 1/60 s advances
  // the motion by 0.5 frame.
  mAnimSpeed = 30.0f;
}

void BaseItem::startMotionInfo(SysShape::AnimInfo* info) {
  mAnimator.startExMotion(info);
  mAnimSpeed = 30.0f;
}

void BaseItem::doAnimation() {
  if (mAnimator.mMgr != nullptr) {
    mAnimator.animate(mAnimSpeed * frameTime());
    if (mModel != nullptr && mModel->mJointCount > 0 && mModel->mJoints[0].mKitJoint != nullptr) {
      // The root joint must hold the animator's calculator before calc() runs below, or the pose
      // would not follow the motion.
      mModel->mJoints[0].mKitJoint->mMtxCalc = mAnimator.getCalc();
    }
    onAnimStep();
  }
  // A captured item skips this, so mBaseTrMatrix keeps what it already holds and that is copied to
  // the model.
  if (!(mCaptureMatrix != nullptr)) makeTrMatrix();
  if (mModel != nullptr && mModel->mModel != nullptr) {
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    mModel->mModel->calc();
  }
  updateItem();
}

void BaseItem::updateItem() {
  doAI();
  updateBoundSphere();
  if (mSoundObj != nullptr) static_cast<TSM::Creature*>(mSoundObj)->frameUpdate();
  // A dead item still gets its AI, bounds and sound update, but no cell or LOD work.
  if (!isAlive()) return;
  updateCell();
  if (mCellLayer > kMaxCellLayer) {
    Sys::panic(kFile, __LINE__, "cellLayerindex overflow\n");
    return;
  }
  updateLOD();
}

void BaseItem::updateLOD() {
  CreatureLODParms parms;
  adjustLODParms(parms);
  Creature::updateLOD(parms);
  if (isInMovie()) {
    // 0x34 includes the 0x04 bit that entryModel() tests, so during a movie the item is entered as
    // visible whatever the LOD test found.
    mLod = static_cast<std::uint8_t>(mLod | 0x34);
    mLayoutLod = static_cast<std::uint8_t>(mLayoutLod | 0x34);
  }
}

void BaseItem::doEntry() {
  if (!(mCaptureMatrix != nullptr)) entryModel();
}

void BaseItem::entryModel() {
  if (mModel == nullptr) return;
  if ((mLod & 0x04) != 0) {
    mModel->showAll();
  } else {
    const bool multiView = gameSystem != nullptr && gameSystem->isMultiplayerMode();
    // With culling on and a single view, an unseen item is not entered. Otherwise it goes on with
    // its shapes hidden, and onEntryModel() still runs.
    if (sEntryCulling && !multiView) return;
    mModel->hideAll();
  }
  onEntryModel();
  if (mModel->mModel != nullptr) mModel->mModel->entry();
}

float BaseItem::moveWithCollision(float dt) {
  const float r = getMapCollisionRadius();
  // The sphere sits one radius above the item's position, so its lowest point is at mPosition; the
  // last step takes the radius off again.
  Sys::Sphere sphere(Vector3f(mPosition.x, mPosition.y + r, mPosition.z), r);
  MoveInfo info(&sphere, &mVelocity, 1.0f);
  info.mCreature = this;
  info.mWallThreshold = kMoveWallThreshold;
  info.mFloorThreshold = kMoveFloorThreshold;
  info.mRoomIndex = -1;
  Sys::Triangle* mapFloor = nullptr;
  if (mapMgr != nullptr) {
    mapMgr->traceMove(info, dt);
    mapFloor = info.mFloorTriangle;
  } else {
    sphere.mPosition += mVelocity * dt;
  }
  // Cleared between the traces so that platFloor can't be a leftover map floor. When both traces
  // meet a floor, the map's wins below.
  info.mFloorTriangle = nullptr;
  if (platMgr != nullptr) platMgr->traceMove(info, dt);
  Sys::Triangle* platFloor = info.mFloorTriangle;
  if (mFloorTriangle != nullptr) {
    // Resting: the floor met last time is let go and no bounce is told.
    mFloorTriangle = nullptr;
  } else if (mapFloor != nullptr) {
    bounceCallback(mapFloor);
    mFloorTriangle = mapFloor;
  } else if (platFloor != nullptr) {
    bounceCallback(platFloor);
    mFloorTriangle = platFloor;
  }
  mPosition = Vector3f(sphere.mPosition.x, sphere.mPosition.y - r, sphere.mPosition.z);
  return mPosition.y;
}

TNodeItemMgr::~TNodeItemMgr() {
  forEach([](BaseItem& item) { delete &item; });
}

BaseItem* TNodeItemMgr::birth() {
  BaseItem* item = createItem();
  if (item != nullptr) entry(item);
  return item;
}

void TNodeItemMgr::entry(BaseItem* item) {
  // Set before postConstruct(), so an item's own set-up can already reach its manager.
  item->mMgr = this;
  add(item);
  item->postConstruct();
}

// Picks a value by running sum; the weights should add up to 1. With weights 0.25 and 0.75 and r =
// 0.5, the first sum 0.25 is too small and the second, 1.0, picks the second value. If the sum
// stays at or below r, the last value is used; an empty table gives 0.
int pickByWeight(const WeightedValue* pairs, int count) {
  const float r = static_cast<float>(qstl::rng::rand()) / 32768.0f;
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) {
    sum += pairs[i].mWeight;
    if (sum > r) return pairs[i].mValue;
  }
  return count > 0 ? pairs[count - 1].mValue : 0;
}

}  // namespace Game
