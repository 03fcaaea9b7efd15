// The game's model instance over the kit model.
#include "sysVTU/ShapeModel.h"

#include <new>

#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DJointTree.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialAnm.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"

namespace SysShape {

namespace {
constexpr const char* kFile = "src\\sysVTU\\sysShapeModel";
// Tested in the model data's flags, where it reverses the meaning of sViewCalcMode in
// isViewCalcImmediate.
constexpr std::uint32_t kDeferredViews = 0x10;
constexpr std::uint32_t kShapeHidden = 0x1;
// Has the same value as kDeferredViews but belongs to another flag word, that of the shape
// packets.
constexpr std::uint32_t kPacketFlag = 0x10;
}  // namespace

std::uint8_t Model::sViewCalcMode = 0;

Joint::~Joint() = default;

// The pointer leads into the kit model's matrix buffer and is no copy, so writing through it
// changes the joint itself. The cast relies on Matrix34 having the same layout as the buffer's
// entries.
Matrix34* Joint::getWorldMatrix() {
  if (mModel == nullptr || mModel->mModel == nullptr) return nullptr;
  Q3DMtxBuffer* buffer = mModel->mModel->getMtxBuffer();
  if (buffer == nullptr || buffer->mJointMtx == nullptr) return nullptr;
  return reinterpret_cast<Matrix34*>(&buffer->mJointMtx[mIndex]);
}

// Builds the kit model and one Joint for each kit joint in heap blocks, then links the joints into
// a tree. mReady is set only when all of it went through; the early returns, null data included,
// leave before that.
Model::Model(Q3DModelData* data, std::uint32_t flags, std::uint32_t mtxCalcMode) {
  void* block = QKRHeap::alloc(sizeof(Q3DModel), 4, nullptr);
  if (block == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mModel = new (block) Q3DModel();
  mModel->initialize();
  if (data == nullptr) return;
  mModel->setModelData(data, flags, mtxCalcMode);
  Q3DJointTree& tree = data->getJointTree();
  mJointCount = tree.getJointNum();
  if (mJointCount > 0) {
    void* joints = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(Joint)) *
                                      static_cast<std::uint32_t>(mJointCount),
                                  4, nullptr);
    if (joints == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      // The count must match the array. Left as it was, the destructor and the index checks would
      // reach for joints that do not exist.
      mJointCount = 0;
      return;
    }
    mJoints = static_cast<Joint*>(joints);
    for (int i = 0; i < mJointCount; ++i) {
      Joint* joint = new (&mJoints[i]) Joint();
      Q3DJoint* kit = tree.getJointNodePointer(static_cast<std::uint16_t>(i));
      joint->mKitJoint = kit;
      joint->mModel = this;
      joint->mIndex = i;
      if (tree.mJointName != nullptr) {
        const char* name = tree.mJointName->getName(static_cast<std::uint16_t>(i));
        if (name != nullptr) joint->setName(name);
      }
      if (kit != nullptr) {
        joint->mMin = Vector3f(kit->mMin[0], kit->mMin[1], kit->mMin[2]);
        joint->mMax = Vector3f(kit->mMax[0], kit->mMax[1], kit->mMax[2]);
      }
    }
    // All joints have to be constructed first, since the links can point to any element of the
    // array.
    buildJointTree(0, nullptr);
  }
  mReady = 1;
  // The kit joints belong to the model data, so this clears the calculators for every model built
  // on the same data.
  clearJointCalcs();
}

// The joints were constructed in place in one block, so each destructor is called by hand before
// the block is freed. The kit model is taken down in the same two steps.
Model::~Model() {
  for (int i = 0; i < mJointCount; ++i) mJoints[i].~Joint();
  QKRHeap::freeFromAnyHeap(mJoints);
  if (mModel != nullptr) {
    mModel->~Q3DModel();
    QKRHeap::freeFromAnyHeap(mModel);
  }
}

// The tree walks children and younger siblings iteratively along each
// sibling chain, recursing only into children.
void Model::buildJointTree(int index, Joint* parent) {
  while (index >= 0 && index < mJointCount) {
    Joint& joint = mJoints[index];
    joint.mParent = parent;
    Q3DJoint* kit = joint.mKitJoint;
    if (kit == nullptr) return;
    if (Q3DJoint* child = kit->getChild()) {
      if (child->getJntNo() < mJointCount) {
        // If joint 0 has child 1 with younger sibling 2, joint 0 gets 1 as its child, joint 1 gets
        // 2 as its next, and both get 0 as their parent. Numbers outside the array are not
        // followed.
        joint.mChild = &mJoints[child->getJntNo()];
        buildJointTree(child->getJntNo(), &joint);
      }
    }
    Q3DJoint* younger = kit->getYounger();
    if (younger == nullptr || younger->getJntNo() >= mJointCount) return;
    joint.mNext = &mJoints[younger->getJntNo()];
    index = younger->getJntNo();
  }
}

