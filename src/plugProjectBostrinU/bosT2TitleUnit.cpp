// The title scene's objects and the creatures' animation player.
#include "bos/bosT2TitleUnit.h"

#include <cstring>
#include <new>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DAnmLoader.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DJointTree.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "qstl/runtime/widescreen.h"
#include "sysVTU/MaterialAnim.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace bos::title {
namespace {

// Loads the title scene's models and animations and plays them, and supplies the model helpers
// that the flock uses too. The scene objects share one path per frame: build the base matrix,
// advance the frame controls, pass the frame to the animation, hang the calculator on the root
// joint, then compute and enter the model. TBlackPlane leaves the entering to drawEntry.
// TAnimPlayer stops after setting the frame and the calculator, so its caller has to compute the
// model. A failed load panics and yields null, which the later steps test for.
constexpr const char* kGraphFile = "src/plugProjectBostrinU/bos3DGraph";
constexpr const char* kUnitFile = "src/plugProjectBostrinU/bosT2TitleUnit";
constexpr std::uint32_t kSceneLoadFlags = 0x20100000;
constexpr std::uint32_t kRigLoadFlags = 0x10100000;
constexpr std::uint32_t kSingleSharedLists = 0x40000;

void startCtrl(Q3DFrameCtrl& ctrl, std::int16_t end, std::uint8_t mode) {
  ctrl.init(end);
  // Mode and rate are set after init, so they are the values that remain.
  ctrl.mAttribute = mode;
  ctrl.mRate = sceneRate();
}

std::int16_t lengthOf(const Q3DAnmBase* anm) { return anm != nullptr ? anm->getFrameMax() : 0; }

}  // namespace

// Gives model data with shared display lists built, which newModel relies on when it asks for
// kSharedDL. source is the name reported if loading fails.
Q3DModelData* loadModelData(QKRArchive* archive, const char* file, std::uint32_t flags, const char* source) {
  void* image = archive != nullptr ? archive->loadByPath(file) : nullptr;
  // A non-null image implies a non-null archive, so the size can be asked for without another
  // test.
  const std::int32_t bytes = image != nullptr ? archive->dataSize(image) : 0;
  Q3DModelData* data =
      bytes > 0 ? Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(bytes), flags) : nullptr;
  if (data == nullptr) {
    Sys::panic(source, __LINE__, "T2Assert");
    return nullptr;
  }
  data->allocSharedDisplayLists(kSingleSharedLists);
  data->makeSharedDisplayLists();
  return data;
}

Q3DAnmTransform* loadJointAnimation(QKRArchive* archive, const char* file, const char* source) {
  void* image = archive != nullptr ? archive->loadByPath(file) : nullptr;
  const std::int32_t bytes = image != nullptr ? archive->dataSize(image) : 0;
  Q3DAnmBase* anm = bytes > 0 ? Q3DAnmLoader::load(image, static_cast<std::uint32_t>(bytes)) : nullptr;
  // The kind has to be one of the three transform kinds, because the cast at the end doesn't check
  // it.
  if (anm == nullptr || (anm->getKind() != Q3DAnmBase::kTransformKey && anm->getKind() != Q3DAnmBase::kTransformFull &&
                         anm->getKind() != Q3DAnmBase::kTransform)) {
    Sys::panic(source, __LINE__, "T2Assert");
    return nullptr;
  }
  return static_cast<Q3DAnmTransform*>(anm);
}

std::uint32_t scalingRule(const Q3DModelData* data) {
  // The rule is in the low four bits of the tree's flags: 0x12 gives 2. Missing data gives rule 0.
  return data != nullptr ? (data->getJointTree().mFlags & 0xF) : 0;
}

