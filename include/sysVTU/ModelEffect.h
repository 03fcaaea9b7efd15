// File: sysVTU/ModelEffect.h
//
// Visual effects that are 3D models: a `ModelEffect` is a shape model
// placed by a world matrix, animated, culled per viewport and drawn like
// an object. Kinds (`ModelEffectData`, keyed by an eight-character code)
// register with the particle manager, which creates effects from them and
// keeps the effects in its model-effect list; the game system drives that
// list every frame (animation, entry, set view, view calculation).
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/ObjectMgr.h"

class Graphics;
class Q3DModelData;
class QKRExpHeap;
class ModelEffect;
namespace SysShape {
class Model;
}

struct ModelEffectCreateArg {
  explicit ModelEffectCreateArg(std::uint64_t id) : mId(id) {}
  virtual ~ModelEffectCreateArg() = default;
  virtual std::uint64_t getId() { return mId; }
  std::uint64_t mId;
};

class ModelEffectData : public CNode, public QKRHeapObject {
 public:
  ModelEffectData() : CNode("ModelEffectData") {}
  ~ModelEffectData() override;
  virtual void init() = 0;
  virtual std::uint64_t getId() = 0;
  virtual ModelEffect* make(ModelEffectCreateArg& arg) = 0;

  // init, then joins the particle manager's kinds ("T2Assert" without a
  // particle manager).
  void registerData();
  void allocModelData(int count);
  // make, then the effect joins the particle manager's list and onCreate.
  ModelEffect* create(ModelEffectCreateArg& arg);

  int mModelDataCount = 0;
  Q3DModelData** mModelData = nullptr;
};

class ModelEffectDataRoot : public ModelEffectData {
 public:
  static constexpr std::uint64_t kId = 0x524F4F54;  // "ROOT"
  void init() override {}
  std::uint64_t getId() override { return kId; }
  ModelEffect* make(ModelEffectCreateArg&) override { return nullptr; }
};

class ModelEffect : public QKRHeapObject {
 public:
  // Visibility is kept for every viewport the graphics context can hold.
  static constexpr int kMaxViewports = 4;

  ModelEffect() = default;
  virtual ~ModelEffect();

  virtual void onCreate() {}
  virtual void doAnimation();
  virtual void doEntry();
  virtual void doSetView(int viewport);
  virtual void doViewCalc();
  // Effects have no physics and draw only through the draw buffers.
  void doSimulation(float) {}
  void doDirectDraw(Graphics&) {}
  virtual void onEntry() {}
  virtual void getBoundingSphere(Sys::Sphere& out) = 0;
  virtual bool useCylinderCulling(int viewport) { return false; }
  virtual void getBoundingCylinder(Sys::Cylinder& out) {}

  bool isVisibleIn(int viewport) const {
    return viewport >= 0 && viewport < kMaxViewports && mVisible[viewport] != 0;
  }

  SysShape::Model* mModel = nullptr;
  Matrix34 mWorldMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  std::uint8_t mVisible[kMaxViewports] = {0, 0, 0, 0};
  std::uint8_t mHidden = 0;
};

// The particle manager that keeps the kinds and the effects.
#include "Game/ParticleMgr.h"
