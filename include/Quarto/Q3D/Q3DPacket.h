// File: Quarto/Q3D/Q3DPacket.h
//
// Packets a model enters into the draw buffers each frame: the base packet
// with its child list, draw packets that own a display list, material
// packets that sort and merge by their material, and shape packets with
// their per-shape diff display lists. Packets are built with their model
// and live as long as its heap; the destructors free nothing. A packet's
// next and child links hold only between its entry and its next entry.
// Game thread only.
#pragma once

#include <cstdint>

class Q3DDisplayListObj;
class Q3DDrawBuffer;
class Q3DShapePacket;
class Q3DTexture;
class Q3DTexMtxObj;

class Q3DPacket {
 public:
  Q3DPacket() = default;
  virtual bool entry(Q3DDrawBuffer* buffer);
  virtual void draw();
  virtual ~Q3DPacket();

  // Pushes `packet` at the front of the children.
  void addChildPacket(Q3DPacket* packet);

  Q3DPacket* mNext = nullptr;
  Q3DPacket* mFirstChild = nullptr;
  std::uint32_t mUser = 0;
};

class Q3DDrawPacket : public Q3DPacket {
 public:
  static constexpr std::uint32_t kLocked = 0x1;
  static constexpr std::uint32_t kHidden = 0x10;

  void draw() override;
  ~Q3DDrawPacket() override;

  std::int32_t allocDisplayList(std::uint32_t size);
  std::int32_t allocSingleDisplayList(std::uint32_t size);
  // Calls the packet's display list when it has one.
  void callDL() const;

  std::uint32_t mFlags = 0;
  Q3DDisplayListObj* mDisplayList = nullptr;
  Q3DTexMtxObj* mTexMtxObj = nullptr;
};

class Q3DMatPacket : public Q3DDrawPacket {
 public:
  // Enters the packet through the buffer's sort mode; false when it was
  // merged into an equal packet or kept by no one.
  bool entry(Q3DDrawBuffer* buffer) override;
  // The material's mode and its display list, the head shape's vertex
  // set-up, then every chained shape packet's diff list and fast draw,
  // head first.
  void draw() override;
  ~Q3DMatPacket() override;

  void addShapePacket(Q3DShapePacket* packet);
  // Begin and end writing into the display list of the first shape
  // packet (the material's own shape's), whatever heads the chain.
  void beginDiff();
  std::uint32_t endDiff();
  // Equal and non-negative diff flags: a changed material never merges.
  bool isSame(const Q3DMatPacket* other) const {
    return mDiffFlag == other->mDiffFlag && static_cast<std::int32_t>(mDiffFlag) >= 0;
  }
  // The image key of texture 0 of the material's TEV block in the 3D
  // state's texture table: the address of its image data >> 5, 0 without
  // a texture or texture table.
  std::uint32_t imageKey() const;

  Q3DShapePacket* mInitShapePacket = nullptr;
  Q3DShapePacket* mShapePacket = nullptr;
  void* mMaterial = nullptr;
  std::uint32_t mDiffFlag = 0xFFFFFFFF;
  const Q3DTexture* mTexture = nullptr;
  void* mMaterialAnm = nullptr;
};

class Q3DShapePacket : public Q3DDrawPacket {
 public:
  // Drawn on its own: its display list, then the shape's full draw.
  void draw() override;
  // Drawn from a material packet: the shape's fast draw.
  void drawFast();
  // The model's vertex arrays, matrices and flags become the ones the
  // shape draws with.
  void prepareDraw();
  ~Q3DShapePacket() override;

  // Stores the flags and gives the packet a double-buffered list of the
  // size the flags need.
  std::int32_t allocDiffDisplayList(std::uint32_t diffFlags, std::uint32_t texGenNum,
                                    std::uint32_t tevStageNum);
  // Kind 1: eight texture and effect matrices; kind 0: `texGenNum`; any
  // other kind returns 5 and allocates nothing.
  std::int32_t allocDiffTexMatrices(std::int32_t kind, std::uint32_t texGenNum);
  bool isHidden() const { return (mFlags & kHidden) != 0; }

  void* mShape = nullptr;
  void* mMtxBuffer = nullptr;
  const float (*mBaseMtx)[4] = nullptr;
  std::uint32_t mDiffFlag = 0;
  void* mModel = nullptr;
};

class Q3DTexMtxObj {
 public:
  float (*mMtx)[3][4] = nullptr;
  float (*mEffectMtx)[4][4] = nullptr;
  std::uint16_t mCount = 0;
};

// Bytes a shape's diff display list needs for diff flags `flags`, with the
// material's texgen and TEV stage counts; a multiple of 32.
std::uint32_t Q3DCalcDiffBufferSize(std::uint32_t flags, std::uint32_t texGenNum,
                                    std::uint32_t tevStageNum);

// The merge key of a material made from a file: an address-derived value
// that equal entries share. Keys keep bits 30 and 31 clear, since a set
// bit 31 marks a changed material that never merges and bit 30 a
// material that refuses a change; a host address above 4 GiB must not set
// them. `shift` selects the >> 4 form; `add` is the entry's remap index.
std::uint32_t Q3DMaterialMergeKey(const void* address, std::uint32_t add, bool shift);
