// File: Game/SeaMgr.h
//
// Water: axis-aligned boxes a creature is in when its sphere lies inside a
// box's footprint and at least 3 units below its surface. Each box draws a
// tiled water model that follows its surface, and a box can be drained:
// its surface sinks with growing speed (5 units a second faster every
// second) to a target, then the box leaves its sea manager and the map's
// route learns which way points are dry. The sea manager owns the boxes
// of a map (or of a map unit) and loads the water model when it is made:
// the water archive "user/Arvell/map/waterbox.szs" (two-player modes:
// "waterbox2p.szs") must exist for every map.
//
// Water file ("waterbox.txt", text): an unused int, the box count, then per
// box its minimum and maximum (six floats). Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/ObjectMgr.h"
#include "sysCommonU/Vector3.h"

class Q3DMaterialTable;
class Q3DModelData;
class RamStream;
struct Matrix34;

namespace Sys {
class MatLoopAnimator;
class MatTexAnimation;
}
namespace SysShape {
class Model;
}

namespace Game {

class WaterBox {
 public:
  virtual ~WaterBox();
  virtual bool inWater(const Sys::Sphere& sphere) { return false; }
  virtual bool inWaterFootprint(const Sys::Sphere& sphere) { return false; }
  virtual float getSeaLevel() { return 0.0f; }
  virtual float* getSeaHeightPtr() { return nullptr; }
  // True when draining has just finished.
  virtual bool update() { return false; }
  virtual void startDown(float target) {}
  virtual void startUp(float target) {}
  virtual void notify() {}
  virtual void doAnimation() {}
  virtual void doEntry() {}
  virtual void doSetView(int viewportNo) {}
  virtual void doViewCalc() {}
  virtual void doSimulation(float frameTime) {}
  virtual void doDirectDraw(Graphics& graphics) {}
  virtual void attachModel(Q3DModelData* data, Sys::MatTexAnimation* animation, float size) {}
  virtual void calcMatrix() {}

  std::int32_t mEnabled = 1;
};

class SeaMgr;

class AABBWaterBox : public WaterBox, public QKRHeapObject {
 public:
  enum State : std::int16_t { kStill = 0, kDraining = 1, kDrained = 3 };

  AABBWaterBox() = default;
  ~AABBWaterBox() override;

  // Minimum y lowered by 1,000, base height = maximum y.
  void create(const Vector3f& min, const Vector3f& max);

  bool inWater(const Sys::Sphere& sphere) override;
  bool inWaterFootprint(const Sys::Sphere& sphere) override;
  float getSeaLevel() override { return mSurfaceHeight; }
  float* getSeaHeightPtr() override { return &mSurfaceHeight; }
  bool update() override;
  // Only from still water.
  void startDown(float target) override;
  // Not supported: "まんだ! startUp\n".
  void startUp(float target) override;
  void doAnimation() override;
  void doEntry() override;
  void doSetView(int viewportNo) override;
  void doViewCalc() override;
  void attachModel(Q3DModelData* data, Sys::MatTexAnimation* animation, float size) override;
  void calcMatrix() override;
  // Points the "fbtex_dummy" material's texture at the frame-buffer copy
  // (while a story game loads, the section's own copy, shown as it is;
  // otherwise the game system's, through the camera's projection, so the
  // water shows what lies below it); nothing without that material.
  void showFrameCopy();

  std::int16_t mState = kStill;
  float mHeightOffset = 0.0f;
  float mTargetOffset = 0.0f;
  float mSpeed = 0.0f;
  Vector3f mMin{32768.0f, 32768.0f, 32768.0f};
  Vector3f mMax{-32768.0f, -32768.0f, -32768.0f};
  float mBaseHeight = 0.0f;
  float mSurfaceHeight = 0.0f;
  SysShape::Model* mModel = nullptr;
  Sys::MatLoopAnimator* mAnimator = nullptr;
  float mScaleX = 1.0f;
  float mScaleZ = 1.0f;
  Vector3f mCentre{0.0f, 0.0f, 0.0f};
  Q3DMaterialTable* mMaterialTable = nullptr;
  std::int32_t mFbMaterialIndex = -1;
  SeaMgr* mOwner = nullptr;
};

class SeaMgr : public NodeObjectMgr<WaterBox>, public QKRHeapObject {
 public:
  static constexpr float kModelSize = 100.0f;

  // Loads the water model of the game mode ("T2Assert" without it).
  SeaMgr();
  ~SeaMgr() override;

  // The water file. A count beyond the data, a box cut short or a word
  // where a number belongs refuses the file with a message, keeping none
  // of its boxes.
  void read(RamStream& stream);
  // The boxes of `local` (a map unit's) through the placement matrix.
  void addWaterBoxes(SeaMgr& local, const Matrix34& matrix);
  void addWaterBox(AABBWaterBox* box);
  void removeWaterBox(WaterBox* box) { delNode(box); }
  // The first box holding the sphere (inWater), or null.
  WaterBox* findWater(const Sys::Sphere& sphere);
  // The first box whose footprint holds the sphere, or null.
  WaterBox* findWater2(const Sys::Sphere& sphere);
  // Every box's update; a finished draining refreshes the map route's water.
  void update();

  Q3DModelData* mModelData = nullptr;
  Sys::MatTexAnimation* mTexAnimation = nullptr;
  // The box models its boxes entered for drawing and the frame copies they
  // pointed their water at, counted up until the tick trace reads and
  // clears them.
  std::uint32_t mEnteredBoxes = 0;
  std::uint32_t mCopiedFrames = 0;

 private:
  AABBWaterBox* newBox(const Vector3f& min, const Vector3f& max);
  // Deletes the boxes after the first `kept` of the list.
  void dropBoxesAfter(int kept);
};

}  // namespace Game