// Makes a separate model over shared data, so many models can use one loaded file. Returns null
// for null data or when the heap is full.
Q3DModel* newModel(Q3DModelData* data) {
  if (data == nullptr) return nullptr;
  void* block = QKRHeap::alloc(sizeof(Q3DModel), 4, nullptr);
  if (block == nullptr) {
    Sys::panic(kUnitFile, __LINE__, "T2Assert");
    return nullptr;
  }
  // Built in place in the heap block, so it must not be released with a plain delete.
  auto* model = new (block) Q3DModel();
  model->initialize();
  model->setModelData(data, Q3DModel::kSharedDL, 1);
  return model;
}

void setRootCalc(Q3DModel* model, Q3DMtxCalc* calc) {
  if (model == nullptr || model->getModelData() == nullptr) return;
  Q3DJoint* root = model->getModelData()->getJointTree().getJointNodePointer(0);
  // This changes the model data, not the model: other models over the same data see the new
  // calculator as well. Call it before each calcModel when they differ.
  if (root != nullptr) root->mMtxCalc = calc;
}

void calcModel(Q3DModel* model, const float base[3][4]) {
  if (model == nullptr) return;
  // The size comes from the destination, so base has to be a full 3 by 4 matrix.
  std::memcpy(model->mBaseMtx, base, sizeof model->mBaseMtx);
  model->calc();
}

void entryModel(Q3DModel* model) {
  if (model == nullptr) return;
  model->entry();
  model->viewCalc();
}

// Animation frames per update, for 30 frames a second: a delta of 1/60 gives 0.5 and 1/30 gives 1.
float sceneRate() { return (sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f) * 60.0f * 0.5f; }

void TObjBase::buildBaseMatrix(float out[3][4]) const {
  const float a = mDirection[0], b = mDirection[1], s = mScale;
  // Lays the flat scene on the floor: (x, y) becomes (x, 0, -y). The model's +z axis is turned to
  // the direction, so (0, 1) gives a half turn that faces -z. The direction should have length 1,
  // or the model changes size.
  const float m[3][4] = {{-b * s, 0.0f, a * s, mPosition[0]},
                         {0.0f, s, 0.0f, 0.0f},
                         {-a * s, 0.0f, -b * s, -mPosition[1]}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) out[r][c] = m[r][c];
  }
}

float widescreenStretch(float w) {
  // Never shrinks: 2.9 gives a factor of 2, while 1.45 or less gives 1.
  const float k = w / 1.45f;
  return k > 1.0f ? k : 1.0f;
}

void stretchBaseMatrix(float m[3][4], float k) {
  for (int r = 0; r < 3; ++r) {
    // Scales the x and z axes and leaves height and position as they are.
    m[r][0] *= k;
    m[r][2] *= k;
  }
}

void TMapBase::load(QKRArchive* archive) {
  mModelData = loadModelData(archive, "opening.bmd", kSceneLoadFlags, kUnitFile);
  mWaitAnm = loadJointAnimation(archive, "opening_wait.bck", kUnitFile);
  mWindAnm = loadJointAnimation(archive, "opening_kaze.bck", kUnitFile);
  const std::uint32_t rule = scalingRule(mModelData);
  if (mWaitAnm != nullptr) mWaitCalc = Q3DMtxCalcAnimation<>::create(rule, mWaitAnm);
  // Blending needs both animations; with one missing, mBlendCalc is not created.
  if (mWaitAnm != nullptr && mWindAnm != nullptr) {
    mBlendCalc = Q3DMtxCalcBlendAnm<>::create(static_cast<std::int32_t>(rule), mWaitAnm, mWindAnm, nullptr, nullptr, 0);
  }
  mModel = newModel(mModelData);
  // Comes last because the lengths are known only after loading.
  init(lengthOf(mWaitAnm), lengthOf(mWindAnm));
}

void TMapBase::init(std::int16_t waitLength, std::int16_t windLength) {
  startCtrl(mWaitCtrl, waitLength, kQ3DLoopRepeat);
  startCtrl(mWindCtrl, windLength, kQ3DLoopRepeat);
}

