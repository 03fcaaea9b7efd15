// File: Quarto/Q3D/Q3DJoint.h
//
// One joint of a model's skeleton: its local transform, bounds, the
// materials drawn at it and its links in the joint tree. Made by the model
// loader on the load heap and never freed on its own; read by every
// instance of the model. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DTransformInfo.h"

class Q3DMaterial;
class Q3DMtxCalc;

class Q3DJoint {
 public:
  // Called with phase 0 before the joint's children are calculated and
  // with phase 1 after them.
  using Callback = int (*)(Q3DJoint* joint, std::uint32_t phase);

  // Kind byte: low nibble from the file, high nibble the billboard mode.
  static constexpr std::uint8_t kBillboard = 0x10;
  static constexpr std::uint8_t kYBillboard = 0x20;

  Q3DJoint() { initialize(); }
  // Links, callback and owners cleared; index 0, kind 1, no scale
  // compensation, unit scale, zero rotation, translation and bounds.
  void initialize();
  // Appends `child` as the last of this joint's children.
  void appendChild(Q3DJoint* child);
  // The joint-matrix tree walk from this joint (with the calculators).
  void recursiveCalc();

  std::uint16_t getJntNo() const { return mJntNo; }
  std::uint8_t getKind() const { return mKind; }
  Q3DJoint* getChild() const { return mChild; }
  Q3DJoint* getYounger() const { return mYounger; }
  Q3DMaterial* getMesh() const { return mMesh; }

  void* mUserArea;
  Callback mCallback;
  void* mCallbackUserData;
  Q3DJoint* mChild;
  Q3DJoint* mYounger;
  std::uint16_t mJntNo;
  std::uint8_t mKind;
  std::uint8_t mScaleCompensate;
  Q3DTransformInfo mTransformInfo;
  float mRadius;
  float mMin[3];
  float mMax[3];
  // This joint's calculator; null: the current one is used.
  Q3DMtxCalc* mMtxCalc;
  // First material drawn at this joint; the rest follow its next links.
  Q3DMaterial* mMesh;
};
