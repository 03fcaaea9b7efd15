// File: Quarto/Q3D/Q3DIndBlock.h
//
// Indirect-texturing blocks of a material: stage count, indirect orders,
// matrices and coordinate scales, written into the current display list.
// Nothing is patched. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DMatBlock.h"

// Puts a material's indirect-texturing state behind one interface with two implementations. The
// base class ignores what is set and answers 0 or null, which is all the null block needs; the
// full block stores the values and writes them out in load. The setters only change stored fields,
// so a new value reaches a display list at the next load or diff. Code holding a base pointer has
// to expect null from the pointer getters.
struct Q3DIndTexOrder {
  std::uint8_t mTexCoord, mTexMap;
};

// One signed exponent serves all six elements of the 2x3 matrix, so they cannot be scaled
// separately.
struct Q3DIndTexMtx {
  float mMtx[2][3];
  std::int8_t mScaleExp;
};

struct Q3DIndTexCoordScale {
  std::uint8_t mScaleS, mScaleT;
};

class Q3DIndBlock {
 public:
  virtual void reset(Q3DIndBlock* other);
  virtual void load() {}
  virtual void diff(std::uint32_t) {}
  // Has to cover the most load can write, since the material sums these counts to size its list. 0
  // fits here because the base load is empty.
  virtual std::uint32_t countDisplayListSize() { return 0; }
  virtual std::uint32_t getType() = 0;
  virtual void setIndTexStageNum(std::uint8_t) {}
  virtual std::uint8_t getIndTexStageNum() const { return 0; }
  virtual void setIndTexOrder(std::uint32_t, Q3DIndTexOrder) {}
  virtual Q3DIndTexOrder* getIndTexOrder(std::uint32_t) { return nullptr; }
  virtual void setIndTexMtx(std::uint32_t, const Q3DIndTexMtx&) {}
  virtual Q3DIndTexMtx* getIndTexMtx(std::uint32_t) { return nullptr; }
  virtual void setIndTexCoordScale(std::uint32_t, Q3DIndTexCoordScale) {}
  virtual Q3DIndTexCoordScale* getIndTexCoordScale(std::uint32_t) { return nullptr; }
  virtual ~Q3DIndBlock();
};

class Q3DIndBlockNull : public Q3DIndBlock {
 public:
  std::uint32_t getType() override { return Q3DTypeCode('I', 'B', 'L', 'N'); }
  ~Q3DIndBlockNull() override;
};

class Q3DIndBlockFull : public Q3DIndBlock {
 public:
  Q3DIndBlockFull();
  void reset(Q3DIndBlock* other) override;
  void load() override;
  void diff(std::uint32_t flags) override;
  // A fixed count, independent of mIndTexStageNum, so changing the number of stages later never
  // changes the size asked for.
  std::uint32_t countDisplayListSize() override { return 140; }
  std::uint32_t getType() override { return Q3DTypeCode('I', 'B', 'L', 'F'); }
  // Held at the four stages the block has.
  void setIndTexStageNum(std::uint8_t n) override { mIndTexStageNum = n <= 4 ? n : 4; }
  std::uint8_t getIndTexStageNum() const override { return mIndTexStageNum; }
  // The index is used as given and must be 0 to 3; matrices have only three slots, so there it
  // must be 0 to 2.
  void setIndTexOrder(std::uint32_t i, Q3DIndTexOrder o) override { mIndTexOrder[i] = o; }
  Q3DIndTexOrder* getIndTexOrder(std::uint32_t i) override { return &mIndTexOrder[i]; }
  void setIndTexMtx(std::uint32_t i, const Q3DIndTexMtx& m) override { mIndTexMtx[i] = m; }
  Q3DIndTexMtx* getIndTexMtx(std::uint32_t i) override { return &mIndTexMtx[i]; }
  void setIndTexCoordScale(std::uint32_t i, Q3DIndTexCoordScale s) override { mScale[i] = s; }
  Q3DIndTexCoordScale* getIndTexCoordScale(std::uint32_t i) override { return &mScale[i]; }
  ~Q3DIndBlockFull() override;

  std::uint8_t mIndTexStageNum = 0;
  Q3DIndTexOrder mIndTexOrder[4];
  Q3DIndTexMtx mIndTexMtx[3];
  Q3DIndTexCoordScale mScale[4];

 private:
  void writeOrder() const;
};

namespace Q3DMatBlockFactory {
// Non-zero: the full block; zero: the null block.
Q3DIndBlock* newIndBlock(std::uint32_t flag);
}  // namespace Q3DMatBlockFactory
