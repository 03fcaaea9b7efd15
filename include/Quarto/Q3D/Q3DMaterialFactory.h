// File: Quarto/Q3D/Q3DMaterialFactory.h
//
// Turns the entries of a model's material block into materials: MAT3
// (Q3DMaterialFactory: normal and patched materials, and over an MDL3
// block locked materials from ready-made display lists) and MAT2
// (Q3DMaterialFactoryV21). An entry holds, per setting, an index into one
// of the block's shared sub-tables; 0xFF/0xFFFF selects the default. The
// factories read a block the model loader has checked (every index lands
// inside the block). Objects come from the current kit heap. Game thread
// only.
#pragma once

#include <cstdint>

class Q3DMaterial;

// Where one material-block version keeps its sub-tables and entry fields.
struct Q3DMaterialLayout;

class Q3DMaterialFactory {
 public:
  enum Kind : std::uint32_t { kNormal = 0, kLocked = 1, kPatched = 2 };

  // Over a host-order MAT3 block, or over an MDL3 block (whose tables stay
  // big-endian) when `displayLists` is set.
  explicit Q3DMaterialFactory(const std::uint8_t* block, bool displayLists = false);
  virtual ~Q3DMaterialFactory();

  // A material of `kind` for material index `index`; other kinds return
  // `material` unchanged. Null when the heap runs out.
  Q3DMaterial* create(Q3DMaterial* material, std::uint32_t kind, std::uint32_t index,
                      std::uint32_t flags);
  virtual Q3DMaterial* createNormal(Q3DMaterial* material, std::uint32_t index,
                                    std::uint32_t flags);
  Q3DMaterial* createPatched(Q3DMaterial* material, std::uint32_t index, std::uint32_t flags);
  Q3DMaterial* createLocked(Q3DMaterial* material, std::uint32_t index);
  // Remap entries larger than every earlier one.
  virtual std::uint16_t countUniqueEntries() const;
  // The current matrix words from the entry's texture generations.
  void patchTexGenMatrixWords(Q3DMaterial* material, std::uint32_t index) const;

  std::uint16_t getMaterialNum() const { return mMaterialNum; }
  // Entry index of material `index`.
  std::uint16_t getEntryIndex(std::uint32_t index) const;
  // The TEV stage count a material's TEV block is made for.
  std::uint32_t countStages(std::uint32_t index, std::uint32_t flags) const;

 protected:
  Q3DMaterialFactory(const std::uint8_t* block, const Q3DMaterialLayout& layout);

  // Entry field and sub-table access (host order).
  const std::uint8_t* entry(std::uint32_t index) const;
  std::uint8_t entryU8(std::uint32_t index, std::uint32_t field) const;
  std::uint16_t entryU16(std::uint32_t index, std::uint32_t field) const;
  // Sub-table `table`'s element `element` of `size` bytes.
  const std::uint8_t* table(std::uint32_t table, std::uint32_t element,
                            std::uint32_t size) const;
  // The shared part of normal materials of both versions.
  // `patched` makes a patched material's blocks (lights, patched texgen
  // and TEV blocks, the full pixel engine) without ambient colours.
  Q3DMaterial* buildNormal(Q3DMaterial* material, std::uint32_t index, std::uint32_t flags,
                           bool ambient, bool indirect, bool patched = false);

  const std::uint8_t* mBlock;
  const Q3DMaterialLayout* mLayout;
  std::uint16_t mMaterialNum;
  bool mDisplayLists;
};

class Q3DMaterialFactoryV21 : public Q3DMaterialFactory {
 public:
  explicit Q3DMaterialFactoryV21(const std::uint8_t* block);
  ~Q3DMaterialFactoryV21() override;
  // As the MAT3 normal material, without ambient colours and indirect data
  // (the indirect block is still made when load flag 0x01000000 is set).
  Q3DMaterial* createNormal(Q3DMaterial* material, std::uint32_t index,
                            std::uint32_t flags) override;
  // MAT2 reports its material count.
  std::uint16_t countUniqueEntries() const override { return mMaterialNum; }
};
