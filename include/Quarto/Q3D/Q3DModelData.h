// File: Quarto/Q3D/Q3DModelData.h
//
// The shared, read-only description of one loaded model: joint tree,
// material table, shape table and vertex data. One per model file, used by
// any number of model instances. Bulk data (vertex arrays, display lists,
// texture images, name tables) stays in the file image, which must outlive
// the model data. Made by Q3DModelLoader; frees nothing, its memory goes
// with the load heap. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DJointTree.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"

class Q3DShape;
class QUTNameTab;

// The VTX1 arrays in the file image and the counts derived from them.
class Q3DVertexData {
 public:
  Q3DVertexData() { clear(); }
  void clear();

  std::uint32_t mVtxNum;
  std::uint32_t mNrmNum;
  std::uint32_t mColNum;
  std::uint32_t mTexCoordNum;
  std::uint32_t mPacketNum;
  // {u32 attribute, u32 component count, u32 component type, u8 fraction
  // bits, 3 padding} entries ending with attribute 255.
  const std::uint8_t* mVtxAttrFmtList;
  const std::uint8_t* mVtxPosArray;
  const std::uint8_t* mVtxNrmArray;
  const std::uint8_t* mVtxNBTArray;
  const std::uint8_t* mVtxColorArray[2];
  const std::uint8_t* mVtxTexCoordArray[8];
  std::uint8_t mVtxPosFrac;
  std::uint32_t mVtxPosType;
  std::uint8_t mVtxNrmFrac;
  std::uint32_t mVtxNrmType;
  // The VTX1 block, bounding the arrays' sizes.
  const std::uint8_t* mBlockStart;
  const std::uint8_t* mBlockEnd;
};

class Q3DShapeTable {
 public:
  Q3DShapeTable() { clear(); }
  virtual ~Q3DShapeTable();
  void clear();

  std::uint16_t getShapeNum() const { return mShapeNum; }
  Q3DShape* getShapeNodePointer(std::uint16_t index) const {
    return index < mShapeNum ? mShapes[index] : nullptr;
  }
  // Gives every shape the draw matrices and vertex data and builds its
  // vertex-command list.
  void attachShapeData(const Q3DDrawMtxData* drawMtx, Q3DVertexData* vertices);
  // Shapes whose 192-byte vertex-command lists are equal share the list of
  // the last earlier equal shape.
  void shareVertexCommandLists();

  std::uint16_t mShapeNum;
  // Null for shapes the hierarchy never names.
  Q3DShape** mShapes;
  QUTNameTab* mShapeName;
};

class Q3DModelData {
 public:
  // Model flags (the load flags OR the file's).
  static constexpr std::uint32_t kCalcRuleMask = 0xF;
  static constexpr std::uint32_t kConcatView = 0x10;
  static constexpr std::uint32_t kPostTexMtx = 0x20;
  static constexpr std::uint32_t kNoMtxArray = 0x100;
  static constexpr std::uint32_t kMaterialModeMask = 0x3000;
  static constexpr std::uint32_t kUniqueMaterials = 0x200000;

  Q3DModelData();
  virtual ~Q3DModelData();
  void clear();

  Q3DJointTree& getJointTree() { return mJointTree; }
  const Q3DJointTree& getJointTree() const { return mJointTree; }
  Q3DMaterialTable& getMaterialTable() { return mMaterialTable; }
  const Q3DMaterialTable& getMaterialTable() const { return mMaterialTable; }
  Q3DShapeTable& getShapeTable() { return mShapeTable; }
  const Q3DShapeTable& getShapeTable() const { return mShapeTable; }
  Q3DVertexData& getVertexData() { return mVertexData; }
  const Q3DVertexData& getVertexData() const { return mVertexData; }
  std::uint32_t getFlags() const { return mFlags; }

  // Bit 0x20 of the model flags becomes the 3D system's post-texture-
  // matrix flag; its other flags stay.
  void syncSystemFlags() const;
  // Readies the model's shapes to be drawn with no instance of it: the
  // model current with its flags synced, its own vertex arrays in the
  // shape state, and the vertex commands to be loaded afresh.
  void makeCurrentUninstanced() const;
  // Every material's shared display list of its counted size: one buffer
  // with flag 0x40000, else two.
  void allocSharedDisplayLists(std::uint32_t flags);
  // With the model's texture table current, every material writes its
  // shared display list.
  void makeSharedDisplayLists();
  // Display-list models: the texture references in every material's
  // shared list become texture loads from the model's texture table.
  // Runs with the emulated thread's interrupts and the scheduler off.
  void resolveTextureReferences();
  // The materials of joint `index`: their animations, then their texture
  // matrices from `mtx`.
  void calcJointMaterials(std::uint16_t index, const float mtx[3][4]);

  const std::uint8_t* mFile;
  std::uint32_t mFlags;
  std::uint16_t mNBTFlag;
  std::uint16_t mBillboardFlag;
  Q3DJointTree mJointTree;
  Q3DMaterialTable mMaterialTable;
  Q3DShapeTable mShapeTable;
  Q3DVertexData mVertexData;
};
