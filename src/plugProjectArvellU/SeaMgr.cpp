// Water boxes and the sea manager.
#include "Game/SeaMgr.h"

#include <cstring>

#include "Game/BaseGameSection.h"
#include "Game/FrameCopyTexture.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/Route.h"
#include "Game/SingleGameSection.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/MaterialAnim.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace Game {

namespace {

// Holds a map's water boxes, tells which of them a sphere is in, drains them and draws their
// surfaces. SeaMgr loads one model and one texture animation, and addWaterBox hands both to a box,
// so a box needs its extents set by create beforehand. A box's update works out the surface
// height; calcMatrix carries it into the model, and doEntry queues that model for drawing. When a
// box has drained it leaves its owner's list, and SeaMgr::update then has the route manager renew
// its water flags.
constexpr const char* kFile = "gameSeaMgr";

struct WaterModelFiles {
  const char* archive;
  const char* model;
  const char* animation;
  std::uint32_t loaderFlags;
};
constexpr WaterModelFiles kOnePlayerWater = {"user/Arvell/map/waterbox.szs", "/100x100/mizu100x100.bmd",
                                             "/100x100/mizu100x100.btk", 0x21240010u};
constexpr WaterModelFiles kTwoPlayerWater = {"user/Arvell/map/waterbox2p.szs", "/2p/2p.bmd", "/2p/2p.btk",
                                             0x20240010u};

// Whether [c - r, c + r] and [min, max] overlap, as the game tests it.
bool overlaps(float c, float r, float min, float max) {
  if (c - r > max || min > c + r) return false;
  return (c - r <= min && min <= c + r) || (min <= c - r && c - r <= max);
}

}  // namespace

WaterBox::~WaterBox() = default;

AABBWaterBox::~AABBWaterBox() {
  // The box frees its own animator and model; the model data and the animation behind them are
  // shared with other boxes.
  delete mAnimator;
  delete mModel;
}

void AABBWaterBox::create(const Vector3f& min, const Vector3f& max) {
  mMin = min;
  mMax = max;
  // The bottom is sunk 1000 further, while the surface comes from max.y: a box from y = 0 to 50
  // gets mMin.y = -1000 and a base height of 50.
  mMin.y -= 1000.0f;
  mBaseHeight = max.y;
  mSurfaceHeight = mBaseHeight + mHeightOffset;
  mState = kStill;
}

bool AABBWaterBox::inWaterFootprint(const Sys::Sphere& sphere) {
  const Vector3f& c = sphere.mPosition;
  return overlaps(c.x, sphere.mRadius, mMin.x, mMax.x) && overlaps(c.z, sphere.mRadius, mMin.z, mMax.z);
}

bool AABBWaterBox::inWater(const Sys::Sphere& sphere) {
  // The centre must lie at least 3 below the surface, whatever the radius: with the surface at 50,
  // y = 47 is in and 48 is out.
  if (sphere.mPosition.y > mSurfaceHeight - 3.0f) return false;
  return inWaterFootprint(sphere);
}

// Recomputes the surface height and, while draining, lowers it at a growing speed. True comes back
// on the one call in which the target is reached, which SeaMgr::update uses to renew the route.
bool AABBWaterBox::update() {
  if (mState != kDraining) {
    mSurfaceHeight = mBaseHeight + mHeightOffset;
    return false;
  }
  const float dt = sys->mDeltaTime;
  // The offset falls by the old speed before the speed grows. With steps of 0.1 s from rest, the
  // first call moves nothing and the second lowers the water by 0.05.
  mHeightOffset -= dt * mSpeed;
  mSpeed += 5.0f * dt;
  mSurfaceHeight = mBaseHeight + mHeightOffset;
  if (mHeightOffset > mTargetOffset) return false;
  mHeightOffset = mTargetOffset;
  mSurfaceHeight = mBaseHeight + mHeightOffset;
  mState = kDrained;
  if (mOwner != nullptr) mOwner->removeWaterBox(this);
  return true;
}

// The target is an offset from the base height: -100 on a base of 50 ends at -50. A box that is
// draining or drained ignores the call.
void AABBWaterBox::startDown(float target) {
  if (mState != kStill) return;
  mTargetOffset = target;
  mSpeed = 0.0f;
  mState = kDraining;
}

