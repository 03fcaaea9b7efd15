// File: tests/plugProjectArvellU/TestCreature.h
//
// The least concrete creature the world tests build on: a position, a
// velocity and a bounding sphere of a settable radius, the transform as a
// plain translation, and whether the last placement skipped its
// post-processing.
#pragma once

#include "Game/Creature.h"
#include "sysVTU/ShapeModel.h"

namespace world_test {

struct TestCreature : public Game::Creature {
  Vector3f getPosition() override { return mPos; }
  void getBoundingSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = mPos;
    sphere.mRadius = mRadius;
  }
  float getFaceDir() override { return 0.0f; }
  void setVelocity(const Vector3f& v) override { mVel = v; }
  Vector3f getVelocity() override { return mVel; }
  void onSetPosition(const Vector3f& position) override {
    mPos = position;
    mSkipped = true;
  }
  void onSetPositionPost(const Vector3f&) override { mSkipped = false; }
  void updateTrMatrix() override { mBaseTrMatrix.setColumn(3, mPos); }
  void getVelocityAt(Vector3f&, Vector3f& out) override { out = mVel; }

  Vector3f mPos{0.0f, 0.0f, 0.0f};
  Vector3f mVel{0.0f, 0.0f, 0.0f};
  float mRadius = 10.0f;
  bool mSkipped = false;
};

// A model without data whose joints' world matrices the test sets
// (identity to start with).
struct TestModel : public SysShape::Model {
  static constexpr int kJoints = 4;
  TestModel() : SysShape::Model(nullptr, 0, 0) {
    for (Matrix34& m : mJointMatrices) m.makeT(Vector3f(0.0f, 0.0f, 0.0f));
  }
  Matrix34* getMatrix(int index) override {
    return index >= 0 && index < kJoints ? &mJointMatrices[index] : nullptr;
  }
  Matrix34 mJointMatrices[kJoints];
};

}  // namespace world_test
