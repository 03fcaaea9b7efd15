// Material numbers of animated entries from a model's material names.
#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DModelData.h"

namespace {

// A model without material names gives every entry 0xFFFF.
const QUTNameTab& namesOf(const Q3DMaterialTable* table) {
  static const QUTNameTab kNone;
  return table != nullptr && table->mMaterialName != nullptr ? *table->mMaterialName : kNone;
}

}  // namespace

void Q3DAnmColor::searchUpdateMaterialID(const Q3DModelData* data) {
  searchUpdateMaterialID(namesOf(data != nullptr ? &data->mMaterialTable : nullptr));
}

void Q3DAnmTextureSRTKey::searchUpdateMaterialID(const Q3DMaterialTable* table) {
  searchUpdateMaterialID(namesOf(table));
}

void Q3DAnmTextureSRTKey::searchUpdateMaterialID(const Q3DModelData* data) {
  searchUpdateMaterialID(namesOf(data != nullptr ? &data->mMaterialTable : nullptr));
}

void Q3DAnmTevRegKey::searchUpdateMaterialID(const Q3DModelData* data) {
  searchUpdateMaterialID(namesOf(data != nullptr ? &data->mMaterialTable : nullptr));
}