void AABBWaterBox::startUp(float) { Sys::panic(kFile, __LINE__, "まんだ! startUp\n"); }

void AABBWaterBox::attachModel(Q3DModelData* data, Sys::MatTexAnimation* animation, float size) {
  // How many times the model's own width fits the box: 300 wide with a size of 100 gives 3.
  mScaleX = (mMax.x > mMin.x ? mMax.x - mMin.x : mMin.x - mMax.x) / size;
  mScaleZ = (mMax.z > mMin.z ? mMax.z - mMin.z : mMin.z - mMax.z) / size;
  mCentre = Vector3f((mMin.x + mMax.x) / 2.0f, mSurfaceHeight, (mMin.z + mMax.z) / 2.0f);
  // Without model data the box still answers water queries; it just has no surface to draw.
  if (data == nullptr) return;
  mModel = new SysShape::Model(data, 0, 2);
  if (animation != nullptr) {
    mAnimator = new Sys::MatLoopAnimator();
    if (mAnimator != nullptr) mAnimator->start(animation);
  }
  calcMatrix();
  mMaterialTable = &data->getMaterialTable();
  mFbMaterialIndex = -1;
  if (mMaterialTable->mMaterialName != nullptr) {
    mFbMaterialIndex = mMaterialTable->mMaterialName->getIndex("fbtex_dummy");
  }
}

void AABBWaterBox::calcMatrix() {
  mCentre.y = mSurfaceHeight;
  if (mModel == nullptr || mModel->mModel == nullptr) return;
  const float m[3][4] = {{mScaleX, 0.0f, 0.0f, mCentre.x},
                         {0.0f, 1.0f, 0.0f, mCentre.y},
                         {0.0f, 0.0f, mScaleZ, mCentre.z}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) mModel->mModel->mBaseMtx[r][c] = m[r][c];
  }
  mModel->mModel->calc();
}

void AABBWaterBox::doAnimation() {
  if (mAnimator != nullptr) mAnimator->animate(30.0f);
  calcMatrix();
}

void AABBWaterBox::doEntry() {
  if (mModel == nullptr || mModel->mModel == nullptr) return;
  if (gameSystem != nullptr) {
    gameSystem->setDrawBuffer(4);
    if (!gameSystem->isMultiplayerMode()) showFrameCopy();
  }
  mModel->mModel->entry();
  if (mOwner != nullptr) ++mOwner->mEnteredBoxes;
}

// Points the surface's texture at a copy of the frame buffer and sets the matrix that maps it.
// gameSystem must not be null here, which doEntry makes sure of.
void AABBWaterBox::showFrameCopy() {
  if (mFbMaterialIndex < 0 || mMaterialTable == nullptr) return;
  Q3DMaterial* material = mMaterialTable->getMaterialNodePointer(static_cast<std::uint16_t>(mFbMaterialIndex));
  if (material == nullptr || material->mTevBlock == nullptr) return;
  BaseGameSection* section = gameSystem->mSection;
  auto* story = gameSystem->isMode(kModeStory) ? dynamic_cast<SingleGameSection*>(section) : nullptr;
  // The section's own copy is used in the load state of a story game; other cases take the game
  // system's.
  const bool ownCopy =
      story != nullptr && story->mCurrentState != nullptr && story->mCurrentState->mId == SingleGame::kLoadState;
  const QUTTexture* copy =
      ownCopy ? story->mFbTexture : static_cast<const QUTTexture*>(gameSystem->mFrameBufferTexture);
  if (copy == nullptr || copy->getHeader() == nullptr) return;

  // The section's own copy is shown as it is; the game system's through
  // the camera's projection, each point of the surface taking the pixel
  // that lay behind it on the screen: s = (x / w + 1) / 2, t = (1 - y / w) / 2.
  float effect[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
                        {0.0f, 0.0f, 0.0f, 1.0f}};
  Graphics* graphics = section != nullptr ? section->mGraphics : nullptr;
  Viewport* viewport = graphics != nullptr ? graphics->mCurrentViewport : nullptr;
  if (viewport == nullptr && graphics != nullptr) viewport = graphics->getViewport(0);
  Camera* camera = viewport != nullptr ? viewport->mCamera : nullptr;
  if (!ownCopy && camera != nullptr) {
    const float(&p)[4][4] = camera->mProjectionMatrix;
    for (int c = 0; c < 4; ++c) {
      // Half of the w row is added so that the offset survives the divide by w, which row 2
      // supplies. x / w = 0.5 gives s = 0.75, and y / w = 0.5 gives t = 0.25.
      effect[0][c] = 0.5f * p[0][c] + 0.5f * p[3][c];
      effect[1][c] = -0.5f * p[1][c] + 0.5f * p[3][c];
      effect[2][c] = p[3][c];
      effect[3][c] = c == 3 ? 1.0f : 0.0f;
    }
  }
  if (Q3DTexMtx* matrix = material->mTexGenBlock != nullptr ? material->mTexGenBlock->getTexMtx(0) : nullptr) {
    std::memcpy(matrix->mEffect, effect, sizeof effect);
  }
  const Q3DTexture* textures = mMaterialTable->getTexture();
  const std::uint16_t texNo = material->mTevBlock->getTexNo(0);
  const std::uint8_t* entry = textures != nullptr && texNo != 0xFFFF ? textures->getImage(texNo) : nullptr;
  // The model data's texture headers are the loaded file's own bytes.
  if (entry != nullptr && pointTextureAtCopy(const_cast<std::uint8_t*>(entry), copy->getHeader()) &&
      mOwner != nullptr) {
    ++mOwner->mCopiedFrames;
  }
}