Matrix34* Model::getMatrix(int index) {
  if (index == -1 || mJointCount == 0 || index < 0 || index >= mJointCount) return nullptr;
  return mJoints[index].getWorldMatrix();
}

// One visible viewport whose camera sees the sphere is enough. Without current graphics the model
// counts as not visible. The answer is also kept in mVisible.
bool Model::updateVisibility(const Sys::Sphere& sphere) {
  Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
  if (graphics != nullptr) {
    for (int i = 0; i < graphics->mViewportCount; ++i) {
      Viewport* viewport = graphics->getViewport(i);
      if (viewport == nullptr || !viewport->isVisible() || viewport->mCamera == nullptr) continue;
      if (viewport->mCamera->isVisible(sphere)) {
        mVisible = 1;
        return true;
      }
    }
  }
  mVisible = 0;
  return false;
}

// The flag sits on the shapes of the model data, so hiding a joint shows in every model that
// shares the data. A joint can have several materials, and each one's shape is switched.
void Model::showJointByIndex(bool show, int index) {
  if (index < 0 || index >= mJointCount || mJoints[index].mKitJoint == nullptr) return;
  for (Q3DMaterial* m = mJoints[index].mKitJoint->getMesh(); m != nullptr; m = m->mNext) {
    if (m->mShape == nullptr) continue;
    if (show) {
      m->mShape->offFlag(kShapeHidden);
    } else {
      m->mShape->onFlag(kShapeHidden);
    }
  }
}

void Model::showJoint(bool show, Joint* joint) {
  if (joint != nullptr) showJointByIndex(show, joint->mIndex);
}

void Model::hideAll() {
  for (int i = 0; i < mJointCount; ++i) showJointByIndex(false, i);
}

void Model::showAll() {
  for (int i = 0; i < mJointCount; ++i) showJointByIndex(true, i);
}

// Packets are fetched from the kit model, unlike the shapes that showJointByIndex changes through
// the model data.
void Model::setShapePacketFlag() {
  if (mModel == nullptr || mModel->getModelData() == nullptr) return;
  const std::uint16_t shapes = mModel->getModelData()->getShapeTable().getShapeNum();
  for (std::uint16_t i = 0; i < shapes; ++i) {
    if (Q3DShapePacket* packet = mModel->getShapePacket(i)) packet->mFlags |= kPacketFlag;
  }
}

void Model::clearShapePacketFlag() {
  if (mModel == nullptr || mModel->getModelData() == nullptr) return;
  const std::uint16_t shapes = mModel->getModelData()->getShapeTable().getShapeNum();
  for (std::uint16_t i = 0; i < shapes; ++i) {
    if (Q3DShapePacket* packet = mModel->getShapePacket(i)) packet->mFlags &= ~kPacketFlag;
  }
}

std::uint16_t Model::getJointIndex(const char* name) {
  if (mModel == nullptr || mModel->getModelData() == nullptr) return kNoJoint;
  const QUTNameTab* names = mModel->getModelData()->getJointTree().mJointName;
  if (names == nullptr) return kNoJoint;
  // The cast keeps 16 bits, so an index of -1 comes out as 65535.
  return static_cast<std::uint16_t>(names->getIndex(name));
}

Joint* Model::getJoint(const char* name) {
  const std::uint16_t index = getJointIndex(name);
  // The range test is what turns a failed lookup into null, as long as the index for it is not
  // below the joint count.
  return index < mJointCount ? &mJoints[index] : nullptr;
}

void Model::clearJointCalcs() {
  for (int i = 0; i < mJointCount; ++i) {
    if (mJoints[i].mKitJoint != nullptr) mJoints[i].mKitJoint->mMtxCalc = nullptr;
  }
}

