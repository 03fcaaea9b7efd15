// The FireVodizo's manager: its objects, parameters, model and fire
// animations.
#include "Game/FireVodizo.h"

#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/ShapeModel.h"

namespace Game::FireVodizo {

namespace {
// Builds what the FireVodizos share: the model data with its material modes adjusted, and the
// texture and colour animations that each object starts in its onInit. The animations are attached
// to the model data, so loadTexData does nothing unless that data has been loaded first.
constexpr const char* kFile = "plugProjectEskelinU/FireVodizoMgr";
constexpr std::uint32_t kBmdFlags = 0x1240030u;
// The lines the reports of a missing animation name.
constexpr int kNoTexAnimationLine = 66;
// Passed to the panic as a fixed number, so it does not follow the code when lines move.
constexpr int kNoColourAnimationLine = 74;

// A missing load manager, a failed load and a node without a buffer all come back as null, so
// callers need one test only.
LoadResource::Node* load(const char* path) {
  if (LoadResource::gLoadResourceMgr == nullptr) return nullptr;
  LoadResource::Request request(path);
  LoadResource::Node* node = LoadResource::gLoadResourceMgr->load(request);
  return node != nullptr && node->mBuffer != nullptr ? node : nullptr;
}
}  // namespace

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("ヤキチャッピーマネージャ"); }

SysShape::Model* Mgr::createModel() {
  return mModelData != nullptr ? new SysShape::Model(mModelData, 0x40000, mModelType) : nullptr;
}

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  Q3DMaterialTable& materials = mModelData->getMaterialTable();
  for (std::uint16_t i = 0; i < materials.getMaterialNum(); ++i) {
    Q3DMaterial* material = materials.getMaterialNodePointer(i);
    // Replaces bits 12 to 15 with 2 and keeps the rest: 0x1004 becomes 0x2004.
    if (material != nullptr) material->mMode = (material->mMode & ~0xF000u) | 0x2000u;
  }
}

void Mgr::loadTexData() {
  if (mModelData == nullptr) return;
  // Done once on the shared model data, ahead of both attachments.
  SysShape::Model::enableMaterialAnimStatic(mModelData, 0);
  LoadResource::Node* tex = load(kTexAnimationPath);
  if (tex == nullptr) {
    Sys::panic(kFile, kNoTexAnimationLine, "T2Assert");
  } else {
    mTexAnimation = new Sys::MatTexAnimation();
    mTexAnimation->attachResource(tex->mBuffer, tex->mSize, mModelData);
  }
  LoadResource::Node* colour = load(kColourAnimationPath);
  if (colour == nullptr) {
    Sys::panic(kFile, kNoColourAnimationLine, "T2Assert");
  } else {
    // Handled apart from the texture animation, as an object's onInit tests each pointer by itself
    // and can start one without the other.
    mColourAnimation = new Sys::MatTevRegAnimation();
    mColourAnimation->attachResource(colour->mBuffer, colour->mSize, mModelData);
  }
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // An empty resource gives null without reaching the loader.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

}  // namespace Game::FireVodizo