void TMapBase::startWind(float seconds) {
  mWindOn = 1;
  const float frame = sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f;
  const float t = seconds / frame;
  // Turns seconds into updates: 2 seconds at 1/60 is about 120. Zero or negative times become 0
  // before the cast, as a negative float can't be converted to unsigned, and the next update then
  // switches the wind off.
  mWindTimer = mWindTimerStart = t > 0.0f ? static_cast<std::uint32_t>(t) : 0u;
}

// Rises over the first fifth, stays at 1 and falls over the last fifth: 0.1 and 0.9 both give 0.5.
float TMapBase::windWeight(float w) {
  if (w <= 0.2f) return w / 0.2f;
  if (w <= 0.8f) return 1.0f;
  return 5.0f * (1.0f - w);
}

void TMapBase::update() {
  buildBaseMatrix(mBaseMatrix);
  stretchBaseMatrix(mBaseMatrix, widescreenStretch(qstl::widescreen::scale()));
  if (mWindTimer != 0 && mWindOn == 1) {
    // The waiting animation advances with and without wind, so it doesn't jump when the wind ends.
    // The wind control moves on just during a gust.
    mWaitCtrl.update();
    mWindCtrl.update();
    // Counted down before the weight is worked out, so the last windy update has w 1 and wind
    // weight 0, which matches the plain waiting pose after it.
    --mWindTimer;
    const float w = mWindTimerStart == 0 ? 1.0f
                                         : 1.0f - static_cast<float>(mWindTimer) / static_cast<float>(mWindTimerStart);
    const float e = windWeight(w);
    // The two weights add up to 1.
    mWeights[0] = 1.0f - e;
    mWeights[1] = e;
    if (mWaitAnm != nullptr) mWaitAnm->setFrame(mWaitCtrl.mFrame);
    if (mWindAnm != nullptr) mWindAnm->setFrame(mWindCtrl.mFrame);
    if (mBlendCalc != nullptr) {
      mBlendCalc->setWeight(0, mWeights[0]);
      mBlendCalc->setWeight(1, mWeights[1]);
    }
    setRootCalc(mModel, mBlendCalc);
  } else {
    if (mWindTimer == 0) mWindOn = 0;
    mWaitCtrl.update();
    mWeights[0] = 1.0f;
    mWeights[1] = 0.0f;
    if (mWaitAnm != nullptr) mWaitAnm->setFrame(mWaitCtrl.mFrame);
    setRootCalc(mModel, mWaitCalc);
  }
  calcModel(mModel, mBaseMatrix);
  entryModel(mModel);
}

// Doesn't start the frame control; resetAnimation does that and needs the loaded length.
void TBGEnemyBase::load(QKRArchive* archive) {
  mModelData = loadModelData(archive, "enemy.bmd", kSceneLoadFlags, kUnitFile);
  mAnm = loadJointAnimation(archive, "enemy.bck", kUnitFile);
  if (mAnm != nullptr) mCalc = Q3DMtxCalcAnimation<>::create(scalingRule(mModelData), mAnm);
  mModel = newModel(mModelData);
}

void TBGEnemyBase::resetAnimation() { resetAnimation(lengthOf(mAnm)); }

// Plays once from the start. The length is passed in, so it works without a loaded animation.
void TBGEnemyBase::resetAnimation(std::int16_t length) { startCtrl(mCtrl, length, kQ3DLoopOnce); }

void TBGEnemyBase::update() {
  buildBaseMatrix(mBaseMatrix);
  stretchBaseMatrix(mBaseMatrix, widescreenStretch(qstl::widescreen::scale()));
  // The control has to advance before its frame is handed to the animation, and both come before
  // calcModel.
  mCtrl.update();
  if (mAnm != nullptr) mAnm->setFrame(mCtrl.mFrame);
  setRootCalc(mModel, mCalc);
  calcModel(mModel, mBaseMatrix);
  entryModel(mModel);
}

