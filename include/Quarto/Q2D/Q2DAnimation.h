// File: Quarto/Q2D/Q2DAnimation.h
//
// The base of the 2D animations as the pane tree sees them: a kind that
// says what the animation drives, and the transform record a transform
// animation fills per pane. Animations are read-only views owned by whoever
// loaded them; panes only point at them. Game thread only.
#pragma once

#include <cstdint>

class Q2DAnmBase {
 public:
  // 0 transform, 1 colour, 2 texture pattern, 4 texture SRT, 5 TEV
  // register, 6 visibility, 7 vertex colour.
  explicit Q2DAnmBase(std::int32_t kind) : mKind(kind) {}
  virtual ~Q2DAnmBase();

  std::int32_t getKind() const { return mKind; }

 private:
  std::int32_t mKind;
};

// One pane's transform at the current frame: scale, rotation (16-bit
// angles, 65535 a turn) and translation in three axes.
struct Q2DTransformRecord {
  float scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
  std::int16_t rotationX = 0, rotationY = 0, rotationZ = 0;
  float translationX = 0.0f, translationY = 0.0f, translationZ = 0.0f;
};

class Q2DAnmTransform : public Q2DAnmBase {
 public:
  Q2DAnmTransform() : Q2DAnmBase(0) {}
  ~Q2DAnmTransform() override;

  // Fills the record of the entry at `index`; the default leaves it as is.
  virtual void getTransform(std::uint16_t index, Q2DTransformRecord* record) const;
};
