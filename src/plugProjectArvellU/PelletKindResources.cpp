// What each pellet kind sets up for a floor: its pool of objects, the
// files of its configs, for number pellets and fruit the pool of models
// whose material colour each pellet rewrites every frame, and the pool of
// its pellets' collision parts.
#include "Game/PelletMgr.h"

#include "Game/CollPart.h"

#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

constexpr int kPoolModels = 64;
constexpr std::uint32_t kPoolModelFlags = 0x80000;
constexpr std::uint32_t kSingleSharedLists = 0x40000;
constexpr int kCollParts = 128;
constexpr int kTreasureCollParts = 256;

// Heap-status brackets around a kind's setup (the hooks only mark it).
class HeapStatus {
 public:
  explicit HeapStatus(const char* label) : mLabel(label) {
    if (sys != nullptr) sys->heapStatusBegin(mLabel);
  }
  ~HeapStatus() {
    if (sys != nullptr) sys->heapStatusEnd(mLabel);
  }
  HeapStatus(const HeapStatus&) = delete;
  HeapStatus& operator=(const HeapStatus&) = delete;

 private:
  const char* mLabel;
};

void singleBufferSharedLists(Q3DModelData* data) {
  if (data != nullptr) data->allocSharedDisplayLists(kSingleSharedLists);
}

// A pool model whose material lists are made once and locked; each frame
// only the diff lists the flags select are rewritten. With `texMatrices`
// every shape packet first gets the texture matrices its material
// generates.
void lockMaterials(SysShape::Model* shape, std::uint32_t diffFlags, bool texMatrices) {
  Q3DModel* model = shape != nullptr ? shape->mModel : nullptr;
  if (model == nullptr) return;
  if (texMatrices) model->allocDiffTexMatrices(0);
  model->allocDiffDisplayLists(diffFlags);
  model->calc();
  model->calcMaterial();
  model->makeMaterialDisplayLists();
  model->lockMaterialPackets();
}

}  // namespace

namespace PelletNumber {

void Mgr::setupResources() {
  const HeapStatus status("NumberPellet");
  alloc(mObjectCount);
  // The four sizes are always there; a list with fewer has only those.
  getConfigList();
  for (int i = 0; i < 4 && i < mConfigCount; ++i) setUse(i);
  loadUsedResources("pellet_texts.szs");
  for (int i = 0; i < 4; ++i) singleBufferSharedLists(getModelData(i));
  createModelMgr(kPoolModels, kPoolModelFlags);
  createCollPartMgr(kCollParts);
}

void Mgr::onCreatePoolModel(SysShape::Model* model) { lockMaterials(model, 0x1000200, true); }

}  // namespace PelletNumber

namespace PelletCarcass {

void Mgr::setupResources() {
  const HeapStatus status("Carcass");
  alloc(mObjectCount);
  loadResources();
  createCollPartMgr(kCollParts);
}

}  // namespace PelletCarcass

namespace PelletFruit {

void Mgr::setupResources() {
  const HeapStatus status("PelletFruit");
  alloc(mObjectCount);
  loadResources();
  singleBufferSharedLists(getModelData(0));
  createModelMgr(kPoolModels, kPoolModelFlags);
  createCollPartMgr(kCollParts);
}

void Mgr::onCreatePoolModel(SysShape::Model* model) { lockMaterials(model, 0x1000000, false); }

}  // namespace PelletFruit

namespace PelletOtakara {

void Mgr::setupResources() {
  const HeapStatus status("Otakara");
  alloc(mObjectCount);
  loadUsedResources("otakara_texts.szs");
  createCollPartMgr(kTreasureCollParts);
}

}  // namespace PelletOtakara

namespace PelletItem {

void Mgr::setupResources() {
  const HeapStatus status("Equipment");
  alloc(mObjectCount);
  loadUsedResources("item_texts.szs");
  createCollPartMgr(kCollParts);
}

}  // namespace PelletItem

}  // namespace Game
