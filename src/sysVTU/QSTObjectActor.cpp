// The plain cut-scene actor (a model from the cut-scene archive placed by
// the studio) and the cut-scene camera (takes a game camera's view over
// while the scene runs).
#include <cstdio>
#include <cstring>

#include "Game/BaseGameSection.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/QSTObject.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DAnmLoader.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DJointTree.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Quarto/QStudio/QStudioDataItem.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vi/vi.h"

namespace Game::T2QST {

namespace {
// Implements two objects that the studio drives during a cut scene. For the actor, the studio
// stores a shape number, an animation number and a placement; update loads whichever number
// differs from the loaded one, steps the animation, and computes the joints, after which entry
// submits the model for drawing. The camera is bound to a game camera, saves that camera's state,
// feeds it its own view matrix through applyView, and returns the saved state in end. In both,
// reset sets positions to NaN, so the studio has to send them before they are used.
constexpr const char* kFile = "src\\sysVTU\\QSTObjectActor";
constexpr std::uint32_t kBackgroundLoadFlags = 0x10240000;
constexpr std::uint32_t kActorLoadFlags = 0x20240000;

Vector3f vec(const QStage::TVec3& v) { return {v.x, v.y, v.z}; }
void put(QStage::TVec3* out, const Vector3f& v) {
  out->x = v.x;
  out->y = v.y;
  out->z = v.z;
}
}  // namespace

// ---- Actor ----

ObjectActor::ObjectActor(const char* name, MoviePlayer* player)
    : ObjectBase(name, player),
      mArchive(player != nullptr ? player->mArchive : nullptr),
      mTranslation(quietNaN(), quietNaN(), quietNaN()),
      mRotation(quietNaN(), quietNaN(), quietNaN()),
      mScaling(quietNaN(), quietNaN(), quietNaN()),
      mFrame(quietNaN()),
      mLastFrame(quietNaN()) {}

namespace {
// Joint 0 of the model data takes the calculator (none: the joints' rest
// transforms).
void installCalc(Q3DModelData* data, Q3DMtxCalc* calc) {
  if (data == nullptr || data->getJointTree().getJointNum() == 0) return;
  // A null calculator takes the present one off, which is how loadAnimation detaches the old one
  // before freeing it.
  if (Q3DJoint* root = data->getJointTree().getJointNodePointer(0)) root->mMtxCalc = calc;
}

// The animation and its calculator are made in a kit heap by classes
// without the heap's delete.
template <typename T>
void destroyInHeap(T* object) {
  // Null is accepted, so members that were never filled can be passed without a check.
  if (object == nullptr) return;
  object->~T();
  QKRHeap::freeFromAnyHeap(object);
}
}  // namespace

ObjectActor::~ObjectActor() {
  if (mAnimationCalc != nullptr) {
    Q3DJoint* root = mModelData != nullptr && mModelData->getJointTree().getJointNum() != 0
                         ? mModelData->getJointTree().getJointNodePointer(0)
                         : nullptr;
    // The model data is not deleted here, so its root joint must not keep a pointer to the
    // calculator freed next. Only this actor's own calculator is taken off; one installed by
    // somebody else stays.
    if (root != nullptr && root->mMtxCalc == mAnimationCalc) root->mMtxCalc = nullptr;
    destroyInHeap(mAnimationCalc);
  }
  delete mModel;
  // Freed after the calculator, which was created from this animation and refers to it.
  destroyInHeap(mAnimationData);
}

void ObjectActor::setData(std::uint32_t id, const void* data, std::uint32_t size) {
  mDataId = id;
  mData = data;
  mDataValue = size;
  mDataSize = size;
  // Comes last because parsing reads the block with mDataSize.
  parseUserData(id, data);
}

void ObjectActor::getTranslation(QStage::TVec3* out) const { put(out, mTranslation); }
void ObjectActor::setTranslation(const QStage::TVec3& value) { mTranslation = vec(value); }
void ObjectActor::getScaling(QStage::TVec3* out) const { put(out, mScaling); }
void ObjectActor::setScaling(const QStage::TVec3& value) { mScaling = vec(value); }
void ObjectActor::getRotation(QStage::TVec3* out) const { put(out, mRotation); }
void ObjectActor::setRotation(const QStage::TVec3& value) { mRotation = vec(value); }

// The name has to be exactly "bg". It selects other load flags in loadShape and the widescreen
// stretch in update.
bool ObjectActor::isBackground() const { return std::strcmp(mName, "bg") == 0; }

std::int32_t ObjectActor::getNodeIndex(const char* name) const {
  if (mModelData == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return -1;
  }
  const QUTNameTab* names = mModelData->getJointTree().mJointName;
  // Gives -1 when the model has no name table; getNodeMatrix refuses that index.
  return names != nullptr ? names->getIndex(name) : -1;
}

bool ObjectActor::getNodeMatrix(std::int32_t node, QStage::TMatrix34 matrix) const {
  if (mModel == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  if (node < 0 || node >= mModelData->getJointTree().getJointNum()) return false;
  // Copies the joint as the last calc() in update left it, so a caller that asks before this
  // frame's update gets the previous pose.
  std::memcpy(matrix, mModel->getMtxBuffer()->mJointMtx[node], sizeof(QStage::TMatrix34));
  return true;
}

void ObjectActor::reset() {
  mTranslation = Vector3f(quietNaN(), quietNaN(), quietNaN());
  mRotation = mTranslation;
  mScaling = Vector3f(1.0f, 1.0f, 1.0f);
  mShape = -1;
  mAnimation = -1;
  mFrame = 0.0f;
  mLastFrame = quietNaN();
  // Forgetting the loaded numbers makes the next request load again even if it is the same: shape
  // 3 after a reset is compared with -1. The model itself is kept, and goes on being updated and
  // drawn until another shape replaces it.
  mLoadedShape = -1;
  mLoadedAnimation = -1;
}

void ObjectActor::update() {
  // The shape goes first because loadAnimation picks its calculator by the model's joint tree and
  // hooks it to that model's root joint. A load that fails leaves the numbers different, so it is
  // tried again on each update.
  if (mShape != mLoadedShape) loadShape();
  if (mAnimation != mLoadedAnimation) loadAnimation();
  if (mModel == nullptr) return;
  if (mAnimationData != nullptr) {
    // Steps one frame and holds at the end without looping: with a last frame of 30, 28 becomes
    // 29, 29 becomes 30, and 30 stays. A NaN frame, as the constructor leaves it, fails the
    // comparison and goes straight to the last frame.
    mFrame = mFrame + 1.0f < mLastFrame ? mFrame + 1.0f : mLastFrame;
    mAnimationData->setFrame(mFrame);
  }
  const Vector3f radians(degreesToRadians(mRotation.x), degreesToRadians(mRotation.y), degreesToRadians(mRotation.z));
  mBaseMatrix.makeRT(mTranslation, radians);
  if (isBackground()) {
    const float scale = qstl::widescreen::scale();
    // Column 2 is the model's own z axis, so the backdrop is stretched along that axis alone; the
    // other axes and the translation in column 3 stay as they are.
    for (int row = 0; row < 3; ++row) mBaseMatrix.mMatrix[row][2] *= scale;
  }
  std::memcpy(mModel->mBaseMtx, mBaseMatrix.mMatrix, sizeof mModel->mBaseMtx);
  // The model's base scale is fixed at 1; mScaling is stored and reported back but takes no part
  // here.
  for (float& s : mModel->mBaseScale) s = 1.0f;
  SysShape::Model::setViewCalcModeImm();
  // The viewport's camera has to be current before viewCalc below, which works from the view
  // matrix.
  if (mPlayer != nullptr && mPlayer->mViewport != nullptr) {
    Viewport* viewport = mPlayer->mViewport;
    viewport->getMatrixCopy(false);
    viewport->setViewport();
    viewport->updateCamera();
  }
  mModel->calc();
  mModel->viewCalc();
}

bool ObjectActor::loadShape() {
  // Nothing is loaded while the scene is being skipped. mLoadedShape stays behind, so the first
  // update after the skip loads whatever shape is wanted by then.
  if (mPlayer != nullptr && mPlayer->isSkipping()) return false;
  if (mShape == -1 || mArchive == nullptr) return false;
  if (mShape == mLoadedShape) return true;
  // The loader and the new model allocate from the player's work heap; the caller's heap is put
  // back at the end, on failure too.
  QKRHeap* previous = mPlayer != nullptr ? QKRHeap::makeCurrent(mPlayer->mWorkHeap) : nullptr;
  void* file = mArchive->loadByIndex(static_cast<std::uint32_t>(mShape));
  bool loaded = false;
  if (file != nullptr) {
    const std::int32_t size = mArchive->dataSize(file);
    mLoadFlags = isBackground() ? kBackgroundLoadFlags : kActorLoadFlags;
    mModelData = size > 0 ? Q3DModelLoader::loadModel(file, static_cast<std::uint32_t>(size), mLoadFlags) : nullptr;
    if (mModelData == nullptr) {
      Sys::panic(kFile, __LINE__, "ModelData null");
    } else {
      delete mModel;
      mModel = new Q3DModel();
      mModel->initialize();
      mModel->setModelData(mModelData, 0, 1);
      // New model data brings a new root joint, so an animation that is already loaded has to be
      // hooked on again or the model would stay in its rest pose.
      installCalc(mModelData, mAnimationCalc);
      // Recorded on success only, which is what makes update try a failed shape again.
      mLoadedShape = mShape;
      loaded = true;
    }
  }
  if (previous != nullptr) QKRHeap::makeCurrent(previous);
  return loaded;
}

bool ObjectActor::loadAnimation() {
  if (mPlayer != nullptr && mPlayer->isSkipping()) return false;
  if (mAnimation == -1 || mArchive == nullptr) return false;
  if (mAnimation == mLoadedAnimation) return true;
  QKRHeap* previous = mPlayer != nullptr ? QKRHeap::makeCurrent(mPlayer->mWorkHeap) : nullptr;
  void* file = mArchive->loadByIndex(static_cast<std::uint32_t>(mAnimation));
  bool loaded = false;
  if (file != nullptr) {
    const std::int32_t size = mArchive->dataSize(file);
    Q3DAnmBase* animation = size > 0 ? Q3DAnmLoader::load(file, static_cast<std::uint32_t>(size)) : nullptr;
    if (animation != nullptr) {
      // The order matters: the joint lets go of the calculator, the calculator is freed, then the
      // animation it reads, and only then are the new ones put in place.
      installCalc(mModelData, nullptr);
      destroyInHeap(mAnimationCalc);
      destroyInHeap(mAnimationData);
      // The cast checks nothing, so the archive entry must be a joint transform animation.
      mAnimationData = static_cast<Q3DAnmTransform*>(animation);
      // The low four bits of the joint tree's flags choose the kind of calculator; without model
      // data it is kind 0.
      const std::uint32_t rule = mModelData != nullptr ? (mModelData->getJointTree().mFlags & 0xF) : 0;
      mAnimationCalc = Q3DMtxCalcAnimation<>::create(rule, mAnimationData);
      installCalc(mModelData, mAnimationCalc);
      // Only the end frame is taken from the new animation. mFrame is not touched, so playback
      // goes on from the old frame number, limited to the new length.
      mLastFrame = static_cast<float>(animation->getFrameMax());
      mLoadedAnimation = mAnimation;
      loaded = true;
    }
  }
  if (previous != nullptr) QKRHeap::makeCurrent(previous);
  return loaded;
}

void ObjectActor::entry() {
  if (mModel == nullptr) return;
  // The model goes to draw buffer 2, and buffer 0 is selected again afterwards so that later
  // entries do not follow it there.
  if (gameSystem != nullptr) gameSystem->setDrawBuffer(2);
  mModel->entry();
  if (gameSystem != nullptr) gameSystem->setDrawBuffer(0);
}

void ObjectActor::forbidden() { Sys::panic(kFile, __LINE__, "DON'T CALL THIS !\n"); }

// The plain actor only prints its user data; nothing in the block changes its state.
void ObjectActor::parseUserData(std::uint32_t id, const void* data) {
  std::printf("data-ID : %u (0x%08x)\n", id, id);
  QStudio::TDataItem item;
  if (!QStudio::readDataItem(data, mDataSize, &item)) return;
  for (std::uint32_t i = 0; i < item.mCount; ++i) {
    switch (item.mType) {
      case 0x22:
        // This type is read in pairs, so mCount counts pairs: i = 1 prints values 2 and 3.
        std::printf("int16:%u,%d,%d\n", i, item.int16(2 * i), item.int16(2 * i + 1));
        break;
      case 0x51: {
        const char c = static_cast<char>(item.mElements[i]);
        std::printf("char:%u,%c,%c\n", i, c, c);
        break;
      }
      case 0x60: std::printf("string:%u,%s\n", i, item.string(i)); break;
      // The type belongs to the whole item, so an unknown one ends the loop at the first element.
      default: return;
    }
  }
}

// ---- Camera ----

float ObjectCamera::sPendingFov = 45.0f;

float ObjectCamera::screenAspect() {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  if (mode == nullptr || mode->efb_height == 0) return 1.0f;
  return static_cast<float>(mode->fb_width / mode->efb_height);
}

ObjectCamera::ObjectCamera(const char* name, MoviePlayer* player)
    : ObjectBase(name, player), mRoll(quietNaN()), mNear(quietNaN()), mFar(quietNaN()) {}

ObjectCamera::~ObjectCamera() {
  // The override is cleared only while it is still this object; another camera object may have
  // been bound to the same game camera since.
  if (mCamera != nullptr && mCamera->mOverride == this) mCamera->mOverride = nullptr;
}

void ObjectCamera::setData(std::uint32_t id, const void* data, std::uint32_t size) {
  mDataId = id;
  mData = data;
  mDataValue = size;
}

void ObjectCamera::getPosition(QStage::TVec3* out) const { put(out, mViewPosition); }
void ObjectCamera::setPosition(const QStage::TVec3& value) { mViewPosition = vec(value); }
void ObjectCamera::getTarget(QStage::TVec3* out) const { put(out, mViewTarget); }
void ObjectCamera::setTarget(const QStage::TVec3& value) { mViewTarget = vec(value); }
// The studio's value is ignored and the aspect is taken from the render mode instead.
void ObjectCamera::setAspect(float) { mAspectValue = screenAspect(); }

void ObjectCamera::reset() {
  const float nan = quietNaN();
  mViewPosition = Vector3f(nan, nan, nan);
  mViewTarget = mViewPosition;
  mRoll = nan;
  mNear = nan;
  mFar = nan;
  mFov = 45.0f;
  mAspectValue = screenAspect();
}

// Takes over a game camera, which must not be null. The studio's values start from the view the
// game had, so the picture holds still until the first ones arrive.
void ObjectCamera::bind(Camera* camera) {
  vesper::mtx::identity(mView.mMatrix);
  mCamera = camera;
  camera->mOverride = this;
  mViewPosition = camera->getPosition();
  const Vector3f view = camera->getViewVector();
  // A target is made from the view direction, 200 units ahead of the eye: from (0, 100, 0) looking
  // along (0, 0, -1) it is (0, 100, -200).
  mViewTarget = Vector3f(mViewPosition.x + 200.0f * view.x, mViewPosition.y + 200.0f * view.y,
                         mViewPosition.z + 200.0f * view.z);
  mRoll = 0.0f;
  mNear = camera->getNear();
  mFar = camera->getFar();
  mFov = camera->mFieldOfView;
  mAspectValue = screenAspect();
  sPendingFov = camera->mFieldOfView;
  // Saved before the camera's matrix is pointed at mView. Near and far are copied by hand after
  // copyFrom, and end() restores them in the same way.
  mSaved.copyFrom(*camera);
  mSaved.mNear = camera->mNear;
  mSaved.mFar = camera->mFar;
  camera->mViewMatrix = &mView;
}

void ObjectCamera::begin() {
  if (mCamera != nullptr) mCamera->update();
  mActive = 1;
}

// Undoes bind by copying the saved state back and dropping the override. mCamera stays set, so a
// second call would restore the same saved state again.
void ObjectCamera::end() {
  if (mCamera != nullptr) {
    mCamera->copyFrom(mSaved);
    mCamera->mNear = mSaved.mNear;
    mCamera->mFar = mSaved.mFar;
    mCamera->mOverride = nullptr;
  }
  mActive = 0;
}

void ObjectCamera::calcView() {
  const Vec eye{mViewPosition.x, mViewPosition.y, mViewPosition.z};
  const Vec up{0.0f, 1.0f, 0.0f};
  const Vec target{mViewTarget.x, mViewTarget.y, mViewTarget.z};
  Mtx lookAt;
  vesper::mtx::look_at(lookAt, &eye, &up, &target);
  Mtx roll;
  // The factor is minus pi over 180, so a roll of 90 degrees turns by -1.5708 radians. Multiplying
  // from the left applies the roll after the look-at, about the line of sight.
  vesper::mtx::rot_rad(roll, 'z', mRoll * -0.017453292f);
  vesper::mtx::concat(roll, lookAt, mView.mMatrix);
}

void ObjectCamera::applyView(Camera& camera) {
  calcView();
  camera.mViewMatrix = &mView;
  // The field of view lags one call behind: this call uses the value the previous call stored, and
  // the first one after bind uses the game camera's own. Near and far take effect at once.
  camera.mFieldOfView = sPendingFov;
  sPendingFov = mFov;
  camera.mNear = mNear;
  camera.mFar = mFar;
}

void ObjectCamera::loadProjection() {
  if (mCamera != nullptr) mCamera->setProjection();
}

}  // namespace Game::T2QST
