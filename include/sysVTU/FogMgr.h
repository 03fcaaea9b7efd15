// File: sysVTU/FogMgr.h
//
// One set of fog settings, applied to the VX fog state for the camera of
// the current viewport. Belongs to the object that creates it; game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

class Graphics;

class FogMgr : public CNode, public QKRHeapObject {
 public:
  FogMgr();
  ~FogMgr() override;

  // The fog for the current viewport's camera: its near and far planes,
  // and the range adjustment for the frame buffer's width and the camera's
  // projection, centred at half that width. Nothing without a camera.
  void set(Graphics& graphics);
  // The fog with given planes and projection (what set does for a camera).
  void set(float nearZ, float farZ, const float projection[4][4]);
  // Fog off (type 0, no distances); the stored settings stay.
  void off();
  void setColor(const std::uint8_t color[4]);
  void getColor(std::uint8_t color[4]) const;

  std::uint32_t mType = 2;
  float mStartZ = 640.0f;
  float mEndZ = 3024.0f;
  std::uint8_t mColor[4] = {0xAD, 0xB1, 0xFC, 0xFF};
};
