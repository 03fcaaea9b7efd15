// The enemy families' material services: lookup by name, per-object
// difference display lists and the shared texture animation.
#include "Game/EnemyMaterial.h"

#include <string_view>

#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/MaterialAnim.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

namespace {
constexpr const char* kFile = "enemyMaterial";
}  // namespace

// Returns null for missing data, a model without a name table or an unknown name, which the table
// reports as a negative index. Callers must test the result.
Q3DMaterial* findEnemyMaterial(Q3DModelData* data, const char* name) {
  if (data == nullptr) return nullptr;
  Q3DMaterialTable& table = data->getMaterialTable();
  if (table.mMaterialName == nullptr) return nullptr;
  const std::int32_t index = table.mMaterialName->getIndex(name);
  return index < 0 ? nullptr : table.getMaterialNodePointer(static_cast<std::uint16_t>(index));
}

// Shape j and shape packet j belong together, so the shape table decides which packets get a list.
// The result counts shapes, not materials: a material used by three shapes gives 3, and 0 means
// nothing matched.
int allocEnemyDiffDisplayLists(Q3DModel* model, const char* name, std::uint32_t diffFlags) {
  if (model == nullptr || model->mShapePacket == nullptr) return 0;
  Q3DModelData* data = model->getModelData();
  Q3DMaterialTable& materials = data->getMaterialTable();
  if (materials.mMaterialName == nullptr) return 0;
  int given = 0;
  const Q3DShapeTable& shapes = data->getShapeTable();
  for (std::uint16_t j = 0; j < shapes.mShapeNum; ++j) {
    const Q3DShape* shape = shapes.getShapeNodePointer(j);
    const Q3DMaterial* m = shape != nullptr ? shape->mMaterial : nullptr;
    if (m == nullptr) continue;
    const char* own = materials.mMaterialName->getName(m->mIndex);
    // The view makes this a comparison of text rather than of pointers. The name passed in must
    // not be null.
    if (own == nullptr || std::string_view(own) != name) continue;
    // The list is sized from what the material uses. A missing block counts as no texture
    // generators or as one TEV stage.
    const std::uint32_t texGens = m->mTexGenBlock != nullptr ? m->mTexGenBlock->getTexGenNum() : 0;
    const std::uint32_t stages = m->mTevBlock != nullptr ? m->mTevBlock->getTevStageNum() : 1;
    model->mShapePacket[j].allocDiffDisplayList(diffFlags, texGens, stages);
    ++given;
  }
  // The model's flags change only if some shape got a list, so a name that matches nothing leaves
  // the model as it was.
  if (given > 0) model->mDiffFlag = diffFlags;
  return given;
}

// The animation is allocated here and handed to the caller, attached to this model data. Null data
// or a null file gives null before anything is touched.
Sys::MatTexAnimation* bindEnemyTexAnimation(Q3DModelData* data, void* file, std::uint32_t size) {
  if (data == nullptr || file == nullptr) return nullptr;
  SysShape::Model::enableMaterialAnimStatic(data, 0);
  auto* animation = new Sys::MatTexAnimation();
  if (animation == nullptr) return nullptr;
  animation->attachResource(file, size, data);
  return animation;
}

// Loads the file, then leaves the binding to bindEnemyTexAnimation. Both failures report the path
// through the panic, and the null returns cover the case where it comes back.
Sys::MatTexAnimation* loadEnemyTexAnimation(Q3DModelData* data, const char* path) {
  if (data == nullptr) {
    Sys::panic(kFile, __LINE__, "no model data for \"%s\"\n", path);
    return nullptr;
  }
  LoadResource::Node* node = nullptr;
  if (LoadResource::gLoadResourceMgr != nullptr) {
    LoadResource::Request request(path);
    node = LoadResource::gLoadResourceMgr->load(request);
  }
  if (node == nullptr || node->mBuffer == nullptr) {
    Sys::panic(kFile, __LINE__, "no file \"%s\"\n", path);
    return nullptr;
  }
  return bindEnemyTexAnimation(data, node->mBuffer, node->mSize);
}

}  // namespace Game
