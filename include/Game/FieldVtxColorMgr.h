// File: Game/FieldVtxColorMgr.h
//
// Reveals parts of a ground model around points in the world by raising
// the alpha of its vertex colours: the model's draw lists are walked once
// for the colour each position is drawn with, light points link the
// vertices within their radius with a threshold, and each frame the
// alphas fade by at most 7 towards what the points' levels reveal. The
// model's arrays, shapes and draw lists are read through `FieldVtxModel`
// (the kit's model data, or a test's double); everything read from them
// is checked against the arrays' counts and the lists' sizes. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DVtxColorCalc.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Vector3.h"

class Q3DModelData;

namespace Game {

// What the vertex-colour manager reads of a model.
class FieldVtxModel {
 public:
  static constexpr int kMaxDescPairs = 32;
  virtual ~FieldVtxModel() = default;
  virtual int getPositionCount() = 0;
  virtual Vector3f getPosition(int index) = 0;
  virtual int getColourCount() = 0;
  // Four bytes r, g, b, a of colour array 0.
  virtual std::uint8_t* getColour(int index) = 0;
  virtual int getShapeCount() = 0;
  // The shape's vertex descriptor as (attribute, input type) pairs up to
  // attribute 255 (not included), at most `max`; the count.
  virtual int getVtxDesc(int shape, std::uint32_t pairs[][2], int max) = 0;
  virtual int getListCount(int shape) = 0;
  virtual const std::uint8_t* getList(int shape, int list, std::uint32_t& size) = 0;
};

// The kit's model data: big-endian float positions, RGBA colours.
class ModelDataVtxModel : public FieldVtxModel {
 public:
  explicit ModelDataVtxModel(Q3DModelData* data) : mData(data) {}
  int getPositionCount() override;
  Vector3f getPosition(int index) override;
  int getColourCount() override;
  std::uint8_t* getColour(int index) override;
  int getShapeCount() override;
  int getVtxDesc(int shape, std::uint32_t pairs[][2], int max) override;
  int getListCount(int shape) override;
  const std::uint8_t* getList(int shape, int list, std::uint32_t& size) override;

  Q3DModelData* mData;
};

class FieldVtxColorMgr : public Q3DVtxColorCalc, public CNode, public QKRHeapObject {
 public:
  static constexpr int kAttrPosition = 9;
  static constexpr int kAttrColour0 = 11;
  static constexpr int kIndex16 = 3;
  static constexpr std::uint8_t kFan = 0xA0;
  static constexpr std::uint8_t kStrip = 0x98;
  static constexpr int kFadeStep = 7;
  static constexpr std::uint32_t kFading = 1;

  struct Entry {
    std::int16_t mColourIndex;
    std::uint16_t mPositionIndex;
    std::uint8_t mWantedAlpha;
  };
  struct Link : public QKRHeapObject {
    Link* mNext = nullptr;
    Entry* mEntry = nullptr;
    std::uint8_t mThreshold = 0;
  };
  struct LightPoint : public QKRHeapObject {
    ~LightPoint();
    LightPoint* mNext = nullptr;
    Vector3f mPosition{0.0f, 0.0f, 0.0f};
    float mRadius = 10.0f;
    float mTarget = 0.0f;
    float mLevel = 1.0f;
    Link* mLinks = nullptr;
    // Moves the level towards the target by at most the step, then
    // reveals every linked entry whose threshold the level reaches.
    void advance(float step);
  };

  // Walks the model's draw lists for the driven vertices and whitens
  // every drawn colour (its alpha stays).
  explicit FieldVtxColorMgr(FieldVtxModel* model);
  ~FieldVtxColorMgr() override;

  LightPoint* addLightPoint(const Vector3f& position, float radius, float target);
  // Every point at its target at once; the model's colours (255, 255,
  // 255, wanted alpha).
  void refreshAll();
  // The kit's per-frame call with the model's vertex-colour buffer.
  void calc(Q3DVertexBuffer* buffer) override;
  // The frame step on a colour array of `count` colours (the buffer's,
  // or the model's own).
  void calcColours(std::uint8_t* colours, int count);

  FieldVtxModel* mModel;
  Entry* mEntries = nullptr;
  std::int32_t mEntryCount = 0;
  LightPoint* mLightPoints = nullptr;
  float mStep = 0.01f;
  std::uint32_t mFadeFlags = 0;
  // Draw commands the walk refused (an index past its array, a vertex
  // past its list's end).
  std::int32_t mRefusedCount = 0;
};

}  // namespace Game
