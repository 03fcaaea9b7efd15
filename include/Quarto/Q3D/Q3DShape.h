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
class Q3DTexGenBlock;
class Q3DTexMtxObj;
struct Q3DDrawMtxData;
class Q3DVertexData;

using Q3DMtx34 = float[3][4];
using Q3DMtx33 = float[3][3];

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
  // Loads the group's matrices before its display list is sent, through
  // the current pipeline (shape flags bits 2-4).
  virtual void load() const;
  // bumps[d] := normals[d] with column c scaled by scale[c], for the draw
  // matrix d this object uses.
  virtual void calcBumpMatrices(const float scale[3], const Q3DMtx33* normals,
                                Q3DMtx33* bumps) const;

  // Pipelines 0-3 for matrix slot `slot` and draw matrix `index`: indexed
  // loads from the draw and normal matrix arrays, or the shape packet's
  // base matrix loaded immediately.
  static void loadIndexed(std::uint32_t pipeline, std::uint32_t slot, std::uint16_t index);
  static void resetLoadCache();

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
  // Every slot that is not empty.
  void load() const override;
  void calcBumpMatrices(const float scale[3], const Q3DMtx33* normals,
                        Q3DMtx33* bumps) const override;

  std::uint16_t mSlotNum;
  const std::uint16_t* mSlots;
};

// The classes that concatenate the view matrix on the CPU.
// The classes that concatenate on the CPU: M = base x source[index],
// where the source is the model's joint or envelope matrices by the draw
// matrix's kind; normal matrices are M's 3x3 part for unscaled joints,
// else its inverse transpose; texture matrices that depend on the
// position follow M when a texgen block is current.
class Q3DShapeMtxConcatView : public Q3DShapeMtx {
 public:
  using Q3DShapeMtx::Q3DShapeMtx;
  ~Q3DShapeMtxConcatView() override;
  std::uint32_t typeCode() const override { return Q3DTypeCode('S', 'M', 'C', 'V'); }
  void load() const override;

  // Pipelines 0-3 for slot `slot` and source index `index`.
  static void loadConcat(std::uint32_t pipeline, std::uint32_t slot, std::uint16_t index);
  // Pipeline 0 with the joint's inverse bind matrix; the others as above.
  static void loadConcatInverse(std::uint32_t pipeline, std::uint32_t slot, std::uint16_t index);
  static void loadNormalMatrix(std::uint32_t slot, std::uint16_t index, const float m[3][4]);
  // The current texgen block's position-dependent texture matrices for
  // the model-view `m` (from the shape packet's texture-matrix object),
  // as texture matrices 30 + 3i or, in the post-texture-matrix mode, as
  // post matrices 64 + 3i.
  static void loadPositionTexMatrices(const float m[3][4]);
  // The source for draw matrix `drawMtx` (joint or envelope matrices)
  // becomes current and the position-matrix array; returns its index.
  static std::uint16_t selectSource(std::uint16_t drawMtx);
};

class Q3DShapeMtxBBoardConcatView : public Q3DShapeMtxConcatView {
 public:
  using Q3DShapeMtxConcatView::Q3DShapeMtxConcatView;
  ~Q3DShapeMtxBBoardConcatView() override;
  std::uint32_t typeCode() const override { return Q3DTypeCode('S', 'M', 'B', 'B'); }
  void load() const override;
};

class Q3DShapeMtxYBBoardConcatView : public Q3DShapeMtxConcatView {
 public:
  using Q3DShapeMtxConcatView::Q3DShapeMtxConcatView;
  ~Q3DShapeMtxYBBoardConcatView() override;
  std::uint32_t typeCode() const override { return Q3DTypeCode('S', 'M', 'Y', 'B'); }
  void load() const override;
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
  // With the reduced-detail flag each envelope is its dominant joint and a
  // slot already holding that joint is not loaded again.
  void load() const override;

  std::uint16_t mSlotNum;
  const std::uint16_t* mSlots;
};

