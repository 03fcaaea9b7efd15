// File: Quarto/Q3D/Q3DShape.h
//
// A model's drawable geometry: a shape has one vertex format, a list of
// matrix groups, and per group a shape-matrix object (which matrices the
// group's vertices use) and a display list in the file image. Made by the
// model loader on the load heap, never freed on their own. Game thread
// only.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DMatBlock.h"

class Q3DMaterial;
struct Q3DDrawMtxData;
class Q3DVertexData;

// One matrix group's display list, in the file image.
class Q3DShapeDraw {
 public:
  Q3DShapeDraw(std::uint32_t size, const std::uint8_t* list) : mSize(size), mList(list) {}
  virtual ~Q3DShapeDraw();
  // Sends the display list.
  void draw() const;

  std::uint32_t mSize;
  const std::uint8_t* mList;
};

// Which draw matrices a matrix group loads, and how. Matrix slot s is
// position matrix 3s, normal matrix 3s and texture matrix 30 + 3s.
class Q3DShapeMtx {
 public:
  explicit Q3DShapeMtx(std::uint16_t index) : mDrawMtxIndex(index) {}
  virtual ~Q3DShapeMtx();
  virtual std::uint32_t typeCode() const { return Q3DTypeCode('S', 'M', 'T', 'X'); }
  virtual std::uint32_t matrixSlotCount() const { return 1; }
  // The draw matrix of a slot (0xFFFF: an empty slot).
  virtual std::uint16_t matrixIndex(std::uint32_t) const { return mDrawMtxIndex; }

  std::uint16_t mDrawMtxIndex;
};

// Up to ten slots, each a draw matrix or 0xFFFF.
class Q3DShapeMtxMulti : public Q3DShapeMtx {
 public:
  static constexpr std::uint32_t kMaxSlots = 10;
  Q3DShapeMtxMulti(std::uint16_t index, std::uint16_t slots, const std::uint16_t* table)
      : Q3DShapeMtx(index), mSlotNum(slots), mSlots(table) {}
  ~Q3DShapeMtxMulti() override;
  std::uint32_t typeCode() const override { return Q3DTypeCode('S', 'M', 'M', 'L'); }
  std::uint32_t matrixSlotCount() const override { return mSlotNum; }
  std::uint16_t matrixIndex(std::uint32_t slot) const override { return mSlots[slot]; }

  std::uint16_t mSlotNum;
  const std::uint16_t* mSlots;
};

// The classes that concatenate the view matrix on the CPU.
class Q3DShapeMtxConcatView : public Q3DShapeMtx {
 public:
  using Q3DShapeMtx::Q3DShapeMtx;
  ~Q3DShapeMtxConcatView() override;
  std::uint32_t typeCode() const override { return Q3DTypeCode('S', 'M', 'C', 'V'); }
};

class Q3DShapeMtxBBoardConcatView : public Q3DShapeMtxConcatView {
 public:
  using Q3DShapeMtxConcatView::Q3DShapeMtxConcatView;
  ~Q3DShapeMtxBBoardConcatView() override;
  std::uint32_t typeCode() const override { return Q3DTypeCode('S', 'M', 'B', 'B'); }
};

class Q3DShapeMtxYBBoardConcatView : public Q3DShapeMtxConcatView {
 public:
  using Q3DShapeMtxConcatView::Q3DShapeMtxConcatView;
  ~Q3DShapeMtxYBBoardConcatView() override;
  std::uint32_t typeCode() const override { return Q3DTypeCode('S', 'M', 'Y', 'B'); }
};

class Q3DShapeMtxMultiConcatView : public Q3DShapeMtxConcatView {
 public:
  Q3DShapeMtxMultiConcatView(std::uint16_t index, std::uint16_t slots,
                             const std::uint16_t* table)
      : Q3DShapeMtxConcatView(index), mSlotNum(slots), mSlots(table) {}
  ~Q3DShapeMtxMultiConcatView() override;
  std::uint32_t typeCode() const override { return Q3DTypeCode('S', 'M', 'M', 'C'); }
  std::uint32_t matrixSlotCount() const override { return mSlotNum; }
  std::uint16_t matrixIndex(std::uint32_t slot) const override { return mSlots[slot]; }

  std::uint16_t mSlotNum;
  const std::uint16_t* mSlots;
};

class Q3DShape {
 public:
  // Shape flags.
  static constexpr std::uint32_t kNoMtxArray = 0x200;  // draw with matrix 0 only
  // Matrix-index words: every texture coordinate uses the identity matrix.
  static constexpr std::uint32_t kDefaultMtxWord0 = 0x3CF3CF00;
  static constexpr std::uint32_t kDefaultMtxWord1 = 0x00F3CF3C;

  Q3DShape() { initialize(); }
  virtual ~Q3DShape();
  void initialize();

  std::uint16_t getIndex() const { return mIndex; }
  std::uint16_t getMtxGroupNum() const { return mMtxGroupNum; }
  std::uint32_t getFlags() const { return mFlags; }
  void onFlag(std::uint32_t flag) { mFlags |= flag; }
  Q3DShapeMtx* getShapeMtx(std::uint16_t group) const { return mShapeMtx[group]; }
  Q3DShapeDraw* getShapeDraw(std::uint16_t group) const { return mShapeDraw[group]; }

  Q3DMaterial* mMaterial;
  std::uint16_t mIndex;
  std::uint16_t mMtxGroupNum;
  std::uint32_t mFlags;
  float mRadius;
  float mMin[3];
  float mMax[3];
  // This shape's 192-byte vertex-command list (possibly shared).
  std::uint8_t* mVtxCommands;
  // The vertex descriptor list in the file image: {u32 attribute, u32
  // input type} pairs ending with attribute 255.
  const std::uint8_t* mVtxDesc;
  Q3DShapeMtx** mShapeMtx;
  Q3DShapeDraw** mShapeDraw;
  std::uint32_t mCurrentMtx[2];
  const Q3DDrawMtxData* mDrawMtxData;
  const Q3DVertexData* mVertexData;
};
