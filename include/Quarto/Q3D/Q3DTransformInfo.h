// File: Quarto/Q3D/Q3DTransformInfo.h
//
// A joint's local transform: scale, rotation (16-bit angles, 65,536 a
// turn) and translation. Plain data.
#pragma once

#include <cstdint>

struct Q3DTransformInfo {
  float scaleX, scaleY, scaleZ;
  std::int16_t rotX, rotY, rotZ;
  float transX, transY, transZ;
};
