// File: Quarto/Q3D/Q3DTevBlock.h
//
// TEV blocks of a material: texture numbers, TEV orders and stages, TEV and
// konst colours, konst selectors, swap tables and indirect stages, written
// into the current display list with recorded offsets for in-place
// patches, and diffs into a shape's diff list. The one-, two-, four- and
// sixteen-stage classes share one implementation with their capacities.
// Index arguments are trusted to be within a class's capacity. Game thread
// only.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DMatBlock.h"

struct Q3DTevOrder {
  std::uint8_t mTexCoord, mTexMap, mColorChan;
};

// Two BP writes in command order: address byte and 24-bit value each.
struct Q3DTevStage {
  std::uint8_t mBytes[8];
};

struct Q3DTevSwapMode {
  std::uint8_t mRasSel, mTexSel;
};

class Q3DTevBlock {
 public:
  virtual void reset(Q3DTevBlock* other);
  virtual void load();
  void diff(std::uint32_t flags);
  virtual void diffTexNo() {}
  virtual void diffTevReg() {}
  virtual void diffTexCoordScale() {}
  virtual void diffTevStage() {}
  virtual void diffIndTevStage() {}
  virtual void patch() {}
  virtual void patchTexNo() {}
  virtual void patchTevReg() {}
  virtual void patchTexNoAndTexCoordScale() {}
  // Turns the texture references of a shared display list (BP writes to
  // texture registers holding texture numbers) into full texture loads.
  virtual void resolveTexReferences();
  virtual std::uint32_t getType() = 0;
  virtual std::uint32_t countDisplayListSize() { return 0; }
  virtual void setTexNo(std::uint32_t, std::uint16_t) {}
  virtual std::uint16_t getTexNo(std::uint32_t) const { return 0xFFFF; }
  virtual void setTevOrder(std::uint32_t, Q3DTevOrder) {}
  virtual Q3DTevOrder* getTevOrder(std::uint32_t) { return nullptr; }
  virtual void setTevColor(std::uint32_t, Q3DColorS10) {}
  virtual Q3DColorS10* getTevColor(std::uint32_t) { return nullptr; }
  virtual void setTevKColor(std::uint32_t, Q3DColor) {}
  virtual Q3DColor* getTevKColor(std::uint32_t) { return nullptr; }
  virtual void setTevKColorSel(std::uint32_t, std::uint8_t) {}
  virtual std::uint8_t getTevKColorSel(std::uint32_t) const { return 0; }
  virtual void setTevKAlphaSel(std::uint32_t, std::uint8_t) {}
  virtual std::uint8_t getTevKAlphaSel(std::uint32_t) const { return 0; }
  virtual void setTevStageNum(std::uint8_t) {}
  virtual std::uint8_t getTevStageNum() const { return 1; }
  virtual void setTevStage(std::uint32_t, const Q3DTevStage&) {}
  virtual Q3DTevStage* getTevStage(std::uint32_t) { return nullptr; }
  virtual void setTevSwapMode(std::uint32_t, Q3DTevSwapMode) {}
  virtual void setTevSwapTable(std::uint32_t, std::uint8_t) {}
  virtual std::uint8_t* getTevSwapTable(std::uint32_t) { return nullptr; }
  virtual void setIndTevStage(std::uint32_t, std::uint32_t) {}
  virtual std::uint32_t* getIndTevStage(std::uint32_t) { return nullptr; }
  virtual std::uint32_t getTexNoOffset() const { return mTexNoOffset; }
  virtual std::uint32_t getTevRegOffset() const { return 0; }
  void setTexNoOffset(std::uint32_t o) { mTexNoOffset = o; }
  virtual void setTevRegOffset(std::uint32_t) {}
  virtual ~Q3DTevBlock();

  std::uint32_t mTexNoOffset = 0;
};

class Q3DTevBlockNull : public Q3DTevBlock {
 public:
  std::uint32_t getType() override { return Q3DTypeCode('T', 'V', 'N', 'L'); }
  ~Q3DTevBlockNull() override;
};

// The shared body of the fixed-capacity classes.
class Q3DTevBlockFixed : public Q3DTevBlock {
 public:
  void reset(Q3DTevBlock* other) override;
  void load() override;
  void diffTexNo() override { loadTextures(); }
  void diffTevReg() override;
  void diffTexCoordScale() override;
  void diffTevStage() override;
  void diffIndTevStage() override;
  void patch() override;
  void patchTexNo() override;
  void patchTevReg() override;
  void patchTexNoAndTexCoordScale() override;
  void setTexNo(std::uint32_t i, std::uint16_t n) override { mTexNo[i] = n; }
  std::uint16_t getTexNo(std::uint32_t i) const override { return mTexNo[i]; }
  void setTevOrder(std::uint32_t i, Q3DTevOrder o) override { mTevOrder[i] = o; }
  Q3DTevOrder* getTevOrder(std::uint32_t i) override { return &mTevOrder[i]; }
  void setTevColor(std::uint32_t i, Q3DColorS10 c) override;
  Q3DColorS10* getTevColor(std::uint32_t i) override;
  void setTevKColor(std::uint32_t i, Q3DColor c) override;
  Q3DColor* getTevKColor(std::uint32_t i) override;
  void setTevKColorSel(std::uint32_t i, std::uint8_t s) override;
  std::uint8_t getTevKColorSel(std::uint32_t i) const override;
  void setTevKAlphaSel(std::uint32_t i, std::uint8_t s) override;
  std::uint8_t getTevKAlphaSel(std::uint32_t i) const override;
  void setTevStageNum(std::uint8_t n) override;
  std::uint8_t getTevStageNum() const override { return mStageNum; }
  void setTevStage(std::uint32_t i, const Q3DTevStage& s) override;
  Q3DTevStage* getTevStage(std::uint32_t i) override { return &mTevStage[i]; }
  void setTevSwapMode(std::uint32_t i, Q3DTevSwapMode m) override;
  void setTevSwapTable(std::uint32_t i, std::uint8_t id) override;
  std::uint8_t* getTevSwapTable(std::uint32_t i) override;
  void setIndTevStage(std::uint32_t i, std::uint32_t s) override { mIndTevStage[i] = s; }
  std::uint32_t* getIndTevStage(std::uint32_t i) override { return &mIndTevStage[i]; }
  std::uint32_t getTevRegOffset() const override { return mTevRegOffset; }
  void setTevRegOffset(std::uint32_t o) override;
  ~Q3DTevBlockFixed() override;

