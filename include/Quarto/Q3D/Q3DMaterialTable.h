// File: Quarto/Q3D/Q3DMaterialTable.h
//
// A model's materials with their names and its texture table. Embedded in
// Q3DModelData, or standalone from a material-table file; filled by the
// model loader, never freed on its own. Game thread only.
#pragma once

#include <cstdint>

class Q3DAnmColor;
class Q3DAnmTevRegKey;
class Q3DAnmTexPattern;
class Q3DAnmTextureSRTKey;
class Q3DMaterial;
class Q3DTexNoAnm;
class Q3DTexture;
class QUTNameTab;
template <typename Anm>
struct Q3DMaterialAnmEntry;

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

  // Binding results.
  static constexpr int kBound = 0;
  static constexpr int kNoHolder = 1;     // some addressed material has no holder
  static constexpr int kLockedTable = 2;  // nothing done
  static constexpr int kMadeTexMtx = 4;   // texture matrices created, nothing bound

  // Slot arrays on the current heap, one record {entry, active, animation}
  // per animated entry; null when the heap runs out or there is none.
  static void makeColorAnmSlots(Q3DAnmColor* anm, Q3DMaterialAnmEntry<Q3DAnmColor>** out);
  static void makeTexNoAnmSlots(Q3DAnmTexPattern* anm, Q3DTexNoAnm** out);
  static void makeTexMtxAnmSlots(Q3DAnmTextureSRTKey* anm,
                                 Q3DMaterialAnmEntry<Q3DAnmTextureSRTKey>** out);
  static void makeTevRegAnmSlots(Q3DAnmTevRegKey* anm, Q3DMaterialAnmEntry<Q3DAnmTevRegKey>** colors,
                                 Q3DMaterialAnmEntry<Q3DAnmTevRegKey>** konsts);

  // Binds the animation into the holders of the materials it addresses.
  int bindColorAnimation(Q3DAnmColor* anm);
  // Gives addressed materials the texture matrices the animation needs
  // (an identity-effect matrix per missing slot).
  int createTexMatricesForAnimation(Q3DAnmTextureSRTKey* anm);
  // Creates missing texture matrices first (returning 4 without binding);
  // then points the texgens at the animated matrices, sets their mode
  // form and centres, and binds.
  int bindTexMtxAnimation(Q3DAnmTextureSRTKey* anm);
  int bindTevRegAnimation(Q3DAnmTevRegKey* anm);
  // Puts each pattern entry into the texture-number slot of its material
  // that the entry's texture-map byte (byte 4 of its slot record) names;
  // bytes past the eighth slot are skipped.
  int bindTexNoAnimation(Q3DAnmTexPattern* anm);
  // Clears only the active flag of the addressed slots.
  int unbindTexMtxAnimation(Q3DAnmTextureSRTKey* anm);
  int unbindTevRegAnimation(Q3DAnmTevRegKey* anm);
  int unbindTexNoAnimation(Q3DAnmTexPattern* anm);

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
