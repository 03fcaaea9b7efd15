// The game actor: a studio actor that moves and animates a live creature
// (a captain, a tuff, the target ...) through the creature's cut-scene
// hooks, by the commands the studio's animation track sends.
#include <cstring>

#include "Game/Creature.h"
#include "Game/MapMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/QSTObject.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QStudio/QStudioDataItem.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"

namespace Game::T2QST {

namespace {
// Lets the studio drive a creature that already lives in the game instead of a model of its own.
// The studio's setters only store a placement, a place mode and a queue of commands with user
// values; update then runs the queue in order, places the creature by the mode, and empties the
// queue. The constructor puts the creature into its movie state, and end has to be called to take
// it out again, since the destructor does nothing of the kind.
constexpr const char* kFile = "src\\sysVTU\\QSTObjectGameActor";

// The model's joints from its animators as they are now.
void recalc(SysShape::Model* model) {
  if (model->mModel != nullptr) model->mModel->calc();
}
}  // namespace

ObjectGameActor::ObjectGameActor(const char* name, MoviePlayer* player, Creature* creature)
    : ObjectActor(name, player), mCreature(creature) {
  ObjectGameActor::reset();
  // The creature is used without a check here and in update, so an actor must not be made for a
  // null one.
  mCreature->movie_begin(true);
  mStudioRotation = Vector3f(0, 0, 0);
}

ObjectGameActor::~ObjectGameActor() = default;

void ObjectGameActor::getTranslation(QStage::TVec3* out) const {
  // Reports where the creature really is, not what the studio last sent; the two differ in place
  // mode 0 or when the height comes from the map.
  const Vector3f p = mCreature->getPosition();
  out->x = p.x;
  out->y = p.y;
  out->z = p.z;
}

void ObjectGameActor::setTranslation(const QStage::TVec3& value) {
  mStudioTranslation = Vector3f(value.x, value.y, value.z);
}

void ObjectGameActor::getRotation(QStage::TVec3* out) const {
  out->x = mStudioRotation.x;
  out->y = mStudioRotation.y;
  out->z = mStudioRotation.z;
}

void ObjectGameActor::setRotation(const QStage::TVec3& value) {
  mStudioRotation = Vector3f(value.x, value.y, value.z);
}

void ObjectGameActor::setShape(std::int32_t mode) {
  // For this actor the shape number is a place mode, not a model. Numbers outside 0 to 5 are
  // ignored and the old mode stays.
  if (mode >= 0 && mode <= 5) mPlaceMode = mode;
}

void ObjectGameActor::setAnimation(std::int32_t command) {
  if (mCommandCount >= kMaxCommands) {
    Sys::panic(kFile, __LINE__, "too many commands !\n");
    return;
  }
  mCommands[mCommandCount++] = command;
}

std::int32_t ObjectGameActor::getNodeIndex(const char* name) const {
  if (mCreature == nullptr || mCreature->mModel == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return -1;
  }
  // The name is looked up as a joint first, so that an unknown one is reported and gives -1
  // instead of an index.
  if (mCreature->mModel->getJoint(name) == nullptr) {
    Sys::panic(kFile, __LINE__, "(%s) joint %s not found\n", mName, name);
    return -1;
  }
  return mCreature->mModel->getJointIndex(name);
}

bool ObjectGameActor::getNodeMatrix(std::int32_t node, QStage::TMatrix34 matrix) const {
  if (mCreature == nullptr || mCreature->mModel == nullptr) return false;
  Matrix34* joint = mCreature->mModel->getMatrix(node);
  if (joint == nullptr) {
    Sys::panic(kFile, __LINE__, "(%s) joint %d not found\n", mName, static_cast<int>(node));
    return false;
  }
  std::memcpy(matrix, joint->mMatrix, sizeof(QStage::TMatrix34));
  return true;
}

void ObjectGameActor::reset() {
  ObjectActor::reset();
  mPlaceMode = 0;
  mKeepAtOrigin = 0;
  mCommandCount = 0;
  mUserDataCount = 0;
  for (int i = 0; i < kMaxCommands; ++i) {
    mCommands[i] = -1;
    mUserValues[i] = -1;
  }
  mStudioRotation = Vector3f(0, 0, 0);
}

void ObjectGameActor::update() {
  SysShape::Model* model = mCreature->mModel;
  const bool skipping = mPlayer != nullptr && mPlayer->isSkipping();
  // A skipped scene still moves a captain's body along with it.
  if (model != nullptr && skipping && mCreature->isNavi()) {
    auto* navi = static_cast<Navi*>(mCreature);
    // The animators are stepped by one frame and the joints recomputed, so the heading read below
    // comes from the new pose.
    navi->mPrimaryAnimator.animate(1.0f);
    navi->mSecondaryAnimator.animate(1.0f);
    recalc(model);
  }
  // The root joint's heading as posed this frame.
  if (model != nullptr && model->mJointCount > 0) {
    if (Matrix34* root = model->getMatrix(0)) {
      // The heading comes from the x and z parts of the root's z axis: (0, 0, 1) gives 0 and (1,
      // 0, 0) gives a quarter turn. end() uses it to face the creature.
      mRootDirection = atan2ByTable(root->mMatrix[0][2], root->mMatrix[2][2]);
    }
  }
  for (int i = 0; i < mCommandCount; ++i) {
    const std::int32_t id = mCommands[i];
    // Ids from 100 up go to the creature as they are, 0 starts one of its own animations, and 1
    // plays an animation file from the scene's archive. Ids 2 to 99 and negative ones do nothing.
    if (id >= 100) {
      mCreature->cutSceneCommand(id, mPlayer);
    } else if (id == 0) {
      mCreature->cutSceneStartAnim(mUserValues[i]);
    } else if (id == 1) {
      QKRArchive* archive = mPlayer != nullptr ? mPlayer->mArchive : nullptr;
      // The cast undoes the sign of a 16-bit value: entry 40000 arrives as -25536 and becomes
      // 40000 again.
      void* file = archive != nullptr ? archive->loadByIndex(static_cast<std::uint16_t>(mUserValues[i])) : nullptr;
      if (file != nullptr) {
        // mPlayer needs no check here, because a file can only have come from the player's
        // archive.
        QKRHeap* previous = QKRHeap::makeCurrent(mPlayer->mWorkHeap);
        auto* info = new SysShape::AnimInfo();
        const std::int32_t size = archive->dataSize(file);
        Q3DModelData* data = model != nullptr && model->mModel != nullptr ? model->mModel->getModelData() : nullptr;
        if (info != nullptr) SysShape::AnimMgr::attach(*info, data, file, size > 0 ? static_cast<std::uint32_t>(size) : 0);
        if (previous != nullptr) QKRHeap::makeCurrent(previous);
        mCreature->cutSceneStartStudioAnim(info);
        mCreature->setCutSceneAnimFlag(true);
        // In a skipped scene the animation jumps to its end, so the creature takes the final pose
        // without playing it.
        if (skipping) mCreature->cutSceneAnimToEnd();
      }
    }
  }
  const float originAngle = mPlayer != nullptr ? mPlayer->mOriginAngle : 0.0f;
  const Vector3f origin = mPlayer != nullptr ? mPlayer->mOriginPosition : Vector3f(0, 0, 0);
  // Once mode 5 has set this flag, the creature is put back at the origin on each update until
  // reset; a mode handled below can still move it in the same update.
  if (mKeepAtOrigin != 0) mCreature->cutScenePlace(origin, originAngle);
  switch (mPlaceMode) {
    case 1: mCreature->cutScenePlace(mStudioTranslation, originAngle); break;
    case 2:
      // Mode 2 keeps the studio's x and z but stands the creature on the map's ground.
      if (mapMgr != nullptr) mStudioTranslation.y = mapMgr->getHeight(mStudioTranslation);
      mCreature->cutScenePlace(mStudioTranslation, originAngle);
      break;
    // The studio's rotation is in degrees and is converted, while mOriginAngle is passed on
    // unconverted in the other modes.
    case 3: mCreature->cutScenePlace(mStudioTranslation, degreesToRadians(mStudioRotation.y)); break;
    case 4: Sys::panic(kFile, __LINE__, "DON'T USE [SRT_COMMAND_GOTO]\n"); break;
    case 5:
      mCreature->cutScenePlace(origin, originAngle);
      mKeepAtOrigin = 1;
      break;
    default: break;
  }
  // User values are cleared with the commands; otherwise a later command without user data would
  // pick up an old number instead of -1.
  for (int i = 0; i < kMaxCommands; ++i) {
    mCommands[i] = -1;
    mUserValues[i] = -1;
  }
  mCommandCount = 0;
  mUserDataCount = 0;
}

void ObjectGameActor::end() {
  if (mCreature->mModel != nullptr) mCreature->mModel->clearJointCalcs();
  mCreature->setCutSceneAnimFlag(false);
  mCreature->cutSceneStartAnim(0);
  mCreature->movie_end(true);
  // In mode 1 the creature was placed with the scene's heading while the animation turned its
  // root, so it is now turned to the heading the root had. The joints are recomputed last to
  // match.
  if (mPlaceMode == 1) mCreature->cutSceneFace(mRootDirection);
  if (mCreature->mModel != nullptr) recalc(mCreature->mModel);
}

void ObjectGameActor::parseUserData(std::uint32_t, const void* data) {
  // User data belongs to the command queued last, so setAnimation has to come first: after command
  // 0, a block holding 7 gives mUserValues[0] = 7.
  const int command = mCommandCount - 1;
  if (command < 0) {
    Sys::panic(kFile, __LINE__, "command <-> userData mismatch ! (%d)\n", static_cast<int>(mUserDataCount));
    return;
  }
  if (mUserDataCount >= kMaxCommands) {
    Sys::panic(kFile, __LINE__, "too many userdata (%d)\n", static_cast<int>(mUserDataCount));
    return;
  }
  ++mUserDataCount;
  QStudio::TDataItem item;
  if (!QStudio::readDataItem(data, mDataSize, &item)) return;
  // When a block holds several values, the last one counts.
  if (item.mType == 0x32 && item.mCount != 0) mUserValues[command] = item.int16(item.mCount - 1);
}

}  // namespace Game::T2QST
