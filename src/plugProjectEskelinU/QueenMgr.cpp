// The Queen's manager: its objects and parameters, its model whose
// materials draw in their second band, and the texture animation every
// Queen loops.
#include "Game/Queen.h"

#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/ShapeModel.h"

namespace Game::Queen {

namespace {
// Loads what the Queens share and builds each model from it. loadModelData must succeed before
// loadTexData, which attaches the animation to the loaded model data, and before createModel. Each
// Queen then reads mTexAnimation in its onInit.
constexpr const char* kFile = "plugProjectEskelinU/QueenMgr";
// Where the game's own report of a missing texture animation points.
constexpr int kNoTexAnimationLine = 108;
constexpr const char* kTexAnimationPath = "/enemy/data/Queen/queenvodizo_model.btk";
constexpr std::uint32_t kBmdFlags = 0x1240030u;
}  // namespace

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) {
  setName("クィーンチャッピーマネージャ");
}

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

SysShape::Model* Mgr::createModel() {
  // Without model data there is no model, so the caller gets null.
  if (mModelData == nullptr) return nullptr;
  return new SysShape::Model(mModelData, 0x40000, mModelType);
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // An empty resource gives null instead of reaching the loader.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  Q3DMaterialTable& materials = mModelData->getMaterialTable();
  for (std::uint16_t i = 0; i < materials.getMaterialNum(); ++i) {
    Q3DMaterial* m = materials.getMaterialNodePointer(i);
    // Replaces bits 12 to 15 with 2 and keeps the rest: 0x1240 becomes 0x2240.
    if (m != nullptr) m->mMode = (m->mMode & ~0xF000u) | 0x2000u;
  }
}

void Mgr::loadTexData() {
  LoadResource::Node* node = nullptr;
  if (LoadResource::gLoadResourceMgr != nullptr && mModelData != nullptr) {
    // The model data is prepared for material animation before one is attached to it.
    SysShape::Model::enableMaterialAnimStatic(mModelData, 0);
    LoadResource::Request request(kTexAnimationPath);
    node = LoadResource::gLoadResourceMgr->load(request);
  }
  // Missing model data, a missing loader and a failed load all end here, and mTexAnimation is not
  // set.
  if (node == nullptr || node->mBuffer == nullptr) {
    Sys::panic(kFile, kNoTexAnimationLine, "T2Assert");
    return;
  }
  mTexAnimation = new Sys::MatTexAnimation();
  mTexAnimation->attachResource(node->mBuffer, node->mSize, mModelData);
}

}  // namespace Game::Queen