void TBlackPlane::load(QKRArchive* archive) {
  mModelData = loadModelData(archive, "cam.bmd", kRigLoadFlags, kUnitFile);
  mJointAnm = loadJointAnimation(archive, "cam.bck", kUnitFile);
  if (mJointAnm != nullptr) mJointCalc = Q3DMtxCalcAnimation<>::create(scalingRule(mModelData), mJointAnm);
  void* image = archive != nullptr ? archive->loadByPath("cam.brk") : nullptr;
  const std::int32_t bytes = image != nullptr ? archive->dataSize(image) : 0;
  if (bytes <= 0) {
    Sys::panic(kUnitFile, __LINE__, "T2Assert");
  } else if (mModelData != nullptr) {
    // Material animation is switched on in the data before the colour animation is attached and
    // before the model is made from it.
    SysShape::Model::enableMaterialAnimStatic(mModelData, 0);
    mColourAnm = new Sys::MatTevRegAnimation();
    mColourAnm->attachResource(image, static_cast<std::uint32_t>(bytes), mModelData);
    if (mColourAnm->mAnm != nullptr) {
      mColourAnm->applyToMaterials();
    } else {
      Sys::panic(kUnitFile, __LINE__, "T2Assert");
    }
  }
  mModel = newModel(mModelData);
  const QUTNameTab* names = mModelData != nullptr ? mModelData->getJointTree().mJointName : nullptr;
  // Without a name table the joint is -1, which getCameraPoint answers with false.
  mCameraJoint = names != nullptr ? names->getIndex("black_plane") : -1;
}

void TBlackPlane::resetAnimations() {
  const Q3DAnmBase* colour = mColourAnm != nullptr ? static_cast<const Q3DAnmBase*>(mColourAnm->mAnm) : nullptr;
  resetAnimations(lengthOf(mJointAnm), lengthOf(colour));
}

void TBlackPlane::resetAnimations(std::int16_t jointLength, std::int16_t colourLength) {
  // Ends two frames before the length: 100 frames gives an end of 98.
  startCtrl(mJointCtrl, static_cast<std::int16_t>(jointLength - 2), kQ3DLoopOnce);
  startCtrl(mColourCtrl, static_cast<std::int16_t>(colourLength - 2), kQ3DLoopOnce);
}

// Computes the model without entering it for drawing, so the camera joint can be read even if the
// plane isn't drawn.
void TBlackPlane::update() {
  buildBaseMatrix(mBaseMatrix);
  mJointCtrl.update();
  mColourCtrl.update();
  if (mColourAnm != nullptr && mColourAnm->mAnm != nullptr) {
    static_cast<Q3DAnmBase*>(mColourAnm->mAnm)->setFrame(mColourCtrl.mFrame);
  }
  if (mJointAnm != nullptr) mJointAnm->setFrame(mJointCtrl.mFrame);
  setRootCalc(mModel, mJointCalc);
  calcModel(mModel, mBaseMatrix);
}

void TBlackPlane::drawEntry() { entryModel(mModel); }

bool TBlackPlane::getCameraPoint(float out[3]) const {
  // Cleared first, so a caller that ignores the result gets the origin and not leftover values.
  out[0] = out[1] = out[2] = 0.0f;
  if (mModel == nullptr || mCameraJoint < 0 || mModelData == nullptr) return false;
  if (mCameraJoint >= mModelData->getJointTree().getJointNum()) return false;
  const Q3DMtxBuffer* buffer = mModel->getMtxBuffer();
  if (buffer == nullptr || buffer->mJointMtx == nullptr) return false;
  const Q3DMtx34& m = buffer->mJointMtx[mCameraJoint];
  // The joint's position is the last column of its matrix. It belongs to the latest update, so
  // call update first.
  out[0] = m[0][3], out[1] = m[1][3], out[2] = m[2][3];
  return true;
}

// Moves just the two controls; the pose and colour follow in the next update.
void TBlackPlane::jumpToEnd() {
  mJointCtrl.mFrame = mJointCtrl.mEnd;
  mColourCtrl.mFrame = mColourCtrl.mEnd;
}

