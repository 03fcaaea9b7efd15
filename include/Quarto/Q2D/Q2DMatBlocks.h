// File: Quarto/Q2D/Q2DMatBlocks.h
//
// The texture-coordinate generation block of a 2D material (eight
// generators and up to eight owned texture matrices) and the indirect
// blocks (a full one holding the indirect stages' orders, scales and
// matrices, and a null one that holds and writes nothing). Game thread
// only.
#pragma once

#include <cstdint>

struct Q2DTexGen {
  std::uint8_t mType, mSource, mMatrix, mPad;
};

// A texture matrix's settings and the matrix they give.
struct Q2DTexMtx {
  std::uint8_t mType = 1;
  std::uint8_t mCalcMode = 1;
  float mCentre[3] = {0.5f, 0.5f, 0.0f};
  float mScale[2] = {1.0f, 1.0f};
  float mRotation = 0.0f;
  float mTranslation[2] = {0.0f, 0.0f};
  float mMatrix[3][4] = {};

  // Calc mode 0 rotates and scales about the centre, 1 about (0.5, 0.5);
  // other modes leave the matrix as it is.
  void calc();
  // VX texture matrix 30 + 3 * slot.
  void load(std::uint32_t slot) const;
};

class Q2DTexGenBlock {
 public:
  Q2DTexGenBlock() { reset(); }
  virtual ~Q2DTexGenBlock();
  Q2DTexGenBlock(const Q2DTexGenBlock&) = delete;
  Q2DTexGenBlock& operator=(const Q2DTexGenBlock&) = delete;

  void reset();
  // Generators (at most eight, whatever the count says), then every
  // texture matrix present.
  void applyState() const;
  // Creates matrix `slot` when absent, copies the settings and recomputes.
  void setTexMtx(std::uint32_t slot, const Q2DTexMtx& settings);
  // Copies the settings of matrix `slot` when it exists.
  void getTexMtx(std::uint32_t slot, Q2DTexMtx* out) const;
  const Q2DTexMtx* texMtx(std::uint32_t slot) const { return slot < 8 ? mTexMtx[slot] : nullptr; }

  std::uint32_t mCount;
  Q2DTexGen mGen[8];

 private:
  Q2DTexMtx* mTexMtx[8];
};

struct Q2DIndOrder {
  std::uint8_t mTexCoord, mTexMap;
};
struct Q2DIndMatrix {
  float mRows[2][3];
  std::int8_t mScaleExp;
};
struct Q2DIndScale {
  std::uint8_t mScaleS, mScaleT;
};

class Q2DIndBlock {
 public:
  virtual ~Q2DIndBlock();
  virtual void reset() {}
  virtual void applyState() const {}
  virtual std::uint32_t getKind() const = 0;
  virtual void setIndStageCount(std::uint8_t) {}
  virtual std::uint8_t getIndStageCount() const { return 0; }
  virtual void setIndOrder(std::uint32_t, const Q2DIndOrder&) {}
  virtual const Q2DIndOrder* getIndOrder(std::uint32_t) const { return nullptr; }
  virtual void setIndMatrix(std::uint32_t, const Q2DIndMatrix&) {}
  virtual const Q2DIndMatrix* getIndMatrix(std::uint32_t) const { return nullptr; }
  virtual void setIndScale(std::uint32_t, const Q2DIndScale&) {}
  virtual const Q2DIndScale* getIndScale(std::uint32_t) const { return nullptr; }

 protected:
  Q2DIndBlock() = default;
};

class Q2DIndBlockNull : public Q2DIndBlock {
 public:
  ~Q2DIndBlockNull() override;
  std::uint32_t getKind() const override;
};

// Stage counts above 4 are held at 4; with four stages the fourth loads
// no matrix (there are three).
class Q2DIndBlockFull : public Q2DIndBlock {
 public:
  Q2DIndBlockFull() { reset(); }
  ~Q2DIndBlockFull() override;
  void reset() override;
  void applyState() const override;
  std::uint32_t getKind() const override;
  void setIndStageCount(std::uint8_t count) override { mCount = count <= 4 ? count : 4; }
  std::uint8_t getIndStageCount() const override { return mCount; }
  void setIndOrder(std::uint32_t i, const Q2DIndOrder& o) override {
    if (i < 4) mOrder[i] = o;
  }
  const Q2DIndOrder* getIndOrder(std::uint32_t i) const override { return i < 4 ? &mOrder[i] : nullptr; }
  void setIndMatrix(std::uint32_t i, const Q2DIndMatrix& m) override {
    if (i < 3) mMatrix[i] = m;
  }
  const Q2DIndMatrix* getIndMatrix(std::uint32_t i) const override { return i < 3 ? &mMatrix[i] : nullptr; }
  void setIndScale(std::uint32_t i, const Q2DIndScale& s) override {
    if (i < 4) mScale[i] = s;
  }
  const Q2DIndScale* getIndScale(std::uint32_t i) const override { return i < 4 ? &mScale[i] : nullptr; }

 private:
  std::uint8_t mCount = 0;
  Q2DIndOrder mOrder[4];
  Q2DIndMatrix mMatrix[3];
  Q2DIndScale mScale[4];
};

Q2DIndBlock* Q2DCreateIndBlock(bool full, bool fromHead);
