// File: sysVTU/ShapeModel.h
//
// The game's model instance (`SysShape::Model`) over one kit model: a
// `SysShape::Joint` for every joint of the model data, linked into a tree
// that mirrors the kit's and named after the joints, so game code finds
// joints by name and reads their world matrices; visibility against the
// active viewports; joint-wise show and hide of shapes; material-animation
// slots; and the switch between immediate and deferred view calculation.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Vector3.h"

class Q3DJoint;
class Q3DModel;
class Q3DModelData;

namespace SysShape {

class Model;

class MtxObject {
 public:
  virtual Matrix34* getMatrix(int index) = 0;
  virtual bool isModel() { return false; }
};

struct Joint : public CNode {
  Joint() : CNode("Joint") {}
  ~Joint() override;
  Matrix34* getWorldMatrix();

  Q3DJoint* mKitJoint = nullptr;
  Vector3f mMin{32768.0f, 32768.0f, 32768.0f};
  Vector3f mMax{-32768.0f, -32768.0f, -32768.0f};
  Model* mModel = nullptr;
  int mIndex = 0;
};

class Model : public MtxObject, public QKRHeapObject {
 public:
  static constexpr std::uint16_t kNoJoint = 0xFFFF;

  Model(Q3DModelData* data, std::uint32_t flags, std::uint32_t mtxCalcMode);
  virtual ~Model();

  // The joint's world matrix; null for -1 or a model without joints.
  Matrix34* getMatrix(int index) override;
  bool isModel() override { return true; }
  virtual bool isVisible() { return mVisible != 0; }
  // Visible when a visible viewport of the current graphics context has a
  // camera that sees the sphere.
  virtual bool updateVisibility(const Sys::Sphere& sphere);
  virtual void hideAll();
  virtual void showAll();
  virtual void setShapePacketFlag();
  virtual void clearShapePacketFlag();
  virtual void showJoint(bool show, Joint* joint);
  virtual void showJointByIndex(bool show, int index);

  std::uint16_t getJointIndex(const char* name);
  Joint* getJoint(const char* name);
  void clearJointCalcs();
  // Mode 0 gives every material of the data an empty material animation;
  // mode 1 stops with "manda\n"; other modes do nothing.
  static void enableMaterialAnimStatic(Q3DModelData* data, int mode);
  void enableMaterialAnim(int mode);
  void getRoughCenter(Vector3f& out);
  float getRoughBoundRadius();

  static void setViewCalcModeImm() { sViewCalcMode = 1; }
  static void resetViewCalcMode() { sViewCalcMode = 0; }
  // (switch set) differs from the data's deferred-view bit (flag bit 4).
  bool isViewCalcImmediate();
  void viewCalc();
  void setCurrentViewNo(std::uint32_t view);

  std::uint8_t mMaterialAnimEnabled = 0;
  std::uint8_t mReady = 0;
  std::uint8_t mVisible = 0;
  Q3DModel* mModel = nullptr;
  int mJointCount = 0;
  Joint* mJoints = nullptr;

  static std::uint8_t sViewCalcMode;

 private:
  void buildJointTree(int index, Joint* parent);
};

}  // namespace SysShape
