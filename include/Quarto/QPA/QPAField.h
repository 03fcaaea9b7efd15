// File: Quarto/QPA/QPAField.h
//
// The nine force fields of a particle resource. `prepare` runs once per
// emitter frame, `calc` once per particle; both fill the result vector,
// which `addToParticle` applies (with the field's fades) to the velocity
// term the block names.
#pragma once

#include "Quarto/QPA/QPAEmitter.h"

class QPAFieldBase {
 public:
  virtual ~QPAFieldBase() = default;
  virtual void prepare(QPAEmitterWork* work, QPAFieldBlock* block);
  virtual void calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) = 0;
  void addToParticle(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle);
  // The fade factor of a particle's life ratio.
  static float fade(const QPAFieldBlock* block, float t);
  // Builds the field object of a kind (0-8); null for another kind.
  static QPAFieldBase* create(std::uint32_t kind, QKRHeap* heap);
  float mResult[3] = {0, 0, 0};
};

class QPAFieldGravity : public QPAFieldBase {
 public:
  void prepare(QPAEmitterWork* work, QPAFieldBlock* block) override;
  void calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) override;
};
class QPAFieldAir : public QPAFieldBase {
 public:
  void prepare(QPAEmitterWork* work, QPAFieldBlock* block) override;
  void calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) override;
};
class QPAFieldMagnet : public QPAFieldBase {
 public:
  void prepare(QPAEmitterWork* work, QPAFieldBlock* block) override;
  void calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) override;
  float mCentre[3] = {0, 0, 0};
};
class QPAFieldNewton : public QPAFieldBase {
 public:
  void prepare(QPAEmitterWork* work, QPAFieldBlock* block) override;
  void calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) override;
  float mCentre[3] = {0, 0, 0};
  float mDistance2 = 0;
};
class QPAFieldVortex : public QPAFieldBase {
 public:
  void prepare(QPAEmitterWork* work, QPAFieldBlock* block) override;
  void calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) override;
  float mAxis[3] = {0, 0, 0};
  float mRadius2 = 0, mRadius2Inv = 0;
};
class QPAFieldRandom : public QPAFieldBase {
 public:
  void calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) override;
};
class QPAFieldDrag : public QPAFieldBase {
 public:
  void calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) override;
};
class QPAFieldConvection : public QPAFieldBase {
 public:
  void prepare(QPAEmitterWork* work, QPAFieldBlock* block) override;
  void calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) override;
  float mAxisX[3] = {0, 0, 0}, mAxisY[3] = {0, 0, 0}, mAxisZ[3] = {0, 0, 0};
};
class QPAFieldSpin : public QPAFieldBase {
 public:
  void prepare(QPAEmitterWork* work, QPAFieldBlock* block) override;
  void calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) override;
  float mRotation[3][3] = {};  // column by column
};
