// File: Quarto/Q3D/Q3DMaterialTable.h
//
// A model's materials with their names and its texture table. Embedded in
// Q3DModelData, or standalone from a material-table file; filled by the
// model loader, never freed on its own. Game thread only.
#pragma once

#include <cstdint>

class Q3DMaterial;
class Q3DTexture;
class QUTNameTab;

class Q3DMaterialTable {
 public:
  Q3DMaterialTable() { clear(); }
  virtual ~Q3DMaterialTable();
  void clear();

  std::uint16_t getMaterialNum() const { return mMaterialNum; }
  Q3DMaterial* getMaterialNodePointer(std::uint16_t index) const {
    return index < mMaterialNum ? mMaterials[index] : nullptr;
  }
  const Q3DTexture* getTexture() const { return mTexture; }
  // Materials made from display lists alone take no animation.
  bool isLocked() const { return mDisplayListFlag == 1; }

  std::uint16_t mMaterialNum;
  std::uint16_t mUniqueMaterialNum;
  Q3DMaterial** mMaterials;
  QUTNameTab* mMaterialName;
  // The shared per-entry materials (load flag 0x200000), else null.
  Q3DMaterial* mUniqueMaterials;
  Q3DTexture* mTexture;
  QUTNameTab* mTextureName;
  std::uint16_t mDisplayListFlag;
};