void TAnimEntry::init(float length) {
  mStart = 0.0f;
  // The usable range ends two frames before the length: 62 gives 0 to 60. The loop covers the same
  // range until a caller changes it.
  mEnd = length - 2.0f;
  mLoopStart = 0.0f;
  mLoopEnd = length - 2.0f;
  // Read once at load time, so later changes of the frame time don't reach this entry.
  mRate = sceneRate();
  mLoop = 0;
}

void TAnimEntry::loadEntry(QKRArchive* archive, const char* file, const Q3DModelData* data) {
  void* image = archive != nullptr ? archive->loadByPath(file) : nullptr;
  mAnimation =
      image != nullptr ? Q3DAnmLoader::load(image, static_cast<std::uint32_t>(archive->dataSize(image))) : nullptr;
  if (mAnimation == nullptr) {
    Sys::panic(kGraphFile, __LINE__, "T2Assert");
    // Length 2 gives a range from 0 to 0, so a player on this entry finishes at its first step
    // forward.
    init(2.0f);
    return;
  }
  const auto kind = mAnimation->getKind();
  if (kind == Q3DAnmBase::kTransformKey || kind == Q3DAnmBase::kTransformFull || kind == Q3DAnmBase::kTransform) {
    // Other kinds of animation get no joint calculator.
    mCalc = Q3DMtxCalcAnimation<>::create(scalingRule(data), static_cast<Q3DAnmTransform*>(mAnimation));
  }
  init(static_cast<float>(mAnimation->getFrameMax()));
}

void TAnimPlayer::bind(TAnimFolder* folder, Q3DModel* model) {
  if (folder == nullptr) Sys::panic(kGraphFile, __LINE__, "T2Assert");
  // Folder and model are just referenced, so they have to outlive the player.
  mFolder = folder;
  mModel = model;
}

void TAnimPlayer::startAnim(int index, float rate) {
  if (mFolder == nullptr || index < 0 || index >= mFolder->mCount) {
    Sys::panic(kGraphFile, __LINE__, "T2Assert");
    return;
  }
  mEntry = &mFolder->mEntries[index];
  mRateFactor = rate;
  mFrame = mEntry->mStart;
  // Only selects the entry and rewinds; the frame doesn't move until play or finish is called.
  // This is also the way out of kFinished.
  mMode = kStopped;
}

void TAnimPlayer::play() {
  if (mEntry == nullptr) return Sys::panic(kGraphFile, __LINE__, "T2Assert");
  // A finished animation stays finished here and needs startAnim first.
  if (mMode != kFinished) mMode = mEntry->mLoop == 1 ? kLooping : kToEnd;
}

void TAnimPlayer::finish() {
  if (mEntry == nullptr) return Sys::panic(kGraphFile, __LINE__, "T2Assert");
  // Leaves a loop without a jump: the frame runs on from where it is to the end.
  if (mMode != kFinished) mMode = kToEnd;
}

void TAnimPlayer::advance() {
  if (mEntry == nullptr) return;
  if (mMode == kLooping) {
    mFrame += mRateFactor * mEntry->mRate;
    // Takes off the loop's length instead of setting the start, so the overshoot is kept: 60.5 in
    // a loop of 0 to 60 becomes 0.5.
    if (mFrame > mEntry->mLoopEnd) mFrame -= mEntry->mLoopEnd - mEntry->mLoopStart;
  } else if (mMode == kToEnd) {
    mFrame += mRateFactor * mEntry->mRate;
    if (mFrame >= mEntry->mEnd) {
      // Held exactly at the end, so the last pose stays up however large the step was.
      mFrame = mEntry->mEnd;
      mMode = kFinished;
    }
  }
  // Done in each mode, even when stopped, as another user of the same animation or model data may
  // have set its own frame or calculator.
  if (mEntry->mAnimation != nullptr) mEntry->mAnimation->setFrame(mFrame);
  if (mModel != nullptr) setRootCalc(mModel, mEntry->mCalc);
}

}  // namespace bos::title