void AABBWaterBox::doSetView(int viewportNo) {
  if (mModel != nullptr) mModel->setCurrentViewNo(static_cast<std::uint32_t>(viewportNo));
}

void AABBWaterBox::doViewCalc() {
  if (mModel != nullptr) mModel->viewCalc();
}

SeaMgr::SeaMgr() {
  const WaterModelFiles& files =
      gameSystem != nullptr && gameSystem->isMultiplayerMode() ? kTwoPlayerWater : kOnePlayerWater;
  QKRArchive* archive = QKRArchive::mount(files.archive, QKRArchive::kMountMem, nullptr, 1);
  if (archive == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  void* model = archive->loadByPath(files.model);
  const std::int32_t modelSize = model != nullptr ? archive->dataSize(model) : 0;
  // When loading fails the pointer is null, which attachModel accepts, so boxes can still be
  // added.
  mModelData = model != nullptr && modelSize > 0
                   ? Q3DModelLoader::loadModel(model, static_cast<std::uint32_t>(modelSize), files.loaderFlags)
                   : nullptr;
  if (mModelData == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  SysShape::Model::enableMaterialAnimStatic(mModelData, 0);
  void* animation = archive->loadByPath(files.animation);
  if (animation == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mTexAnimation = new Sys::MatTexAnimation();
  if (mTexAnimation != nullptr) {
    mTexAnimation->attachResource(animation, static_cast<std::uint32_t>(archive->dataSize(animation)),
                                  mModelData);
  }
}

SeaMgr::~SeaMgr() {
  CNode* node = mNode.getChild();
  while (node != nullptr) {
    CNode* next = node->getNext();
    delete static_cast<AABBWaterBox*>(static_cast<TObjectNode<WaterBox>*>(node)->mObject);
    node = next;
  }
  delete mTexAnimation;
}

// create goes first, because addWaterBox sizes the model from the extents.
AABBWaterBox* SeaMgr::newBox(const Vector3f& min, const Vector3f& max) {
  auto* box = new AABBWaterBox();
  if (box == nullptr) return nullptr;
  box->create(min, max);
  addWaterBox(box);
  return box;
}

void SeaMgr::addWaterBox(AABBWaterBox* box) {
  add(box);
  box->mOwner = this;
  box->attachModel(mModelData, mTexAnimation, kModelSize);
}

void SeaMgr::read(RamStream& stream) {
  stream.readInt();
  const int count = stream.readInt();
  const int remaining = stream.getRemaining();
  // Six numbers of at least two bytes each a box.
  if (stream.hasBadNumber() || count < 0 || (remaining >= 0 && count > remaining / 12 + 1)) {
    Sys::panic(kFile, __LINE__, "water file of %d boxes does not fit the %d bytes left\n", count, remaining);
    return;
  }
  // Boxes already present are counted so that a refused file takes back its own boxes and leaves
  // those.
  const int before = getChildCount();
  for (int i = 0; i < count; ++i) {
    float values[6];
    bool whole = true;
    for (float& value : values) {
      // Each number is looked for before it is read: a box cut short is
      // refused here rather than by the stream's end of data.
      whole = stream.isText() ? stream.isTokenAhead() : stream.getRemaining() >= 4;
      if (!whole) break;
      value = stream.readFloat();
    }
    if (!whole || stream.hasBadNumber() || stream.hasFailed()) {
      // None of the file's boxes are kept.
      dropBoxesAfter(before);
      Sys::panic(kFile, __LINE__, "water file refused: box %d of %d is %s\n", i + 1, count,
                 whole ? "not six numbers" : "cut short");
      return;
    }
    newBox(Vector3f(values[0], values[1], values[2]), Vector3f(values[3], values[4], values[5]));
  }
}

// Removes the boxes from place kept on: 5 boxes with kept = 2 lose places 2, 3 and 4. This relies
// on new boxes joining at the end of the list.
void SeaMgr::dropBoxesAfter(int kept) {
  int index = 0;
  CNode* node = mNode.getChild();
  while (node != nullptr) {
    CNode* next = node->getNext();
    if (index++ >= kept) {
      auto* box = static_cast<AABBWaterBox*>(static_cast<TObjectNode<WaterBox>*>(node)->mObject);
      // Unlinked before the delete, or the list would hold a freed box.
      removeWaterBox(box);
      delete box;
    }
    node = next;
  }
}

void SeaMgr::addWaterBoxes(SeaMgr& local, const Matrix34& matrix) {
  local.forEach([&](WaterBox& water) {
    auto& box = static_cast<AABBWaterBox&>(water);
    // The four corners cover the footprint, and box.mMax alone carries the top height. That is
    // enough for a turn about the y axis, where x and z do not depend on y.
    const Vector3f corners[4] = {box.mMin, Vector3f(box.mMin.x, box.mMin.y, box.mMax.z), box.mMax,
                                 Vector3f(box.mMax.x, box.mMin.y, box.mMin.z)};
    // Starts inside out so the first corner replaces both; corners are expected within 32768 of
    // the origin.
    Vector3f min(32768.0f, 32768.0f, 32768.0f), max(-32768.0f, -32768.0f, -32768.0f);
    for (const Vector3f& corner : corners) {
      const Vector3f p = matrix.mtxMult(corner);
      min = Vector3f(p.x < min.x ? p.x : min.x, p.y < min.y ? p.y : min.y, p.z < min.z ? p.z : min.z);
      max = Vector3f(p.x > max.x ? p.x : max.x, p.y > max.y ? p.y : max.y, p.z > max.z ? p.z : max.z);
    }
    // A quarter turn taking (x, z) to (z, -x) makes x 0 to 10, z 0 to 20 into x 0 to 20, z -10 to
    // 0. The new box starts still, even if the local one was draining.
    newBox(min, max);
  });
}

// The first match in list order wins, enabled or not; refreshWater checks mEnabled itself.
WaterBox* SeaMgr::findWater(const Sys::Sphere& sphere) {
  for (CNode* n = mNode.getChild(); n != nullptr; n = n->getNext()) {
    WaterBox* box = static_cast<TObjectNode<WaterBox>*>(n)->mObject;
    if (box->inWater(sphere)) return box;
  }
  return nullptr;
}

// Ignores height, so a spot above the surface still matches, as does one in a box whose water has
// partly drained.
WaterBox* SeaMgr::findWater2(const Sys::Sphere& sphere) {
  for (CNode* n = mNode.getChild(); n != nullptr; n = n->getNext()) {
    WaterBox* box = static_cast<TObjectNode<WaterBox>*>(n)->mObject;
    if (box->inWaterFootprint(sphere)) return box;
  }
  return nullptr;
}

void SeaMgr::update() {
  bool drained = false;
  CNode* node = mNode.getChild();
  while (node != nullptr) {
    // A box that finishes draining leaves the list inside its update.
    CNode* next = node->getNext();
    drained |= static_cast<TObjectNode<WaterBox>*>(node)->mObject->update();
    node = next;
  }
  // Done once after the walk, however many boxes drained: refreshWater searches for water again,
  // and drained boxes must be off the list by then.
  if (drained && mapMgr != nullptr && mapMgr->mRouteMgr != nullptr) mapMgr->mRouteMgr->refreshWater();
}

}  // namespace Game
