// Fuzz target: model files come from the user's disc image and from mods.
// The input is a whole model or material-table image in disc order, copied
// onto a kit heap and given to every load path; what loads is then walked
// (joint tree, materials and their blocks, shapes, matrix groups, display
// lists, names). A malformed file must be refused, never read or written
// outside its image.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRTestHooks.h"
#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "vesper/os/memory.h"
#include "vesper/vd/vd.h"
#include "vesper/vx/display_list.h"
#include "vesper/vx/shadow.h"

namespace {

constexpr std::uint32_t kArena = 16u << 20;
// Volatile, so the compiler must perform each read and write of it; values folded into it keep the
// loads that produced them from being optimised away.
volatile std::uint32_t gSink;

// Accepts null, so callers can pass table entries unchecked. Each block pointer is tested on its
// own, because a material may lack one block and still have the others.
void touchMaterial(const Q3DMaterial* m) {
  if (m == nullptr) return;
  gSink = gSink + m->mIndex + m->mDiffFlag;
  if (m->mTevBlock != nullptr) gSink = gSink + m->mTevBlock->getTevStageNum();
  if (m->mColorBlock != nullptr) gSink = gSink + m->mColorBlock->getCullMode();
  if (m->mTexGenBlock != nullptr) gSink = gSink + m->mTexGenBlock->getTexGenNum();
  if (m->mShape != nullptr) gSink = gSink + m->mShape->mIndex;
}

void touchTable(const Q3DMaterialTable& t) {
  for (std::uint16_t i = 0; i < t.getMaterialNum(); ++i) touchMaterial(t.getMaterialNodePointer(i));
  if (t.mMaterialName != nullptr) {
    for (std::uint16_t i = 0; i < t.mMaterialName->getCount(); ++i) {
      // An empty name still has its terminator at n[0], so reading one character is valid for
      // every non-null name.
      if (const char* n = t.mMaterialName->getName(i)) gSink = gSink + static_cast<std::uint8_t>(n[0]);
    }
  }
  if (const Q3DTexture* tex = t.getTexture()) {
    // Index 31 is the last byte of an image's first 32, so each image needs at least that many
    // readable bytes.
    for (std::uint32_t i = 0; i < tex->getNum(); ++i) gSink = gSink + tex->getImage(i)[31];
  }
}

// Siblings are walked by the loop and children by recursion, so only nesting uses stack. Children
// of a joint at depth 2048 are not visited; the sibling loop has no such bound and ends only at a
// null link.
void touchJoints(const Q3DJoint* joint, int depth) {
  for (; joint != nullptr; joint = joint->getYounger()) {
    gSink = gSink + joint->mKind + static_cast<std::uint32_t>(joint->mTransformInfo.rotX);
    for (const Q3DMaterial* m = joint->getMesh(); m != nullptr; m = m->mNext) touchMaterial(m);
    if (depth < 2048) touchJoints(joint->getChild(), depth + 1);
  }
}

// Builds every material's display list within its counted size (an
// overflow is a sizing fault and aborts) and draws every shape into a
// recording.
void drawModel(Q3DModelData* data) {
  vesper::vd::set_overflow_callback(nullptr);
  q3dSys.reset();
  q3dShapeState.reset();
  q3dSys.mTexture = data->getMaterialTable().getTexture();
  q3dSys.mModelData = data;
  const Q3DMaterialTable& t = data->getMaterialTable();
  for (std::uint16_t i = 0; i < t.getMaterialNum(); ++i) {
    Q3DMaterial* m = t.getMaterialNodePointer(i);
    Q3DDisplayListObj list;
    // A material whose list can't be allocated is skipped, and the loop goes on with the next. The
    // list object is new for each material, so no size carries over.
    if (list.allocSingle(m->countDisplayListSize()) != 0 || list.getDisplayList(0) == nullptr) {
      continue;
    }
    m->makeDisplayListInto(&list);
  }
  // Static storage keeps 64 KiB off the stack; each call records over the same bytes.
  static std::uint8_t recording[64 * 1024];
  vesper::vx::begin_display_list(recording, sizeof recording);
  const Q3DShapeTable& shapes = data->getShapeTable();
  for (std::uint16_t i = 0; i < shapes.getShapeNum(); ++i) {
    if (Q3DShape* shape = shapes.getShapeNodePointer(i)) shape->draw();
  }
  vesper::vx::end_display_list();
  q3dSys.reset();
  q3dShapeState.reset();
}

void touchModel(Q3DModelData* data) {
  if (data == nullptr) return;
  drawModel(data);
  const Q3DJointTree& tree = data->getJointTree();
  touchJoints(tree.getRootNode(), 0);
  const Q3DDrawMtxData& d = tree.mDrawMtxData;
  for (std::uint16_t i = 0; i < d.mDrawMtxNum; ++i) {
    // One index serves three parallel arrays, so mDominantJoints, held by the tree, needs as many
    // entries as the draw-matrix data.
    gSink = gSink + d.mKindFlags[i] + d.mIndices[i] + tree.mDominantJoints[i];
  }
  touchTable(data->getMaterialTable());
  const Q3DShapeTable& shapes = data->getShapeTable();
  for (std::uint16_t i = 0; i < shapes.getShapeNum(); ++i) {
    const Q3DShape* shape = shapes.getShapeNodePointer(i);
    if (shape == nullptr) continue;
    // Entries are 8 bytes apart with the attribute in the first 4. No count is stored here: the
    // walk stops only at attribute 255, so a list holding just that entry ends at once.
    for (const std::uint8_t* a = shape->mVtxDesc;; a += 8) {
      std::uint32_t attribute;
      std::memcpy(&attribute, a, 4);
      if (attribute == 255) break;
    }
    for (std::uint16_t g = 0; g < shape->getMtxGroupNum(); ++g) {
      const Q3DShapeDraw* draw = shape->getShapeDraw(g);
      // The size test comes first because mSize - 1 has no valid element when the list is empty.
      // For a size of 96, bytes 0 and 95 are read.
      if (draw->mSize != 0) gSink = gSink + draw->mList[0] + draw->mList[draw->mSize - 1];
      if (const Q3DShapeMtx* mtx = shape->getShapeMtx(g)) {
        for (std::uint32_t k = 0; k < mtx->matrixSlotCount(); ++k) gSink = gSink + mtx->matrixIndex(k);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // Allocated once and reused by every input. The size is a multiple of the 4096 alignment, as
  // aligned_alloc expects.
  static char* arena = static_cast<char*>(std::aligned_alloc(4096, kArena));
  // The comma expression runs init once, on the first input, and yields true whatever init
  // returns.
  static const bool vxReady = (vesper::vx::init(nullptr, 0), true);
  (void)vxReady;
  const auto length = static_cast<std::uint32_t>(size);
  for (int path = 0; path < 6; ++path) {
    // Each path starts from reset state, a new root heap and a new image copy, so changes a loader
    // makes in place don't reach the next path. The arena bounds must be set before createRoot.
    QKRTestHooks::resetProcessState();
    vesper::os::set_arena_lo(arena);
    vesper::os::set_arena_hi(arena + kArena);
    if (QKRExpHeap::createRoot(2, false) == nullptr) return 0;
    // Empty input still gets a 32-byte block, while the loaders are told its length is 0.
    auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(length == 0 ? 32 : length, 32, nullptr));
    if (image == nullptr) return 0;
    if (size != 0) std::memcpy(image, data, size);
    switch (path) {
      case 0: touchModel(Q3DModelLoader::loadModel(image, length, 0)); break;
      case 1: touchModel(Q3DModelLoader::loadModel(image, length, 0x00200110)); break;
      case 2: {
        Q3DModelLoader_v26 loader;
        if (const Q3DMaterialTable* t = loader.loadMaterialTable(image, length)) touchTable(*t);
        break;
      }
      case 3: {
        Q3DModelLoader_v21 loader;
        if (const Q3DMaterialTable* t = loader.loadMaterialTable(image, length)) touchTable(*t);
        // This load gets the same image without a new copy, so it sees whatever the material-table
        // load above left in it.
        touchModel(Q3DModelLoader::loadBinaryDisplayList(image, length, 0));
        break;
      }
      case 4: touchModel(Q3DModelLoader::loadBinaryDisplayList(image, length, 0x3000)); break;
      case 5: touchModel(Q3DModelLoader::loadBinaryDisplayList(image, length, 0x2000)); break;
    }
  }
  QKRTestHooks::resetProcessState();
  return 0;
}