// Mode 0 gives each material its own animation block, mode 1 panics and other modes do nothing.
// The blocks hang on the model data's materials, so all models using that data see them.
void Model::enableMaterialAnimStatic(Q3DModelData* data, int mode) {
  if (mode == 1) {
    Sys::panic(kFile, __LINE__, "manda\n");
    return;
  }
  if (mode != 0 || data == nullptr) return;
  Q3DMaterialTable& table = data->getMaterialTable();
  for (std::uint16_t i = 0; i < table.getMaterialNum(); ++i) {
    Q3DMaterial* material = table.getMaterialNodePointer(i);
    if (material == nullptr) continue;
    material->change();
    void* block = QKRHeap::alloc(sizeof(Q3DMaterialAnm), 4, nullptr);
    if (block == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    material->mMaterialAnm = new (block) Q3DMaterialAnm();
  }
}

void Model::enableMaterialAnim(int mode) {
  enableMaterialAnimStatic(mModel != nullptr ? mModel->getModelData() : nullptr, mode);
  mMaterialAnimEnabled = 1;
}

// Takes the midpoint between the max corner and the min corner that lie farthest from the origin;
// they may come from different joints. With boxes from (-2,0,0) to (1,0,0) and from (0,0,0) to
// (4,0,0), the corners are (4,0,0) and (-2,0,0) and the centre is (1,0,0).
void Model::getRoughCenter(Vector3f& out) {
  if (mJointCount == 0) {
    out = Vector3f(0.0f, 0.0f, 0.0f);
    return;
  }
  int maxIndex = 0;
  int minIndex = 0;
  // Starting below zero lets a corner at the origin, with length 0, still be chosen.
  float maxLength = -1.0f;
  float minLength = -1.0f;
  for (int i = 0; i < mJointCount; ++i) {
    const Q3DJoint* kit = mJoints[i].mKitJoint;
    if (kit == nullptr) continue;
    const float lMax = length(Vector3f(kit->mMax[0], kit->mMax[1], kit->mMax[2]));
    const float lMin = length(Vector3f(kit->mMin[0], kit->mMin[1], kit->mMin[2]));
    if (lMax > maxLength) maxLength = lMax, maxIndex = i;
    if (lMin > minLength) minLength = lMin, minIndex = i;
  }
  const Q3DJoint* a = mJoints[maxIndex].mKitJoint;
  const Q3DJoint* b = mJoints[minIndex].mKitJoint;
  // Happens when no joint has a kit joint: both indexes are then still 0.
  if (a == nullptr || b == nullptr) {
    out = Vector3f(0.0f, 0.0f, 0.0f);
    return;
  }
  out = (Vector3f(a->mMax[0], a->mMax[1], a->mMax[2]) + Vector3f(b->mMin[0], b->mMin[1], b->mMin[2])) *
        0.5f;
}

// Gives the smaller of two estimates: the largest distance from the rough centre to a box corner,
// and the largest radius stored in a joint. If the corners reach 3 and the largest radius is 2.5,
// the result is 2.5.
float Model::getRoughBoundRadius() {
  if (mJointCount == 0) return 0.0f;
  Vector3f centre;
  getRoughCenter(centre);
  float corners = 0.0f;
  float radius = 0.0f;
  for (int i = 0; i < mJointCount; ++i) {
    const Q3DJoint* kit = mJoints[i].mKitJoint;
    if (kit == nullptr) continue;
    const float dMin = length(Vector3f(kit->mMin[0], kit->mMin[1], kit->mMin[2]) - centre);
    const float dMax = length(Vector3f(kit->mMax[0], kit->mMax[1], kit->mMax[2]) - centre);
    if (dMin > corners) corners = dMin;
    if (dMax > corners) corners = dMax;
    if (kit->mRadius > radius) radius = kit->mRadius;
  }
  return corners < radius ? corners : radius;
}

bool Model::isViewCalcImmediate() {
  const Q3DModelData* data = mModel != nullptr ? mModel->getModelData() : nullptr;
  const bool deferredData = data != nullptr && (data->getFlags() & kDeferredViews) != 0;
  // The two conditions cancel each other. Ordinary data is calculated at once when the mode is
  // nonzero, deferred data when it is zero; the other two combinations make viewCalc() do nothing.
  return (sViewCalcMode != 0) != deferredData;
}

void Model::viewCalc() {
  if (mModel != nullptr && isViewCalcImmediate()) mModel->viewCalc();
}

// Data flagged as deferred keeps its view number, whatever the caller asks for.
void Model::setCurrentViewNo(std::uint32_t view) {
  const Q3DModelData* data = mModel != nullptr ? mModel->getModelData() : nullptr;
  if (data == nullptr || (data->getFlags() & kDeferredViews) != 0) return;
  if (Q3DMtxBuffer* buffer = mModel->getMtxBuffer()) buffer->setCurrentViewNo(view);
}

}  // namespace SysShape
