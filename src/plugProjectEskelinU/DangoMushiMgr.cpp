// The DangoMushi's manager: its model, shapes and the colour animation
// its objects loop on their material.
#include "Game/DangoMushi.h"

#include "Game/EnemyMaterial.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/ShapeModel.h"

namespace Game::DangoMushi {

namespace {

constexpr const char* kFile = "plugProjectEskelinU/DangoMushiMgr";
// The line the game's own report names for a missing colour animation.
constexpr int kMissingColourLine = 107;
// The only resource path loadTexData() asks for; the buffer behind it is attached to
// mColourAnimation.
constexpr const char* kColourPath = "/enemy/data/DangoMushi/dangomushi.brk";
constexpr std::uint32_t kBmdFlags = 0x1240030u;

}  // namespace

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) {
  setName("ダンゴムシマネージャ");
}

// The base class loads first because the loop needs mModelData, and a null one ends the method
// with nothing changed. Bits 12 to 15 of each shape's flags are then cleared before 0x2000 is set,
// so shape flags of 0x5001 go to 0x0001 and end as 0x2001. Setting without clearing would leave
// 0x7001.
void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  Q3DShapeTable& shapes = mModelData->getShapeTable();
  for (std::uint16_t i = 0; i < shapes.getShapeNum(); ++i) {
    Q3DShape* shape = shapes.getShapeNodePointer(i);
    if (shape == nullptr) continue;
    shape->offFlag(0xF000u);
    shape->onFlag(0x2000u);
  }
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // An empty resource gives nullptr without reaching the loader.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

SysShape::Model* Mgr::createModel() {
  if (mModelData == nullptr) return nullptr;
  auto* model = new SysShape::Model(mModelData, 0x80000, mModelType);
  // The wrapper is still returned when it holds no inner model; only the set-up below is skipped,
  // so a caller can get a Model whose mModel is null.
  if (model->mModel == nullptr) return model;
  Q3DModel& kit = *model->mModel;
  allocEnemyDiffDisplayLists(&kit, "body", 0x1000000u);
  // Writes an identity into the 3 by 4 base matrix: ones where r equals c, zeros elsewhere,
  // including the translation column. It must be filled in before calc() runs on the model.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) kit.mBaseMtx[r][c] = r == c ? 1.0f : 0.0f;
  }
  kit.calc();
  kit.lockMaterialPackets();
  return model;
}

void Mgr::loadTexData() {
  if (mModelData != nullptr) SysShape::Model::enableMaterialAnimStatic(mModelData, 0);
  LoadResource::Node* node = nullptr;
  if (LoadResource::gLoadResourceMgr != nullptr) {
    LoadResource::Request request(kColourPath);
    node = LoadResource::gLoadResourceMgr->load(request);
  }
  // A missing manager, a failed load, an empty buffer and a missing model all end in the same
  // report. The return keeps mColourAnimation untouched if the panic comes back.
  if (node == nullptr || node->mBuffer == nullptr || mModelData == nullptr) {
    Sys::panic(kFile, kMissingColourLine, "T2Assert");
    return;
  }
  mColourAnimation = new Sys::MatTevRegAnimation();
  mColourAnimation->attachResource(node->mBuffer, node->mSize, mModelData);
}

}  // namespace Game::DangoMushi