 protected:
  // Texture slots and stages the class holds.
  Q3DTevBlockFixed(std::uint32_t texSlots, std::uint32_t stages);
  void loadTextures();
  void loadOrdersAndScales(bool orders);
  void loadColors();
  void loadStage(std::uint32_t i);
  void loadIndStage(std::uint32_t i);
  void loadKonstSel();
  bool hasColors() const { return mStages > 1; }

  std::uint32_t mTexSlots;
  std::uint32_t mStages;
  std::uint16_t mTexNo[8];
  Q3DTevOrder mTevOrder[16];
  std::uint8_t mStageNum = 1;
  Q3DTevStage mTevStage[16];
  Q3DColorS10 mTevColor[4];
  Q3DColor mTevKColor[4];
  std::uint8_t mKColorSel[16];
  std::uint8_t mKAlphaSel[16];
  std::uint8_t mSwapTable[4];
  std::uint32_t mIndTevStage[16] = {};
  std::uint32_t mTevRegOffset = 0;
};

class Q3DTevBlock1 : public Q3DTevBlockFixed {
 public:
  Q3DTevBlock1() : Q3DTevBlockFixed(1, 1) {}
  void load() override;
  std::uint32_t getType() override { return Q3DTypeCode('T', 'V', 'B', '1'); }
  std::uint32_t countDisplayListSize() override { return 168; }
  ~Q3DTevBlock1() override;
};

class Q3DTevBlock2 : public Q3DTevBlockFixed {
 public:
  Q3DTevBlock2() : Q3DTevBlockFixed(2, 2) {}
  std::uint32_t getType() override { return Q3DTypeCode('T', 'V', 'B', '2'); }
  std::uint32_t countDisplayListSize() override { return 461; }
  ~Q3DTevBlock2() override;
};

class Q3DTevBlock4 : public Q3DTevBlockFixed {
 public:
  Q3DTevBlock4() : Q3DTevBlockFixed(4, 4) {}
  std::uint32_t getType() override { return Q3DTypeCode('T', 'V', 'B', '4'); }
  std::uint32_t countDisplayListSize() override { return 832; }
  ~Q3DTevBlock4() override;
};

class Q3DTevBlock16 : public Q3DTevBlockFixed {
 public:
  Q3DTevBlock16() : Q3DTevBlockFixed(8, 16) {}
  std::uint32_t getType() override { return Q3DTypeCode('T', 'V', '1', '6'); }
  // Eight palettised texture loads (118 each), eight order and sixteen
  // scale writes, the colour registers, sixteen stages with their indirect
  // words and the konst selections: 1,604 bytes, more than the 1,504 the
  // console's block declared.
  std::uint32_t countDisplayListSize() override { return 1604; }
  ~Q3DTevBlock16() override;
};

// The TEV block of a patched material: eight texture slots and stages
// over a display list from the file, which it patches in place; its own
// load writes nothing. It has no konst alpha selectors or swap tables.
class Q3DTevBlockPatched : public Q3DTevBlockFixed {
 public:
  Q3DTevBlockPatched() : Q3DTevBlockFixed(8, 8) {}
  void reset(Q3DTevBlock* other) override;
  void load() override {}
  std::uint32_t getType() override { return Q3DTypeCode('T', 'V', 'P', 'T'); }
  std::uint32_t countDisplayListSize() override { return 1064; }
  void setTevKAlphaSel(std::uint32_t, std::uint8_t) override {}
  std::uint8_t getTevKAlphaSel(std::uint32_t) const override { return 0; }
  void setTevSwapMode(std::uint32_t, Q3DTevSwapMode) override {}
  void setTevSwapTable(std::uint32_t, std::uint8_t) override {}
  std::uint8_t* getTevSwapTable(std::uint32_t) override { return nullptr; }
  ~Q3DTevBlockPatched() override;
};

namespace Q3DMatBlockFactory {
// Stage count <= 1 (signed): Block1; 2: Block2; 3-4: Block4; 5-16:
// Block16; above 16: null.
Q3DTevBlock* newTevBlock(std::int32_t stages);
}  // namespace Q3DMatBlockFactory
