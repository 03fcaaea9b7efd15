// File: Quarto/Q3D/Q3DModelLoader.h
//
// Loads a model file image ("Q3D2": block models "bmd3"/"bmd2",
// display-list models "bdl3"/"bdl4") into a Q3DModelData, or a
// material-table file into a standalone Q3DMaterialTable. The image is
// converted to host order in place first and must stay alive and unmoved
// as long as the result: the model data points into it. Everything a load
// makes comes from the current kit heap and is never freed on its own.
//
// Loads refuse a wrong magic or kind and a malformed file (a count, offset
// or index that reaches outside its block or table, a hierarchy that does
// not form a tree) before anything is allocated: they return null, the
// heap is unchanged and the reason goes to the kit's report console and
// lastError(). A heap that runs out during a load also gives null; what was
// allocated stays on the heap. Game thread only.
#pragma once

#include <cstdint>

class Q3DMaterial;
class Q3DMaterialFactory;
class Q3DMaterialTable;
class Q3DModelData;
class QUTNameTab;

class Q3DModelLoader {
 public:
  // Load flags (also OR-ed into the model flags).
  static constexpr std::uint32_t kUniqueMaterials = 0x00200000;
  static constexpr std::uint32_t kMaterialModeMask = 0x3000;
  // Material flags of display-list materials and material tables.
  static constexpr std::uint32_t kDisplayListMaterialFlags = 0x50100000;
  static constexpr std::uint32_t kMaterialTableFlags = 0x51100000;

  // A block model: "Q3D2" with "bmd3" (MAT3 materials) or "bmd2" (MAT2).
  static Q3DModelData* loadModel(void* image, std::uint32_t size, std::uint32_t flags);
  // A display-list model: "Q3D2" with "bdl3" or "bdl4".
  static Q3DModelData* loadBinaryDisplayList(void* image, std::uint32_t size,
                                             std::uint32_t flags);
  // The material count of the first MAT3 block of an image that is already
  // converted; 0 without one. Does not convert.
  static std::uint16_t countMaterials(const void* image, std::uint32_t size);
  // Why the last load on this thread's kit gave null ("" after success).
  static const char* lastError();

  Q3DModelLoader() = default;
  virtual ~Q3DModelLoader();
  // A material-table file (no magic or kind check): its MAT3 (this class)
  // or MAT2 (Q3DModelLoader_v21) materials and its textures; a table
  // without TEX1 gets an empty texture table.
  virtual Q3DMaterialTable* loadMaterialTable(void* image, std::uint32_t size);

 protected:
  virtual bool readsMat2() const { return false; }
  // Material blocks, by loader version; the base reads none.
  virtual bool readMaterials(const std::uint8_t*, std::uint32_t) { return true; }
  virtual bool readMaterialsV21(const std::uint8_t*, std::uint32_t) { return true; }
  virtual bool readMaterialTable(const std::uint8_t*, std::uint32_t) { return true; }
  virtual bool readMaterialTableV21(const std::uint8_t*, std::uint32_t) { return true; }

  Q3DModelData* readBlocks(const std::uint8_t* image, std::uint32_t flags);
  Q3DModelData* readDisplayListBlocks(const std::uint8_t* image, std::uint32_t flags);
  bool readInfo(const std::uint8_t* block, std::uint32_t flags);
  void readVertices(const std::uint8_t* block);
  void readEnvelopes(const std::uint8_t* block);
  bool readDrawMatrices(const std::uint8_t* block);
  bool readJoints(const std::uint8_t* block);
  bool readShapes(const std::uint8_t* block, std::uint32_t flags);
  bool readTextures(const std::uint8_t* block);
  bool readPatchedMaterials(const std::uint8_t* block, std::uint32_t flags);
  bool readMaterialDisplayLists(const std::uint8_t* block, std::uint32_t flags);
  void patchTexGenMatrixWords(std::uint32_t flags);
  void setupBillboards();
  // The name table at block + the offset stored at `field`, or null.
  QUTNameTab* makeNameTab(const std::uint8_t* block, std::uint32_t field);
  // Material i's merge keys for MAT3/MAT2 block models.
  bool makeMaterials(Q3DMaterialFactory& factory, std::uint32_t flags, bool unique);

  Q3DModelData* mModelData = nullptr;
  Q3DMaterialTable* mMaterialTable = nullptr;
  const std::uint8_t* mShapeBlock = nullptr;
  const std::uint8_t* mMaterialBlock = nullptr;
  // Bounds of the image being loaded.
  const std::uint8_t* mImage = nullptr;
  std::uint32_t mSize = 0;
};

// Reads MAT3: the current material block of block and display-list models.
class Q3DModelLoader_v26 : public Q3DModelLoader {
 public:
  ~Q3DModelLoader_v26() override;

 protected:
  bool readMaterials(const std::uint8_t* block, std::uint32_t flags) override;
  bool readMaterialTable(const std::uint8_t* block, std::uint32_t flags) override;
};

// Reads MAT2, the older material block.
class Q3DModelLoader_v21 : public Q3DModelLoader {
 public:
  ~Q3DModelLoader_v21() override;

 protected:
  bool readsMat2() const override { return true; }
  bool readMaterialsV21(const std::uint8_t* block, std::uint32_t flags) override;
  bool readMaterialTableV21(const std::uint8_t* block, std::uint32_t flags) override;
};
