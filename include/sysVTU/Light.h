// File: sysVTU/Light.h
//
// The hardware lights of a 3D view: `LightMgr` holds an ambient colour and
// a list of `LightObj`s (positional 1, spot 2, specular 4), and before the
// models of a view are drawn loads the ambient colour and every light into
// the graphics layer, transformed into that view's eye space. A light with
// flag bit 0 also draws a debug shape. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Vector3.h"
#include "vesper/vx/light.h"

class Camera;
class Graphics;

class LightObj : public CNode, public QKRHeapObject {
 public:
  enum Type : std::uint8_t { kPositional = 1, kSpot = 2, kSpecular = 4 };
  static constexpr std::uint8_t kDrawDebug = 1;

  // colour: 0xRRGGBBAA.
  LightObj(const char* name, std::uint8_t lightId, std::uint8_t type, std::uint32_t colour);
  ~LightObj() override;

  virtual void update() {}
  // Builds the light for the view and loads it under the light id.
  virtual void set(const Matrix34& viewMatrix);
  virtual void drawDebug(Camera& camera);
  virtual void drawDebugWith(Graphics& graphics, const Matrix34& matrix);
  virtual void drawDebugIn(Graphics& graphics);

  // The light object set loads, for the view.
  void build(VXLightObj& light, const Matrix34& viewMatrix) const;

  std::uint8_t mLightId;
  std::uint8_t mType;
  Vector3f mPosition{0.0f, 1000.0f, 0.0f};
  Vector3f mDirection{0.0f, -1.0f, 0.0f};
  struct {
    std::uint8_t r, g, b, a;
  } mColour;
  float mIntensity = 1.0f;
  float mRefDistance = 1000.0f;
  float mRefBrightness = 1.0f;
  float mCutoffAngle = 60.0f;
  std::uint8_t mDistanceFunction = 1;
  std::uint8_t mSpotFunction = 3;
  float mShininess = 16.0f;
  float mDebugLength = 30.0f;
  std::uint8_t mFlags = 0;
};

class AmbientLightObj : public CNode, public QKRHeapObject {
 public:
  AmbientLightObj() : CNode("アンビエントライト") {}
  // The colour bytes r, g, b, a in memory order read as one value: grey
  // 128 with alpha 255.
  std::uint32_t mColour = 0xFF808080;
};

class LightMgr : public CNode, public QKRHeapObject {
 public:
  explicit LightMgr(const char* name);
  ~LightMgr() override;

  virtual void update() {}
  // The ambient colour into colour channel 0 (colour and alpha), then
  // every light in list order.
  virtual void set(const Matrix34& viewMatrix);
  // set with the current viewport's saved view matrix.
  virtual void setFor(Graphics& graphics);
  virtual void drawDebug(Graphics& graphics);

  void addLight(LightObj* light);

  AmbientLightObj mAmbient;
  CNode mLightList{"ライト"};
  int mLightCount = 0;
};