class Q3DShape {
 public:
  // Shape flags.
  static constexpr std::uint32_t kHidden = 0x1;
  static constexpr std::uint32_t kPipelineMask = 0x1C;  // bits 2-4
  static constexpr std::uint32_t kKeepBit3Clear = 0x100;
  static constexpr std::uint32_t kNoMtxArray = 0x200;  // draw with matrix 0 only
  static constexpr std::uint32_t kTexMtxLoadMask = 0xF000;
  // Matrix-index words: every texture coordinate uses the identity matrix.
  static constexpr std::uint32_t kDefaultMtxWord0 = 0x3CF3CF00;
  static constexpr std::uint32_t kDefaultMtxWord1 = 0x00F3CF3C;
  static constexpr std::uint32_t kVtxCommandSize = 192;

  // One vertex array as the graphics layer loads it.
  struct Array {
    const void* data;
    std::uint32_t size;
    std::uint8_t stride;
  };

  Q3DShape() { initialize(); }
  virtual ~Q3DShape();
  void initialize();

  // The full draw: vertex set-up reloaded, then drawFast.
  virtual void draw();
  // Vertex set-up when another shape's was loaded, arrays, the model's
  // draw and normal matrix arrays, then per matrix group its matrices and
  // display list (with flag 0x200 the base matrix as matrix 0 instead).
  virtual void drawFast();
  // Vertex set-up and the groups' display lists, no matrices.
  virtual void simpleDraw();
  virtual void simpleDrawCache();

  // Builds the 192-byte vertex-command list (descriptor, array table and
  // attribute formats) from the shape's descriptor and the vertex data.
  void makeVtxCommands();
  void makeVtxArrayTable();
  bool isSameVtxCommands(const Q3DShape* other) const;
  // The command list and arrays when they are not the ones loaded last,
  // then the matrix-index registers.
  void loadDrawSetup();
  void loadVtxArrays() const;
  // Attribute `attribute` (9-20, or 25 for NBT) from `data` with the
  // table's size and stride; nothing for null data.
  void loadArray(std::uint32_t attribute, const void* data) const;
  // CP 0x30 and 0x40 and XF 0x1018-0x1019 := the current matrix words.
  void loadMtxIndices() const;
  // Matrix slots over all groups.
  std::uint32_t countBumpMatrices() const;
  // Every group's NBT-scaled normal matrices into `bumps`.
  void calcNBTScale(const float scale[3], const Q3DMtx33* normals, Q3DMtx33* bumps) const;

  std::uint16_t getIndex() const { return mIndex; }
  std::uint16_t getMtxGroupNum() const { return mMtxGroupNum; }
  std::uint32_t getFlags() const { return mFlags; }
  void onFlag(std::uint32_t flag) { mFlags |= flag; }
  void offFlag(std::uint32_t flag) { mFlags &= ~flag; }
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
  Q3DVertexData* mVertexData;
  std::uint8_t mUsesNBT;
  std::uint8_t mHasMtxIndices;
  // Set per draw from the model's matrix buffer: joint scale flags, and
  // per view the draw and normal (or bump) matrices; the current view.
  const std::uint8_t* mScaleFlags;
  Q3DMtx34* const* mDrawMtx;
  Q3DMtx33* const* mNrmMtx;
  const std::uint32_t* mCurrentView;
  std::uint32_t mBumpIndex;
  // Positions, normals, colours 0-1, texture coordinates 0-7.
  Array mArrays[12];
};

// What consecutive shape draws share; the shape-matrix objects read it.
struct Q3DShapeDrawState {
  // The vertex-command list loaded last (null: none).
  const std::uint8_t* mVtxCommands;
  std::uint8_t mPrevHadMtxIndices;
  std::uint32_t mPipeline;
  const std::uint8_t* mScaleFlags;
  std::uint8_t mUsesNBT;
  std::uint32_t mTexMtxLoadKind;
  // Model flag 0x10: clear the loaded-matrix cache for every shape.
  std::uint8_t mClearCachePerShape;
  Q3DTexMtxObj* mTexMtxObj;
  Q3DTexGenBlock* mTexGenBlock;
  std::uint16_t mLoadCache[10];
  // The current shape packet's base matrix (view or model-view).
  const float (*mBaseMtx)[4];
  // The model's current vertex arrays (positions, normals, colours).
  const void* mVtxPos;
  const void* mVtxNrm;
  const void* mVtxColor;
  // The current model's joint and envelope matrices, and the one of them
  // the concatenating shape matrices read.
  const Q3DMtx34* mJointMtx;
  const Q3DMtx34* mEnvMtx;
  const Q3DMtx34* mSourceMtx;

  void reset();
};

extern Q3DShapeDrawState q3dShapeState;
